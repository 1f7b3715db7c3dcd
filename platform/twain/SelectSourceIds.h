// Resource ids of the source manager's dialog.
#pragma once
#define IDD_SELECTSOURCE 100
#define IDC_SOURCELIST 1001
