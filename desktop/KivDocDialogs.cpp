// The document's commands that open the stack dialogs: Properties, the
// custom background and Send Mail.
#include "CustomBackgroundDlg.h"
#include "Image.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "MailOptionsDlg.h"
#include "MapiMail.h"
#include "PropertiesDlg.h"
#include "StackDlgIds.h"
#include "WaitCursor.h"

namespace {

// Opens a modal dialog for the selected stack once loadSelectedStack has loaded its pages; that
// method tells the user about its own failures, so the commands just return. Changing the
// background also works without a stack. Sending mail goes further: it makes the text, the RTF
// file and the TIFF file in turn under one progress display, collects them in a MailParts and
// hands them to the mail object.
constexpr int kTiffFormat = 0;
constexpr int kAsciiExport = 1;
constexpr int kRtfExport = 2;

// The mail's text and temporary files, given back whatever happens.
struct MailParts {
  HGLOBAL text = nullptr;
  const char* lockedText = nullptr;
  CString rtfPath, tiffPath;
  // Runs on every way out of OnSendMail once the parts exist, so after Send has returned: the
  // files and the locked text must last until then. The unlock comes before the free.
  ~MailParts() {
    if (text) {
      if (lockedText) ::GlobalUnlock(text);
      ::GlobalFree(text);
    }
    if (!rtfPath.IsEmpty()) ::DeleteFileA(rtfPath);
    if (!tiffPath.IsEmpty()) ::DeleteFileA(tiffPath);
  }
};

}  // namespace

void CKivDoc::OnProperties() {
  if (selectedCount != 1) return;
  CImageGroup* stack = GetFirstSelected();
  if (!stack || !loadSelectedStack(stack)) return;
  CPropertiesDlg dialog(stack, KivApp()->m_pMainWnd);
  dialog.document = this;
  if (dialog.DoModal() != IDOK) return;
  // The old flags go first, so that the repaint hint concerns this stack alone.
  ClearRedrawFlags();
  stack->redrawFlags = 0xFFFF;
  UpdateAllViews(nullptr, kHintRepaintChanged);
}

void CKivDoc::OnChangeBackground() {
  CImageGroup* stack = nullptr;
  if (selectedCount == 1) {
    CImageGroup* selected = GetFirstSelected();
    // Only a one-page stack that is neither read-only nor large is handed over; for anything else
    // the dialog opens with a null stack.
    if (selected && !selected->HasReadOnlyPage() && !selected->HasLargePage() && selected->GetPageCount() == 1) {
      if (!loadSelectedStack(selected)) return;
      stack = selected;
    }
  }
  CCustomBackgroundDlg dialog(stack, KivApp()->m_pMainWnd);
  dialog.DoModal();
}

void CKivDoc::OnSendMail() {
  lastActionCompleted = 0;
  if (selectedCount != 1 || !mail || !mail->enabled) return;
  CImageGroup* stack = GetFirstSelected();
  if (!stack || !loadSelectedStack(stack)) return;
  CKivApp* app = KivApp();

  CMailOptionsDlg options(app->m_pMainWnd);
  options.m_bInsertText = static_cast<int>(app->GetProfileInt("SendMail", "TXT", 1));
  options.m_bAttachRtf = static_cast<int>(app->GetProfileInt("SendMail", "RTF", 1));
  options.m_bAttachImage = static_cast<int>(app->GetProfileInt("SendMail", "BMP", 1));
  if (!app->ocrAvailable) {
    options.m_bInsertText = 0;
    options.m_bAttachRtf = 0;
    options.m_bTextEnabled = 0;
  }
  if (options.DoModal() != IDOK) return;
  app->WriteProfileInt("SendMail", "TXT", options.m_bInsertText);
  app->WriteProfileInt("SendMail", "RTF", options.m_bAttachRtf);
  app->WriteProfileInt("SendMail", "BMP", options.m_bAttachImage);

  MailParts parts;
  const bool textPart = options.m_bInsertText || options.m_bAttachRtf;
  const bool imagePart = options.m_bAttachImage != 0;
  app->BeginProgress(0, 100, IDS_PREPARING_MAIL);
  bool textMade = true;
  if (textPart) {
    // Two parts share the bar: the text fills 0 to 50 and the image 50 to 100. A part on its own
    // gets 0 to 100.
    app->PushProgressRange(0, 100, 0, imagePart ? 50 : 100);
    parts.text = stack->ReadText(kAsciiExport);
    textMade = parts.text != nullptr;
    if (textMade && options.m_bAttachRtf) {
      char path[MAX_PATH];
      if (app->MakeTempFileName(path, "RTF") && stack->RecognizeText(kRtfExport, path)) {
        parts.rtfPath = path;
      } else {
        ::DeleteFileA(path);
        textMade = false;
      }
    }
    app->PopProgressRange();
  }
  // A failed text stops the mail only when no image was asked for; otherwise the mail goes on with
  // what was made.
  if (textPart && !textMade && !imagePart) {
    app->EndProgress();
    ShowMessageBox(IDP_OCR_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  bool imageMade = true;
  if (imagePart) {
    app->PushProgressRange(0, 100, textPart ? 50 : 0, 100);
    char path[MAX_PATH];
    imageMade = app->MakeTempFileName(path, "tif") != FALSE;
    if (imageMade) {
      // Noted before the save, so that a half-written file is deleted too.
      parts.tiffPath = path;
      imageMade = stack->SaveToFile(path, kTiffFormat, 0) != FALSE;
    } else {
      // No save was tried, so an error left from an earlier one must not be shown below.
      stack->lastError = 0;
    }
    app->PopProgressRange();
  }
  app->EndProgress();
  if (!imageMade) {
    ShowSaveError(stack->lastError);
    return;
  }
  // The text goes into the message only when asked for; recognising it may
  // have been needed for the RTF file alone.
  if (parts.text && options.m_bInsertText) parts.lockedText = static_cast<const char*>(::GlobalLock(parts.text));
  int result;
  {
    // The block ends the wait cursor before a message box can show.
    CWaitCursor wait;
    result = mail->Send(stack->title, parts.lockedText, parts.rtfPath.IsEmpty() ? nullptr : static_cast<const char*>(parts.rtfPath),
                        parts.tiffPath.IsEmpty() ? nullptr : static_cast<const char*>(parts.tiffPath), nullptr);
  }
  if (result == 1) {
    ShowMessageBox(IDP_MAIL_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  lastActionCompleted = 1;
}
