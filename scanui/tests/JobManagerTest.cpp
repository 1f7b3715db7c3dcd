/*
 * These tests drive the job manager window through the messages its controls would send, then
 * compare three views of the result: the list box lines, the job list itself and the calls
 * recorded by the owner double. A test first makes its jobs and then opens the manager, since the
 * window is filled from the jobs that exist. After that a command travels from the window to the
 * owner, which changes the job list and tells the window to follow.
 */
#include <cstring>

#include "HandleList.h"
#include "JobManagerDlg.h"
#include "JobWindowsTestSupport.h"

namespace {

class JobManagerTest : public JobWindowsTest {
 protected:
  // Reads the text back from the list box rather than from the jobs, so a line that was not
  // updated shows up as a difference. The result is in display order, top line first.
  std::vector<std::string> lines() {
    std::vector<std::string> all;
    CListBox& list = manager->JobList();
    for (int i = 0; i < list.GetCount(); ++i) {
      char text[64] = "";
      list.GetText(i, text);
      all.push_back(text);
    }
    return all;
  }
  // The high word of the command is zero, which is BN_CLICKED, so the dialog sees an ordinary
  // button click. The message goes straight to the dialog and therefore arrives even while the
  // button is disabled.
  void command(UINT id) { ::SendMessageA(*manager, WM_COMMAND, id, reinterpret_cast<LPARAM>(::GetDlgItem(*manager, id))); }
  bool deleteEnabled() { return ::IsWindowEnabled(::GetDlgItem(*manager, IDC_JOB_DELETE)); }
  void select(int line) {
    // SetCurSel moves the selection without notifying the parent, so the LBN_SELCHANGE a user's
    // click would cause has to be sent by hand.
    manager->JobList().SetCurSel(line);
    HWND list = ::GetDlgItem(*manager, IDC_JOB_LIST);
    ::SendMessageA(*manager, WM_COMMAND, MAKEWPARAM(IDC_JOB_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }

};

TEST_F(JobManagerTest, ControlsSitAtTheirPlacesOverTheBackground) {
  makeJobs(1);
  openManager();
  RECT client;
  manager->GetClientRect(&client);
  EXPECT_EQ(client.right, 312);
  EXPECT_EQ(client.bottom, 257);
  struct Place {
    int id, x, y, width, height;
  } places[] = {{IDC_JOB_NEW, 90, 195, 39, 37}, {IDC_JOB_DUPLICATE, 137, 195, 39, 37},
                {IDC_JOB_DELETE, 184, 195, 39, 37}, {IDC_JOB_LIST, 27, 31, 258, 140}};
  for (const Place& p : places) {
    RECT r = {};
    manager->GetControlRect(p.id, &r);
    EXPECT_EQ(r.left, p.x) << p.id;
    EXPECT_EQ(r.top, p.y) << p.id;
    EXPECT_EQ(r.right - r.left, p.width) << p.id;
    EXPECT_EQ(r.bottom - r.top, p.height) << p.id;
  }
  EXPECT_EQ(lines(), std::vector<std::string>({"Untitled Job1"}));
  EXPECT_EQ(manager->JobList().GetCurSel(), 0);
}

TEST_F(JobManagerTest, DeleteMakesTheNextJobCurrentAndRemovesTheOldOne) {
  makeJobs(3);
  openManager();
  EXPECT_EQ(lines(), std::vector<std::string>({"Untitled Job1", "Untitled Job2", "Untitled Job3"}));
  EXPECT_EQ(manager->JobList().GetCurSel(), 2);
  EXPECT_TRUE(deleteEnabled());
  // The path is copied into a string now because the job it belongs to is gone after the deletion.
  const std::string removed = jobs->GetJob(2)->GetPath();
  EXPECT_NE(removed.find("tarv02.job"), std::string::npos);

  // Emptying the record makes index 0 the first call caused by the deletion.
  owner.calls.clear();
  command(IDC_JOB_DELETE);
  // The chosen job (the first, after the last) is current before the old one goes.
  ASSERT_GE(owner.calls.size(), 2u);
  EXPECT_EQ(owner.calls[0], "SwitchToJob refresh");
  EXPECT_EQ(owner.calls[1], "RemoveJob");
  EXPECT_FALSE(TempFolder::exists(removed));
  EXPECT_EQ(jobs->GetSize(), 2);
  EXPECT_EQ(jobs->GetCurrentIndex(), 0);
  EXPECT_EQ(currentSettings, jobs->GetJob(0)->GetSettings());
  EXPECT_EQ(lines(), std::vector<std::string>({"Untitled Job1", "Untitled Job2"}));
  EXPECT_EQ(manager->JobList().GetCurSel(), 0);

  // From the first of two, the second becomes current; one job is left.
  command(IDC_JOB_DELETE);
  EXPECT_EQ(lines(), std::vector<std::string>({"Untitled Job2"}));
  EXPECT_EQ(jobs->GetSize(), 1);
  EXPECT_FALSE(deleteEnabled());
  owner.calls.clear();
  command(IDC_JOB_DELETE);  // forced past the disabled button
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_EQ(jobs->GetSize(), 1);
  EXPECT_EQ(lines(), std::vector<std::string>({"Untitled Job2"}));
}

TEST_F(JobManagerTest, NewAppendsAnUntitledJobAndDuplicateCopiesTheCurrentOne) {
  makeJobs(1);
  openManager();
  EXPECT_FALSE(deleteEnabled());
  command(IDC_JOB_NEW);
  EXPECT_EQ(lines(), std::vector<std::string>({"Untitled Job1", "Untitled Job2"}));
  EXPECT_EQ(manager->JobList().GetCurSel(), 1);
  EXPECT_EQ(jobs->GetCurrentIndex(), 1);
  EXPECT_TRUE(deleteEnabled());

  CJobFile* original = jobs->GetCurrentJob();
  ScanSettings& s = *original->GetSettings();
  s.resolution = 450;
  s.imageType = IMAGE_TYPE_COLOUR;
  s.pixelType = PIXEL_TYPE_RGB;
  s.brightness[2] = -17;
  GetCurveList(s, CHANNEL_GREEN)->GetHandle(1)->Set(255, 99);
  command(IDC_JOB_DUPLICATE);
  ASSERT_EQ(jobs->GetSize(), 3);
  CJobFile* copy = jobs->GetCurrentJob();
  ASSERT_NE(copy, original);
  EXPECT_STREQ(copy->GetTitle(), "Untitled Job3");
  EXPECT_EQ(lines().back(), "Untitled Job3");
  EXPECT_EQ(manager->JobList().GetCurSel(), 2);
  // Working on copies of the structures lets the curve pointers be zeroed without touching either
  // job. Those pointers must differ between two jobs, so they would spoil the byte comparison; the
  // curves are compared by content below.
  ScanSettings a = *copy->GetSettings(), b = *original->GetSettings();
  std::memset(a.curves, 0, sizeof a.curves);
  std::memset(b.curves, 0, sizeof b.curves);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    CHandleList* mine = GetCurveList(*copy->GetSettings(), c);
    CHandleList* theirs = GetCurveList(*original->GetSettings(), c);
    ASSERT_NE(mine, nullptr);
    // Equal pointers would mean that both jobs share one list, and editing the copy would change
    // the original.
    ASSERT_NE(mine, theirs);
    ASSERT_EQ(mine->GetCount(), theirs->GetCount());
    for (int i = 0; i < mine->GetCount(); ++i) {
      EXPECT_EQ(mine->GetHandle(i)->x, theirs->GetHandle(i)->x);
      EXPECT_EQ(mine->GetHandle(i)->y, theirs->GetHandle(i)->y);
    }
  }
}

TEST_F(JobManagerTest, SelectingALineMakesItsJobCurrent) {
  makeJobs(3);
  openManager();
  // The changed edge is set before the selection, so finding 2500 in previewFrame proves that the
  // switch read this job's settings.
  jobs->GetJob(1)->GetSettings()->frameRight = 2500;
  select(1);
  EXPECT_EQ(jobs->GetCurrentIndex(), 1);
  EXPECT_EQ(currentSettings, jobs->GetJob(1)->GetSettings());
  EXPECT_EQ(owner.previewFrame.right, 2500);
  EXPECT_EQ(owner.calls.back(), "RefreshPanelButtons");
  EXPECT_EQ(manager->JobList().GetCurSel(), 1);
}

}  // namespace
