// The application object's services, run in the test's process on an
// application object that was not started.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "HelpSeam.h"
#include "KivApp.h"
#include "KivCommandLineInfo.h"
#include "KivIds.h"
#include "MainFrame.h"
#include "TempFolder.h"

namespace {

// Gives each test its own CKivApp whose profile and working folders lie inside a TempFolder, so
// the tests share no settings or files through it.
class KivServices : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = folder.file("KIV.INI");
    // The application borrows this pointer from the string, so profile must not be reassigned
    // while app is in use. A test may rewrite the file behind it.
    app.m_pszProfileName = profile.c_str();
    app.SetProgramFolder((folder.path() + "\\").c_str());
    // The folder members have to be set by SetProgramFolder before these calls. The tests write
    // straight into Temp and Desktop, so the directories must already exist.
    CreateDirectoryA(app.tempFolder, nullptr);
    CreateDirectoryA(app.desktopFolder, nullptr);
    CreateDirectoryA(app.dataFolder, nullptr);
    app.deepColor = 1;
  }
  void TearDown() override {
    // Only a test that sets m_pMainWnd has a window to destroy. An MFC frame deletes itself once
    // its window is gone, which is why the frame made with new has no matching delete.
    if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
    MSG msg;
    // Destroying the main window can leave messages queued on this thread, WM_QUIT among them.
    // They are drained so that a later test in the same process does not receive them.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Members are destroyed in reverse order, so app goes first, while the profile string it points
  // into and the folder object still exist.
  TempFolder folder;
  std::string profile;
  CKivApp app;
};

TEST_F(KivServices, NestedProgressMapsTheInnerRangeOntoItsShare) {
  ASSERT_TRUE(CKivApp::RegisterMainWndClass(GetModuleHandleA(nullptr)));
  auto* frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
  app.m_pMainWnd = frame;
  app.BeginProgress(0, 300, 0);
  const RECT line = frame->progressRect;
  // Multiplies before dividing, so the pixel position is truncated only once.
  const auto at = [&](int percent) { return line.left + (line.right - line.left) * percent / 100; };
  EXPECT_EQ(frame->progressX, at(0));
  // Inner values 0 to 100 now cover 100 to 200 of the outer 0 to 300. The 49 expected below fits
  // whole percentages taken in two steps: 100 and 200 of 300 give 33 and 66, and halfway is 33 +
  // 33 * 50 / 100 = 49.
  app.PushProgressRange(0, 100, 100, 200);
  app.SetProgress(50);
  EXPECT_EQ(frame->progressX, at(49));
  app.PopProgressRange();
  // With the inner range popped, 150 is read against 0 to 300 again and gives exactly 50 percent.
  app.SetProgress(150);
  EXPECT_EQ(frame->progressX, at(50));
  app.EndProgress();
  EXPECT_TRUE(app.progressStack.IsEmpty());
  // An empty input range gives the start of its output.
  EXPECT_EQ(CProgressRange(5, 5, 33, 66).Map(5), 33);
}

TEST_F(KivServices, FreeNamesTakeTheFirstGapAndNeverRunPastTheBuffer) {
  for (int k = 1; k <= 10; ++k) {
    char name[32];
    wsprintfA(name, "tmp%05d.ext", k);
    // Numbers 1 to 10 are taken except 4, so the first free name is 4, not 11.
    if (k != 4) TempFolder::writeFile(folder.file("Temp\\" + std::string(name)), {1});
  }
  char path[MAX_PATH];
  ASSERT_TRUE(app.MakeTempFileName(path, "ext"));
  EXPECT_EQ(std::string(path), folder.file("Temp\\tmp00004.ext"));
  // Creating the file closes the gap, and the next free number is then 11.
  TempFolder::writeFile(path, {1});
  ASSERT_TRUE(app.MakeTempFileName(path, "ext"));
  EXPECT_EQ(std::string(path), folder.file("Temp\\tmp00011.ext"));
  ASSERT_TRUE(app.MakeImageFileName(path));
  EXPECT_EQ(std::string(path), folder.file("Desktop\\img00001.xxx"));
  ASSERT_TRUE(app.MakeTextFileName(path));
  EXPECT_EQ(std::string(path), folder.file("Data\\00001.txt"));
  // A folder so deep that no name fits: refused, and nothing written past the buffer.
  std::vector<char> guarded(MAX_PATH + 16, '#');
  // 250 characters plus the 12 of a name like tmp00001.ext make 262, more than MAX_PATH (260) even
  // before the terminator.
  app.tempFolder = CString(std::string(250, 'x').c_str());
  EXPECT_FALSE(app.MakeTempFileName(guarded.data(), "ext"));
  EXPECT_EQ(guarded[0], '\0');
  // The 16 bytes after the first MAX_PATH must still hold their filler, which shows that the
  // refused call stayed within the buffer.
  for (size_t i = MAX_PATH; i < guarded.size(); ++i) EXPECT_EQ(guarded[i], '#');
}

