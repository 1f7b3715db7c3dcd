// The compose window's template and controls.
#pragma once

#define IDD_COMPOSE 100
#define IDC_COMPOSE_TO 1001
#define IDC_COMPOSE_CC 1002
#define IDC_COMPOSE_SUBJECT 1003
#define IDC_COMPOSE_NOTE 1004
#define IDC_COMPOSE_ATTACHMENTS 1005
