/*
 * Runs CIniSettings against real settings files and compares two views of a value: what a getter
 * returns, and the raw text that read() takes from the file. Values enter through the setters or
 * straight through WritePrivateProfileStringA. The fixture fixes the scanner maximum first,
 * because the default paper length and preview area are derived from it.
 */
#include <cstring>

#include "EngineTestSupport.h"
#include "IniSettings.h"
#include "ScannerLimits.h"
#include "TempFolder.h"

namespace {

// Every test works on a settings file of its own, so tests running at the
// same time in the prefix never share one.
class IniSettingsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetScannerMaximum(8500, 11500);
  }

  // Returns the text as it stands in the file. The default text marks a missing key, so it can be
  // told from an empty value.
  std::string read(const char* section, const char* key) {
    char text[512];
    GetPrivateProfileStringA(section, key, "<none>", text, sizeof text, path.c_str());
    return text;
  }

  // Members are built in this order: path needs folder, and settings needs path. On destruction
  // settings goes first, while the folder still stands.
  TempFolder folder;
  std::string path = folder.file("kest32.ini");
  CIniSettings settings{path.c_str()};
};

TEST_F(IniSettingsTest, DefaultFileLiesInTheDataFolderOfTheScannerFolder) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  CIniSettings installed;
  EXPECT_EQ(std::string(installed.GetPath()),
            std::string(windows) + "\\twain_32\\kest\\data\\kest32.ini");
  EXPECT_STREQ(theIniSettings.GetPath(), installed.GetPath());
}

TEST_F(IniSettingsTest, FreshFileGivesTheDefaults) {
  EXPECT_EQ(settings.GetMaterial(), 0);
  EXPECT_EQ(settings.GetPaperSize(), 4054);
  EXPECT_EQ(settings.GetRuler(), 0);
  EXPECT_EQ(settings.GetPrevTool(), 2);
  EXPECT_EQ(settings.GetGrayPreview(), 0);
  // One less than the scanner maximum of 11500 set in SetUp.
  EXPECT_EQ(settings.GetPaperLength(), 11499);
  EXPECT_FALSE(TempFolder::exists(path));  // reading writes nothing
}

TEST_F(IniSettingsTest, WorkPathOnAFreshFileIsDerivedAndWritten) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  char work[MAX_PATH];
  ASSERT_EQ(settings.GetWorkPath(work, 0), 1);
  std::string expected = std::string(windows) + "\\twain_32\\kest\\data\\";
  // GetWorkPath hands back lower case, so the expected text is lowered in place; the file keeps
  // the mixed case checked below.
  CharLowerA(&expected[0]);
  EXPECT_EQ(std::string(work), expected);
  EXPECT_EQ(read("Path", "ProgramPath"), std::string(windows) + "\\TWAIN_32\\KEST\\");
  EXPECT_EQ(read("Path", "WorkPath"), std::string(windows) + "\\TWAIN_32\\KEST\\data");
  EXPECT_EQ(settings.GetWorkPath(nullptr, 0), 0);
}

TEST_F(IniSettingsTest, WorkPathIsHandedBackLowerCaseWithABackslash) {
  settings.SetWorkPath("D:\\Scans");
  char work[MAX_PATH];
  ASSERT_EQ(settings.GetWorkPath(work, 0), 1);
  EXPECT_STREQ(work, "d:\\scans\\");
  EXPECT_EQ(read("Path", "WorkPath"), "D:\\Scans");
  // With a work path stored nothing has to be derived, so the program path stays unwritten.
  EXPECT_EQ(read("Path", "ProgramPath"), "<none>");
  settings.SetWorkPath("E:\\Work\\");
  ASSERT_EQ(settings.GetWorkPath(work, 0), 1);
  EXPECT_STREQ(work, "e:\\work\\");
}

TEST_F(IniSettingsTest, OverlongWorkPathIsRefusedWithAMessage) {
  // Longer than the 64 characters the file once allowed, still a full path.
  std::string fits = "C:\\" + std::string(MAX_PATH - 6, 'w');
  settings.SetWorkPath(fits.c_str());
  char work[MAX_PATH];
  ASSERT_EQ(settings.GetWorkPath(work, 0), 1);
  // 257 characters went in (3 + 254); the added backslash makes 258 and the terminator 259, still
  // inside MAX_PATH, which is 260.
  EXPECT_EQ(std::strlen(work), fits.size() + 1);
  EXPECT_TRUE(boxes.empty());

  settings.SetWorkPath(("C:\\" + std::string(MAX_PATH + 40, 'w')).c_str());
  // The filler shows that a refusal empties the buffer instead of leaving it untouched.
  std::memset(work, 'z', sizeof work);
  EXPECT_EQ(settings.GetWorkPath(work, 0), 0);
  EXPECT_STREQ(work, "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.find("The path is too long"), 0u);
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONSTOP));
}

TEST_F(IniSettingsTest, PreviewAreaMissingOrEmptyBecomesTheMaximumAndIsWritten) {
  // A null value makes WritePrivateProfileStringA delete the key, so the three passes cover a
  // missing, an empty and an unreadable entry.
  for (const char* stored : {static_cast<const char*>(nullptr), "", "garbage"}) {
    WritePrivateProfileStringA("Preview", "Preview Area", stored, path.c_str());
    // Starting from ones proves that the zeros for left and top were written by the call.
    RECT area = {1, 1, 1, 1};
    EXPECT_EQ(settings.GetPreviewArea(&area), 4053);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 8499);
    EXPECT_EQ(area.bottom, 11499);
    EXPECT_EQ(read("Preview", "Preview Area"), "4053 0 0 8499 11499");
  }
  // A complete entry comes back unchanged: first the number returned, then left, top, right and
  // bottom. A bottom of -4 with a top of 20 is not corrected.
  WritePrivateProfileStringA("Preview", "Preview Area", "4054 10 20 3000 -4", path.c_str());
  RECT area;
  EXPECT_EQ(settings.GetPreviewArea(&area), 4054);
  EXPECT_EQ(area.left, 10);
  EXPECT_EQ(area.top, 20);
  EXPECT_EQ(area.right, 3000);
  EXPECT_EQ(area.bottom, -4);
}

TEST_F(IniSettingsTest, SettersWriteEveryKey) {
  settings.SetMaterial(2);
  settings.SetOpenStatus(1);
  settings.SetPaperSize(4060);
  settings.SetRuler(3);
  settings.SetPrevTool(4);
  settings.SetGrayPreview(1);
  settings.SetPaperLength(0xFFFF);
  settings.SetCurrentJob("c:\\work\\tarv03.job");
  RECT rect = {-5, 6, 700, 800};
  settings.SetWindowState(1, &rect);
  settings.SetPreviewArea(0xFFFF, &rect);
  EXPECT_EQ(settings.GetMaterial(), 2);
  EXPECT_EQ(read("Preference", "Open Status"), "1");
  EXPECT_EQ(settings.GetPaperSize(), 4060);
  EXPECT_EQ(settings.GetRuler(), 3);
  EXPECT_EQ(settings.GetPrevTool(), 4);
  EXPECT_EQ(settings.GetGrayPreview(), 1);
  EXPECT_EQ(read("Preference", "Paper Length"), "65535");  // the low 16 bits, unsigned
  EXPECT_EQ(read("Preference", "Current Job"), "c:\\work\\tarv03.job");
  EXPECT_EQ(read("Window", "VemoEZ Window"), "1 -5 6 700 800");
  EXPECT_EQ(read("Preview", "Preview Area"), "65535 -5 6 700 800");
}

}  // namespace
