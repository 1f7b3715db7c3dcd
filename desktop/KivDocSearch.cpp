// Search in Folders: the dialog, the marks it leaves on the stacks, and the
// Search Results folder that shows them.
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "SearchDlg.h"

void CKivDoc::ClearSearchMarks() {
  for (POSITION pos = desktop.GetHeadPosition(); pos;) static_cast<CImageGroup*>(desktop.GetNext(pos))->searchMark = 0;
}

BOOL CKivDoc::MarkStacksWithText(const char* path) {
  BOOL marked = FALSE;
  for (POSITION pos = desktop.GetHeadPosition(); pos;) {
    auto* stack = static_cast<CImageGroup*>(desktop.GetNext(pos));
    if (lstrcmpiA(stack->textPath, path) == 0) {
      stack->searchMark = 1;
      marked = TRUE;
    }
  }
  return marked;
}

void CKivDoc::OnSearchInFolders() {
  CKivApp* app = KivApp();
  CSearchDlg dialog(this, app->m_pMainWnd);
  const INT_PTR result = dialog.DoModal();
  if (result == kSearchFound) {
    for (POSITION pos = GetFirstViewPosition(); pos;) {
      CView* view = GetNextView(pos);
      if (view->IsKindOf(RUNTIME_CLASS(CKivView))) static_cast<CKivView*>(view)->SelectFolder(-1);
    }
    // The caption names the results also while no view shows them.
    CString name;
    name.LoadString(IDS_SEARCH_RESULTS);
    app->SetFrameTitle(name);
  } else if (result == kSearchNotFound) {
    ShowMessageBox(IDP_SEARCH_NOT_FOUND, MB_OK | MB_ICONINFORMATION);
  }
}
