// Handing a desktop stack to another program through its link.
#include "AppLink.h"

#include <shellapi.h>

#include <cstdio>

#include "AppLinkIds.h"
#include "AppList.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "OcrEngine.h"
#include "SaveFirstDlg.h"

namespace {

const ImageFormatEntry* findImageFormat(int formatId) {
  for (const ImageFormatEntry& row : imageFormatTable)
    if (row.formatId == formatId) return &row;
  return nullptr;
}

void showLimitMessage(UINT stringId, int value) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", value);
  CString text;
  AfxFormatString1(text, stringId, number);
  ShowMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION);
}

// FALSE, after saying so, when the engine does not write the link's text
// format (a link made by hand or before the engine was changed): that is
// not a failure of the recognition, and recognising would be wasted.
BOOL checkTextFormat(int formatId) {
  const TextFormatEntry* rows[kTextFormatCount];
  const int count = WritableTextFormats(rows);
  for (int i = 0; i < count; ++i)
    if (rows[i]->code == formatId) return TRUE;
  CString name;
  if (const TextFormatEntry* row = FindTextFormat(formatId)) {
    name = row->filter;
    name = name.Left(name.Find('|'));
  } else {
    name.Format("%d", formatId);
  }
  CString text;
  AfxFormatString1(text, IDS_TEXT_FORMAT_NOT_WRITTEN, name);
  ShowMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

HWND mainWindow() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
}

CString windowsFolder() {
  char folder[MAX_PATH] = "";
  ::GetWindowsDirectoryA(folder, MAX_PATH);
  return folder;
}

}  // namespace

CAppLink::CAppLink()
    : formatId(0),
      acceptsGroups(0),
      minResolution(-1),
      maxResolution(-1),
      minBitsPerPixel(-1),
      maxBitsPerPixel(-1),
      saveAsFirst(0),
      launchFile(0),
      kind(kindNone),
      launchPath{} {}

CAppLink::~CAppLink() {
  if (icon) ::DestroyIcon(icon);
}

void CAppLink::Init(const char* executablePath, int format, int groups, int minDpi, int maxDpi, int minBits,
                    int maxBits, int saveFirstFlag, int launchFileFlag, const char* titleText,
                    const char* tip) {
  executable = executablePath;
  formatId = format;
  acceptsGroups = groups;
  minResolution = minDpi;
  maxResolution = maxDpi;
  minBitsPerPixel = minBits;
  maxBitsPerPixel = maxBits;
  saveAsFirst = saveFirstFlag;
  launchFile = launchFileFlag;
  // An id of 1000 or more that names no image format cannot be written.
  if (formatId >= 1000)
    kind = findImageFormat(formatId) ? kindImage : kindNone;
  else
    kind = formatId >= 1 ? kindText : kindNone;
  // JPEG holds no pages below 4 bits per pixel.
  if (kind == kindImage && CKivApp::GetFormatExtension(formatId).CompareNoCase("JPG") == 0 &&
      minBitsPerPixel < 4)
    minBitsPerPixel = 4;

  // Init can run again on the same link, so the icon it owns is released before the new one
  // replaces it.
  if (icon) ::DestroyIcon(icon);
  icon = ExtractProgramIcon(executable);
  title = titleText;
  tipText = tip;
}

// Turns the result of the limit check into a depth for saving. Resolution is not converted, so
// breaking either resolution limit ends the drop, while too few bits can be cured by saving
// deeper.
int CAppLink::checkStack(CImageGroup* stack) {
  switch (stack->CheckLimits(minResolution, maxResolution, minBitsPerPixel, maxBitsPerPixel)) {
    case 1:
      showLimitMessage(IDS_MIN_RESOLUTION, minResolution);
      return -1;
    case 2:
      showLimitMessage(IDS_MAX_RESOLUTION, maxResolution);
      return -1;
    case 3:
      // The smaller of 8 and 24 bits that lies within both limits is taken, -1 meaning no upper
      // limit. A minimum of 4 with no maximum gives 8; a minimum of 16 fails the first test, as 16
      // is above 8, and gives 24; a minimum and maximum of 4 fit neither and end with the message.
      if (minBitsPerPixel <= 8 && (maxBitsPerPixel >= 8 || maxBitsPerPixel == -1)) return 8;
      if (minBitsPerPixel <= 24 && (maxBitsPerPixel >= 24 || maxBitsPerPixel == -1)) return 24;
      showLimitMessage(IDS_MIN_BITS, minBitsPerPixel);
      return -1;
    case 4:
      if (maxBitsPerPixel == 1)
        ShowMessageBox(IDP_BLACK_WHITE_ONLY, MB_OK | MB_ICONEXCLAMATION);
      else
        showLimitMessage(IDS_MAX_BITS, maxBitsPerPixel);
      return -1;
    default:
      return 0;
  }
}

