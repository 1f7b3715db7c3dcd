/*
 * Two one-second timers drive the dialog. One polls the driver for the calibration sheet and stops
 * once the sheet is found; the other counts the lamp's warm-up down. The calibrate and eject
 * buttons appear when the sheet is in and the warm-up is over, whichever comes last. Calibrating
 * writes the file and closes the dialog, while ejecting starts the poll again.
 */
#include "CalibrationDlg.h"

#include <memory>
#include <string>

#include "CalibrationFile.h"
#include "DriverSession.h"
#include "EngineStrings.h"
#include "IniSettings.h"
#include "LibraryUtils.h"
#include "ScannerSession.h"
#include "WaitCursor.h"

namespace {

enum : int { PICTURE_SIZE = 220, WARM_UP_MS = 60000 };

// Set while the driver looks for the sheet: a timer message dispatched from
// inside the driver's wait must not start a second test.
BOOL sheetTestBusy = FALSE;
// Looked up once in OnInitDialog, while the other entries are looked up at each use. As long as it
// is null, testSheet takes the sheet as absent and goes on polling.
TestCalibrationCardProc testCalibrationCard = nullptr;

// Gives null when no driver library is loaded or the library lacks the export, so a caller must
// test the result before calling it.
template <typename Proc>
Proc driverEntry(const char* name) {
  if (!driverModule) return nullptr;
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(::GetProcAddress(driverModule, name)));
}

}  // namespace

BEGIN_MESSAGE_MAP(CCalibrationDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_CLOSE()
  ON_COMMAND(IDC_CALIBRATE_NOW, OnCalibrate)
  ON_COMMAND(IDC_EJECT_PAPER, OnEject)
END_MESSAGE_MAP()

CCalibrationDlg::CCalibrationDlg(CWnd* parent)
    : CDialog(IDD_CALIBRATION, parent),
      pictureIndex(0),
      pictureRect(),
      warmUpRunning(FALSE),
      sheetFoundDuringWarmUp(FALSE),
      secondsLeft(0) {}

void CCalibrationDlg::showControl(int id, BOOL show) {
  if (HWND control = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

BOOL CCalibrationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  testCalibrationCard = driverEntry<TestCalibrationCardProc>("TestCalibrationCard");
  SetTimer(SHEET_TEST_TIMER, 1000);
  showControl(IDC_CALIBRATE_NOW, FALSE);
  showControl(IDC_EJECT_PAPER, FALSE);

  if (initRecord.warmUpPending) {
    // The unsigned subtraction stays right when the tick count wraps round to 0. With 12,500 ms
    // gone, secondsLeft becomes 60 - 12 = 48.
    const DWORD elapsed = ::GetTickCount() - initRecord.warmUpStartTick;
    if (elapsed >= WARM_UP_MS) {
      secondsLeft = 0;
      showControl(IDC_WARM_UP_TEXT, FALSE);
      showControl(IDC_WARM_UP_SECONDS, FALSE);
    } else {
      secondsLeft = 60 - static_cast<int>(elapsed / 1000);
      SetDlgItemInt(IDC_WARM_UP_SECONDS, static_cast<UINT>(secondsLeft), TRUE);
      showControl(IDC_WARM_UP_TEXT, TRUE);
      showControl(IDC_WARM_UP_SECONDS, TRUE);
    }
    // The timer starts even when the warm-up time is already over: its first tick takes
    // secondsLeft from 0 to -1, and warmUpTick then ends the warm-up in the usual way.
    warmUpRunning = TRUE;
    SetTimer(WARM_UP_TIMER, 1000);
  } else {
    showControl(IDC_WARM_UP_TEXT, FALSE);
    showControl(IDC_WARM_UP_SECONDS, FALSE);
  }

  for (int i = 0; i < 3; ++i) bitmaps[i].LoadBitmap(IDB_CALIBRATION_FIRST + i);
  pictureIndex = 0;
  // The rectangle is kept in client coordinates, as OnPaint and InvalidateRect need it.
  if (HWND picture = ::GetDlgItem(m_hWnd, IDC_CALIBRATION_PICTURE)) {
    ::GetWindowRect(picture, &pictureRect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&pictureRect), 2);
  }
  return TRUE;
}

void CCalibrationDlg::OnTimer(UINT_PTR id) {
  if (id == SHEET_TEST_TIMER)
    testSheet();
  else if (id == WARM_UP_TIMER)
    warmUpTick();
}

void CCalibrationDlg::testSheet() {
  if (sheetTestBusy) return;
  sheetTestBusy = TRUE;
  // Stopped for the driver's call and set again below when no sheet was found, so finding the
  // sheet ends the poll.
  KillTimer(SHEET_TEST_TIMER);
  const BOOL present = testCalibrationCard && testCalibrationCard() != 0;
  sheetTestBusy = FALSE;
  // Messages dispatched during the driver's call may have destroyed the window.
  if (!m_hWnd) return;
  if (present) {
    showControl(IDC_INSERT_SHEET_TEXT, FALSE);
    if (!warmUpRunning) {
      showControl(IDC_CALIBRATE_NOW, TRUE);
      showControl(IDC_EJECT_PAPER, TRUE);
    } else {
      // The buttons stay hidden for now; warmUpTick reads this flag and shows them when the
      // countdown ends.
      sheetFoundDuringWarmUp = TRUE;
    }
    pictureIndex = 2;
  } else {
    SetTimer(SHEET_TEST_TIMER, 1000);
    // OnPaint takes the index modulo 3, so the pictures change in turn with each unsuccessful
    // test.
    ++pictureIndex;
  }
  InvalidateRect(&pictureRect, FALSE);
  UpdateWindow();
}

void CCalibrationDlg::warmUpTick() {
  --secondsLeft;
  SetDlgItemInt(IDC_WARM_UP_SECONDS, static_cast<UINT>(secondsLeft), TRUE);
  if (secondsLeft >= 1) return;
  KillTimer(WARM_UP_TIMER);
  warmUpRunning = FALSE;
  if (sheetFoundDuringWarmUp) {
    showControl(IDC_CALIBRATE_NOW, TRUE);
    showControl(IDC_EJECT_PAPER, TRUE);
  }
  showControl(IDC_WARM_UP_TEXT, FALSE);
  showControl(IDC_WARM_UP_SECONDS, FALSE);
}

void CCalibrationDlg::OnPaint() {
  CPaintDC dc(this);
  CBitmap& bitmap = bitmaps[pictureIndex % 3];
  if (!bitmap.m_hObject) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(&dc)) return;
  HGDIOBJ old = memory.SelectObject(bitmap.m_hObject);
  // Centres the picture in the control's area: an area 300 pixels wide leaves (300 - 220) / 2 = 40
  // pixels on the left.
  const int x = pictureRect.left + (pictureRect.right - pictureRect.left - PICTURE_SIZE) / 2;
  const int y = pictureRect.top + (pictureRect.bottom - pictureRect.top - PICTURE_SIZE) / 2;
  dc.BitBlt(x, y, PICTURE_SIZE, PICTURE_SIZE, &memory, 0, 0, SRCCOPY);
  // A bitmap still selected into a DC cannot be deleted, so the DC gets its own one back first.
  memory.SelectObject(old);
}

