// The owner a modal window takes when it names none: every kind (message
// box, dialog, property sheet, file dialog) takes the same one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ClassLib.h"
#include "FileDialog.h"
#include "MessageBoxSeam.h"
#include "PropertySheet.h"
#include "TestWindows.h"

namespace {

class OwnerDialog : public CDialog {
 public:
  OwnerDialog() : CDialog(IDD_TEST_MODAL) {}
  BOOL OnInitDialog() override {
    owner = ::GetWindow(m_hWnd, GW_OWNER);
    EndDialog(IDOK);
    return TRUE;
  }
  HWND owner = nullptr;
};

class OwnerPage : public CPropertyPage {
 public:
  OwnerPage() : CPropertyPage(IDD_TEST_PAGE1) {}
  BOOL OnSetActive() override {
    HWND sheet = ::GetParent(m_hWnd);
    owner = ::GetWindow(sheet, GW_OWNER);
    ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    return CPropertyPage::OnSetActive();
  }
  HWND owner = nullptr;
};

// A modal dialog of the application that runs `inside` once it shows.
class HostDialog : public CDialog {
 public:
  explicit HostDialog(std::function<void()> work) : CDialog(IDD_TEST_MODAL), inside(std::move(work)) {}
  BOOL OnInitDialog() override {
    SetTimer(1, 20);
    return TRUE;
  }

 protected:
  void OnTimer(UINT_PTR) {
    KillTimer(1);
    inside();
    EndDialog(IDOK);
  }
  DECLARE_MESSAGE_MAP()

 private:
  std::function<void()> inside;
};

BEGIN_MESSAGE_MAP(HostDialog, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// Each kind opened without an owner; the owner it got.
struct Kind {
  const char* name;
  std::function<HWND()> open;
};

const Kind kKinds[] = {
    {"message box",
     [] {
       HWND owner = nullptr;
       MessageBoxHandler previous = SetMessageBoxHandler([&owner](const MessageBoxRequest& r) {
         owner = r.owner;
         return IDOK;
       });
       ShowMessageBox({nullptr, "Question", "Test", MB_OK, -1});
       SetMessageBoxHandler(previous);
       return owner;
     }},
    {"dialog",
     [] {
       OwnerDialog dialog;
       dialog.DoModal();
       return dialog.owner;
     }},
    {"property sheet",
     [] {
       OwnerPage page;
       CPropertySheet sheet(IDS_TEST_SHEET);
       sheet.AddPage(&page);
       sheet.DoModal();
       return page.owner;
     }},
    {"file dialog",
     [] {
       HWND owner = nullptr;
       FileDialogHandler previous = SetFileDialogHandler([&owner](OPENFILENAMEA& ofn) {
         owner = ofn.hwndOwner;
         return FALSE;
       });
       CFileDialog dialog(TRUE, nullptr, nullptr, 0, "All|*.*|");
       dialog.DoModal();
       SetFileDialogHandler(previous);
       return owner;
     }},
};

// With the main window usable the owner is the main window, though a
// modeless pop-up of the application (a tool window, a scanner dialog) was
// active last: the new window locks the main window. Under a modal dialog
// it is that dialog, which it locks in turn.
TEST(ModalOwner, IsTheModalDialogUpElseTheMainWindowForEveryKind) {
  CWinApp app("owner test");
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  app.m_pMainWnd = &main;
  CWnd tool;
  ASSERT_TRUE(tool.CreateEx(0, nullptr, "Tool", WS_POPUP | WS_CAPTION | WS_VISIBLE, 320, 0, 200, 100, main.m_hWnd,
                            nullptr));
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    ::SetForegroundWindow(tool.m_hWnd);
    ::SetActiveWindow(tool.m_hWnd);
    ASSERT_EQ(::GetLastActivePopup(main.m_hWnd), tool.m_hWnd);
    EXPECT_EQ(kind.open(), main.m_hWnd) << "beside a modeless pop-up";
    HWND host = nullptr, owner = nullptr;
    HostDialog dialog([&] {
      host = dialog.m_hWnd;
      owner = kind.open();
    });
    dialog.DoModal();
    EXPECT_NE(host, nullptr);
    EXPECT_EQ(owner, host) << "under a modal dialog";
    EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));
  }
  app.m_pMainWnd = nullptr;
  tool.DestroyWindow();
  main.DestroyWindow();
}


// Every kind is told to the watcher as it begins, with the main window
// still its own, and again once it has ended and the main window is
// usable again.
TEST(ModalOwner, EveryKindIsToldToTheWatcherAroundItsWindow) {
  CWinApp app("watch test");
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  app.m_pMainWnd = &main;
  std::vector<std::string> told;
  ModalWindowWatcher previous = SetModalWindowWatcher([&](bool begins) {
    told.push_back(std::string(begins ? "begins" : "ends") + (::IsWindowEnabled(main.m_hWnd) ? "" : ", main locked"));
  });
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    told.clear();
    kind.open();
    EXPECT_EQ(told, (std::vector<std::string>{"begins", "ends"}));
  }
  SetModalWindowWatcher(previous);
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

}  // namespace