TEST_F(KivServices, DeleteFilesRemovesOnlyMatchingFiles) {
  TempFolder::writeFile(folder.file("Desktop\\img00001.xxx"), {1});
  TempFolder::writeFile(folder.file("Desktop\\_DESKTOP.KDT"), {1});
  TempFolder::writeFile(folder.file("Temp\\tmp00001.bmp"), {1});
  CKivApp::DeleteFiles(app.desktopFolder, "*.xxx");
  app.ClearTempFolder();
  EXPECT_FALSE(TempFolder::exists(folder.file("Desktop\\img00001.xxx")));
  EXPECT_TRUE(TempFolder::exists(folder.file("Desktop\\_DESKTOP.KDT")));
  EXPECT_FALSE(TempFolder::exists(folder.file("Temp\\tmp00001.bmp")));
}

// A FormatID of 0 or more wins over Format, so 0 with TIF gives 0. When it is missing or -1 the
// extension decides, in either letter case, and an extension without an id, such as bmp, gives -1.
TEST_F(KivServices, FormatIdsFromTheProfileAndExtensions) {
  struct Case {
    const char* lines;
    int expected;
  } cases[] = {
      {"FormatID=0\r\nFormat=TIF\r\n", 0}, {"Format=TIF\r\n", 1004}, {"Format=bmp\r\n", -1},
      {"Format=RTF\r\n", 2},               {"Format=PCX\r\n", 1002}, {"", -1},
      {"FormatID=-1\r\nFormat=JPG\r\n", 1003},
  };
  for (const Case& c : cases) {
    // The temporary stream truncates the old profile and closes at the end of this statement, so
    // the text is on disk before GetFormatId reads it.
    std::ofstream(profile, std::ios::binary) << "[App]\r\n" << c.lines;
    EXPECT_EQ(app.GetFormatId("App"), c.expected) << c.lines;
  }
  EXPECT_EQ(std::string(CKivApp::GetFormatExtension(1003)), "jpg");
  EXPECT_EQ(std::string(CKivApp::GetFormatExtension(1004)), "tif");
  EXPECT_EQ(std::string(CKivApp::GetFormatExtension(2)), "rtf");
  EXPECT_EQ(std::string(CKivApp::GetFormatExtension(45)), "wpd");
  EXPECT_EQ(std::string(CKivApp::GetFormatExtension(9999)), "");
  EXPECT_EQ(std::string(CKivApp::GetFormatExtension(-1)), "");
}

// A later lowercase /desktop cancels /fax. The last parameter becomes the file even when written
// as a switch, without its slash: "C:\a.tif /fax" gives the file "fax" and no fax flag.
TEST(KivCommandLine, FaxOnlyInExactLettersAndTheLastParameterIsTheFile) {
  struct Case {
    const char* line;
    const char* file;
    int fax;
  } cases[] = {
      {"/fax C:\\a.tif", "C:\\a.tif", 1}, {"/FAX C:\\a.tif", "C:\\a.tif", 0}, {"/DeskTop C:\\a.tif", "C:\\a.tif", 0},
      {"-fax C:\\a.tif", "C:\\a.tif", 1}, {"/fax /desktop a", "a", 0},        {"C:\\a.tif /fax", "fax", 0},
      {"first second", "second", 0},      {"", "", 0},
  };
  for (const Case& c : cases) {
    CKivCommandLineInfo info;
    AfxParseCommandLine(c.line, info);
    EXPECT_EQ(std::string(info.m_strFileName), c.file) << c.line;
    EXPECT_EQ(info.faxFlag, c.fax) << c.line;
  }
}

