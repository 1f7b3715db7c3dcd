// The document's text commands: the OCR engine's life, Save OCR Text As,
// Save Image As, Copy Text and OCR Setup.
#include <functional>

#include "FileDialog.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "OcrEngine.h"
#include "OcrSetupDlg.h"
#include "WaitCursor.h"

namespace {

// Compared with a row's libraryFormat in OnSaveImageAs, where the JPEG row gets an extra check
// before anything is written.
constexpr int kJpegLibraryFormat = 13;

// A chosen name without an extension gets the row's.
CString withExtension(const CString& path, const char* extension) {
  // Looks for a dot only after the last backslash, so one in a folder name does not count:
  // C:\a.b\scan with extension tif becomes C:\a.b\scan.tif. Without a backslash ReverseFind gives
  // -1 and the whole string is the name.
  const CString name = path.Mid(path.ReverseFind('\\') + 1);
  if (name.Find('.') >= 0 || !extension[0]) return path;
  return path + "." + extension;
}

}  // namespace

// Returns the chosen filter row counted from 1, or 0 on cancel. Use path only when the result is
// not 0: a round answered with No has already filled it.
DWORD askSavePath(const CString& filter, UINT titleId, DWORD index, DWORD count,
                  const std::function<const char*(DWORD)>& extensionOf, CString& path) {
  CString title;
  title.LoadString(titleId);
  CString typed;
  for (;;) {
    CFileDialog dialog(FALSE, extensionOf(index), typed.IsEmpty() ? nullptr : static_cast<const char*>(typed),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter, KivApp()->m_pMainWnd);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.nFilterIndex = index;
    if (dialog.DoModal() != IDOK) return 0;
    // The callers read offered[row - 1], so an index outside 1 to count falls back to the first
    // row.
    const DWORD chosen =
        dialog.m_ofn.nFilterIndex >= 1 && dialog.m_ofn.nFilterIndex <= count ? dialog.m_ofn.nFilterIndex : 1;
    typed = dialog.GetPathName();
    path = withExtension(typed, extensionOf(chosen));
    // The dialog's own overwrite prompt covered the name it returned. Once an extension has been
    // added the file is a different one, so its existence is checked here and the question asked
    // again.
    if (path == typed || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return chosen;
    CString question;
    AfxFormatString1(question, IDP_REPLACE_FILE, path);
    if (ShowMessageBoxText(question, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) return chosen;
    // After No the dialog opens again with the typed name and the row just chosen.
    index = chosen;
  }
}

// The ocrAvailable flag set here decides whether OCR Setup opens and whether stopOcrEngine has
// anything to stop.
void CKivDoc::startOcrEngine() {
  CKivApp* app = KivApp();
  const int language = static_cast<int>(app->GetProfileInt("OCRSetup", "Language", 0));
  if (StartOcrEngine(language) != 0) {
    ShowMessageBox(IDP_OCR_MODULE, MB_OK | MB_ICONEXCLAMATION);
    app->ocrAvailable = 0;
  } else {
    app->ocrAvailable = 1;
  }
}

void CKivDoc::stopOcrEngine() {
  if (KivApp() && KivApp()->ocrAvailable) StopOcrEngine();
}

// Callers stop on FALSE without a message of their own, as the failure has been reported here. The
// redraw flags are set before UpdateAllViews because the views handle the hint inside that call.
BOOL CKivDoc::loadSelectedStack(CImageGroup* stack) {
  if (stack->LoadAllPages()) return TRUE;
  ShowMessageBox(IDP_LOAD_FAILED, MB_OK | MB_ICONEXCLAMATION);
  ClearRedrawFlags();
  stack->redrawFlags = 0xFFFF;
  UpdateAllViews(nullptr, kHintRepaintChanged);
  return FALSE;
}

// Joins the rows in the order WritableTextFormats gives them. OnSaveTextAs fills its array by the
// same call, so the dialog's filter index matches its rows. The added bar ends the filter list.
CString CKivDoc::TextSaveFilter() {
  const TextFormatEntry* rows[kTextFormatCount];
  const int count = WritableTextFormats(rows);
  CString filter;
  for (int i = 0; i < count; ++i) filter += rows[i]->filter;
  return filter + "|";
}

// Clears lastActionCompleted first and sets it only at the end, so cancel, a failed load and
// failed recognition all read as not done in DoSaveText.
void CKivDoc::OnSaveTextAs() {
  lastActionCompleted = 0;
  if (selectedCount != 1) return;
  CImageGroup* stack = GetFirstSelected();
  if (!stack || !loadSelectedStack(stack)) return;
  CKivApp* app = KivApp();
  const int wanted = static_cast<int>(app->GetProfileInt("SaveTextAs", "FilterID", 0));
  const TextFormatEntry* offered[kTextFormatCount];
  const DWORD count = static_cast<DWORD>(WritableTextFormats(offered));
  // Stays at the first row when the remembered format is not offered; a match at i = 2 gives index
  // 3.
  DWORD index = 1;
  for (DWORD i = 0; i < count; ++i)
    if (offered[i]->code == wanted) index = i + 1;
  // With no rows, the extension lookup for index 1 would read an unset pointer.
  if (count == 0) return;
  CString path;
  const DWORD chosen = askSavePath(TextSaveFilter(), IDS_SAVE_TEXT_AS, index, count,
                                   [&](DWORD row) { return offered[row - 1]->extension; }, path);
  if (chosen == 0) return;
  const TextFormatEntry& row = *offered[chosen - 1];
  // Stored before the work starts, so the choice is remembered even if recognition fails.
  app->WriteProfileInt("SaveTextAs", "FilterID", row.code);
  app->BeginProgress(0, 100, stack->textPath[0] ? IDS_SAVING : IDS_PERFORMING_OCR);
  const BOOL ok = stack->RecognizeText(row.code, path);
  app->EndProgress();
  if (!ok) {
    ShowMessageBox(IDP_OCR_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  lastActionCompleted = 1;
}

void CKivDoc::OnSaveImageAs() {
  lastActionCompleted = 0;
  if (selectedCount != 1) return;
  CImageGroup* stack = GetFirstSelected();
  if (!stack || !loadSelectedStack(stack)) return;
  CKivApp* app = KivApp();
  const int wanted = static_cast<int>(app->GetProfileInt("SaveImageAs", "FilterID", 0));
  const bool singlePage = stack->GetPageCount() == 1;
  // Must have room for as many rows as imageFormatTable can offer, because the loop stores them
  // without a check.
  const ImageFormatEntry* offered[4];
  DWORD count = 0, index = 1;
  CString filter;
  for (const ImageFormatEntry& row : imageFormatTable) {
    // Skipped rows take no number. If the first row is single-page only and the stack has several
    // pages, the second row becomes filter index 1, and offered leads back to it.
    if (!singlePage && !row.multiPage) continue;
    offered[count++] = &row;
    if (row.formatId == wanted) index = count;
    CString part;
    part.LoadString(row.filterStringId);
    filter += part;
  }
  filter += "|";
  CString path;
  const DWORD chosen = askSavePath(filter, IDS_SAVE_IMAGE_AS, index, count,
                                   [&](DWORD row) { return offered[row - 1]->extension; }, path);
  if (chosen == 0) return;
  const ImageFormatEntry& row = *offered[chosen - 1];
  app->WriteProfileInt("SaveImageAs", "FilterID", row.formatId);
  // Refused before the progress display starts, so there is no EndProgress to call on this path.
  if (row.libraryFormat == kJpegLibraryFormat && stack->CheckLimits(-1, -1, 4, -1) == 3) {
    ShowMessageBox(IDP_JPEG_BILEVEL, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  app->BeginProgress(0, 100, IDS_SAVING_IMAGE);
  const BOOL ok = stack->SaveToFile(path, row.libraryFormat, 0);
  app->EndProgress();
  if (!ok) {
    ShowSaveError(stack->lastError);
    return;
  }
  lastActionCompleted = 1;
}

// Leaves lastActionCompleted alone; only the two save commands report through it.
void CKivDoc::OnCopyText() {
  if (selectedCount != 1) return;
  CImageGroup* stack = GetFirstSelected();
  if (!stack || !loadSelectedStack(stack)) return;
  CKivApp* app = KivApp();
  app->BeginProgress(0, 100, stack->textPath[0] ? IDS_SAVING : IDS_PERFORMING_OCR);
  const BOOL ok = stack->CopyText();
  app->EndProgress();
  if (!ok) ShowMessageBox(IDP_OCR_FAILED, MB_OK | MB_ICONEXCLAMATION);
}

void CKivDoc::OnOcrSetup() {
  CKivApp* app = KivApp();
  if (!app->ocrAvailable) return;
  const int current = static_cast<int>(app->GetProfileInt("OCRSetup", "Language", 0));
  COcrSetupDlg dialog(app->m_pMainWnd);
  dialog.m_nLanguage = current;
  if (dialog.DoModal() != IDOK || dialog.m_nLanguage == current) return;
  // The new language is stored only after the restart succeeds, so a failure leaves the old
  // setting for the next startOcrEngine.
  if (RestartOcrEngine(dialog.m_nLanguage) != 0) {
    ShowMessageBox(IDP_OCR_DICTIONARY, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  app->WriteProfileInt("OCRSetup", "Language", dialog.m_nLanguage);
}

// Cancel, refusal and failure all return 0; an error message, where there is one, has been shown
// by then.
BOOL CKivDoc::DoSaveImage() {
  OnSaveImageAs();
  return lastActionCompleted;
}

BOOL CKivDoc::DoSaveText() {
  OnSaveTextAs();
  return lastActionCompleted;
}
