// Resource and command ids of the sensor watch program.
#pragma once
#define IDI_RUNNING 129
#define IDI_STOPPED 130
#define IDD_WATCH 132
#define IDR_TRAY_MENU 133
#define IDI_LINK_ERROR 134
#define ID_WATCH_TOGGLE 32771
#define ID_WATCH_EXIT 32772
