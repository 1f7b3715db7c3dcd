/*
 * Runs dialogs built from template resources. Modal and modeless dialogs share createFromTemplate,
 * so to the system a modal one is modeless too: DoModal disables the owner, pumps messages itself
 * and stops once EndDialog has set m_bEndModal or the window is gone. AfxDlgProc calls
 * OnInitDialog while the window is still being created. Values go from members to controls there
 * and come back in OnOK, both through UpdateData.
 */
#include "Dialog.h"

#include "Exceptions.h"
#include "MessageBoxSeam.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  // FALSE leaves the message to the system's default dialog handling.
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
  if (!dialog) return TRUE;
  // No exception may travel through the system's code that called this procedure. A failed
  // OnInitDialog therefore leaves the dialog open, and TRUE lets the system set the initial focus.
  try {
    return dialog->OnInitDialog();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return TRUE;
}

CDialog::CDialog() : CDialog(static_cast<const char*>(nullptr), nullptr) {}

CDialog::CDialog(UINT templateId, CWnd* parent) : CDialog(MAKEINTRESOURCEA(templateId), parent) {
  // Set after the delegated constructor, which puts 0 here.
  m_nIDHelp = templateId;
}

CDialog::CDialog(const char* templateName, CWnd* parent)
    : m_nIDHelp(0),
      m_lpszTemplateName(templateName),
      m_pParentWnd(parent),
      m_bModal(false),
      m_bEndModal(false),
      m_nModalResult(-1),
      m_hWndModalOwner(nullptr),
      m_bReenableOwner(false) {}

// The hook must surround the creation call alone, because it ties the next window created to this
// object. A handle that did not end up in m_hWnd counts as failure.
HWND CDialog::createFromTemplate(HWND parent) {
  HINSTANCE module = AfxFindResourceHandle(m_lpszTemplateName, reinterpret_cast<LPCSTR>(RT_DIALOG));
  HRSRC found = ::FindResourceA(module, m_lpszTemplateName, reinterpret_cast<LPCSTR>(RT_DIALOG));
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  auto* dialogTemplate = loaded ? static_cast<LPCDLGTEMPLATEA>(::LockResource(loaded)) : nullptr;
  if (!dialogTemplate) return nullptr;
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParamA(module, dialogTemplate, parent, AfxDlgProc,
                                           reinterpret_cast<LPARAM>(this));
  AfxUnhookWindowCreate();
  return hWnd && m_hWnd == hWnd ? hWnd : nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  // A help id that is already set wins over the template's.
  if (m_nIDHelp == 0) m_nIDHelp = templateId;
  return Create(MAKEINTRESOURCEA(templateId), parent);
}

