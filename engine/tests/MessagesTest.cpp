/*
 * Checks what the user gets to see: the style, sound, owner and wording of message boxes, the
 * warning after a failed allocation and the texts for driver error codes. The fixture records each
 * box in boxes and returns answer for it, so nothing waits for a click. The tests count the
 * recorded boxes, and a loop that shows several clears the list first.
 */
#include "CString.h"
#include "EngineStrings.h"
#include "EngineTestSupport.h"
#include "LibraryUtils.h"
#include "ScannerDialogWindow.h"

namespace {

using Messages = EngineTest;

const char caption[] = "Lintra Twain Module 32-bit(Epp Mode)";

TEST_F(Messages, KindsChooseTheBoxAndTheSound) {
  struct {
    int kind;
    UINT style;
    // A sound of -1 means none is played. Kinds 0 to 6 select a fixed style; the last row's value
    // is itself a set of style flags and goes through unchanged.
    int sound;
  } cases[] = {
      {0, MB_OK | MB_ICONINFORMATION, -1},
      {1, MB_OK | MB_ICONEXCLAMATION, MB_ICONEXCLAMATION},
      {2, MB_OKCANCEL | MB_ICONQUESTION, MB_ICONQUESTION},
      {3, MB_OK | MB_ICONSTOP, MB_ICONSTOP},
      {4, MB_YESNOCANCEL | MB_ICONQUESTION, MB_ICONQUESTION},
      {5, MB_RETRYCANCEL, -1},
      {6, MB_YESNO | MB_ICONQUESTION, MB_ICONQUESTION},
      {MB_ABORTRETRYIGNORE | MB_ICONWARNING, MB_ABORTRETRYIGNORE | MB_ICONWARNING, -1},
  };
  for (const auto& c : cases) {
    boxes.clear();
    ShowMessage(reinterpret_cast<HWND>(1), IDS_CANT_WRITE_FILE, c.kind, "scan.tif");
    ASSERT_EQ(boxes.size(), 1u) << c.kind;
    EXPECT_EQ(boxes[0].style, c.style) << c.kind;
    EXPECT_EQ(boxes[0].sound, c.sound) << c.kind;
    EXPECT_EQ(boxes[0].text, "Can't write file: 'scan.tif'.");
    EXPECT_EQ(boxes[0].caption, caption);
  }
}

TEST_F(Messages, AnswerComesBackAndTheScannerDialogOwnsUnownedBoxes) {
  HWND dialog = reinterpret_cast<HWND>(0x1234);
  SetScannerDialogWindow(dialog);
  answer = IDCANCEL;
  EXPECT_EQ(ShowMessage(nullptr, IDS_CREATE_DIRECTORY, MSG_OK_CANCEL, "c:\\scans"), IDCANCEL);
  // Cleared before the checks, so that a failed assertion cannot leave the made-up window handle
  // behind.
  SetScannerDialogWindow(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, dialog);
  EXPECT_EQ(boxes[0].text, "c:\\scans directory doesn't exist. Create it?");
}

TEST_F(Messages, OutOfMemoryIsSystemModalWithoutIcon) {
  // Half the address range can't be allocated, which forces the failure path.
  HGLOBAL memory = GlobalAllocOrWarn(nullptr, GMEM_MOVEABLE, static_cast<SIZE_T>(-1) / 2);
  EXPECT_EQ(memory, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Not enough memory.");
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK | MB_SYSTEMMODAL));

  memory = GlobalAllocOrWarn(nullptr, GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(static_cast<char*>(GlobalLock(memory))[63], 0);
  FreeGlobal(memory);  // unlocks the lock above, then frees
  // Still the one box from the failed request: a successful allocation shows nothing.
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Messages, DriverErrorTexts) {
  struct {
    int status;
    const char* text;
  } cases[] = {
      {-200, "Scanner CPU RAM failure. (Error code: -200)."},
      {-1002, "Scanner busy. (Error code: -1002)."},
      {-4001, "A library file of the scanner could not be loaded. It may be missing or damaged. "
              "(Error code: -4001)."},
      {-28, "Can't communicate with scanner. (Error code: -28).\nFor further information, please "
            "refer to err-code.doc file."},
      {-207, "Can't communicate with scanner. (Error code: -207).\nFor further information, please "
             "refer to err-code.doc file."},
  };
  for (const auto& c : cases) {
    char text[SCANNER_ERROR_TEXT_SIZE];
    EXPECT_STREQ(FormatScannerError(text, c.status), c.text);
  }
  char small[16];
  // Sixteen bytes hold 15 characters and the terminating zero. The size is not passed, so it comes
  // from the array's type.
  EXPECT_STREQ(FormatScannerError(small, -200), "Scanner CPU RAM");  // cut, never overrun

  ShowMessage(nullptr, IDS_SCANNER_NOT_REACHED, MSG_ERROR, -1000);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "No response from scanner. (Error code: -1000).");
}

}  // namespace
