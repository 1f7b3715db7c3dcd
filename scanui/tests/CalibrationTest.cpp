/*
 * Runs the modal calibration dialog against a stub driver library and checks its buttons, its
 * picture, the warm-up countdown and the file it writes. SetUp loads the stub and puts it in the
 * global driverModule, where the dialog looks for its driver. run() opens the dialog and hands its
 * window to a function that plays the timers by sending WM_TIMER and has to end the dialog itself.
 * The stub's call counts then show what the dialog asked of it: 0 for sheet tests, 1 for
 * calibrations, 2 for ejects. The warm-up fields of initRecord are global too, so a test sets them
 * before run() and TearDown clears them.
 */
#include "CalibrationDlg.h"
#include "CalibrationFile.h"
#include "DriverSession.h"
#include "JobWindowsTestSupport.h"
#include "ScannerSession.h"

namespace {

// GetProcAddress gives an untyped address, so these types must match the stub's entries, calling
// convention included; on 32-bit Windows a mismatch upsets the stack.
typedef void(WINAPI* SetSheetProc)(LONG);
typedef void(WINAPI* ReenterProc)(HWND);
typedef LONG(WINAPI* CallsProc)(LONG);
typedef void(WINAPI* ResetProc)();

// The calibration dialog over a driver library that has the three entries
// (or, with noEntries, one that has none).
class CalibrationTest : public JobWindowsTest {
 protected:
  void SetUp() override {
    JobWindowsTest::SetUp();
    // The dialog centres itself over its owner.
    host = sharedHost(300, 200, 400, 300);
    stub = ::LoadLibraryA(calibrationStubPath().c_str());
    ASSERT_NE(stub, nullptr);
    setSheet = reinterpret_cast<SetSheetProc>(reinterpret_cast<void*>(::GetProcAddress(stub, "StubSetSheet")));
    reenter = reinterpret_cast<ReenterProc>(reinterpret_cast<void*>(::GetProcAddress(stub, "StubReenterOnTest")));
    stubCalls = reinterpret_cast<CallsProc>(reinterpret_cast<void*>(::GetProcAddress(stub, "StubCalls")));
    auto reset = reinterpret_cast<ResetProc>(reinterpret_cast<void*>(::GetProcAddress(stub, "StubReset")));
    // The tests expect absolute counts from stubCalls, such as 0 or 1, and those count from this
    // reset.
    reset();
    savedDriver = driverModule;
    driverModule = stub;
    // No warm-up by default, so the buttons depend on the sheet alone.
    initRecord.warmUpPending = 0;
    initRecord.warmUpStartTick = 0;
  }
  void TearDown() override {
    // driverModule has to point away from the stub before FreeLibrary unloads it.
    driverModule = savedDriver;
    initRecord.warmUpPending = 0;
    initRecord.warmUpStartTick = 0;
    // TearDown also runs after a failed assertion in SetUp, when stub may still be null.
    if (stub) ::FreeLibrary(stub);
    JobWindowsTest::TearDown();
  }

  // The message is sent, not posted, so the dialog has handled it by the time this returns and the
  // checks can follow directly.
  static void timer(HWND dialog, UINT_PTR id) { ::SendMessageA(dialog, WM_TIMER, id, 0); }
  // Finds the C++ object behind the window, which works only while the dialog is open. The index
  // is taken modulo 3, so the tests see 0, 1 or 2.
  static int picture(HWND dialog) {
    return static_cast<CCalibrationDlg*>(CWnd::FromHandlePermanent(dialog))->GetPictureIndex() % 3;
  }
  // Runs the dialog; body acts inside it and ends it.
  INT_PTR run(std::function<void(HWND)> body) {
    // The driver must exist before DoModal, which does not return until the dialog has ended.
    ModalDriver driver("Calibration", std::move(body));
    CCalibrationDlg dialog(host);
    const INT_PTR result = dialog.DoModal();
    // If the body never ran, none of its expectations would have been tested, and the test could
    // pass for nothing.
    EXPECT_TRUE(driver.ran());
    return result;
  }
  static std::string calibrationFile() {
    char folder[MAX_PATH] = "";
    theIniSettings.GetWorkPath(folder, 0);
    // The name is appended as it is, so the folder must come with its closing separator.
    return std::string(folder) + "defcalib.cal";
  }

