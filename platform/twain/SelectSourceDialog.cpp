/*
 * Runs the modal list and turns its outcome into an index. selectSource passes the names by
 * pointer through the dialog's start parameter, the procedure fills the list box from them, and OK
 * or a double click ends the dialog with the selected row. That row is used directly as the index
 * into names, so the list box must keep the order in which rows are added.
 */
#include "SelectSourceDialog.h"

#include "ModuleHandle.h"
#include "SelectSourceIds.h"

namespace {

struct DialogData {
  const std::vector<std::string>* names;
  int preselected;
};

void endWithSelection(HWND dialog) {
  const LRESULT index = SendDlgItemMessageA(dialog, IDC_SOURCELIST, LB_GETCURSEL, 0, 0);
  // Without a selection the dialog stays open.
  if (index != LB_ERR) EndDialog(dialog, index);
}

INT_PTR CALLBACK selectSourceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* data = reinterpret_cast<const DialogData*>(lParam);
      for (const auto& name : *data->names)
        SendDlgItemMessageA(dialog, IDC_SOURCELIST, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(name.c_str()));
      SendDlgItemMessageA(dialog, IDC_SOURCELIST, LB_SETCURSEL, data->preselected, 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          endWithSelection(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, -1);
          return TRUE;
        case IDC_SOURCELIST:
          if (HIWORD(wParam) == LBN_DBLCLK) endWithSelection(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

int selectSource(HWND owner, const std::vector<std::string>& names, int preselected) {
  DialogData data{&names, preselected};
  const INT_PTR result =
      DialogBoxParamA(sourceManagerModule(), MAKEINTRESOURCEA(IDD_SELECTSOURCE),
                      IsWindow(owner) ? owner : nullptr, selectSourceProc,
                      reinterpret_cast<LPARAM>(&data));
  // A cancelled dialog and one that could not be created both end as -1.
  return result >= 0 && static_cast<size_t>(result) < names.size() ? static_cast<int>(result) : -1;
}