TEST_F(KivServices, HelpShowsContextsTheWizardTopicOrTheFinder) {
  std::vector<HelpRequest> seen;
  HelpHandler previous = SetHelpHandler([&seen](const HelpRequest& r) { seen.push_back(r); });
  app.WinHelp(1004, HELP_CONTEXT);
  // The packed value is 131878, and it must reach help as topic 1006. The unknown 4242 below opens
  // the finder instead.
  app.WinHelp((2 << 16) | 806, HELP_CONTEXT);
  app.WinHelp(4242, HELP_CONTEXT);
  app.WinHelp(0, HELP_QUIT);
  // Restored before the assertions, because a failing ASSERT returns at once and would leave a
  // handler that refers to the dead local seen.
  SetHelpHandler(previous);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(seen[0].data, 1004u);
  EXPECT_EQ(seen[1].data, 1006u);
  EXPECT_EQ(seen[2].command, static_cast<UINT>(HELP_FINDER));
  EXPECT_EQ(seen[3].command, static_cast<UINT>(HELP_QUIT));
}

// A BMP file of width x height at 24 bits, every pixel colour.
std::vector<unsigned char> bmpFile(int width, int height, COLORREF colour) {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16, while 20
  // pixels take 60 and need no padding.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<unsigned char> file(54 + stride * height, 0);
  BITMAPFILEHEADER f = {0x4D42, static_cast<DWORD>(file.size()), 0, 0, 54};
  BITMAPINFOHEADER h = {40, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  memcpy(file.data(), &f, 14);
  memcpy(file.data() + 14, &h, 40);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // BMP stores each pixel as blue, green, red.
      file[54 + y * stride + x * 3] = GetBValue(colour);
      file[54 + y * stride + x * 3 + 1] = GetGValue(colour);
      file[54 + y * stride + x * 3 + 2] = GetRValue(colour);
    }
  return file;
}

template <class T>
void poke(std::vector<unsigned char>& file, size_t at, T value) {
  // Copies bytes because header fields may be unaligned, such as the DWORD at offset 10. Callers
  // name T explicitly, since it fixes how many bytes are overwritten.
  memcpy(file.data() + at, &value, sizeof value);
}

TEST_F(KivServices, BitmapFilesAreCheckedBeforeAnythingIsRead) {
  // 54 header bytes and 10 rows of 60 make 654 bytes. Each bad case below spoils one property of
  // this file, so a failure points to one check.
  const std::vector<unsigned char> good = bmpFile(20, 10, RGB(200, 30, 40));
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool loads;
  };
  std::vector<Case> cases;
  cases.push_back({"good", good, true});
  auto cut = good;
  cut.resize(good.size() - 7);
  cases.push_back({"truncated", cut, false});
  auto offset = good;
  poke<DWORD>(offset, 10, 0x7FFFFFF0u);
  cases.push_back({"bits offset past the end", offset, false});
  auto tall = good;
  // Offset 22 is the height. 30000 rows of 60 bytes would need 1,800,000 bytes where the file
  // holds 600.
  poke<LONG>(tall, 22, 30000);
  cases.push_back({"more rows than the file holds", tall, false});
  auto wide = good;
  // Offset 18 is the width. Three bytes for each of these pixels overflows 32 bits, so a size
  // check done in int could be fooled.
  poke<LONG>(wide, 18, 0x7FFFFFFF);
  cases.push_back({"huge width", wide, false});
  auto depth = good;
  // At 16 bits the rows need only 400 of the 600 bytes present, so the depth itself must be the
  // reason for refusal.
  poke<WORD>(depth, 28, 16);
  cases.push_back({"16 bits", depth, false});
  auto packed = good;
  poke<DWORD>(packed, 30, BI_RLE8);
  cases.push_back({"compressed", packed, false});
  auto notBmp = good;
  notBmp[0] = 'X';
  cases.push_back({"not a bitmap", notBmp, false});
  cases.push_back({"headers only", std::vector<unsigned char>(good.begin(), good.begin() + 54), false});
  cases.push_back({"empty", {}, false});
  for (const Case& c : cases) {
    TempFolder::writeFile(folder.file("CustBack.bmp"), c.bytes);
    HBITMAP bitmap = app.LoadBitmapFile(folder.file("CustBack.bmp").c_str());
    EXPECT_EQ(bitmap != nullptr, c.loads) << c.what;
    if (bitmap) {
      BITMAP info = {};
      GetObjectA(bitmap, sizeof info, &info);
      EXPECT_EQ(info.bmWidth, 20);
      EXPECT_EQ(info.bmHeight, 10);
      DeleteObject(bitmap);
    }
  }
  EXPECT_EQ(app.LoadBitmapFile(folder.file("missing.bmp").c_str()), nullptr);
}