BOOL CDialog::Create(const char* templateName, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_lpszTemplateName = templateName;
  if (parent) m_pParentWnd = parent;
  m_bModal = false;
  return createFromTemplate(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr) != nullptr;
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd || !m_lpszTemplateName) return -1;
  ModalWindowScope modal;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner) owner = DefaultModalOwner();
  // The owner's top-level window is what a modal dialog disables.
  while (owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
  m_hWndModalOwner = owner;
  // Remembers whether the owner was enabled. One that was already disabled, say by an outer modal
  // dialog, must stay so afterwards.
  m_bReenableOwner = owner && ::IsWindowEnabled(owner);
  if (owner) ::EnableWindow(owner, FALSE);
  // These three are set before creation because OnInitDialog runs inside createFromTemplate and
  // may already call EndDialog. Reset later, they would wipe out its result.
  m_bModal = true;
  m_bEndModal = false;
  m_nModalResult = -1;
  HWND hWnd = createFromTemplate(owner);
  if (hWnd) {
    // A dialog ended in OnInitDialog is never shown, and the loop below does not run.
    if (!m_bEndModal) ::ShowWindow(hWnd, SW_SHOWNORMAL);
    MSG msg;
    while (!m_bEndModal && ::IsWindow(hWnd)) {
      // GetMessage gives 0 for WM_QUIT. The quit is posted again so that the outer loop sees it
      // too.
      if (!::GetMessageA(&msg, nullptr, 0, 0)) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!::IsDialogMessageA(hWnd, &msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
  }
  // The loop may also have ended without EndDialog (quit, destroyed).
  giveBackToOwner();
  if (m_hWnd) DestroyWindow();
  m_bModal = false;
  m_hWndModalOwner = nullptr;
  // hWnd serves only as a sign that creation worked, as the window is gone by now. EndDialog(IDOK)
  // gives 1; a dialog destroyed without EndDialog gives the initial -1.
  return hWnd ? m_nModalResult : -1;
}

// For a modal dialog this only records the result and hides the window. DoModal destroys it after
// the calling handler has returned, so the handler can still read controls.
void CDialog::EndDialog(int result) {
  if (m_bModal) {
    m_nModalResult = result;
    m_bEndModal = true;
    giveBackToOwner();
    // Wake the modal loop if the queue is empty.
    ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
  } else {
    ::EndDialog(m_hWnd, result);
  }
}

// As the system ends its own dialogs: the owner is enabled before the
// dialog hides, and an active dialog hands activation (and with it the
// focus) to its owner. Hidden while the owner was still disabled, the
// dialog would pass activation to some other window, or to none.
void CDialog::giveBackToOwner() {
  // The owner may have been destroyed while the dialog ran.
  HWND owner = m_hWndModalOwner && ::IsWindow(m_hWndModalOwner) ? m_hWndModalOwner : nullptr;
  if (owner && m_bReenableOwner) ::EnableWindow(owner, TRUE);
  // DoModal calls this again after EndDialog did. With the flag cleared, the second call cannot
  // enable an owner that something else has disabled since.
  m_bReenableOwner = false;
  if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return;
  // The focused control loses the focus while the dialog is still visible.
  if (::IsChild(m_hWnd, ::GetFocus())) ::SetFocus(m_hWnd);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  // Only an active dialog passes activation on, so a window the user has switched to keeps it.
  if (owner && ::GetActiveWindow() == m_hWnd) ::SetForegroundWindow(owner);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A value that fails its check keeps the dialog open.
  if (UpdateData(TRUE)) EndDialog(IDOK);
}
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Only keyboard messages are offered to IsDialogMessage; the rest take the normal dispatch.
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  return ::IsDialogMessageA(m_hWnd, msg);
}

LRESULT CDialog::OnHelpInfo(WPARAM, LPARAM) {
  // F1 in a box the dialog owns comes here too: the box is up and the
  // dialog disabled, and a second answer would only stack another box.
  if (!::IsWindowEnabled(::GetAncestor(m_hWnd, GA_ROOT))) return TRUE;
  // The first of the two buttons that exists, is visible and is enabled gets the click. The style
  // bit tests the button itself, whatever the state of its parents.
  for (int id : {ID_HELP, IDHELP}) {
    HWND button = ::GetDlgItem(m_hWnd, id);
    if (!button || !(::GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE) || !::IsWindowEnabled(button)) continue;
    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return TRUE;
  }
  if (CWinApp* app = AfxGetApp()) app->WinHelp(HID_BASE_RESOURCE + m_nIDHelp, HELP_CONTEXT);
  return TRUE;
}

// With lParam 0, wParam is a direction: 0 for the next control, nonzero for the previous one.
void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* control) {
  // With lParam 1, wParam is the handle of the control to focus.
  if (control) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}

void CDialog::SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }

DWORD CDialog::GetDefID() const {
  // The low word is the id and the high word is DC_HASDEFID when there is a default button: id 1
  // gives 0x534B0001. Without one the result is 0.
  return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::MapDialogRect(RECT* rect) const { ::MapDialogRect(m_hWnd, rect); }
