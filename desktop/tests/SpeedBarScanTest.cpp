// The speed bar's buttons over a real scan: the source manager, data
// source, engine, driver and emulated scanner with a sheet in the feeder,
// Scan pressed in the scanner dialog, then the page printed or faxed.
#include <gtest/gtest.h>
#include <windows.h>
#include <dlgs.h>

#include <memory>
#include <string>
#include <vector>

#include "TextPage.h"
#include "DesktopScanFixture.h"
#include "DesktopScanSupport.h"
#include "ImageGroup.h"
#include "KivAppTest.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "MainFrame.h"
#include "MainFrameSupport.h"
#include "PrintoutPages.h"
#include "SpeedBar.h"

namespace {

// The fax dialog answered with the test fax printer once it shows.
struct FaxChooser {
  static FaxChooser*& current() {
    static FaxChooser* chooser = nullptr;
    return chooser;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    FaxChooser* chooser = current();
    HWND dialog = FindWindowA("#32770", "Fax");
    if (!chooser || chooser->seen || !dialog || !IsWindowVisible(dialog)) return;
    chooser->seen = true;
    HWND list = GetDlgItem(dialog, cmb4);
    SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Test Fax"));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(cmb4, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }
  FaxChooser() {
    current() = this;
    timer = SetTimer(nullptr, 0, 30, tick);
  }
  ~FaxChooser() {
    KillTimer(nullptr, timer);
    current() = nullptr;
  }
  bool seen = false;
  UINT_PTR timer = 0;
};

class SpeedBarScan : public DesktopScanFixture {
 protected:
  void SetUp() override {
    DesktopScanFixture::SetUp();
    if (HasFatalFailure()) return;
    clearPrintout(kPrinterFile);
    clearPrintout(kFaxFile);
    ASSERT_TRUE(loadTestSheet(8.5, 2.5, 40, 40, 220)) << KestLastError();
  }
  // The button pressed with the user pressing Scan in the scanner dialog.
  void pressWithScan(UINT command) {
    ScannerUser user;
    user.button = kPressScan;
    user.start();
    frame->speedBar.SendMessage(WM_COMMAND, command);
    EXPECT_TRUE(user.pressed);
    EXPECT_TRUE(user.engineBoxes.empty()) << testing::PrintToString(user.engineBoxes);
  }
};

TEST_F(SpeedBarScan, ScanAndPrintPrintsTheScannedPage) {
  pressWithScan(ID_SCAN_AND_PRINT);
  ASSERT_NE(lastStack(), nullptr);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const std::vector<std::string> titles = printoutLines(kPrinterFile, "%%Title:");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "%%Title: " + std::string(lastStack()->title));
  EXPECT_EQ(printoutLines(kPrinterFile, "%%Page:").size(), 1u);
  EXPECT_TRUE(printoutText(kFaxFile).empty());
}

TEST_F(SpeedBarScan, ScanAndFaxFaxesTheScannedPage) {
  FaxChooser chooser;
  pressWithScan(ID_SCAN_AND_FAX);
  EXPECT_TRUE(chooser.seen);
  ASSERT_NE(lastStack(), nullptr);
  const std::vector<std::string> titles = printoutLines(kFaxFile, "%%Title:");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "%%Title: " + std::string(lastStack()->title));
  EXPECT_EQ(printoutLines(kFaxFile, "%%Page:").size(), 1u);
  EXPECT_TRUE(printoutText(kPrinterFile).empty());
}

TEST_F(SpeedBarScan, CloseInTheScannerDialogEndsTheButtonWithoutPrinting) {
  ScannerUser user;
  user.button = kPressClose;
  user.start();
  frame->speedBar.SendMessage(WM_COMMAND, ID_SCAN_AND_PRINT);
  EXPECT_TRUE(user.pressed);
  EXPECT_TRUE(doc->desktop.IsEmpty());
  EXPECT_TRUE(printoutText(kPrinterFile).empty());
}

TEST_F(SpeedBarScan, ScanAndOcrRecognisesTheScannedPage) {
  // A sheet with a printed sentence in place of the fixture's plain one,
  // scanned at a resolution colour pages can be recognised at.
  KestReset();
  writeColourJob(work.file("job1.job"), 0, true, 200);
  // The job's frame takes 1 to 3 inches across, 0.5 to 1.5 down: the words
  // go there, on a white sheet.
  const int width = 2550, height = 750, textLeft = 320, textTop = 170, textWidth = 560, textHeight = 260;
  const std::vector<uint8_t> dib = drawTextDib(textWidth, textHeight, 24, true, RGB(255, 255, 255), RGB(0, 0, 0),
                                               {L"quick brown", L"fox jumps"}, 70, NONANTIALIASED_QUALITY);
  const size_t stride = (size_t(textWidth) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> rgb(size_t(width) * height * 3, 255);
  for (int y = 0; y < textHeight; ++y)
    for (int x = 0; x < textWidth; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(size_t(textTop + y) * width + textLeft + x) * 3 + c] = dib[y * stride + x * 3 + 2 - c];
  ASSERT_TRUE(KestLoadSheetPixels(rgb.data(), width, height, 300)) << KestLastError();

  pressWithScan(ID_SCAN_AND_OCR);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  CImageGroup* stack = lastStack();
  ASSERT_NE(stack, nullptr);
  ASSERT_NE(stack->textPath[0], '\0') << "error " << stack->lastError;
  const std::vector<unsigned char> text = TempFolder::readFile(stack->textPath);
  const std::string recognised(text.begin(), text.end());
  EXPECT_NE(recognised.find("quick brown"), std::string::npos) << recognised;
}

}  // namespace
