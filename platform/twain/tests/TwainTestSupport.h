// Test side of a TWAIN conversation: an application talking to TWAIN_32.dll
// as loaded by name, the test sources pinned in the process so that their
// record survives between opens, and the remembered default source put back
// after a test.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSourceControl.h"
#include "Twain.h"

namespace twaintest {

constexpr char kSourceA[] = "Kest Test Source A";
constexpr char kSourceB[] = "Kest Test Source B";

inline std::string windowsFolder() {
  char path[MAX_PATH] = "";
  GetWindowsDirectoryA(path, MAX_PATH);
  return path;
}

inline std::string sourcePath(const char* product) {
  return windowsFolder() + (std::strcmp(product, kSourceA) == 0
                                ? "\\twain_32\\testsource\\TestSourceA.ds"
                                : "\\twain_32\\testsource\\more\\TestSourceB.ds");
}

inline std::string name(const TW_IDENTITY& id) {
  return std::string(id.ProductName, strnlen(id.ProductName, sizeof id.ProductName));
}

inline TW_IDENTITY productIdentity(const char* product) {
  TW_IDENTITY id;
  std::memset(&id, 0, sizeof id);
  id.Version.MajorNum = 1;
  id.Version.Language = TWLG_USA;
  id.Version.Country = TWCY_USA;
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 5;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(id.Manufacturer, "Kest tests");
  std::strcpy(id.ProductFamily, "Source manager tests");
  std::strncpy(id.ProductName, product, sizeof id.ProductName - 1);
  return id;
}

// An application: its identity, a hidden window as the parent and the
// source manager's entry found by name.
class TestApp {
 public:
  explicit TestApp(const char* product, bool withWindow = true)
      : identity(productIdentity(product)) {
    module_ = LoadLibraryA("TWAIN_32.DLL");
    if (module_)
      dsm_ = reinterpret_cast<DSMENTRYPROC>(
          reinterpret_cast<void*>(GetProcAddress(module_, "DSM_Entry")));
    if (withWindow)
      window = CreateWindowA("STATIC", product, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;
  ~TestApp() {
    if (window) DestroyWindow(window);
    if (module_) FreeLibrary(module_);
  }

  bool loaded() const { return dsm_ != nullptr; }

  TW_UINT16 call(TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                 TW_MEMREF data) {
    return dsm_(&identity, dest, group, dat, msg, data);
  }
  TW_UINT16 openDsm() { return call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window); }
  TW_UINT16 closeDsm() { return call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window); }
  TW_UINT16 identityCall(TW_UINT16 msg, TW_IDENTITY& source) {
    return call(nullptr, DG_CONTROL, DAT_IDENTITY, msg, &source);
  }
  TW_UINT16 open(const char* product, TW_IDENTITY& source) {
    source = productIdentity(product);
    std::memset(source.Manufacturer, 0, sizeof source.Manufacturer);
    return identityCall(MSG_OPENDS, source);
  }
  TW_UINT16 close(TW_IDENTITY& source) { return identityCall(MSG_CLOSEDS, source); }
  // The condition code of the source manager (dest none) or of a source.
  TW_UINT16 condition(TW_IDENTITY* dest = nullptr) {
    TW_STATUS status{0xffff, 0xffff};
    call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }
  TW_UINT16 enable(TW_IDENTITY& source, bool showUi) {
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUi), 0, window};
    return call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  TW_UINT16 disable(TW_IDENTITY& source) {
    TW_USERINTERFACE ui{0, 0, window};
    return call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  // MSG_PROCESSEVENT for one message; TWMessage starts as marker.
  TW_UINT16 processEvent(TW_IDENTITY& source, MSG& message, TW_UINT16& twMessage,
                         TW_UINT16 marker = MSG_NULL) {
    TW_EVENT event{&message, marker};
    const TW_UINT16 rc = call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    twMessage = event.TWMessage;
    return rc;
  }

  TW_IDENTITY identity;
  HWND window = nullptr;

 private:
  HMODULE module_ = nullptr;
  DSMENTRYPROC dsm_ = nullptr;
};

// A test source loaded into the process by the test itself: the source
// manager's loads then share it, so its record and settings survive a close.
class PinnedSource {
 public:
  explicit PinnedSource(const char* product) {
    module_ = LoadLibraryA(sourcePath(product).c_str());
    if (!module_) return;
    triplets_ = proc<TestSourceTripletsProc>("TestSourceTriplets");
    clear = proc<TestSourceClearProc>("TestSourceClear");
    send = proc<TestSourceSendProc>("TestSourceSend");
    refuseOpen = proc<TestSourceRefuseOpenProc>("TestSourceRefuseOpen");
    state = proc<TestSourceStateProc>("TestSourceState");
  }
  PinnedSource(const PinnedSource&) = delete;
  PinnedSource& operator=(const PinnedSource&) = delete;
  ~PinnedSource() {
    if (module_) FreeLibrary(module_);
  }
  bool loaded() const { return module_ && triplets_ && clear && send && refuseOpen && state; }

  std::vector<RecordedTriplet> triplets() const {
    const RecordedTriplet* first = nullptr;
    const int n = triplets_(&first);
    return std::vector<RecordedTriplet>(first, first + n);
  }

  TestSourceClearProc clear = nullptr;
  TestSourceSendProc send = nullptr;
  TestSourceRefuseOpenProc refuseOpen = nullptr;
  TestSourceStateProc state = nullptr;

 private:
  template <typename T>
  T proc(const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  HMODULE module_ = nullptr;
  TestSourceTripletsProc triplets_ = nullptr;
};

// Clears the remembered default source for a test and puts it back after.
class DefaultSourceGuard {
 public:
  DefaultSourceGuard() {
    char value[MAX_PATH] = "";
    GetProfileStringA("TWAIN", "Default Source", "", value, sizeof value);
    saved_ = value;
    WriteProfileStringA("TWAIN", "Default Source", nullptr);
  }
  DefaultSourceGuard(const DefaultSourceGuard&) = delete;
  DefaultSourceGuard& operator=(const DefaultSourceGuard&) = delete;
  ~DefaultSourceGuard() {
    WriteProfileStringA("TWAIN", "Default Source", saved_.empty() ? nullptr : saved_.c_str());
  }
  static void remember(const std::string& path) {
    WriteProfileStringA("TWAIN", "Default Source", path.c_str());
  }

 private:
  std::string saved_;
};

}  // namespace twaintest