// The refusals come first, before WriteLaunchFile loads pages or creates a file. After them
// launchPath decides what launch does: it holds a new temporary file, the page's own file, or an
// empty string for a link that saves first. It is a member that outlives the drop, so each path
// that ends in a launch has to set it, or the previous drop's file would be handed over.
void CAppLink::OnDropStack(CImageGroup* stack) {
  if (!stack) return;
  CKivApp* app = KivApp();
  const int pages = stack->GetPageCount();
  if (pages > 1 && !acceptsGroups) {
    ShowMessageBox(IDP_ONE_IMAGE_ONLY, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (kind == kindText && !app->ocrAvailable) {
    ShowMessageBox(IDP_OCR_NOT_AVAILABLE, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const int conversion = checkStack(stack);
  if (conversion < 0) return;

  BOOL ok = FALSE;
  if (!stack->HasLargePage()) {
    if (saveAsFirst) {
      ok = saveFirst();
      launchPath[0] = '\0';
    } else {
      ok = WriteLaunchFile(stack, conversion);
    }
  } else if (saveAsFirst) {
    // With a large page the Save First dialog is skipped and the program is simply started.
    launchPath[0] = '\0';
    ok = TRUE;
  } else if (kind == kindText) {
    ShowMessageBox(IDP_NO_DIRECT_LAUNCH_TEXT, MB_OK | MB_ICONEXCLAMATION);
  } else if (pages == 1) {
    // A single large page is not rewritten: its own file is handed over, so neither the link's
    // format nor the conversion depth applies here.
    lstrcpynA(launchPath, stack->GetFirstPage()->path, MAX_PATH);
    ok = TRUE;
  } else {
    ShowMessageBox(IDP_NO_DIRECT_LAUNCH_STACK, MB_OK | MB_ICONEXCLAMATION);
  }
  if (ok) launch();
}

BOOL CAppLink::saveFirst() {
  CKivApp* app = KivApp();
  int option = static_cast<int>(app->GetProfileInt("SaveAsFirst", "Option", 0));
  // A stored value other than 0 or 1 counts as 0, the image choice; without text recognition the
  // choice is forced to 0 as well.
  if (option != 0 && option != 1) option = 0;
  CSaveFirstDlg dialog(app->m_pMainWnd);
  dialog.textAllowed = app->ocrAvailable ? 1 : 0;
  dialog.choice = dialog.textAllowed ? option : 0;
  if (dialog.DoModal() != IDOK) return FALSE;
  app->WriteProfileInt("SaveAsFirst", "Option", dialog.choice);
  CKivDoc* doc = app->GetActiveDoc();
  if (!doc) return FALSE;
  return dialog.choice == 1 ? doc->DoSaveText() : doc->DoSaveImage();
}

void CAppLink::launch() {
  // An empty hand-over path starts the program alone; a path given as the
  // argument is quoted, as the user's own files may hold spaces.
  const char* file = executable;
  CString parameters;
  if (launchPath[0]) {
    // With launchFile set the hand-over file itself is opened and Windows picks the program by its
    // type; otherwise the link's program gets the path as its argument.
    if (launchFile) {
      file = launchPath;
    } else {
      parameters.Format("\"%s\"", launchPath);
    }
  }
  const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteA(
      mainWindow(), "open", file, parameters.IsEmpty() ? nullptr : static_cast<const char*>(parameters),
      windowsFolder(), SW_SHOWNORMAL));
  // ShellExecute reports success with a value above 32; anything up to that is an error code.
  if (result <= 32) ShowMessageBox(IDP_LAUNCH_FAILED, MB_OK | MB_ICONEXCLAMATION);
}

void CAppLink::OnDoubleClick(UINT, int, int) {
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteA(mainWindow(), "open", executable, "", windowsFolder(), SW_SHOWNORMAL));
  if (result <= 32) ShowMessageBox(IDP_LAUNCH_FAILED, MB_OK | MB_ICONEXCLAMATION);
}

void CAppLink::OnClick(UINT, int, int) {
  CKivDoc* doc = KivApp()->GetActiveDoc();
  CImageGroup* first = doc ? doc->GetFirstSelected() : nullptr;
  // A click acts as a drop of the first selected group, but only while that group's selectionOrder
  // is -1.
  if (first && first->selectionOrder == -1) OnDropStack(first);
}

BOOL CAppLink::WriteLaunchFile(CImageGroup* stack, int conversionBits) {
  CKivApp* app = KivApp();
  if (!stack->LoadAllPages()) {
    ShowMessageBox(IDP_LOAD_FAILED, MB_OK | MB_ICONEXCLAMATION);
    CKivDoc* doc = app->GetActiveDoc();
    // Clearing comes before marking this stack, as the other order could wipe its mark before the
    // views are updated.
    if (doc) doc->ClearRedrawFlags();
    stack->redrawFlags = 0xFFFF;
    if (doc) doc->UpdateAllViews(nullptr, kHintRepaintChanged);
    return FALSE;
  }
  if (kind == kindNone) {
    ShowMessageBox(IDP_UNSUPPORTED_TYPE, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (kind == kindText && !checkTextFormat(formatId)) return FALSE;
  // The name is made only after the kind and the text format have been checked, because both can
  // still refuse the stack and the extension depends on the format.
  if (!app->MakeTempFileName(launchPath, CKivApp::GetFormatExtension(formatId))) return FALSE;
  if (kind == kindImage) {
    app->BeginProgress(0, 100, IDS_SAVING_IMAGE);
    // The lookup finds a row for a link set up by Init, which sets kindImage only when the format
    // id is in the table.
    const BOOL ok = stack->SaveToFile(launchPath, findImageFormat(formatId)->libraryFormat, conversionBits);
    app->EndProgress();
    if (!ok) {
      ShowSaveError(stack->lastError);
      return FALSE;
    }
    return TRUE;
  }
  // A stack that already has a text path shows the saving message instead of the recognition one;
  // RecognizeText is called either way.
  app->BeginProgress(0, 100, stack->textPath[0] ? IDS_SAVING : IDS_PERFORMING_OCR);
  const BOOL ok = stack->RecognizeText(formatId, launchPath);
  app->EndProgress();
  if (!ok) {
    ShowMessageBox(IDP_OCR_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}
