// The user-select dialog, driven as a user would from a second thread while
// the application's MSG_USERSELECT call runs it.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "MemoryCanvas.h"
#include "SelectSourceIds.h"
#include "TwainTestSupport.h"

using namespace twaintest;

namespace {

// Runs the user-select dialog and its user on two threads: the test thread stays inside
// MSG_USERSELECT while a std::async worker finds the dialog, copies its list into a DialogView,
// and clicks a button. That click lets the blocked call return, and the test then joins the
// worker's future to compare the view with the identity it got back. The fixture opens the session
// before each test and closes it afterwards.
struct DialogView {
  bool found = false;
  std::vector<std::string> names;
  int selected = -1;
};

// Gives up after 200 tries 25 ms apart, about 5 seconds, and returns null. The class atom and the
// title must both match, and a window that exists but is not yet shown does not count.
HWND waitForDialog() {
  for (int i = 0; i < 200; ++i) {
    HWND dialog = FindWindowA(MAKEINTATOM(32770), "Select Source");
    if (dialog && IsWindowVisible(dialog)) return dialog;
    Sleep(25);
  }
  return nullptr;
}

// Reads the dialog, picks the entry named pick (none: presses Cancel) and
// leaves a picture of it for a person to look at.
DialogView operate(const char* pick, const char* screenshot) {
  DialogView view;
  HWND dialog = waitForDialog();
  // found is still false here, which is how the test learns that no dialog came up.
  if (!dialog) return view;
  view.found = true;
  Sleep(200);  // let it paint
  HWND list = GetDlgItem(dialog, IDC_SOURCELIST);
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[64] = "";
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    view.names.push_back(text);
  }
  view.selected = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));

  if (screenshot) {
    RECT frame;
    GetWindowRect(dialog, &frame);
    MemoryCanvas picture(frame.right - frame.left, frame.bottom - frame.top);
    HDC screen = GetDC(nullptr);
    // Copied from the screen and not from the dialog's own device context, so a window lying over
    // the dialog shows up in the picture too.
    BitBlt(picture.dc(), 0, 0, picture.width(), picture.height(), screen, frame.left, frame.top,
           SRCCOPY);
    ReleaseDC(nullptr, screen);
    picture.saveBmp(screenshot);
  }

  if (!pick) {
    SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    return view;
  }
  // LB_SETCURSEL sends the dialog no selection notice, so the choice takes effect only if the
  // dialog reads the list when OK is clicked. A name that is not listed leaves the preselected
  // entry to be confirmed.
  for (int i = 0; i < count; ++i)
    if (view.names[i] == pick) SendMessageA(list, LB_SETCURSEL, i, 0);
  SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  return view;
}

class SelectSource : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
    ShowWindow(app.window, SW_SHOW);
  }
  void TearDown() override { app.closeDsm(); }

  // Declared before app, so it is destroyed after it, when TearDown has already closed the
  // session.
  DefaultSourceGuard guard;
  TestApp app{"Selecting application"};
};

}  // namespace

TEST_F(SelectSource, ChoiceIsReturnedAndBecomesTheDefault) {
  TW_IDENTITY first{};
  ASSERT_EQ(app.identityCall(MSG_GETDEFAULT, first), TWRC_SUCCESS);

  // The async policy is needed: a deferred task would start only at get(), after the
  // MSG_USERSELECT call that cannot return without it.
  auto user = std::async(std::launch::async, operate, kSourceB, "select_source.bmp");
  TW_IDENTITY chosen{};
  EXPECT_EQ(app.identityCall(MSG_USERSELECT, chosen), TWRC_SUCCESS);
  const DialogView view = user.get();
  ASSERT_TRUE(view.found);
  EXPECT_EQ(name(chosen), kSourceB);
  EXPECT_NE(chosen.Id, 0u);

  // The list shows every source in order, the default preselected.
  ASSERT_GE(view.selected, 0);
  EXPECT_EQ(view.names[view.selected], name(first));
  int a = -1, b = -1;
  for (size_t i = 0; i < view.names.size(); ++i) {
    if (view.names[i] == kSourceA) a = static_cast<int>(i);
    if (view.names[i] == kSourceB) b = static_cast<int>(i);
  }
  EXPECT_GE(a, 0);
  // Also fails when the second source is missing, since b is then -1 and a is at least 0.
  EXPECT_GT(b, a);

  TW_IDENTITY now{};
  ASSERT_EQ(app.identityCall(MSG_GETDEFAULT, now), TWRC_SUCCESS);
  EXPECT_EQ(name(now), kSourceB);
  EXPECT_EQ(now.Id, chosen.Id);
}

TEST_F(SelectSource, CancelLeavesTheDefault) {
  TW_IDENTITY before{};
  ASSERT_EQ(app.identityCall(MSG_GETDEFAULT, before), TWRC_SUCCESS);
  auto user = std::async(std::launch::async, operate, nullptr, nullptr);
  TW_IDENTITY chosen{};
  // The worker was given no name to pick, so it presses Cancel.
  EXPECT_EQ(app.identityCall(MSG_USERSELECT, chosen), TWRC_CANCEL);
  ASSERT_TRUE(user.get().found);
  TW_IDENTITY after{};
  ASSERT_EQ(app.identityCall(MSG_GETDEFAULT, after), TWRC_SUCCESS);
  EXPECT_EQ(after.Id, before.Id);
}
