// The calibration dialog: waits for the calibration sheet, counts down the
// lamp's warm-up, and calibrates into defcalib.cal or ejects the sheet. It
// works through three optional entries of the loaded driver library, which
// it calls only when the library exports them.
#pragma once
#include <windows.h>

#include "Dc.h"
#include "Dialog.h"
#include "Gdi.h"

enum : UINT {
  IDD_CALIBRATION = 249,
  IDC_CALIBRATE_NOW = 250,
  IDC_INSERT_SHEET_TEXT = 251,
  IDC_CALIBRATION_PICTURE = 252,
  IDC_EJECT_PAPER = 253,
  IDC_WARM_UP_TEXT = 254,
  IDC_WARM_UP_SECONDS = 255,
  IDB_CALIBRATION_FIRST = 480,  // 480, 481, 482
};
enum : UINT_PTR { SHEET_TEST_TIMER = 8162, WARM_UP_TIMER = 8163 };

// The driver's optional calibration entries.
typedef LONG(WINAPI* TestCalibrationCardProc)();
typedef LONG(WINAPI* CalibrateToBufferProc)(BYTE* byte1, BYTE* byte2, BYTE* byte3, BYTE* table1,
                                            BYTE* table2, BYTE* table3, BYTE* table4);
typedef LONG(WINAPI* MovePaperEndProc)();

class CCalibrationDlg : public CDialog {
 public:
  explicit CCalibrationDlg(CWnd* parent);

  BOOL OnInitDialog() override;

  int GetPictureIndex() const { return pictureIndex; }

 protected:
  void OnTimer(UINT_PTR id);
  void OnPaint();
  void OnClose();
  void OnCalibrate();
  void OnEject();
  DECLARE_MESSAGE_MAP()

 private:
  void testSheet();
  void warmUpTick();
  void showControl(int id, BOOL show);

  CBitmap bitmaps[3];
  int pictureIndex;
  RECT pictureRect;
  BOOL warmUpRunning;
  BOOL sheetFoundDuringWarmUp;
  int secondsLeft;
};