TEST_F(KivServices, OnAPaletteScreenAFullColourFileKeepsPureWhite) {
  app.deepColor = 0;
  // Two headers, 256 colour entries of 4 bytes, then two rows of four one-byte pixels.
  std::vector<unsigned char> file(54 + 1024 + 4 * 2, 0);
  BITMAPFILEHEADER f = {0x4D42, static_cast<DWORD>(file.size()), 0, 0, 54 + 1024};
  BITMAPINFOHEADER h = {40, 4, 2, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  memcpy(file.data(), &f, 14);
  memcpy(file.data() + 14, &h, 40);
  for (int i = 0; i < 256; ++i) {
    // The brightest entry is 255 * 3 / 4 = 191, so the file contains no white. The white expected
    // in entry 255 must therefore come from the loader.
    file[54 + i * 4] = static_cast<unsigned char>(i * 3 / 4);  // blue
    file[54 + i * 4 + 1] = static_cast<unsigned char>(i * 3 / 4);
    file[54 + i * 4 + 2] = static_cast<unsigned char>(i * 3 / 4);
  }
  TempFolder::writeFile(folder.file("CustBack.bmp"), file);
  HBITMAP bitmap = app.LoadBitmapFile(folder.file("CustBack.bmp").c_str());
  ASSERT_NE(bitmap, nullptr);
  DeleteObject(bitmap);
  ASSERT_NE(app.palette.GetSafeHandle(), nullptr);
  PALETTEENTRY last = {};
  GetPaletteEntries(static_cast<HPALETTE>(app.palette.GetSafeHandle()), 255, 1, &last);
  EXPECT_EQ(last.peRed, 255);
  EXPECT_EQ(last.peGreen, 255);
  EXPECT_EQ(last.peBlue, 255);
}

}  // namespace

namespace {

// The key is absent at first, so the first toggle must write 1 and the second 0, with one message
// box each time.
TEST_F(KivServices, LanguageSwitchTogglesTheKeyStartUpReadsAndSaysWhen) {
  std::vector<std::string> boxes;
  MessageBoxHandler previous = SetMessageBoxHandler([&boxes](const MessageBoxRequest& r) {
    boxes.push_back(r.text);
    EXPECT_STREQ(r.caption, "Tessory");
    return IDOK;
  });
  ASSERT_TRUE(app.OnCmdMsg(ID_TOGGLE_LANGUAGE, CN_COMMAND, nullptr, nullptr));
  // The default of -1 comes back as a large unsigned value, so a key that was never written cannot
  // pass for 0 or 1.
  EXPECT_EQ(GetPrivateProfileIntA("General", "LocalUI", -1, profile.c_str()), 1u);
  ASSERT_TRUE(app.OnCmdMsg(ID_TOGGLE_LANGUAGE, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(GetPrivateProfileIntA("General", "LocalUI", -1, profile.c_str()), 0u);
  SetMessageBoxHandler(previous);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "The user interface language will change the next time you start the application.");
}

}  // namespace
