/*
 * Loads test libraries and looks at their application object from outside, through exported
 * functions found by name. Loading starts the library's application and unloading ends it, while
 * program and library each keep their own instance and resource handles. Strings and dialogs are
 * therefore looked up in the module whose handle is set, and whatever uses the library has to be
 * gone before it is freed.
 */
#include <gtest/gtest.h>

#include "ClassLib.h"
#include "TempFolder.h"
#include "module/TestModuleIds.h"

namespace {

template <class Proc>
Proc entry(HMODULE module, const char* name) {
  // The cast goes by way of void* because the exported function's type differs from the one
  // GetProcAddress returns. Proc must match the export's real signature; nothing checks it.
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(LibraryApp, StartsAtLoadAndKeepsItsOwnModuleHandles) {
  HMODULE module = LoadLibraryA("testmodule.dll");
  ASSERT_NE(module, nullptr);
  // Nothing was called between the load and this question, so the start ran inside LoadLibrary.
  EXPECT_TRUE(entry<BOOL (*)()>(module, "TestModuleStarted")());

  HINSTANCE instance, resources, appInstance;
  entry<void (*)(HINSTANCE*, HINSTANCE*, HINSTANCE*)>(module, "TestModuleHandles")(
      &instance, &resources, &appInstance);
  EXPECT_EQ(instance, module);
  EXPECT_EQ(resources, module);
  EXPECT_EQ(appInstance, module);
  char name[64];
  entry<void (*)(char*, int)>(module, "TestModuleAppName")(name, sizeof name);
  EXPECT_STREQ(name, "testmodule.dll");

  // The program has no application object: its own module is its handle.
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleA(nullptr));
  FreeLibrary(module);
}

TEST(LibraryApp, StringsAndDialogsComeFromTheLibrary) {
  HMODULE module = LoadLibraryA("testmodule.dll");
  ASSERT_NE(module, nullptr);
  char text[100] = "";
  entry<void (*)(UINT, char*, int)>(module, "TestModuleString")(IDS_MODULE_GREETING, text,
                                                                  sizeof text);
  EXPECT_STREQ(text, "Loaded from the test library");
  CString fromProgram;
  EXPECT_FALSE(fromProgram.LoadString(IDS_MODULE_GREETING));  // not in the program

  // The same string through the program's copy of the library once its
  // resource handle names the library.
  HINSTANCE saved = AfxGetResourceHandle();
  AfxSetResourceHandle(module);
  EXPECT_TRUE(fromProgram.LoadString(IDS_MODULE_GREETING));
  EXPECT_EQ(fromProgram, "Loaded from the test library");
  // Put back before the library is freed, or later loads in the program would search a module that
  // is gone.
  AfxSetResourceHandle(saved);

  HWND dialog = entry<HWND (*)(HWND)>(module, "TestModuleDialog")(nullptr);
  ASSERT_NE(dialog, nullptr);
  char label[64] = "";
  GetDlgItemTextA(dialog, IDC_MODULE_LABEL, label, sizeof label);
  EXPECT_STREQ(label, "Dialog of the test library");
  // The dialog's procedure lies in the library, so the window must go before the code does.
  DestroyWindow(dialog);
  FreeLibrary(module);
}

TEST(LibraryApp, FailedStartFailsTheLoad) {
  EXPECT_EQ(LoadLibraryA("testmodulefails.dll"), nullptr);
}

TEST(LibraryApp, EndRunsAtUnload) {
  TempFolder folder;
  std::string marker = folder.file("exit.marker");
  // The library reads the variable when it ends, so it has to stay set until after FreeLibrary.
  SetEnvironmentVariableA("CLASSLIB_EXIT_MARKER", marker.c_str());
  HMODULE module = LoadLibraryA("testmodule.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(TempFolder::exists(marker));
  FreeLibrary(module);
  // Cleared so that a later unload in this process leaves no marker.
  SetEnvironmentVariableA("CLASSLIB_EXIT_MARKER", nullptr);
  EXPECT_TRUE(TempFolder::exists(marker));
}

}  // namespace
