/*
 * Passes actions on the bin button to whichever document is active at that moment; a drop or
 * double click without one does nothing. UpdateBitmaps reads the bin's state only when called, so
 * it has to be called again after the bin fills or empties.
 */
#include "RecycleBinButton.h"

#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"

CRecycleBinButton::CRecycleBinButton() {
  title.LoadString(IDS_RECYCLE_BIN);
  tipText.LoadString(IDS_RECYCLE_BIN_TIP);
}

void CRecycleBinButton::UpdateBitmaps() {
  CKivDoc* doc = KivApp()->GetActiveDoc();
  if (!doc || doc->IsRecycleBinEmpty()) {
    SetBitmaps("GARBAGU", "GARBAGD", "GARBAGF", nullptr);
  } else {
    SetBitmaps("GARBAGFU", "GARBAGFD", "GARBAGFF", nullptr);
  }
}

// DoRemove takes no stack, so the document and not the argument settles what is removed.
void CRecycleBinButton::OnDropStack(CImageGroup*) {
  if (CKivDoc* doc = KivApp()->GetActiveDoc()) doc->DoRemove();
}

void CRecycleBinButton::OnDoubleClick(UINT, int, int) {
  CKivDoc* doc = KivApp()->GetActiveDoc();
  if (!doc) return;
  if (doc->IsRecycleBinEmpty()) {
    ::MessageBeep(static_cast<UINT>(-1));
    ShowMessageBox(IDP_RECYCLE_BIN_EMPTY);
    return;
  }
  doc->RetrieveLast();
}

void CRecycleBinButton::OnRightClick(UINT, int x, int y) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_RECYCLE_BIN_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  CWnd* main = DropCommandWindow();
  if (popup && main) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, main);
}
