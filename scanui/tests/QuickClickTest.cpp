// Quick clicks on the scanner windows' buttons, made with the real mouse:
// the second of two quick clicks arrives as a double click, and every one of
// them must count as a press.
#include <gtest/gtest.h>

#include <functional>

#include "JobList.h"
#include "PreviewSessionFixture.h"

namespace {

// Lets the queued input and what it causes be handled.
void settle() { pumpUntil([] { return false; }, 30); }

// The button's client point on the screen, with its window brought up so
// that nothing lies over the button.
bool reachable(HWND button, POINT at, POINT* screen) {
  HWND top = ::GetAncestor(button, GA_ROOT);
  ::SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  settle();
  *screen = at;
  ::ClientToScreen(button, screen);
  return ::WindowFromPoint(*screen) == button;
}

void mouseButton(DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  ::SendInput(1, &input, sizeof input);
  settle();
}

void mouseBy(int dx, int dy) {
  POINT p;
  ::GetCursorPos(&p);
  ::SetCursorPos(p.x + dx, p.y + dy);
  settle();
}

// count clicks in a row, as fast as a user double-clicks.
void quickClicks(POINT screen, int count) {
  ::SetCursorPos(screen.x, screen.y);
  settle();
  for (int i = 0; i < count; ++i) {
    mouseButton(MOUSEEVENTF_LEFTDOWN);
    mouseButton(MOUSEEVENTF_LEFTUP);
  }
}

// The commands a window receives from one control.
struct CommandCount {
  static HWND window;
  static int id;
  static int count;
  static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->hwnd == window && call->message == WM_COMMAND &&
        LOWORD(call->wParam) == id && HIWORD(call->wParam) == BN_CLICKED)
      ++count;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
};
HWND CommandCount::window = nullptr;
int CommandCount::id = 0;
int CommandCount::count = 0;

class QuickClickTest : public PreviewSessionTest {
 protected:
  void SetUp() override {
    PreviewSessionTest::SetUp();
    dialog = openAndShow();
    ASSERT_NE(dialog, nullptr);
  }
  // The tool window the dialog's button opens (the dialog itself for 0).
  HWND windowOf(UINT command) {
    if (!command) return dialog;
    ::SendMessageA(dialog, WM_COMMAND, command, 0);
    settle();
    ToolWindow* tool = theScannerDialog->ToolWindowFor(command);
    return tool ? tool->m_hWnd : nullptr;
  }

  HWND dialog = nullptr;
};

TEST_F(QuickClickTest, EveryQuickClickOnAButtonCounts) {
  const struct Row {
    const char* kind;
    UINT window;  // command of the tool window, 0 the dialog
    int id;
    POINT at;     // in the button
    int clicks;
    int moved;    // how far the value moves
    std::function<int()> value;
  } rows[] = {
      {"step button, one", 120, 162, {5, 5}, 6, 6, [] { return int(currentSettings->resolution); }},
      {"step button, a hundred", 120, 164, {5, 5}, 5, 500, [] { return int(currentSettings->resolution); }},
      // Each click turns the option over: three turns leave it on.
      {"check button", 120, 363, {8, 8}, 3, 1, [] { return int(currentSettings->flip); }},
      {"plain bitmap button", 124, 212, {10, 10}, 3, 3, [] { return theJobList->GetSize(); }},
      {"region button", 0, 120, {45, 30}, 4, 4, [] { return CommandCount::count; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    HWND window = windowOf(row.window);
    ASSERT_NE(window, nullptr);
    HWND button = ::GetDlgItem(window, row.id);
    ASSERT_NE(button, nullptr);
    POINT screen;
    ASSERT_TRUE(reachable(button, row.at, &screen));
    currentSettings->resolution = 300;
    currentSettings->flip = 0;
    CommandCount::window = window;
    CommandCount::id = row.id;
    CommandCount::count = 0;
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, CommandCount::hook, nullptr, ::GetCurrentThreadId());
    const int before = row.value();
    quickClicks(screen, row.clicks);
    EXPECT_EQ(row.value() - before, row.moved);
    ::UnhookWindowsHookEx(hook);
  }
}

// A handle grabbed again at once, as the second of two quick clicks, and
// dragged: the drag takes effect.
TEST_F(QuickClickTest, AHandleGrabbedAgainAtOnceIsDragged) {
  const struct Row {
    const char* kind;
    UINT window;
    int id;
    POINT at;
    POINT by;
    std::function<int()> value;
  } rows[] = {
      {"histogram marker", 121, 185, {4, 5}, {30, 0}, [] {
         const auto& s = currentSettings->shadow;
         return s[0] + s[1] + s[2] + s[3];
       }},
      {"paper-length handle", 0, 461, {8, 3}, {0, -40}, [] { return int(prescanPaperLength); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    HWND window = row.window ? windowOf(row.window) : preview().m_hWnd;
    ASSERT_NE(window, nullptr);
    HWND button = ::GetDlgItem(window, row.id);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(::IsWindowVisible(button));
    POINT screen;
    ASSERT_TRUE(reachable(button, row.at, &screen));
    const int before = row.value();
    quickClicks(screen, 1);
    EXPECT_EQ(row.value(), before);
    mouseButton(MOUSEEVENTF_LEFTDOWN);
    mouseBy(row.by.x / 2, row.by.y / 2);
    mouseBy(row.by.x - row.by.x / 2, row.by.y - row.by.y / 2);
    mouseButton(MOUSEEVENTF_LEFTUP);
    EXPECT_NE(row.value(), before);
  }
}

}  // namespace