  HMODULE stub = nullptr;
  HMODULE savedDriver = nullptr;
  SetSheetProc setSheet = nullptr;
  ReenterProc reenter = nullptr;
  CallsProc stubCalls = nullptr;
};

TEST_F(CalibrationTest, PictureCyclesUntilTheSheetIsFoundThenCalibrateWritesTheFile) {
  const INT_PTR result = run([&](HWND dialog) {
    EXPECT_FALSE(shown(dialog, IDC_CALIBRATE_NOW));
    EXPECT_FALSE(shown(dialog, IDC_EJECT_PAPER));
    EXPECT_FALSE(shown(dialog, IDC_WARM_UP_TEXT));
    EXPECT_FALSE(shown(dialog, IDC_WARM_UP_SECONDS));
    std::vector<int> pictures;
    // Each round notes the picture before the tick moves it on: 0, 1, 2. The third tick wraps it
    // back to 0.
    for (int i = 0; i < 3; ++i) {
      pictures.push_back(picture(dialog));
      timer(dialog, SHEET_TEST_TIMER);
    }
    EXPECT_EQ(pictures, std::vector<int>({0, 1, 2}));
    EXPECT_EQ(picture(dialog), 0);
    EXPECT_FALSE(shown(dialog, IDC_CALIBRATE_NOW));

    // The picture shows bitmap 480 centred in its frame.
    RECT frame;
    ::GetWindowRect(::GetDlgItem(dialog, IDC_CALIBRATION_PICTURE), &frame);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(dialog);
    // The bitmap is 220 on each side, so a frame 240 wide would leave 10 to its left.
    EXPECT_TRUE(Pictures::showsBitmap(dc, 480, frame.left + (frame.right - frame.left - 220) / 2,
                            frame.top + (frame.bottom - frame.top - 220) / 2));
    ::ReleaseDC(dialog, dc);

    setSheet(1);
    timer(dialog, SHEET_TEST_TIMER);
    EXPECT_FALSE(shown(dialog, IDC_INSERT_SHEET_TEXT));
    EXPECT_TRUE(shown(dialog, IDC_CALIBRATE_NOW));
    EXPECT_TRUE(shown(dialog, IDC_EJECT_PAPER));
    // Finding the sheet takes the picture from 0 straight to 2, not to the next one, 1.
    EXPECT_EQ(picture(dialog), 2);
    // The test stays stopped once the sheet is in.
    const LONG tests = stubCalls(0);
    timer(dialog, SHEET_TEST_TIMER);
    // A timer message sent by hand still makes one sheet test, so the count goes up by exactly
    // one.
    EXPECT_EQ(stubCalls(0), tests + 1);
    ::SendMessageA(dialog, WM_COMMAND, IDC_CALIBRATE_NOW, 0);
  });
  // The body sends nothing after the calibrate command, so that command itself ended the dialog,
  // with result 1.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(stubCalls(1), 1);

  const Bytes bytes = TempFolder::readFile(calibrationFile());
  // 27 bytes come before four blocks of 5632: 27 + 4 * 5632 = 22555.
  ASSERT_EQ(bytes.size(), 22555u);
  // The length 5 is given so that the zero byte after the four letters is compared as well.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 5), std::string("Tarv\0", 5));
  EXPECT_EQ(ReadU16(bytes, 8), 62);
  EXPECT_EQ(ReadU16(bytes, 10), 16);
  // The file repeats its own length here, which fits in 16 bits.
  EXPECT_EQ(ReadU16(bytes, 12), 22555);
  EXPECT_EQ(bytes[24], 0x11);
  EXPECT_EQ(bytes[25], 0x22);
  EXPECT_EQ(bytes[26], 0x33);
  // Checks the first and last byte of each block. For k = 1 the block starts at 5659 with 7, and
  // its last value, 7 + 5631 = 5638, is 6 when cut to a byte.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(bytes[27 + 5632 * k], static_cast<BYTE>(k * 7)) << k;
    EXPECT_EQ(bytes[27 + 5632 * k + 5631], static_cast<BYTE>(k * 7 + 5631)) << k;
  }
  // 62 is the number found at offset 8 above; the same file must be refused for another number.
  EXPECT_EQ(CheckFileTag(calibrationFile().c_str(), 62), 1);
  EXPECT_EQ(CheckFileTag(calibrationFile().c_str(), 10), 0);
  // Nothing else is left in the work folder.
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA(work.file("*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) ::FindClose(search);
}

TEST_F(CalibrationTest, EjectMovesThePaperOnceAndWaitsForTheSheetAgain) {
  run([&](HWND dialog) {
    setSheet(1);
    timer(dialog, SHEET_TEST_TIMER);
    ASSERT_TRUE(shown(dialog, IDC_EJECT_PAPER));
    ::SendMessageA(dialog, WM_COMMAND, IDC_EJECT_PAPER, 0);
    EXPECT_EQ(stubCalls(2), 1);
    EXPECT_TRUE(shown(dialog, IDC_INSERT_SHEET_TEXT));
    EXPECT_FALSE(shown(dialog, IDC_CALIBRATE_NOW));
    EXPECT_FALSE(shown(dialog, IDC_EJECT_PAPER));
    // The sheet test runs again.
    const LONG tests = stubCalls(0);
    timer(dialog, SHEET_TEST_TIMER);
    EXPECT_EQ(stubCalls(0), tests + 1);
    ::SendMessageA(dialog, WM_CLOSE, 0, 0);
  });
  // Closing the dialog without calibrating writes no file.
  EXPECT_FALSE(TempFolder::exists(calibrationFile()));
}

TEST_F(CalibrationTest, SheetFoundDuringTheWarmUpShowsTheButtonsWhenItEnds) {
  initRecord.warmUpPending = 1;
  // The start lies 59.5 seconds back, so late that the countdown shows 1 and a single tick ends
  // it.
  initRecord.warmUpStartTick = ::GetTickCount() - 59500;
  run([&](HWND dialog) {
    EXPECT_TRUE(shown(dialog, IDC_WARM_UP_TEXT));
    EXPECT_TRUE(shown(dialog, IDC_WARM_UP_SECONDS));
    EXPECT_EQ(itemText(dialog, IDC_WARM_UP_SECONDS), "1");
    setSheet(1);
    timer(dialog, SHEET_TEST_TIMER);
    // The buttons need both the sheet and the end of the warm-up; the sheet alone must not bring
    // them up.
    EXPECT_FALSE(shown(dialog, IDC_CALIBRATE_NOW));
    EXPECT_FALSE(shown(dialog, IDC_EJECT_PAPER));
    timer(dialog, WARM_UP_TIMER);
    EXPECT_TRUE(shown(dialog, IDC_CALIBRATE_NOW));
    EXPECT_TRUE(shown(dialog, IDC_EJECT_PAPER));
    EXPECT_FALSE(shown(dialog, IDC_WARM_UP_TEXT));
    EXPECT_FALSE(shown(dialog, IDC_WARM_UP_SECONDS));
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(CalibrationTest, WarmUpOverAlreadyHidesTheCountdown) {
  initRecord.warmUpPending = 1;
  initRecord.warmUpStartTick = ::GetTickCount() - 61000;
  run([&](HWND dialog) {
    EXPECT_FALSE(shown(dialog, IDC_WARM_UP_TEXT));
    EXPECT_FALSE(shown(dialog, IDC_WARM_UP_SECONDS));
    // The countdown still runs its one tick before the buttons may show.
    setSheet(1);
    timer(dialog, SHEET_TEST_TIMER);
    EXPECT_FALSE(shown(dialog, IDC_CALIBRATE_NOW));
    timer(dialog, WARM_UP_TIMER);
    EXPECT_TRUE(shown(dialog, IDC_CALIBRATE_NOW));
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(CalibrationTest, SecondSheetTestInsideTheFirstDoesNotTestAgain) {
  run([&](HWND dialog) {
    reenter(dialog);
    timer(dialog, SHEET_TEST_TIMER);
    // A nested test that got through would make this 2 and move the picture on twice.
    EXPECT_EQ(stubCalls(0), 1);
    EXPECT_EQ(picture(dialog), 1);
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(CalibrationTest, WithoutTheDriverEntriesThePictureKeepsCyclingAndCalibrateNeverShows) {
  driverModule = nullptr;
  // A sheet is there, but with no driver module the dialog has nothing to ask, so it must go on
  // waiting.
  setSheet(1);
  run([&](HWND dialog) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(picture(dialog), i % 3);
      timer(dialog, SHEET_TEST_TIMER);
      EXPECT_FALSE(shown(dialog, IDC_CALIBRATE_NOW));
    }
    EXPECT_TRUE(shown(dialog, IDC_INSERT_SHEET_TEXT));
    ::SendMessageA(dialog, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(stubCalls(0), 0);
}

TEST_F(CalibrationTest, UnwritableFileIsReportedAndKeptAsItWas) {
  const Bytes known(100, 0x5A);
  TempFolder::writeFile(calibrationFile(), known);
  ::SetFileAttributesA(calibrationFile().c_str(), FILE_ATTRIBUTE_READONLY);
  // Starts false, so a body that never ran can't pass for a dialog that stayed open.
  bool stillOpen = false;
  const INT_PTR result = run([&](HWND dialog) {
    setSheet(1);
    timer(dialog, SHEET_TEST_TIMER);
    ::SendMessageA(dialog, WM_COMMAND, IDC_CALIBRATE_NOW, 0);
    stillOpen = ::IsWindowVisible(dialog);
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(stillOpen);
  // The failed write left the dialog open, so it ends by the body's cancel and not by the
  // calibrate command.
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Can't write file: '" + calibrationFile() + "'.");
  ::SetFileAttributesA(calibrationFile().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(TempFolder::readFile(calibrationFile()), known);
}

TEST_F(CalibrationTest, FileWithoutCalibrationDataHoldsZeros) {
  CCalibrationFile file(calibrationFile().c_str());
  EXPECT_TRUE(TempFolder::exists(calibrationFile()));
  // The constructor alone creates the file, still empty; Write gives it its full size.
  EXPECT_EQ(TempFolder::readFile(calibrationFile()).size(), 0u);
  ASSERT_EQ(file.Write(), 1);
  const Bytes bytes = TempFolder::readFile(calibrationFile());
  ASSERT_EQ(bytes.size(), 22555u);
  // The first 24 bytes are the header, which is not zero; the calibration data starts after it.
  for (size_t i = 24; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
  CCalibrationFile none(nullptr);
  EXPECT_EQ(none.Write(), 0);
}

}  // namespace
