// The document's two image dialogs on the one selected stack: Crop and
// Fax Enhancement.
#include "CropDlg.h"
#include "FaxEnhanceDlg.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"

namespace {

// Every page loads, or the stack's icon shows why not and the command stops.
bool loadChecked(CKivDoc* doc, CImageGroup* stack) {
  if (stack->LoadAllPages()) return true;
  ShowMessageBox(IDP_LOAD_FAILED, MB_OK | MB_ICONEXCLAMATION);
  doc->ClearRedrawFlags();
  stack->redrawFlags = 0xFFFF;
  doc->UpdateAllViews(nullptr, kHintRepaintChanged);
  return false;
}

// A changed page has no recognised text any more.
void pageChanged(CKivDoc* doc, CImageGroup* stack) {
  stack->DeleteTextFiles();
  doc->ClearRedrawFlags();
  stack->redrawFlags = 0xFFFF;
  doc->UpdateAllViews(nullptr, kHintRepaintChanged);
}

}  // namespace

void CKivDoc::OnCrop() {
  if (selectedCount != 1) return;
  CImageGroup* stack = GetFirstSelected();
  if (!loadChecked(this, stack)) return;
  CCropDlg dialog(stack, AfxGetApp()->m_pMainWnd);
  if (dialog.DoModal() == IDOK) pageChanged(this, stack);
}

void CKivDoc::OnFaxEnhancement() {
  if (selectedCount != 1) return;
  CImageGroup* stack = GetFirstSelected();
  if (stack->CheckLimits(-1, -1, 1, 1) == 4) {
    ShowMessageBox(IDP_ONLY_BILEVEL, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!loadChecked(this, stack)) return;
  CFaxEnhanceDlg dialog(stack, AfxGetApp()->m_pMainWnd);
  if (dialog.DoModal() == IDOK) pageChanged(this, stack);
}
