// String ids of the engine library's string table (VEMOEZ32.rc).
#pragma once

#define IDS_MANUFACTURER 100
#define IDS_PRODUCT_FAMILY 101
#define IDS_MODULE_TITLE 102  // also the caption of every message box
#define IDS_VERSION_INFO 103

#define IDS_NOT_ENOUGH_MEMORY 1000
#define IDS_CANT_WRITE_WORKING_FILE 1002
#define IDS_CANT_OPEN_FILE 1021
#define IDS_CANT_WRITE_FILE 1023
#define IDS_INSUFFICIENT_DISK_SPACE 1028
#define IDS_CANT_WRITE_DIRECTORY 1040
#define IDS_CREATE_DIRECTORY 1041
#define IDS_CANT_CREATE_DIRECTORY 1042
#define IDS_PATH_TOO_LONG 1043
#define IDS_SCANNER_NOT_REACHED 1100
#define IDS_OUT_OF_PAPER 1102
#define IDS_FRAME_TOO_SMALL 1103
#define IDS_RESOLUTION_TOO_SMALL 1108
#define IDS_ERROR_CODE 1110

#define IDS_SCANNER_FOLDER 3000

// Driver errors: the text of status s is string 10000 - s; string 10000
// itself ends the text of a status without one of its own.
#define IDS_ERROR_DOCUMENT_HINT 10000