void CCalibrationDlg::OnClose() {
  for (CBitmap& bitmap : bitmaps) bitmap.DeleteObject();
  KillTimer(SHEET_TEST_TIMER);
  Default();
}

// The new file replaces the old one only when it was written whole; a
// failure is reported and the dialog stays open for another try.
void CCalibrationDlg::OnCalibrate() {
  char folder[MAX_PATH] = "";
  theIniSettings.GetWorkPath(folder, 0);
  // The name is appended without a separator, so the work path has to end with one.
  const std::string path = std::string(folder) + "defcalib.cal";
  int written = 0;
  {
    // The block ends the wait cursor before a failure message can appear.
    CWaitCursor wait;
    auto file = std::make_unique<CCalibrationFile>(path.c_str());
    if (auto calibrate = driverEntry<CalibrateToBufferProc>("CalibrateToBuffer")) {
      CalibrationData& data = file->data;
      calibrate(&data.bytes[0], &data.bytes[1], &data.bytes[2], data.tables[0], data.tables[1], data.tables[2],
                data.tables[3]);
    }
    written = file->Write();
  }
  if (!written) {
    ShowMessage(m_hWnd, IDS_CANT_WRITE_FILE, MSG_ERROR, path.c_str());
    return;
  }
  EndDialog(1);
}

void CCalibrationDlg::OnEject() {
  CWaitCursor wait;
  if (auto eject = driverEntry<MovePaperEndProc>("MovePaperEnd")) eject();
  // testSheet stopped this timer when it found the sheet, so the search for the next one has to
  // set it again.
  SetTimer(SHEET_TEST_TIMER, 1000);
  showControl(IDC_INSERT_SHEET_TEXT, TRUE);
  showControl(IDC_CALIBRATE_NOW, FALSE);
  showControl(IDC_EJECT_PAPER, FALSE);
}
