// Resource ids of the test library.
#pragma once
#define IDS_MODULE_GREETING 1
#define IDD_MODULE_DIALOG 100
#define IDD_MODULE_WINDOWED 101
#define IDC_MODULE_LABEL 1001
#define IDC_MODULE_PRESS 1002
#define IDC_MODULE_SWATCH 1003
