/*
 * Drives real windows through the class library's message maps, command updates, control bars,
 * wrappers and drawing objects. Two test window classes, one derived from the other, write each
 * handler call into the shared list seen, and the tests compare that list with the expected order.
 * The fixture empties the list and then creates the window, so it starts with the creation
 * messages; tests that look at later messages clear it again first. Most messages are sent, not
 * posted, so their handlers have finished when the next line runs.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ClassLib.h"
#include "ControlBar.h"
#include "ScreenShot.h"
#include "TestWindows.h"

namespace {

// The map refers to this variable and not to a fixed number, so a value given later still takes
// effect.
UINT registeredPing = 0;  // registered once the window exists
// Stays 0, the value of a failed registration, which is also the number of WM_NULL.
UINT neverRegistered = 0;
const UINT WM_BASE_RAW = WM_APP + 1;
const UINT ID_PRINT = 200;
const UINT ID_FIRST_COLOUR = 300;

// Shared by all windows of these tests, since handlers run while the window is still being
// created.
std::vector<std::string> seen;

class CBaseTestWnd : public CWnd {
 public:
  // Must be set before CreateEx, because OnCreate reads it during that call.
  BOOL failCreate = FALSE;

 protected:
  BOOL OnNcCreate(LPCREATESTRUCTA cs) {
    seen.push_back("nccreate");
    // The base's answer is passed on: FALSE from this message would end the creation.
    return CWnd::OnNcCreate(cs);
  }
  int OnCreate(LPCREATESTRUCTA cs) {
    seen.push_back("create");
    // -1 makes the system destroy the window again and the creation fail.
    return failCreate ? -1 : CWnd::OnCreate(cs);
  }
  void OnTimer(UINT_PTR id) { seen.push_back("base timer " + std::to_string(id)); }
  LRESULT OnBaseRaw(WPARAM wParam, LPARAM) {
    seen.push_back("base raw");
    return static_cast<LRESULT>(wParam) * 2;
  }
  LRESULT OnPing(WPARAM, LPARAM) {
    seen.push_back("ping");
    return 7;
  }
  LRESULT OnNever(WPARAM, LPARAM) {
    seen.push_back("never");
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTestWnd, CWnd)
  ON_WM_NCCREATE()
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_BASE_RAW, OnBaseRaw)
  ON_REGISTERED_MESSAGE(registeredPing, OnPing)
  ON_REGISTERED_MESSAGE(neverRegistered, OnNever)
END_MESSAGE_MAP()

class CDerivedTestWnd : public CBaseTestWnd {
 public:
  BOOL printEnabled = TRUE;
  bool throwMemory = false;

 protected:
  void OnTimer(UINT_PTR id) {
    seen.push_back("derived timer " + std::to_string(id));
    // Only timer 2 is handed on, which shows that an overriding entry hides the base's handler
    // unless it calls it.
    if (id == 2) CBaseTestWnd::OnTimer(id);
  }
  void OnKeyDown(UINT key, UINT repeat, UINT flags) {
    seen.push_back("key " + std::to_string(key) + " " + std::to_string(repeat) + " " +
                   std::to_string(flags));
  }
  void OnLButtonDown(UINT, CPoint point) {
    seen.push_back("click " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
  void OnPrint() { seen.push_back("print"); }
  void OnUpdatePrint(CCmdUI* cmdUI) { cmdUI->Enable(printEnabled); }
  // One handler serves the whole range and tells the commands apart by id: 302 is logged as
  // "colour 2".
  void OnColour(UINT id) { seen.push_back("colour " + std::to_string(id - ID_FIRST_COLOUR)); }
  void OnClose() {
    // One exception is the library's own, thrown as a pointer, the other a standard one thrown by
    // value; the window procedure has to catch both.
    if (throwMemory) AfxThrowMemoryException();
    throw std::runtime_error("not a library exception");
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedTestWnd, CBaseTestWnd)
  ON_WM_TIMER()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_CLOSE()
  ON_COMMAND(ID_PRINT, OnPrint)
  ON_UPDATE_COMMAND_UI(ID_PRINT, OnUpdatePrint)
  ON_COMMAND_RANGE(ID_FIRST_COLOUR, ID_FIRST_COLOUR + 3, OnColour)
END_MESSAGE_MAP()

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    // Left without WS_VISIBLE: the messages are sent directly and need no window on the screen.
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Test window", WS_OVERLAPPEDWINDOW, 10, 10, 200, 120,
                             nullptr, nullptr));
  }
  CDerivedTestWnd wnd;
};

TEST_F(WindowTest, ObjectSeesTheFirstMessagesAndOwnsItsWindow) {
  ASSERT_GE(seen.size(), 2u);
  // Both arrive inside CreateEx, so the object must be tied to its handle before that call
  // returns.
  EXPECT_EQ(seen[0], "nccreate");
  EXPECT_EQ(seen[1], "create");
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
  EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);

  // Default processing of what no map lists.
  wnd.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed"));
  CString title;
  wnd.GetWindowText(title);
  EXPECT_EQ(title, "Renamed");

  // Kept aside because destroying the window clears m_hWnd.
  HWND hWnd = wnd.m_hWnd;
  wnd.DestroyWindow();
  EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST_F(WindowTest, CreateFailsWhenOnCreateRefuses) {
  CBaseTestWnd refusing;
  refusing.failCreate = TRUE;
  EXPECT_FALSE(refusing.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // The failed window's handle must not stay in the object.
  EXPECT_EQ(refusing.m_hWnd, nullptr);
}

TEST_F(WindowTest, MessagesFindTheirHandlersThroughTheBaseMaps) {
  seen.clear();
  wnd.SendMessage(WM_TIMER, 1);                        // overridden in the derived map
  wnd.SendMessage(WM_TIMER, 2);                        // derived calls the base explicitly
  EXPECT_EQ(wnd.SendMessage(WM_BASE_RAW, 21), 42);     // only in the base map
  EXPECT_EQ(seen, (std::vector<std::string>{"derived timer 1", "derived timer 2",
                                            "base timer 2", "base raw"}));

  // A registered message whose number is known only now.
  registeredPing = RegisterWindowMessageA("Classlib test ping");
  seen.clear();
  // The 7 comes from OnPing, so the number registered a moment ago was found in the base class's
  // map.
  EXPECT_EQ(wnd.SendMessage(registeredPing), 7);
  // A failed registration (number 0) catches nothing.
  wnd.SendMessage(WM_NULL);
  EXPECT_EQ(seen, std::vector<std::string>{"ping"});

  // The 3-D control look's query is answered 0.
  EXPECT_EQ(wnd.SendMessage(WM_QUERY3DCONTROLS), 0);
}

TEST_F(WindowTest, KeyAndMouseHandlersGetTheirArguments) {
  seen.clear();
  // Repeat count 3, scan code 0x1E, extended key, previously down.
  wnd.SendMessage(WM_KEYDOWN, 'A', MAKELPARAM(3, 0x1E | KF_EXTENDED | KF_REPEAT));
  // -5 travels as the 16-bit value 0xFFFB and must be widened with its sign; read as unsigned it
  // would be 65531.
  wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-5), 40));
  // The flags are the upper half of lParam: 0x1E, 0x100 and 0x4000 together make 16670. The repeat
  // count is the lower half.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "key 65 3 " + std::to_string(0x1E | KF_EXTENDED | KF_REPEAT), "click -5,40"}));
}

TEST_F(WindowTest, CommandWithoutControlAsksItsUpdateHandlerFirst) {
  seen.clear();
  // A zero lParam means that no control sent the command, so the update handler is asked whether
  // it is enabled.
  wnd.SendMessage(WM_COMMAND, ID_PRINT, 0);
  wnd.printEnabled = FALSE;
  wnd.SendMessage(WM_COMMAND, ID_PRINT, 0);                      // greyed: dropped
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PRINT, 1), 0);       // accelerator: dropped
  EXPECT_EQ(seen, std::vector<std::string>{"print"});

  // From a control the command runs: the control itself is the interface.
  CButton button;
  ASSERT_TRUE(button.Create("Print", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &wnd, ID_PRINT));
  // printEnabled is still FALSE when this click is sent.
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PRINT, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
  EXPECT_EQ(seen.back(), "print");

  seen.clear();
  // Runs from 299 to 304; the ids just outside the range, 299 and 304, must leave no entry.
  for (UINT id = ID_FIRST_COLOUR - 1; id <= ID_FIRST_COLOUR + 4; ++id) wnd.SendMessage(WM_COMMAND, id, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"colour 0", "colour 1", "colour 2", "colour 3"}));
}

TEST_F(WindowTest, UpdateHandlersGreyMenuItems) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, ID_PRINT, "&Print");
  menu.AppendMenu(MF_STRING, ID_FIRST_COLOUR, "&Red");
  menu.AppendMenu(MF_STRING, 999, "&Nothing");
  wnd.printEnabled = FALSE;
  // Does by hand for each item what happens before a menu is shown: name the item by menu, index
  // and id, then let the window's handlers set its state.
  for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
    CCmdUI state;
    state.m_pMenu = &menu;
    state.m_nIndex = i;
    state.m_nID = menu.GetMenuItemID(static_cast<int>(i));
    // TRUE asks for items without any handler to be greyed, which is what happens to 999.
    state.DoUpdate(&wnd, TRUE);
  }
  EXPECT_TRUE(menu.GetMenuState(ID_PRINT, MF_BYCOMMAND) & MF_GRAYED);       // its handler says so
  EXPECT_FALSE(menu.GetMenuState(ID_FIRST_COLOUR, MF_BYCOMMAND) & MF_GRAYED);  // has a handler
  EXPECT_TRUE(menu.GetMenuState(999, MF_BYCOMMAND) & MF_GRAYED);            // no handler at all
}

// A bar of the test's own: the class library's bars are made by their frames.
class CTestBar : public CControlBar {
 public:
  BOOL Create(CWnd* parent) { return CreateBar(0, AfxRegisterWndClass(0), WS_CHILD | WS_VISIBLE, 0, parent, 0xE8F0); }
};

TEST_F(WindowTest, BarChildrenFollowTheirCommandsAndGetTips) {
  CTestBar bar;
  ASSERT_TRUE(bar.Create(&wnd));
  CButton print, colour, nothing;
  CEdit field;
  ASSERT_TRUE(print.Create("Print", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &bar, ID_PRINT));
  ASSERT_TRUE(colour.Create("Red", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 20, 50, 40), &bar, ID_FIRST_COLOUR));
  // The command id is also the id of a string, from which the tip below is taken.
  ASSERT_TRUE(nothing.Create("None", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 40, 50, 60), &bar, IDS_TEST_TIP));
  ASSERT_TRUE(field.Create(WS_VISIBLE | WS_BORDER, CRect(0, 60, 50, 80), &bar, 998));
  wnd.printEnabled = FALSE;
  // The children belong to the bar, but their commands are looked up in the window passed here.
  bar.UpdateDialogControls(&wnd, TRUE);
  EXPECT_FALSE(print.IsWindowEnabled());    // its update handler says so
  EXPECT_TRUE(colour.IsWindowEnabled());    // a command handler, no update handler
  EXPECT_FALSE(nothing.IsWindowEnabled());  // a push button without any handler
  EXPECT_TRUE(field.IsWindowEnabled());     // not a button: left alone
  wnd.printEnabled = TRUE;
  bar.UpdateDialogControls(&wnd, TRUE);
  EXPECT_TRUE(print.IsWindowEnabled());

  // With tips, each child's tip is the part of its command's string after the line feed.
  bar.SetBarStyle(bar.GetBarStyle() | CBRS_TOOLTIPS);
  ASSERT_NE(bar.m_hWndToolTip, nullptr);
  // One tool for each of the four children, the edit field included.
  EXPECT_EQ(::SendMessageA(bar.m_hWndToolTip, TTM_GETTOOLCOUNT, 0, 0), 4);
  NMTTDISPINFOA ansi = {};
  // With TTF_IDISHWND the id field holds the child's window handle, not its command id; the bar
  // has to get from one to the other.
  ansi.hdr = {bar.m_hWndToolTip, reinterpret_cast<UINT_PTR>(nothing.m_hWnd), static_cast<UINT>(TTN_NEEDTEXTA)};
  ansi.uFlags = TTF_IDISHWND;
  // The question a tooltip would ask is sent by hand, so no tip has to appear on the screen.
  bar.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&ansi));
  EXPECT_STREQ(ansi.lpszText, "Does nothing");
  // A tooltip may ask in either character set, and each has a structure of its own, so both are
  // answered separately.
  NMTTDISPINFOW wide = {};
  wide.hdr = {bar.m_hWndToolTip, reinterpret_cast<UINT_PTR>(nothing.m_hWnd), static_cast<UINT>(TTN_NEEDTEXTW)};
  wide.uFlags = TTF_IDISHWND;
  bar.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide));
  EXPECT_STREQ(wide.lpszText, L"Does nothing");
}

TEST_F(WindowTest, ExceptionsStopAtTheWindowProcedure) {
  std::vector<std::string> boxes;
  // Takes the place of the real box, which would wait for a user and stop the test.
  MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return IDOK;
  });
  wnd.throwMemory = true;
  // 0 is the result of a message whose handler threw. WM_CLOSE does not reach its default
  // processing, so the window is not destroyed.
  EXPECT_EQ(wnd.SendMessage(WM_CLOSE), 0);
  wnd.throwMemory = false;
  EXPECT_EQ(wnd.SendMessage(WM_CLOSE), 0);
  SetMessageBoxHandler(previous);
  EXPECT_EQ(boxes.size(), 1u);  // the library's exception tells the user; the other is silent
  // The window lives on and keeps working.
  ASSERT_TRUE(IsWindow(wnd.m_hWnd));
  seen.clear();
  wnd.SendMessage(WM_TIMER, 5);
  EXPECT_EQ(seen, std::vector<std::string>{"derived timer 5"});
}

// A plain button: subclassed, its own procedure still does the work.
class CCountingButton : public CButton {
 public:
  int clicks = 0;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) {
    ++clicks;
    // Passes the click on to the button's original procedure; without this call the click would be
    // counted but the check mark would not change.
    CButton::OnLButtonDown(flags, point);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingButton, CButton)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(WindowTest, ForeignWindowsGetWrappersAndCanBeSubclassed) {
  // Made with the plain system call, so the library has no object for it. An automatic check box
  // changes its mark by itself, which later shows whether its own procedure ran.
  HWND plain = CreateWindowExA(0, "BUTTON", "Plain", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0,
                               80, 20, wnd.m_hWnd, reinterpret_cast<HMENU>(77), nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  CWnd* temporary = CWnd::FromHandle(plain);
  ASSERT_NE(temporary, nullptr);
  // Asking again gives the same temporary wrapper, and the permanent map still knows nothing of
  // the window.
  EXPECT_EQ(CWnd::FromHandle(plain), temporary);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  EXPECT_EQ(wnd.GetDlgItem(77), temporary);

  CCountingButton button;
  ASSERT_TRUE(button.SubclassDlgItem(77, &wnd));
  // The permanent object now takes precedence over the temporary wrapper.
  EXPECT_EQ(CWnd::FromHandle(plain), &button);
  // Press and release at a point inside the 80 by 20 button make one full click.
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(button.clicks, 1);
  EXPECT_EQ(button.GetCheck(), BST_CHECKED);  // the button's own procedure ran
  EXPECT_EQ(button.UnsubclassWindow(), plain);
  // The object has let go of the window, so its handler is not reached and the count stays 1.
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(button.clicks, 1);

  CWnd attached;
  // Attaching ties object and handle together without creating a window; Detach below undoes it
  // and leaves the window alive.
  ASSERT_TRUE(attached.Attach(plain));
  EXPECT_EQ(CWnd::FromHandle(plain), &attached);
  EXPECT_EQ(attached.Detach(), plain);
  EXPECT_TRUE(IsWindow(plain));
}

TEST(GdiObjects, DrawIntoAMemoryBitmap) {
  CClientDC screen(nullptr);
  CDC memory;
  ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  // Made to match the screen, not the memory context: a new memory context holds a one-pixel
  // monochrome bitmap, and a match for that would have no colours.
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 20, 20));
  CBitmap* old = memory.SelectObject(&bitmap);
  ASSERT_NE(old, nullptr);
  memory.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  CBrush brush(RGB(0, 128, 0));
  CPen* oldPen = memory.SelectObject(&pen);
  CBrush* oldBrush = memory.SelectObject(&brush);
  // Right and bottom edges are left out: the pen draws along 2 and 11, and the brush fills between
  // them, so (6, 6) is green.
  memory.Rectangle(2, 2, 12, 12);
  // Here 5 and 5 are sizes: the frame spans 14 to 18, red at top and left, black at bottom and
  // right. Its middle, (16, 16), keeps the white background.
  memory.Draw3dRect(14, 14, 5, 5, RGB(255, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(memory.GetPixel(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(memory.GetPixel(6, 6), RGB(0, 128, 0));
  EXPECT_EQ(memory.GetPixel(14, 14), RGB(255, 0, 0));
  EXPECT_EQ(memory.GetPixel(18, 18), RGB(0, 0, 0));
  EXPECT_EQ(memory.GetPixel(16, 16), RGB(255, 255, 255));
  // Selecting back hands out the same wrapper for the same handle.
  EXPECT_EQ(memory.SelectObject(oldPen), CPen::FromHandle(pen));
  // Brush and bitmap are selected out before their objects end, since a GDI object should not be
  // deleted while a context holds it.
  memory.SelectObject(oldBrush);
  memory.SelectObject(old);

  CRgn region;
  ASSERT_TRUE(region.CreateRectRgn(0, 0, 10, 10));
  EXPECT_TRUE(region.PtInRegion(5, 5));
  // The right and bottom borders do not belong to the region.
  EXPECT_FALSE(region.PtInRegion(10, 10));
  // After Detach the handle belongs to the caller, who has to delete it.
  HGDIOBJ handle = region.Detach();
  EXPECT_EQ(GetObjectType(handle), static_cast<DWORD>(OBJ_REGION));
  DeleteObject(handle);
}

}  // namespace
