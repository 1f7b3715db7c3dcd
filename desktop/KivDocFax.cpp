// Faxing: a stack printed page by page to the fax printer driver the user
// chose in a print dialog of our own templates; the choice is kept in the
// document and in the profile's [Fax] section.
#include <windows.h>
#include <cderr.h>

#include <cstring>

#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "MainFrame.h"
#include "OutputDlgIds.h"
#include "Print.h"

namespace {

// Sends the one selected stack as a print job to a fax driver. OnFax loads the pages, gets a
// device context from ChooseFaxDriver and prints into it; OnFaxNow does the same with faxDirect
// set, which skips the dialog while the kept driver works. The document holds faxNames and
// faxMode, the global handles that RunFaxDialog lends to the print dialog and takes back. The
// profile keeps just the three names, so a choice read from there brings no DEVMODE.
const char kFaxSection[] = "Fax";

// The names laid out as a DEVNAMES block: the offsets, wDefault 0, then
// the three strings with their terminating zeros.
HGLOBAL buildDevNames(const CString& driver, const CString& device, const CString& output) {
  // 8 bytes for the four WORDs of DEVNAMES and 3 for the terminators, which the zeroed block
  // supplies. With names of 8, 3 and 4 characters the block has 26 bytes and the strings start at
  // 8, 17 and 21.
  const SIZE_T size = 11 + driver.GetLength() + device.GetLength() + output.GetLength();
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* names = block ? static_cast<DEVNAMES*>(::GlobalLock(block)) : nullptr;
  if (!names) {
    if (block) ::GlobalFree(block);
    return nullptr;
  }
  char* bytes = reinterpret_cast<char*>(names);
  names->wDriverOffset = 8;
  std::memcpy(bytes + 8, driver, driver.GetLength());
  names->wDeviceOffset = static_cast<WORD>(8 + driver.GetLength() + 1);
  std::memcpy(bytes + names->wDeviceOffset, device, device.GetLength());
  names->wOutputOffset = static_cast<WORD>(names->wDeviceOffset + device.GetLength() + 1);
  std::memcpy(bytes + names->wOutputOffset, output, output.GetLength());
  names->wDefault = 0;
  ::GlobalUnlock(block);
  return block;
}

// Clears the caller's variable too, so a second call does nothing and a null test tells that no
// choice is held.
void freeHandle(HGLOBAL& handle) {
  if (handle) ::GlobalFree(handle);
  handle = nullptr;
}

HWND mainWindow() {
  CKivApp* app = KivApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
}

// The templates come from the module that has them (the language module
// may not).
void useFaxTemplates(CPrintDialog& dialog) {
  // The template names take effect only with the PD_ENABLE flags that both callers pass to the
  // dialog.
  dialog.m_pd.hInstance = AfxFindResourceHandle("DLG_FAX", RT_DIALOG);
  dialog.m_pd.lpPrintTemplateName = "DLG_FAX";
  dialog.m_pd.lpSetupTemplateName = "DLG_FAXSETUP";
}

}  // namespace

void CKivDoc::LoadFaxSettings() {
  freeHandle(faxNames);
  CKivApp* app = KivApp();
  const CString driver = app->GetProfileString(kFaxSection, "Driver", "");
  const CString device = app->GetProfileString(kFaxSection, "Device", "");
  const CString output = app->GetProfileString(kFaxSection, "Output", "");
  // All three names are needed: with one missing, faxNames stays null, which ChooseFaxDriver takes
  // as no driver chosen.
  if (!driver.IsEmpty() && !device.IsEmpty() && !output.IsEmpty()) faxNames = buildDevNames(driver, device, output);
}

void CKivDoc::SaveFaxSettings() {
  CKivApp* app = KivApp();
  app->WriteProfileString(kFaxSection, "Driver", AfxDevNamesString(faxNames, 0));
  app->WriteProfileString(kFaxSection, "Device", AfxDevNamesString(faxNames, 1));
  app->WriteProfileString(kFaxSection, "Output", AfxDevNamesString(faxNames, 2));
}

INT_PTR CKivDoc::RunFaxDialog(CPrintDialog& dialog) {
  for (;;) {
    dialog.m_pd.hDevMode = faxMode;
    dialog.m_pd.hDevNames = faxNames;
    if (dialog.DoModal() == IDOK) {
      // The dialog may have replaced the blocks it was given, so the document must hold the
      // handles that came back.
      faxMode = dialog.m_pd.hDevMode;
      faxNames = dialog.m_pd.hDevNames;
      return IDOK;
    }
    const DWORD error = ::CommDlgExtendedError();
    if (error == PDERR_DNDMMISMATCH || error == PDERR_PRINTERNOTFOUND) {
      // A driver Windows no longer knows: the dialog again with its defaults.
      if (dialog.m_pd.hDevMode != faxMode) freeHandle(dialog.m_pd.hDevMode);
      // A handle that is still the document's own is freed just once, through the document's
      // field; the next round then starts with nulls.
      if (dialog.m_pd.hDevNames != faxNames) freeHandle(dialog.m_pd.hDevNames);
      freeHandle(faxMode);
      freeHandle(faxNames);
      continue;
    }
    // A plain Cancel reports no error; the handles are taken back then as well.
    if (error == 0) {
      faxMode = dialog.m_pd.hDevMode;
      faxNames = dialog.m_pd.hDevNames;
    }
    return IDCANCEL;
  }
}

