/*
 * Ties the radio group to choice, where -1 means none selected.
 */
#include "LargeImageDlg.h"

#include "KivIds.h"

CLargeImageDlg::CLargeImageDlg(CWnd* parent) : CDialog(IDD_LARGE_IMAGE, parent), choice(-1) {}

void CLargeImageDlg::DoDataExchange(CDataExchange* dx) { DDX_Radio(dx, IDC_LARGE_OPTION1, choice); }
