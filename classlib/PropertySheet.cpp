/*
 * Runs property sheets and wizards on the common controls' sheet and ties its windows to the page
 * and sheet objects. DoModal builds one record per page, each carrying its page pointer, and
 * PropertyPageProc uses that pointer to subclass the page's window when it is created. Afterwards
 * the sheet's notifications reach CPropertyPage::OnNotify, which asks the virtual handlers and
 * writes the outcome to the sheet's modalResult, DoModal's return value. The flag ending marks a
 * sheet that EndDialog is already closing.
 */
#include "PropertySheet.h"

#include "Exceptions.h"
#include "MessageBoxSeam.h"
#include "WinApp.h"

// Neither class gets a create function or a schema: they support type tests, but not creation by
// name or archiving.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// The sheet whose window is being made: the sheet's callback has no
// argument of its own to carry it.
CPropertySheet* sheetBeingCreated = nullptr;

LPCDLGTEMPLATEA findTemplate(const char* name, HINSTANCE& module) {
  module = AfxFindResourceHandle(name, reinterpret_cast<LPCSTR>(RT_DIALOG));
  HRSRC found = ::FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_DIALOG));
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  return loaded ? static_cast<LPCDLGTEMPLATEA>(::LockResource(loaded)) : nullptr;
}

}  // namespace

INT_PTR CALLBACK PropertyPageProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* page = reinterpret_cast<CPropertyPage*>(reinterpret_cast<PROPSHEETPAGEA*>(lParam)->lParam);
  // Nothing may be thrown through the Windows code that calls this procedure, so every exception
  // ends here and the page stays up as far as it was set up.
  try {
    if (!page->SubclassWindow(hWnd)) return TRUE;
    return page->OnInitDialog();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return TRUE;
}

int CALLBACK PropertySheetCallback(HWND hWnd, UINT message, LPARAM) {
  if (message == PSCB_INITIALIZED && sheetBeingCreated) {
    sheetBeingCreated->SubclassWindow(hWnd);
    // Cleared at once, so that a sheet opened from within this one does not attach its window to
    // the same object.
    sheetBeingCreated = nullptr;
  }
  return 0;
}

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId) {}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Only notifications from the sheet itself, the page's parent window, are handled here; those of
  // the page's own controls go on to CDialog.
  if (!header || !sheet || header->hwndFrom != ::GetParent(m_hWnd))
    return CDialog::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case PSN_SETACTIVE:
      *result = OnSetActive() ? 0 : -1;
      break;
    // The sense is reversed: OnKillActive returns TRUE to let the page go, while the sheet takes
    // TRUE as a refusal. Finish and Cancel below turn their answers round in the same way.
    case PSN_KILLACTIVE:
      *result = OnKillActive() ? FALSE : TRUE;
      break;
    case PSN_WIZBACK:
      *result = OnWizardBack();
      break;
    case PSN_WIZNEXT:
      *result = OnWizardNext();
      break;
    case PSN_WIZFINISH:
      // A page that ended the wizard itself is not asked again.
      *result = sheet->ending || OnWizardFinish() ? FALSE : TRUE;
      // EndDialog has stored its own result before it presses the button, and that one must stand:
      // EndDialog(IDOK) in a wizard presses Finish, yet DoModal returns IDOK.
      if (!*result && !sheet->ending) sheet->modalResult = ID_WIZFINISH;
      break;
    case PSN_APPLY:
      if (!sheet->ending) sheet->modalResult = IDOK;
      *result = PSNRET_NOERROR;
      break;
    case PSN_QUERYCANCEL:
      *result = sheet->ending || OnQueryCancel() ? FALSE : TRUE;
      break;
    default:
      return CDialog::OnNotify(wParam, lParam, result);
  }
  // The sheet reads the answer from the dialog's result slot as well.
  ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, *result);
  return TRUE;
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : parentWnd(parent), startPage(selectPage) {
  caption.LoadString(captionId);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  // The sheet keeps plain pointers and deletes no page, so each page must outlive the sheet's run.
  page->sheet = this;
  pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  HWND sheet = sheetWindow();
  HWND current = sheet ? reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
  for (CPropertyPage* page : pages)
    if (page->m_hWnd && page->m_hWnd == current) return page;
  return nullptr;
}

HWND CPropertySheet::sheetWindow() const {
  if (m_hWnd) return m_hWnd;
  // Early in its creation the sheet is known only as its pages' parent.
  for (CPropertyPage* page : pages)
    if (page->m_hWnd) return ::GetParent(page->m_hWnd);
  return nullptr;
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
  if (HWND sheet = sheetWindow()) ::SendMessageA(sheet, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

INT_PTR CPropertySheet::DoModal() {
  // A sheet that already has a window cannot be run a second time at once, and one without pages
  // has nothing to show.
  if (m_hWnd || pages.empty()) return -1;
  std::vector<PROPSHEETPAGEA> records(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    HINSTANCE module = nullptr;
    LPCDLGTEMPLATEA dialogTemplate = findTemplate(pages[i]->m_lpszTemplateName, module);
    if (!dialogTemplate) return -1;
    PROPSHEETPAGEA& record = records[i];
    record = PROPSHEETPAGEA{};
    record.dwSize = sizeof record;
    record.dwFlags = PSP_DLGINDIRECT;
    // Icons and bitmaps the template names come from the same module.
    record.hInstance = module;
    record.pResource = dialogTemplate;
    record.pfnDlgProc = PropertyPageProc;
    record.lParam = reinterpret_cast<LPARAM>(pages[i]);
  }
  // Begins only after all templates were found, so the watcher hears nothing of a run that failed
  // above.
  ModalWindowScope modal;
  // The owner must be a top-level window, as that is what gets disabled; from a child window the
  // loop climbs to the first ancestor that is not one.
  HWND owner = parentWnd ? parentWnd->m_hWnd : nullptr;
  if (!owner) owner = DefaultModalOwner();
  while (owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);

  PROPSHEETHEADERA header = {};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_NOAPPLYNOW | (wizard ? PSH_WIZARD : 0);
  header.hwndParent = owner;
  header.hInstance = AfxGetResourceHandle();
  header.pszCaption = caption;
  header.nPages = static_cast<UINT>(records.size());
  header.nStartPage = startPage;
  header.ppsp = records.data();
  header.pfnCallback = PropertySheetCallback;

  ending = false;
  // Stands unless Finish, OK or EndDialog replaces it, so any other way of closing the sheet
  // counts as a cancel.
  modalResult = IDCANCEL;
  sheetBeingCreated = this;
  const INT_PTR shown = ::PropertySheetA(&header);
  // Still set if the sheet failed before its callback ran; left so, the next sheet's window would
  // be attached to this object.
  sheetBeingCreated = nullptr;
  // Sheet and pages drop handles they still hold, since the windows are gone; a remaining m_hWnd
  // would make the next DoModal return -1.
  if (m_hWnd) Detach();
  for (CPropertyPage* page : pages)
    if (page->m_hWnd) page->Detach();
  if (shown < 0) return -1;
  if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
  return modalResult;
}

void CPropertySheet::EndDialog(int result) {
  HWND sheet = sheetWindow();
  if (!sheet || ending) return;
  // Set before the button press is posted, so the notifications it causes already see it, and a
  // second call returns above without changing the result.
  ending = true;
  modalResult = result;
  ::PostMessageA(sheet, PSM_PRESSBUTTON, result == IDCANCEL ? PSBTN_CANCEL : wizard ? PSBTN_FINISH : PSBTN_OK, 0);
}
