/*
 * Drives dialogs against real windows: a modeless one opened by a library, modal ones with an
 * owner, one assembled from bare controls, and the routes that colours, message boxes and help
 * take. A test is stuck inside DoModal while a modal dialog is up, so those dialog classes start a
 * 50 ms timer in OnInitDialog, play the user in OnTimer and leave what they saw in public fields
 * for the test to read afterwards. The message box handler outlives a single test, so a test that
 * records boxes keeps the previous handler and puts it back as its last step.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ClassLib.h"
#include "DocView.h"
#include "ScreenShot.h"
#include "TestWindows.h"
#include "module/TestModuleIds.h"

namespace {

// Proc must match the exported function's real signature and calling convention, since the casts
// check nothing. A name the module does not export gives a null pointer.
template <class Proc>
Proc entry(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The buffer starts empty, so a failed read gives "" and a polling loop just goes round again.
// Text beyond 63 characters is cut.
std::string labelOf(HWND dialog) {
  char text[64] = "";
  GetDlgItemTextA(dialog, IDC_MODULE_LABEL, text, sizeof text);
  return text;
}

TEST(LibraryDialog, RunsInAPlainMessageLoopAndDrawsItsOwnerDrawnButton) {
  HMODULE module = LoadLibraryA("testmodule.dll");
  ASSERT_NE(module, nullptr);
  HWND dialog = entry<HWND (*)(HWND)>(module, "TestModuleOpenDialog")(nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(labelOf(dialog), "Ready");  // OnInitDialog ran
  EXPECT_TRUE(IsWindowVisible(dialog));

  // The host's loop knows nothing of the dialog: no IsDialogMessage.
  PostMessageA(GetDlgItem(dialog, IDC_MODULE_PRESS), BM_CLICK, 0, 0);
  // Both clicks are queued before any message is dispatched, so the label passes through the first
  // press and the loop below waits for the second.
  PostMessageA(GetDlgItem(dialog, IDC_MODULE_PRESS), BM_CLICK, 0, 0);
  MSG msg;
  // Unsigned subtraction keeps the 5000 ms limit right even when the tick counter wraps: from
  // 0xFFFFFF00 to 0x00000100 is 0x200, or 512 ms.
  DWORD start = GetTickCount();
  while (labelOf(dialog) != "Pressed 2" && GetTickCount() - start < 5000) {
    // PeekMessageA returns at once on an empty queue, so the sleep in the other branch keeps this
    // wait from spinning.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    else Sleep(5);
  }
  EXPECT_EQ(labelOf(dialog), "Pressed 2");

  // WM_DRAWITEM went to the dialog and on to the button's own object.
  UpdateWindow(dialog);
  auto draws = entry<int (*)(HWND)>(module, "TestModuleSwatchDraws");
  // The count is kept by the library and painting may still be pending, so messages are pumped
  // until at least one draw has been counted.
  EXPECT_TRUE(pumpUntil([&] { return draws(dialog) > 0; }));
  HWND swatch = GetDlgItem(dialog, IDC_MODULE_SWATCH);
  RECT r;
  GetWindowRect(swatch, &r);
  // A null window gives the DC of the whole screen, which matches the screen coordinates from
  // GetWindowRect. The pixel read is what is really displayed, so another window lying over the
  // button's centre would make this check fail.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2), RGB(200, 30, 40));
  ReleaseDC(nullptr, screen);
  saveWindowShot(dialog, screenshotPath("classlib-library-dialog.bmp"));

  DestroyWindow(dialog);  // the dialog deletes its object
  EXPECT_FALSE(IsWindow(dialog));
  // Comes after the window is gone, because the dialog runs code from this module and a live
  // window would be left with procedures in unloaded memory.
  FreeLibrary(module);
}

// Answers itself: OnInitDialog fills the field and starts the timer, OnTimer posts IDOK, and OnOK
// copies the text before the base class ends the dialog with IDOK.
class CNameDialog : public CDialog {
 public:
  explicit CNameDialog(CWnd* owner) : CDialog(IDD_TEST_MODAL, owner) {}
  CString name;
  // Sampled while the dialog is up, as the owner is enabled again by the time DoModal returns.
  bool ownerDisabled = false;

  BOOL OnInitDialog() override {
    SetDlgItemText(IDC_TEST_NAME, "Kestrel");
    // Stands in for the user: press OK once the dialog is up.
    SetTimer(1, 50);
    return TRUE;
  }
  // The text is fetched before the base call because the edit control does not outlive the dialog,
  // while the member does.
  void OnOK() override {
    GetDlgItemText(IDC_TEST_NAME, name);
    CDialog::OnOK();
  }

 protected:
  // A timer repeats, so it is killed first; otherwise further ticks could post more IDOK commands.
  // The command is posted and not sent, which lets this handler return before the dialog starts to
  // end.
  void OnTimer(UINT_PTR) {
    KillTimer(1);
    ownerDisabled = !m_pParentWnd->IsWindowEnabled();
    saveWindowShot(m_hWnd, screenshotPath("classlib-modal-dialog.bmp"));
    PostMessage(WM_COMMAND, IDOK);
  }
  DECLARE_MESSAGE_MAP()
};

// Without the timer entry OnTimer would not be reached, nothing would end the dialog and DoModal
// would not return.
BEGIN_MESSAGE_MAP(CNameDialog, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(ModalDialog, ReturnsTheEndResultAndDisablesItsOwnerMeanwhile) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr));
  CNameDialog dialog(&owner);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.ownerDisabled);
  EXPECT_EQ(dialog.name, "Kestrel");
  // Only the window has gone; the C++ object lives on, which is why its fields can still be read
  // here.
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

// Stands in for the user pressing Esc once the dialog is up.
class CEscapedDialog : public CDialog {
 public:
  explicit CEscapedDialog(CWnd* owner) : CDialog(IDD_TEST_MODAL, owner) {}
  // Both handles are copied during the timer tick, since m_hWnd no longer names the window after
  // DoModal.
  HWND activeWhileUp = nullptr;
  HWND self = nullptr;

  BOOL OnInitDialog() override {
    SetTimer(1, 50);
    return TRUE;
  }

 protected:
  // The key goes to the focused control, as a real key press would, or to the dialog if nothing
  // has the focus. It becomes IDCANCEL only if the modal loop gives it the usual dialog key
  // handling.
  void OnTimer(UINT_PTR) {
    KillTimer(1);
    self = m_hWnd;
    activeWhileUp = ::GetActiveWindow();
    ::PostMessageA(::GetFocus() ? ::GetFocus() : m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEscapedDialog, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(ModalDialog, EndingGivesActivationAndFocusBackToItsOwner) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr));
  ::SetForegroundWindow(owner.m_hWnd);
  ::SetActiveWindow(owner.m_hWnd);
  // A precondition: if the owner was not active beforehand, finding it active after the dialog
  // would prove nothing.
  ASSERT_EQ(::GetActiveWindow(), owner.m_hWnd);
  CEscapedDialog dialog(&owner);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.activeWhileUp, dialog.self);
  EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
  EXPECT_EQ(::GetFocus(), owner.m_hWnd);
  EXPECT_EQ(::GetForegroundWindow(), owner.m_hWnd);
  owner.DestroyWindow();
}

TEST(ModalDialog, MissingTemplateGivesMinusOne) {
  // The id must stay one that no dialog resource uses. A result of -1 cannot be mistaken for IDOK
  // (1) or IDCANCEL (2).
  CDialog dialog(4711);
  EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(DialogColour, ApplicationWideBackgroundReachesDialogsOnly) {
  CWinApp app("colour test");
  // The first colour is the background and the second the text, as the checks on the DC below
  // show.
  app.SetDialogBkColor(RGB(10, 20, 30), RGB(200, 210, 220));
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_TEST_MODAL));
  HDC dc = GetDC(dialog.m_hWnd);
  // The colour messages are sent by hand, so the answers can be checked without waiting for a
  // paint. The result is the brush for the background, while text colours are set in the DC passed
  // along.
  LRESULT brush = dialog.SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(dialog.m_hWnd));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), app.GetDialogBrush());
  dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(GetTextColor(dc), RGB(200, 210, 220));
  EXPECT_EQ(GetBkColor(dc), RGB(10, 20, 30));
  // Edit fields keep their own background: the dialog brush must not come back for them.
  LRESULT edit = dialog.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                    reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_TEST_NAME)->m_hWnd));
  EXPECT_NE(reinterpret_cast<HBRUSH>(edit), app.GetDialogBrush());
  ReleaseDC(dialog.m_hWnd, dc);
  dialog.DestroyWindow();
}

}  // namespace

#include "DataExchange.h"

namespace {

// A dialog made from an in-memory template: two radio buttons, a check
// box and an edit field.
class ExchangeDialog : public CDialog {
 public:
  // Serves both directions: UpdateData(FALSE) writes the members to the controls and
  // UpdateData(TRUE) reads them back. The range check follows the transfer of number, so it judges
  // the value just read.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Radio(dx, 100, choice);
    DDX_Check(dx, 102, checked);
    DDX_Text(dx, 103, number);
    DDV_MinMaxInt(dx, number, 1, 99);
  }
  // Makes the window straight from the system dialog class "#32770" and adds the controls by hand.
  // WS_GROUP on 100 starts the radio group and on 102 ends it, so choice counts within 100 and
  // 101: 0 is the first button, 1 the second.
  BOOL createFromItems() {
    struct Item {
      const char* className;
      DWORD style;
      int id;
    } items[] = {{"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 100}, {"BUTTON", BS_AUTORADIOBUTTON, 101},
                 {"BUTTON", BS_AUTOCHECKBOX | WS_GROUP, 102}, {"EDIT", ES_LEFT | WS_BORDER, 103}};
    if (!CreateEx(0, "#32770", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr)) return FALSE;
    // For a child window the menu argument carries the control id, hence the cast from int.
    for (const Item& item : items)
      CreateWindowExA(0, item.className, "", WS_CHILD | WS_VISIBLE | item.style, 0, 0, 50, 14, m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), GetModuleHandleA(nullptr), nullptr);
    return TRUE;
  }
  // These differ from the values read back later (0, 0 and 7), so a member that was not
  // transferred shows up.
  int choice = 1, checked = 1, number = 42;
};

TEST(DataExchange, MembersGoToTheControlsAndComeBackChecked) {
  std::vector<std::string> boxes;
  // The handler holds boxes by reference, which is why the previous handler returns before the
  // vector goes. Answering IDOK at once keeps a failed validation from waiting for a user.
  MessageBoxHandler previous = SetMessageBoxHandler([&boxes](const MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return IDOK;
  });
  ExchangeDialog dialog;
  ASSERT_TRUE(dialog.createFromItems());
  ASSERT_TRUE(dialog.UpdateData(FALSE));
  EXPECT_EQ(dialog.IsDlgButtonChecked(101), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(dialog.IsDlgButtonChecked(100), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(dialog.IsDlgButtonChecked(102), static_cast<UINT>(BST_CHECKED));
  char text[16] = "";
  GetDlgItemTextA(dialog.m_hWnd, 103, text, sizeof text);
  EXPECT_STREQ(text, "42");
  // CheckDlgButton sets one button and leaves its neighbours alone, unlike a click on an automatic
  // radio button, so 101 has to be cleared separately.
  dialog.CheckDlgButton(100, BST_CHECKED);
  dialog.CheckDlgButton(101, BST_UNCHECKED);
  dialog.CheckDlgButton(102, BST_UNCHECKED);
  SetDlgItemTextA(dialog.m_hWnd, 103, "7");
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.choice, 0);
  EXPECT_EQ(dialog.checked, 0);
  EXPECT_EQ(dialog.number, 7);
  // A valid number outside 1 to 99: the range check refuses it, reports once and makes UpdateData
  // fail.
  SetDlgItemTextA(dialog.m_hWnd, 103, "700");
  EXPECT_FALSE(dialog.UpdateData(TRUE));
  EXPECT_EQ(boxes.size(), 1u);
  // Text that is no number fails as well, and adds a single box: the total goes from 1 to 2, with
  // no second report about the range.
  SetDlgItemTextA(dialog.m_hWnd, 103, "seven");
  EXPECT_FALSE(dialog.UpdateData(TRUE));
  EXPECT_EQ(boxes.size(), 2u);
  dialog.DestroyWindow();
  SetMessageBoxHandler(previous);
}

}  // namespace

namespace {

// A modal dialog that reports through a box without naming an owner, the
// way a dialog's handlers report errors and answer Help, then ends.
class CReportingDialog : public CDialog {
 public:
  explicit CReportingDialog(CWnd* owner) : CDialog(IDD_TEST_MODAL, owner) {}
  // Kept for the test, which compares it with recorded owners and names it as an owner after the
  // dialog has ended.
  HWND self = nullptr;

  BOOL OnInitDialog() override {
    SetTimer(1, 50);
    return TRUE;
  }

 protected:
  void OnTimer(UINT_PTR) {
    KillTimer(1);
    self = m_hWnd;
    // The null owner leaves the choice to ShowMessageBox. The test's handler answers at once, so
    // EndDialog follows without anyone pressing a button.
    ShowMessageBox({nullptr, "From the dialog", "Test", MB_OK, -1});
    EndDialog(IDOK);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReportingDialog, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(MessageBoxOwner, IsTheModalDialogTheUserWorksInElseTheMainWindow) {
  std::vector<HWND> owners;
  MessageBoxHandler previous = SetMessageBoxHandler([&owners](const MessageBoxRequest& r) {
    owners.push_back(r.owner);
    return IDOK;
  });
  // No application object exists yet, so there is no main window to fall back on and the owner
  // stays null.
  ShowMessageBox({nullptr, "No main window", "Test", MB_OK, -1});
  {
    CWinApp app("owner test");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    app.m_pMainWnd = &main;
    ::SetForegroundWindow(main.m_hWnd);
    ShowMessageBox({nullptr, "Before", "Test", MB_OK, -1});
    CReportingDialog dialog(&main);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ShowMessageBox({nullptr, "After", "Test", MB_OK, -1});
    // A box that names its owner keeps it.
    ShowMessageBox({dialog.self, "Named", "Test", MB_OK, -1});
    // Stops here if a box is missing, since the indexes below follow the order of the calls: none,
    // before, inside the dialog, after, named.
    ASSERT_EQ(owners.size(), 5u);
    EXPECT_EQ(owners[0], nullptr);
    EXPECT_EQ(owners[1], main.m_hWnd);
    EXPECT_EQ(owners[2], dialog.self);
    EXPECT_EQ(owners[3], main.m_hWnd);
    EXPECT_EQ(owners[4], dialog.self);
    // Cleared before main is destroyed, so the application does not keep a pointer to a window
    // object that is going away.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
  }
  SetMessageBoxHandler(previous);
}

// The help an application object was asked for.
class CHelpRecordingApp : public CWinApp {
 public:
  CHelpRecordingApp() : CWinApp("help test") {}
  // Records the request and does not call the base class, so no help viewer opens during the test.
  void WinHelp(DWORD_PTR data, UINT command) override { asked.push_back({data, command}); }
  std::vector<std::pair<DWORD_PTR, UINT>> asked;
};

class CHelpDialog : public CDialog {
 public:
  CHelpDialog() : CDialog(IDD_TEST_MODAL) {}
  int helpPressed = 0;
  void OnHelpButton() { ++helpPressed; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpDialog, CDialog)
  ON_BN_CLICKED(ID_HELP, OnHelpButton)
END_MESSAGE_MAP()

TEST(HelpKey, PressesTheDialogsHelpButtonElseAsksTheApplicationForTheWindowsResource) {
  CHelpRecordingApp app;
  // The item handle is null and the context id 0, so the help topic has to come from the window
  // that receives the message.
  HELPINFO info = {sizeof info, HELPINFO_WINDOW, IDC_TEST_NAME, nullptr, 0, {0, 0}};
  const LPARAM f1 = reinterpret_cast<LPARAM>(&info);
  CHelpDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_TEST_MODAL));
  // Without a Help button: the help of the dialog's resource.
  dialog.SendMessage(WM_HELP, 0, f1);
  ASSERT_EQ(app.asked.size(), 1u);
  EXPECT_EQ(app.asked[0].first, static_cast<DWORD_PTR>(HID_BASE_RESOURCE + IDD_TEST_MODAL));
  EXPECT_EQ(app.asked[0].second, static_cast<UINT>(HELP_CONTEXT));
  // With one: the button, as if pressed.
  HWND help = CreateWindowExA(0, "BUTTON", "&Help", WS_CHILD | WS_VISIBLE, 0, 0, 50, 14, dialog.m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_HELP)), GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(help, nullptr);
  dialog.SendMessage(WM_HELP, 0, f1);
  EXPECT_EQ(dialog.helpPressed, 1);
  // Still one request: a Help button takes the key and the application is not asked as well.
  EXPECT_EQ(app.asked.size(), 1u);
  // Disabled (a box of its own is up and F1 came from the box): nothing more.
  dialog.EnableWindow(FALSE);
  dialog.SendMessage(WM_HELP, 0, f1);
  EXPECT_EQ(dialog.helpPressed, 1);
  EXPECT_EQ(app.asked.size(), 1u);
  dialog.DestroyWindow();
  // A frame: its Help command, the help of its resource.
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  // The frame has no Help button, so this id is added to HID_BASE_RESOURCE and reaches the
  // application as its second request.
  frame->m_nIDHelp = 77;
  frame->SendMessage(WM_HELP, 0, f1);
  ASSERT_EQ(app.asked.size(), 2u);
  EXPECT_EQ(app.asked[1].first, static_cast<DWORD_PTR>(HID_BASE_RESOURCE + 77));
  frame->DestroyWindow();
}

}  // namespace
