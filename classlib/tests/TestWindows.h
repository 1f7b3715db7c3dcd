// Resource ids of the window tests' own program.
#pragma once
#define IDD_TEST_MODAL 500
#define IDC_TEST_NAME 501
#define IDS_TEST_TIP 502
#define IDD_TEST_PAGE1 510
#define IDD_TEST_PAGE2 511
#define IDS_TEST_SHEET 512
