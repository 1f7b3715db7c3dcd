// A scan that fails in the desktop: the scanner's cable comes off during the
// page, under the real source manager, data source, engine, driver and
// emulated scanner, with Scan pressed in the scanner dialog as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DesktopScanFixture.h"
#include "DesktopScanSupport.h"
#include "ImageGroup.h"
#include "KivDoc.h"

namespace {

class ScanFailure : public DesktopScanFixture {
 protected:
  // The files of the Desktop folder that could hold a page.
  std::vector<std::string> desktopPageFiles() const {
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(app.desktopFolder) + "\\img*.xxx").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do files.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end());
    return files;
  }
  // One sheet in the feeder and Scan pressed once the dialog shows, with
  // the cable coming off at the sensor's line `detachAt` (0: it stays on).
  BOOL scanOnce(DWORD detachAt, ScannerUser& user) {
    KestEmptyFeeder();
    EXPECT_TRUE(loadTestSheet(8.5, 2.5, 200, 200, 200)) << KestLastError();
    user.button = kPressScan;
    user.beforePress = [detachAt](HWND) {
      KestDetachAfterLines(detachAt);
      return true;
    };
    user.start();
    return doc->DoScan();
  }
};

// The scanner lost at a middle line and at the last lines of the page: the
// user is told, no stack comes and no page file stays behind, the session
// ends as after any page that was not done, and once the scanner is back
// the next New Scan gives a stack.
TEST_F(ScanFailure, AScannerLostDuringThePageAddsNoPageAndTheNextScanWorks) {
  // The lines the sensor gives for a whole page of this job.
  DWORD total = 0;
  {
    ScannerUser user;
    ASSERT_TRUE(scanOnce(0, user));
    total = KestDetachAfterLines(0);
    ASSERT_GT(total, 100u);
  }
  ASSERT_EQ(doc->desktop.GetCount(), 1);
  const struct {
    const char* name;
    DWORD line;
  } moments[] = {{"a middle line", total / 2}, {"the last lines", total - 5}};
  for (const auto& moment : moments) {
    SCOPED_TRACE(std::string(moment.name) + " of " + std::to_string(total));
    const INT_PTR stacks = doc->desktop.GetCount();
    const std::vector<std::string> files = desktopPageFiles();
    ScannerUser user;
    EXPECT_FALSE(scanOnce(moment.line, user));
    KestDetachAfterLines(0);
    EXPECT_TRUE(user.pressed);
    EXPECT_FALSE(KestIsAttached());
    ASSERT_EQ(user.engineBoxes.size(), 1u);
    EXPECT_NE(user.engineBoxes[0].find("No response from scanner."), std::string::npos) << user.engineBoxes[0];
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(doc->desktop.GetCount(), stacks);
    EXPECT_EQ(desktopPageFiles(), files);
    EXPECT_EQ(TheTwainSession().state, 1);
    EXPECT_EQ(shownWindow(kScannerDialog), nullptr);

    // Back again: New Scan and Scan give the next stack.
    KestSetAttached(TRUE);
    ScannerUser again;
    EXPECT_TRUE(scanOnce(0, again));
    EXPECT_TRUE(again.engineBoxes.empty()) << testing::PrintToString(again.engineBoxes);
    ASSERT_EQ(doc->desktop.GetCount(), stacks + 1);
    ASSERT_EQ(lastStack()->GetPageCount(), 1);
    EXPECT_NE(GetFileAttributesA(lastStack()->GetFirstPage()->path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(desktopPageFiles().size(), files.size() + 1);
  }
}

// A scanner that gives no lines when the session starts: the source tells
// the user why and fails its enable with the condition that says so, and
// the program adds no box of its own; once the scanner is well, New Scan
// gives a stack.
TEST_F(ScanFailure, AScannerThatGivesNoLinesIsToldOnceByTheSource) {
  const INT_PTR stacks = doc->desktop.GetCount();
  const std::vector<std::string> files = desktopPageFiles();
  KestEmptyFeeder();
  ASSERT_TRUE(loadTestSheet(8.5, 2.5, 200, 200, 200)) << KestLastError();
  KestSetFaults(KEST_FAULT_NO_LINE_DATA);
  ScannerUser user;
  user.button = kPressScan;
  user.start();
  EXPECT_FALSE(doc->DoScan());
  KestSetFaults(0);
  EXPECT_FALSE(user.pressed);
  ASSERT_EQ(user.shownBoxes.size(), 1u);
  EXPECT_NE(user.shownBoxes[0].text.find("No response from scanner."), std::string::npos)
      << user.shownBoxes[0].text;
  EXPECT_EQ(user.shownBoxes[0].owner, frame->m_hWnd);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
  EXPECT_EQ(TheTwainSession().state, 1);
  EXPECT_EQ(doc->desktop.GetCount(), stacks);
  EXPECT_EQ(desktopPageFiles(), files);

  ScannerUser again;
  EXPECT_TRUE(scanOnce(0, again));
  EXPECT_TRUE(again.engineBoxes.empty()) << testing::PrintToString(again.engineBoxes);
  EXPECT_EQ(doc->desktop.GetCount(), stacks + 1);
}

}  // namespace