int CKivDoc::ChooseFaxDriver(int pages, CDC* dc) {
  if (!faxNames) LoadFaxSettings();
  if (!faxNames && faxDirect) {
    ShowMessageBox(IDP_FAX_FIRST_TIME, MB_OK | MB_ICONINFORMATION);
    faxDirect = 0;
  }
  // A direct fax that found no names comes here too, since faxDirect was cleared above.
  if (!faxDirect) {
    CPrintDialog dialog(FALSE,
                        PD_NOSELECTION | PD_ENABLEPRINTTEMPLATE | PD_ENABLESETUPTEMPLATE | PD_USEDEVMODECOPIES |
                            PD_HIDEPRINTTOFILE);
    dialog.m_pd.hwndOwner = mainWindow();
    dialog.m_pd.nFromPage = dialog.m_pd.nMinPage = 1;
    dialog.m_pd.nToPage = dialog.m_pd.nMaxPage = static_cast<WORD>(pages);
    dialog.m_pd.nCopies = 1;
    useFaxTemplates(dialog);
    if (RunFaxDialog(dialog) != IDOK) return -1;
    SaveFaxSettings();
  }
  if (!faxNames) return -1;
  const CString driver = AfxDevNamesString(faxNames, 0);
  const CString device = AfxDevNamesString(faxNames, 1);
  const CString output = AfxDevNamesString(faxNames, 2);
  // The block stays locked while CreateDCA reads it; with a null mode the driver uses its own
  // defaults.
  const auto* mode = faxMode ? static_cast<const DEVMODEA*>(::GlobalLock(faxMode)) : nullptr;
  HDC printer = ::CreateDCA(driver, device, output, mode);
  if (faxMode) ::GlobalUnlock(faxMode);
  if (!printer && faxDirect) {
    // The kept driver is gone: let the user choose another instead of
    // failing silently.
    freeHandle(faxMode);
    freeHandle(faxNames);
    faxDirect = 0;
    // Goes one level deep at most: with faxDirect now 0 this branch cannot be taken again.
    return ChooseFaxDriver(pages, dc);
  }
  if (!printer) return -1;
  dc->Attach(printer);
  return 0;
}

void CKivDoc::OnFax() {
  lastActionCompleted = 0;
  if (selectedCount != 1) return;
  CImageGroup* stack = GetFirstSelected();
  if (!stack || !loadSelectedStack(stack)) return;
  CDC dc;
  // A cancelled dialog ends here, without the failure message.
  if (ChooseFaxDriver(stack->GetPageCount(), &dc) != 0) return;
  CString title = stack->title;
  DOCINFOA document = {};
  document.cbSize = sizeof document;
  document.lpszDocName = title;
  bool sent = ::StartDocA(dc.m_hDC, &document) > 0;
  if (sent) {
    for (int page = 1; page <= stack->GetPageCount(); ++page) {
      if (::StartPage(dc.m_hDC) <= 0 || !stack->RenderPage(dc.m_hDC, page, 100, 0, 0) ||
          ::EndPage(dc.m_hDC) <= 0) {
        sent = false;
        break;
      }
    }
    // No partial fax goes out: a failed page abandons the whole job.
    if (sent) {
      sent = ::EndDoc(dc.m_hDC) > 0;
    } else {
      ::AbortDoc(dc.m_hDC);
    }
  }
  if (sent) {
    lastActionCompleted = 1;
  } else {
    ShowMessageBox(IDP_FAX_FAILED, MB_OK | MB_ICONEXCLAMATION);
  }
}

void CKivDoc::OnFaxNow() {
  // Set for this one call; ChooseFaxDriver may clear it earlier to bring up the dialog.
  faxDirect = 1;
  OnFax();
  faxDirect = 0;
}

void CKivDoc::OnFaxSetup() {
  if (!faxNames) LoadFaxSettings();
  CPrintDialog dialog(TRUE, PD_ENABLEPRINTTEMPLATE | PD_ENABLESETUPTEMPLATE);
  dialog.m_pd.hwndOwner = mainWindow();
  useFaxTemplates(dialog);
  // Setup prints nothing; its names reach the profile only on OK and serve the next fax.
  if (RunFaxDialog(dialog) == IDOK) SaveFaxSettings();
}
