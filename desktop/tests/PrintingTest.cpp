// Printing, faxing and the copy machine, on the test prefix's two
// PostScript printers: what reaches the printer's file is counted by its
// jobs and rendered back by ghostscript to find each page's dark block.
#include <gtest/gtest.h>
#include <windows.h>
#include <dlgs.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CopyMachineDlg.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivFrameTest.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"
#include "OutputDlgIds.h"
#include "Print.h"
#include "PrintPreview.h"
#include "PrintoutPages.h"
#include "ScreenShot.h"
#include "SpeedBar.h"

namespace {

// Pages of 192 x 288 pixels at 96 dpi (2 x 3 inches), white with one black
// block each, at a place of its own.
constexpr int kPageWidth = 192, kPageHeight = 288;
// Pixel rectangles with right and bottom left out. No block covers another's centre, so on each
// page the other two centres are white: the centres are (50, 60), (140, 60) and (95, 220).
const RECT kBlocks[3] = {{20, 20, 80, 100}, {110, 20, 170, 100}, {60, 180, 130, 260}};
constexpr int kRenderDpi = 30;

// Builds a 24-bit bitmap in memory, header first, and lets the image library write it out as a
// BMP. A failed ASSERT leaves just this helper, and its caller goes on.
void writeBlockPage(const std::string& path, const RECT& block) {
  // Bitmap rows are padded to four bytes: 192 pixels of 24 bits are 4608 bits, which gives 576
  // bytes, here with no padding left over.
  const int stride = ((kPageWidth * 24 + 31) / 32) * 4;
  std::vector<unsigned char> dib(40 + stride * kPageHeight, 0xFF);
  // The image library keeps dots per inch in the pels-per-metre fields.
  BITMAPINFOHEADER h = {40, kPageWidth, kPageHeight, 1, 24, BI_RGB, 0, 96, 96, 0, 0};
  memcpy(dib.data(), &h, 40);
  // Counted from the top, row y lies at kPageHeight - 1 - y in memory. For y = 20 and left = 20
  // that is row 267, so the black starts at byte 40 + 267 * 576 + 60 and runs for 180 bytes.
  for (int y = block.top; y < block.bottom; ++y)  // rows stored bottom-up
    memset(&dib[40 + (kPageHeight - 1 - y) * stride + block.left * 3], 0, (block.right - block.left) * 3);
  const int image = IMG_import_dib(dib.data());
  ASSERT_GT(image, 0);
  ASSERT_EQ(IMG_save_file(image, path.c_str(), IMAGE_FORMAT_BMP), 0);
  IMG_delete_image(image);
}

// Where a point of a page image lands on paper rendered at kRenderDpi,
// the image printed at percent of its size from the paper's corner.
POINT onPaper(int x, int y, int percent = 100) {
  // Multiplies before it divides, so the fraction is dropped just once. The centre (50, 60) lands
  // at (15, 18) at full size and at (7, 9) at 50 percent.
  return POINT{x * kRenderDpi * percent / (96 * 100), y * kRenderDpi * percent / (96 * 100)};
}

// The grey level at the centre of block b of a printed page.
int blockGrey(const PrintedPage& page, int b, int percent = 100) {
  const RECT& r = kBlocks[b];
  const POINT p = onPaper((r.left + r.right) / 2, (r.top + r.bottom) / 2, percent);
  return page.meanAround(p.x, p.y, 2);
}

// Checks that page shows block own and none of the others.
void expectBlock(const PrintedPage& page, int own, int percent = 100) {
  // Low values are dark. The wide gap between the limits leaves room for how the printout is
  // rendered, while a half-grey block fails whichever check it meets.
  for (int b = 0; b < 3; ++b) {
    if (b == own)
      EXPECT_LT(blockGrey(page, b, percent), 60) << "block " << b;
    else
      EXPECT_GT(blockGrey(page, b, percent), 200) << "block " << b;
  }
}

// The file holds the three block pages, in order.
void expectThreeBlockPages(const char* file) {
  const std::vector<PrintedPage> pages = renderPrintout(file, kRenderDpi);
  // Ends the helper on a wrong count, because the loop below indexes three pages.
  ASSERT_EQ(pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    expectBlock(pages[i], i);
  }
}

// Runs action on the first visible dialog with caption that this thread
// shows, from inside the dialog's own modal loop.
struct DialogAction {
  std::string caption;
  std::function<void(HWND)> action;
  bool seen = false;
};
// A timer procedure gets no pointer of the caller's, so the step waiting for its dialog is reached
// through this variable. It points into a live WhenDialog and holds one step at a time; a newer
// WhenDialog takes the place of the one before.
DialogAction* pendingAction = nullptr;

// Accepts a visible window whose title equals the caption exactly and whose class is #32770, the
// system's dialog class. Other windows with the same title are passed over, and FALSE stops the
// search at the first match.
BOOL CALLBACK findCaption(HWND window, LPARAM found) {
  char text[128] = "", kind[32] = "";
  GetWindowTextA(window, text, sizeof text);
  GetClassNameA(window, kind, sizeof kind);
  if (IsWindowVisible(window) && pendingAction && pendingAction->caption == text && strcmp(kind, "#32770") == 0) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Runs whenever the thread dispatches the timer's message, which a dialog's modal loop does too.
// Until the dialog is there, the timer simply ticks on.
void CALLBACK lookForDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!pendingAction || pendingAction->seen) return;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findCaption, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  // The timer is stopped and the step marked before the action runs: an action may dispatch
  // messages itself, and a further tick would otherwise run it a second time.
  KillTimer(nullptr, timer);
  pendingAction->seen = true;
  pendingAction->action(dialog);
}

// Arms an action for a modal dialog that is yet to open. It has to be made before the command that
// opens the dialog, since that command does not return until the dialog is closed. pendingAction
// points into the object, so it must live, and stay in place, until then.
class WhenDialog {
 public:
  WhenDialog(const char* caption, std::function<void(HWND)> action) {
    step.caption = caption;
    step.action = std::move(action);
    pendingAction = &step;
    // With no window given, the system picks the timer's id and returns it; the 0 passed in is
    // ignored. The destructor needs the returned id.
    timer = SetTimer(nullptr, 0, 30, lookForDialog);
  }
  ~WhenDialog() {
    // Once the dialog was seen, lookForDialog has already stopped the timer, and its id may belong
    // to another timer by now.
    if (!step.seen) KillTimer(nullptr, timer);
    pendingAction = nullptr;
  }
  bool seen() const { return step.seen; }

 private:
  DialogAction step;
  UINT_PTR timer = 0;
};

// Posts the click instead of sending it, so the action that calls this can finish before the
// dialog handles the button and closes.
void press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Chooses a printer in a print dialog's printer list and confirms.
void choosePrinter(HWND dialog, int combo, const char* name) {
  HWND list = GetDlgItem(dialog, combo);
  // The search starts at the top of the list (-1) and takes the first entry that begins with name.
  // Selecting by message does not make the list notify its dialog, so the next line sends
  // CBN_SELCHANGE by hand; without it the dialog would not hear of the choice.
  SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  press(dialog, IDOK);
}

std::string itemText(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Gives each test an open frame and two empty printer files, so that the jobs and pages a test
// counts are its own. Tests put a stack on the desktop, send the frame a menu command, steer the
// dialogs through WhenDialog, and then read the printer files, the profile and the message boxes
// collected in boxes.
class Printing : public KivFrameTest {
 protected:
  void SetUp() override {
    KivFrameTest::SetUp();
    clearPrintout(kPrinterFile);
    clearPrintout(kFaxFile);
    openFrame();
  }
  void TearDown() override {
    // A test stopped early by a failed ASSERT can leave its preview open; it is destroyed before
    // the base class takes down the rest.
    if (CPreviewFrame* preview = CPreviewFrame::GetOpen()) preview->DestroyWindow();
    KivFrameTest::TearDown();
  }

  // A selected stack of the three block pages (or the first count).
  CImageGroup* addSelectedStack(const char* title, int count = 3) {
    // Writes one BMP file for each page; the first page creates the stack and later ones are
    // appended. count may be at most 3, the size of kBlocks. The files are named by page number
    // alone, so a second stack in one test would write over the files of the first.
    CImageGroup* s = nullptr;
    for (int i = 0; i < count; ++i) {
      const std::string path = folder.file("page" + std::to_string(i + 1) + ".bmp");
      writeBlockPage(path, kBlocks[i]);
      auto* page = new CImage(title, path.c_str(), 1, 0, 0, kNoImage);
      if (!s) {
        s = new CImageGroup(title, page, 0);
      } else {
        s->AddPage(page);
      }
    }
    // The stack joins the desktop before the views are laid out anew and before it is selected,
    // because the print and fax commands are to find it as the selection. The tests do not delete
    // it afterwards.
    doc->desktop.AddTail(s);
    doc->UpdateAllViews(nullptr, kHintRelayout);
    doc->SelectOnly(s);
    return s;
  }
  // Sent, not posted: when this returns, the command's handler has finished, along with any modal
  // dialog it ran.
  void command(UINT id) { frame->SendMessage(WM_COMMAND, id); }
  // Reads straight from the profile file, so it shows what was saved and not what the document
  // holds in memory. A missing key and an empty value both come back as an empty string.
  std::string faxKey(const char* key) const {
    char text[256] = "";
    GetPrivateProfileStringA("Fax", key, "", text, sizeof text, profile.c_str());
    return text;
  }
  std::string copyKey(const char* key) const {
    char text[64] = "";
    GetPrivateProfileStringA("CopyMachine", key, "", text, sizeof text, profile.c_str());
    return text;
  }
};

}  // namespace

TEST_F(Printing, PrintWithoutDialogSendsOneJobNamedByTheStackWithEveryPage) {
  addSelectedStack("Untitled 3");
  command(ID_PRINT_DIRECT);
  EXPECT_TRUE(boxes.empty());
  const std::vector<std::string> titles = printoutLines(kPrinterFile, "%%Title:");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "%%Title: Untitled 3");
  // The colon matters: PostScript files may also carry a %%Pages: comment with the total, which is
  // not a page.
  EXPECT_EQ(printoutLines(kPrinterFile, "%%Page:").size(), 3u);
  expectThreeBlockPages(kPrinterFile);
  EXPECT_TRUE(printoutText(kFaxFile).empty());
}

TEST_F(Printing, PageThatCannotBeDrawnAbandonsThePrintJob) {
  CImageGroup* s = addSelectedStack("Broken");
  // The pages are loaded first so that the second one holds an image handle. FindIndex counts from
  // zero, so 1 is the second page.
  ASSERT_TRUE(s->LoadAllPages());
  auto* second = static_cast<CImage*>(s->pages.GetAt(s->pages.FindIndex(1)));
  IMG_delete_image(second->handle);
  command(ID_PRINT_DIRECT);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "The document could not be printed.");
  // The first page could still be drawn, so finding no page at all shows that the whole job was
  // dropped and not just the broken page.
  EXPECT_TRUE(printoutLines(kPrinterFile, "%%Page:").empty());
}

TEST_F(Printing, PrintShowsTheDialogAndCancelPrintsNothing) {
  addSelectedStack("Letter", 1);
  WhenDialog cancel("Print", [](HWND dialog) { press(dialog, IDCANCEL); });
  command(ID_FILE_PRINT);
  EXPECT_TRUE(cancel.seen());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(printoutText(kPrinterFile).empty());
}

TEST_F(Printing, PrintDialogOkPrintsOnTheChosenPrinter) {
  addSelectedStack("Two", 2);
  // cmb4 is the printer list of the Print dialog; the setup dialogs further down have theirs in
  // cmb1.
  WhenDialog choose("Print", [](HWND dialog) { choosePrinter(dialog, cmb4, "Test Fax"); });
  command(ID_FILE_PRINT);
  ASSERT_TRUE(choose.seen());
  EXPECT_TRUE(printoutText(kPrinterFile).empty());
  EXPECT_EQ(printoutLines(kFaxFile, "%%Page:").size(), 2u);
}

TEST_F(Printing, PrintSetupKeepsTheChosenPrinterForLaterPrinting) {
  CString device, port;
  // The starting printer is checked first, so that the change to the other one below can be put
  // down to the setup dialog.
  ASSERT_TRUE(app.GetPrinterNames(device, port));
  EXPECT_STREQ(device, "Test Printer");
  EXPECT_STREQ(port, "TESTPRN:");
  addSelectedStack("Setup", 1);
  WhenDialog choose("Print Setup", [](HWND dialog) { choosePrinter(dialog, cmb1, "Test Fax"); });
  command(ID_FILE_PRINT_SETUP_CMD);
  ASSERT_TRUE(choose.seen());
  ASSERT_TRUE(app.GetPrinterNames(device, port));
  EXPECT_STREQ(device, "Test Fax");
  // This command shows no dialog, so the job can reach the fax printer's file only through the
  // choice kept from Print Setup.
  command(ID_PRINT_DIRECT);
  EXPECT_TRUE(printoutText(kPrinterFile).empty());
  EXPECT_EQ(printoutLines(kFaxFile, "%%Title:").size(), 1u);
}

TEST_F(Printing, PreviewShowsOnePageAtATimeWhileTheFrameWaits) {
  addSelectedStack("Preview");
  command(ID_FILE_PRINT_PREVIEW);
  CPreviewFrame* preview = CPreviewFrame::GetOpen();
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(frame->IsWindowEnabled());
  EXPECT_EQ(preview->GetPageCount(), 3u);
  EXPECT_EQ(preview->GetCurrentPage(), 1u);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(preview->m_hWnd, CPreviewFrame::IdPrevious)));
  preview->SendMessage(WM_COMMAND, CPreviewFrame::IdNext);
  EXPECT_EQ(preview->GetCurrentPage(), 2u);
  // Paints what is still pending, since the pixels are read from the window right below.
  preview->UpdateWindow();
  // The page as shown: block 2 dark, block 1 white, scaled into the page.
  const RECT page = preview->GetPageRect();
  HDC dc = GetDC(preview->m_hWnd);
  const int paperWidth = 2550;  // the test printer's page at 300 dpi
  auto shown = [&](int b) {
    const RECT& r = kBlocks[b];
    // Goes from image pixels at 96 dpi to paper dots at 300 dpi and then to the paper's width on
    // screen. With a paper shown 510 pixels wide, the centre x of block 1 is 140 * 300 / 96 = 437
    // dots, and 437 * 510 / 2550 puts it 87 pixels from the left edge. The height uses the width's
    // scale as well, as the paper is shrunk evenly.
    const int x = page.left + ((r.left + r.right) / 2) * 300 / 96 * (page.right - page.left) / paperWidth;
    const int y = page.top + ((r.top + r.bottom) / 2) * 300 / 96 * (page.right - page.left) / paperWidth;
    return GetPixel(dc, x, y);
  };
  EXPECT_EQ(shown(1), RGB(0, 0, 0));
  EXPECT_EQ(shown(0), RGB(255, 255, 255));
  ReleaseDC(preview->m_hWnd, dc);
  saveWindowShot(preview->m_hWnd, screenshotPath("print-preview.bmp"));
  preview->SendMessage(WM_COMMAND, CPreviewFrame::IdNext);
  EXPECT_EQ(preview->GetCurrentPage(), 3u);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(preview->m_hWnd, CPreviewFrame::IdNext)));
  preview->SendMessage(WM_COMMAND, CPreviewFrame::IdClose);
  EXPECT_EQ(CPreviewFrame::GetOpen(), nullptr);
  EXPECT_TRUE(frame->IsWindowEnabled());
  EXPECT_TRUE(printoutText(kPrinterFile).empty());

  // Print in the preview closes it and asks with the print dialog.
  command(ID_FILE_PRINT_PREVIEW);
  ASSERT_NE(CPreviewFrame::GetOpen(), nullptr);
  WhenDialog print("Print", [](HWND dialog) { press(dialog, IDOK); });
  CPreviewFrame::GetOpen()->SendMessage(WM_COMMAND, CPreviewFrame::IdPrint);
  EXPECT_EQ(CPreviewFrame::GetOpen(), nullptr);
  // Messages are pumped until the dialog has been met, so the print dialog need not have opened by
  // the time the Print command returns.
  pumpUntil([&] { return print.seen(); });
  EXPECT_TRUE(print.seen());
  EXPECT_EQ(printoutLines(kPrinterFile, "%%Page:").size(), 3u);
}

// A page longer than the paper (8.5 x 11.3 inches, all black) is cut at the
// paper's edge in the preview as on the printer: below the paper and its
// shadow the window stays background.
TEST_F(Printing, PreviewCutsAPageLongerThanThePaperAtItsEdge) {
  // 340 / 40 is 8.5 inches and 452 / 40 is 11.3 inches. The zero-filled bitmap below is black
  // without any drawing.
  constexpr int dpi = 40, width = 340, height = 452;
  const int stride = ((width * 24 + 31) / 32) * 4;
  std::vector<unsigned char> dib(40 + stride * height, 0);
  BITMAPINFOHEADER h = {40, width, height, 1, 24, BI_RGB, 0, dpi, dpi, 0, 0};
  memcpy(dib.data(), &h, 40);
  const int image = IMG_import_dib(dib.data());
  ASSERT_GT(image, 0);
  const std::string path = folder.file("long.bmp");
  ASSERT_EQ(IMG_save_file(image, path.c_str(), IMAGE_FORMAT_BMP), 0);
  IMG_delete_image(image);
  auto* s = new CImageGroup("Long", new CImage("Long", path.c_str(), 1, 0, 0, kNoImage), 0);
  doc->desktop.AddTail(s);
  doc->UpdateAllViews(nullptr, kHintRelayout);
  doc->SelectOnly(s);

  command(ID_FILE_PRINT_PREVIEW);
  CPreviewFrame* preview = CPreviewFrame::GetOpen();
  ASSERT_NE(preview, nullptr);
  preview->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const RECT page = preview->GetPageRect();
  RECT client;
  preview->GetClientRect(&client);
  // Makes sure there is window left below the paper; otherwise the loop below would check few rows
  // or none and pass without showing anything.
  ASSERT_GT(client.bottom - page.bottom, 12);
  // Keeps just the three colour bytes, the form in which GetPixel returns a colour.
  const COLORREF background = GetSysColor(COLOR_APPWORKSPACE) & 0xFFFFFF;
  HDC dc = GetDC(preview->m_hWnd);
  const int middle = (page.left + page.right) / 2;
  EXPECT_EQ(GetPixel(dc, middle, page.bottom - 3), RGB(0, 0, 0));  // the page is black to its edge
  // Starts six pixels down to clear the paper's shadow and samples every third row to the bottom
  // of the window.
  for (int y = page.bottom + 6; y < client.bottom; y += 3) EXPECT_EQ(GetPixel(dc, middle, y), background) << y;
  ReleaseDC(preview->m_hWnd, dc);
  saveWindowShot(preview->m_hWnd, screenshotPath("print-preview-long-page.bmp"));
  preview->SendMessage(WM_COMMAND, CPreviewFrame::IdClose);
}

// Faxing --------------------------------------------------------------------

TEST_F(Printing, FirstFaxNowAsksForTheDriverAndLaterOnesSendAtOnce) {
  addSelectedStack("Untitled 3");
  {
    // The inner block ends this watcher before the rounds below set up their own.
    WhenDialog choose("Fax", [](HWND dialog) { choosePrinter(dialog, cmb4, "Test Fax"); });
    command(ID_FILE_FAX_NOW);
    EXPECT_TRUE(choose.seen());
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "This is the first time you are sending a fax. Choose Setup in the next screen to select your Fax Driver.");
  EXPECT_EQ(faxKey("Device"), "Test Fax");
  EXPECT_EQ(faxKey("Output"), "TESTFAX:");
  EXPECT_FALSE(faxKey("Driver").empty());
  EXPECT_TRUE(doc->lastActionCompleted);
  const std::vector<std::string> titles = printoutLines(kFaxFile, "%%Title:");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "%%Title: Untitled 3");
  expectThreeBlockPages(kFaxFile);
  EXPECT_TRUE(printoutText(kPrinterFile).empty());

  // Again, and again after a restart (the document forgets, the profile keeps).
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    clearPrintout(kFaxFile);
    if (round == 1) {
      // Frees both global memory blocks and clears the handles, so that DoFax has to build the
      // driver's names from the profile again. Round 0 leaves them alone and uses what the
      // document remembers.
      GlobalFree(doc->faxNames);
      doc->faxNames = nullptr;
      if (doc->faxMode) GlobalFree(doc->faxMode);
      doc->faxMode = nullptr;
    }
    // Should the dialog open after all, it is cancelled, and the test fails on seen() instead of
    // hanging in a modal loop.
    WhenDialog unexpected("Fax", [](HWND dialog) { press(dialog, IDCANCEL); });
    EXPECT_TRUE(doc->DoFax());
    EXPECT_FALSE(unexpected.seen());
    EXPECT_EQ(printoutLines(kFaxFile, "%%Title:").size(), 1u);
  }
  // Still the one message from the first fax: neither round repeated it.
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Printing, FaxMenuAlwaysAsksAndCancelSendsNothing) {
  // With all three keys present a fax driver counts as chosen, so the first-time message stays
  // away and the dialog comes up with this device selected.
  WritePrivateProfileStringA("Fax", "Driver", "wineps.drv", profile.c_str());
  WritePrivateProfileStringA("Fax", "Device", "Test Fax", profile.c_str());
  WritePrivateProfileStringA("Fax", "Output", "TESTFAX:", profile.c_str());
  addSelectedStack("Menu", 1);
  std::string shownDriver;
  WhenDialog cancel("Fax", [&](HWND dialog) {
    shownDriver = itemText(dialog, cmb4);
    saveWindowShot(dialog, screenshotPath("fax-dialog.bmp"));
    press(dialog, IDCANCEL);
  });
  command(ID_FILE_FAX);
  EXPECT_TRUE(cancel.seen());
  EXPECT_EQ(shownDriver, "Test Fax");
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(doc->lastActionCompleted);
  EXPECT_TRUE(printoutText(kFaxFile).empty());
  EXPECT_TRUE(printoutText(kPrinterFile).empty());
}

TEST_F(Printing, FaxDriverThatIsGoneOpensTheDialogAgain) {
  WritePrivateProfileStringA("Fax", "Driver", "wineps.drv", profile.c_str());
  // The driver exists, but no printer has this device name and port.
  WritePrivateProfileStringA("Fax", "Device", "Removed Fax", profile.c_str());
  WritePrivateProfileStringA("Fax", "Output", "GONE:", profile.c_str());
  addSelectedStack("Gone", 1);
  // The first pass asks because the device is gone, and its choice repairs the profile. The second
  // asks because the fax menu command does so even with a good driver. Each pass sends one job,
  // hence the two titles below.
  for (UINT id : {ID_FILE_FAX_NOW, ID_FILE_FAX}) {
    SCOPED_TRACE(id);
    WhenDialog choose("Fax", [](HWND dialog) { choosePrinter(dialog, cmb4, "Test Fax"); });
    command(id);
    EXPECT_TRUE(choose.seen());
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(faxKey("Device"), "Test Fax");
  EXPECT_EQ(printoutLines(kFaxFile, "%%Title:").size(), 2u);
}

TEST_F(Printing, FaxSetupChoosesTheDriverWithoutSending) {
  addSelectedStack("Setup", 1);
  WhenDialog choose("Fax Setup", [](HWND dialog) {
    saveWindowShot(dialog, screenshotPath("fax-setup.bmp"));
    choosePrinter(dialog, cmb1, "Test Fax");
  });
  command(ID_FILE_FAX_SETUP);
  ASSERT_TRUE(choose.seen());
  EXPECT_EQ(faxKey("Device"), "Test Fax");
  EXPECT_EQ(faxKey("Output"), "TESTFAX:");
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(printoutText(kFaxFile).empty());
  // Fax Now then sends at once.
  WhenDialog unexpected("Fax", [](HWND dialog) { press(dialog, IDCANCEL); });
  command(ID_FILE_FAX_NOW);
  EXPECT_FALSE(unexpected.seen());
  EXPECT_EQ(printoutLines(kFaxFile, "%%Title:").size(), 1u);
}

TEST_F(Printing, FaxDevNamesAreBuiltFromTheProfile) {
  WritePrivateProfileStringA("Fax", "Driver", "wineps.drv", profile.c_str());
  WritePrivateProfileStringA("Fax", "Device", "Test Fax", profile.c_str());
  doc->LoadFaxSettings();
  EXPECT_EQ(doc->faxNames, nullptr);  // Output missing: no driver
  WritePrivateProfileStringA("Fax", "Output", "TESTFAX:", profile.c_str());
  doc->LoadFaxSettings();
  ASSERT_NE(doc->faxNames, nullptr);
  // Header and strings with their ending zeros: 8 + 11 + 9 + 9 = 37 bytes, the same as the sum
  // here. GlobalSize may report more, as blocks can be rounded up.
  EXPECT_GE(GlobalSize(doc->faxNames), 11u + 10 + 8 + 8);
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(doc->faxNames));
  const char* bytes = reinterpret_cast<const char*>(names);
  // The DEVNAMES header is four 16-bit fields, so the first string starts at byte 8. "wineps.drv"
  // takes 11 bytes with its zero, which puts the device at 19, and "Test Fax" takes 9, which puts
  // the output at 28.
  EXPECT_EQ(names->wDriverOffset, 8);
  EXPECT_EQ(names->wDeviceOffset, 8 + 11);
  EXPECT_EQ(names->wOutputOffset, 8 + 11 + 9);
  EXPECT_EQ(names->wDefault, 0);
  EXPECT_STREQ(bytes + 8, "wineps.drv");
  EXPECT_STREQ(bytes + names->wDeviceOffset, "Test Fax");
  EXPECT_STREQ(bytes + names->wOutputOffset, "TESTFAX:");
  GlobalUnlock(doc->faxNames);
}

TEST_F(Printing, FaxPageThatFailsAbandonsTheWholeJob) {
  WritePrivateProfileStringA("Fax", "Driver", "wineps.drv", profile.c_str());
  WritePrivateProfileStringA("Fax", "Device", "Test Fax", profile.c_str());
  WritePrivateProfileStringA("Fax", "Output", "TESTFAX:", profile.c_str());
  CImageGroup* s = addSelectedStack("Broken");
  ASSERT_TRUE(s->LoadAllPages());
  // The second page's image vanishes behind the page's back: it cannot be drawn.
  auto* second = static_cast<CImage*>(s->pages.GetAt(s->pages.FindIndex(1)));
  IMG_delete_image(second->handle);
  command(ID_FILE_FAX_NOW);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not send a fax. Check your Windows fax/printer settings.");
  EXPECT_FALSE(doc->lastActionCompleted);
  // As with printing, the sound first page must not go out either.
  EXPECT_TRUE(printoutLines(kFaxFile, "%%Page:").empty());
}

// Copy machine --------------------------------------------------------------

TEST_F(Printing, CopyMachineOpensWithinLimitsAndCancelKeepsTheProfile) {
  // Both values lie outside the dialog's limits; the checks below expect it to open at 500% and
  // -127 instead.
  WritePrivateProfileStringA("CopyMachine", "ImageSize", "1000", profile.c_str());
  WritePrivateProfileStringA("CopyMachine", "Brightness", "-200", profile.c_str());
  addSelectedStack("Copy", 1);
  HINSTANCE pictures = LoadLibraryA("C:\\Tessory\\Kiv24.dll");
  app.bitmapLibrary = pictures;
  std::string sizeText, printerText;
  int brightnessPos = 0, pagedRight = 0;
  bool closeShown = true;
  WhenDialog look("Copy Machine", [&](HWND dialog) {
    sizeText = itemText(dialog, IDC_COPY_SIZE_TEXT);
    printerText = itemText(dialog, IDC_COPY_PRINTER);
    brightnessPos = GetScrollPos(GetDlgItem(dialog, IDC_COPY_BRIGHTNESS), SB_CTL);
    // IDOK is the Close button here. It stays hidden until a copy has been made, and Cancel is
    // shown in its place.
    closeShown = IsWindowVisible(GetDlgItem(dialog, IDOK)) != FALSE;
    saveWindowShot(dialog, screenshotPath("copy-machine.bmp"));
    HWND bar = GetDlgItem(dialog, IDC_COPY_SIZE);
    // From 480 a page to the right would pass the upper limit, so the bar has to stop at 500.
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 480), reinterpret_cast<LPARAM>(bar));
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), reinterpret_cast<LPARAM>(bar));
    pagedRight = GetScrollPos(bar, SB_CTL);
    press(dialog, IDCANCEL);
  });
  command(ID_FILE_COPY_MACHINE);
  // The program lets go of the picture library before it is unloaded, so it keeps no handle to a
  // module that is gone.
  app.bitmapLibrary = nullptr;
  if (pictures) FreeLibrary(pictures);
  ASSERT_TRUE(look.seen());
  EXPECT_EQ(sizeText, "500%");
  EXPECT_EQ(brightnessPos, -127);
  EXPECT_EQ(printerText, "Test Printer on TESTPRN:");
  EXPECT_FALSE(closeShown);
  EXPECT_EQ(pagedRight, 500);
  // The old value is still there as written: cancelling saves neither the scrolled size nor the
  // one brought within limits.
  EXPECT_EQ(copyKey("ImageSize"), "1000");
  // Cancelling the copy machine counts as completed, unlike cancelling a fax.
  EXPECT_TRUE(doc->lastActionCompleted);
  EXPECT_TRUE(frame->IsWindowEnabled());
  EXPECT_EQ(GetPropA(frame->m_hWnd, "StayDisabled"), nullptr);
  EXPECT_TRUE(printoutText(kPrinterFile).empty());
}

// The big button speaks the interface's language: its text in each
// language's dialog, and a picture without words (looked at in the shots).
TEST_F(Printing, CopyButtonSpeaksTheInterfacesLanguage) {
  addSelectedStack("Copy", 1);
  HINSTANCE pictures = LoadLibraryA("C:\\Tessory\\Kiv24.dll");
  app.bitmapLibrary = pictures;
  const struct {
    const char* library;
    const char* caption;
    const char* button;
    const char* shot;
  } languages[] = {
      {nullptr, "Copy Machine", "COPY", "copy-machine-english.bmp"},
      {"C:\\Tessory\\KivLocal.dll", "Kopierer", "KOPIEREN", "copy-machine-german.bmp"},
  };
  // Kept so that each round can put the program's own resources back before the language library
  // that replaced them is unloaded.
  HINSTANCE own = AfxGetResourceHandle();
  for (const auto& language : languages) {
    HMODULE local = language.library ? LoadLibraryA(language.library) : nullptr;
    if (language.library) {
      ASSERT_NE(local, nullptr) << language.library;
      AfxSetResourceHandle(local);
    }
    std::string button;
    // The caption is part of the check. It has to match the translated title exactly, or nothing
    // presses Cancel and the command below does not return.
    WhenDialog look(language.caption, [&](HWND dialog) {
      button = itemText(dialog, IDC_COPY_PRESS);
      // Brought to the front without moving, then fully repainted, so that the shot shows the
      // finished dialog.
      SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      saveWindowShot(dialog, screenshotPath(language.shot));
      press(dialog, IDCANCEL);
    });
    command(ID_FILE_COPY_MACHINE);
    AfxSetResourceHandle(own);
    if (local) FreeLibrary(local);
    ASSERT_TRUE(look.seen()) << language.caption;
    EXPECT_EQ(button, language.button);
  }
  app.bitmapLibrary = nullptr;
  if (pictures) FreeLibrary(pictures);
}

TEST_F(Printing, CopyMachineRefusesCopiesOutsideOneToNinetyNine) {
  addSelectedStack("Copy", 1);
  WhenDialog refuse("Copy Machine", [&](HWND dialog) {
    for (const char* copies : {"0", "100"}) {
      SetDlgItemTextA(dialog, IDC_COPIES, copies);
      // Sent, not posted, so that one refusal and its message are over before the next number is
      // typed in.
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_COPY_PRESS, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_COPY_PRESS)));
    }
    press(dialog, IDCANCEL);
  });
  command(ID_FILE_COPY_MACHINE);
  ASSERT_TRUE(refuse.seen());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Please enter an integer between 1 and 99.");
  EXPECT_TRUE(printoutText(kPrinterFile).empty());
}

TEST_F(Printing, CopyMachinePrintsEachCopyAsAJobAtTheChosenSizeAndBrightness) {
  addSelectedStack("Copy", 1);
  bool closeShown = false;
  WhenDialog copy("Copy Machine", [&](HWND dialog) {
    SetDlgItemTextA(dialog, IDC_COPIES, "2");
    HWND bar = GetDlgItem(dialog, IDC_COPY_SIZE);
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), reinterpret_cast<LPARAM>(bar));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_COPY_PRESS, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_COPY_PRESS)));
    // After a copy, Close has taken the place of Cancel. This is read before the dialog is told to
    // close, as hidden windows would count as not visible.
    closeShown = IsWindowVisible(GetDlgItem(dialog, IDOK)) && !IsWindowVisible(GetDlgItem(dialog, IDCANCEL));
    press(dialog, IDOK);
  });
  command(ID_FILE_COPY_MACHINE);
  ASSERT_TRUE(copy.seen());
  EXPECT_TRUE(closeShown);
  EXPECT_EQ(copyKey("Copies"), "2");
  EXPECT_EQ(copyKey("ImageSize"), "50");
  // Two copies of a one-page stack: one title for each job shows that they were not joined into a
  // single job.
  EXPECT_EQ(printoutLines(kPrinterFile, "%%Title:").size(), 2u);
  const std::vector<PrintedPage> pages = renderPrintout(kPrinterFile, kRenderDpi);
  ASSERT_EQ(pages.size(), 2u);
  // At half size block 0 is looked for at (7, 9) on the rendered page instead of (15, 18), so a
  // copy printed at full size would not match all the checks.
  for (const PrintedPage& page : pages) expectBlock(page, 0, 50);
  const int normal = blockGrey(pages[0], 0, 50);

  // The same page lighter at brightness 100.
  clearPrintout(kPrinterFile);
  view->PrintCopies(1, 100, 100, 0);
  const std::vector<PrintedPage> lighter = renderPrintout(kPrinterFile, kRenderDpi);
  ASSERT_EQ(lighter.size(), 1u);
  // Measured at full size, as this copy is not reduced. The margin of 40 grey levels keeps small
  // rendering differences from passing as brightness.
  EXPECT_GT(blockGrey(lighter[0], 0), normal + 40);
}

namespace {

// The speed bar's print and fax buttons, after a scan that leaves the
// three block pages as the new, selected stack.
class SpeedBarOutput : public Printing {
 protected:
  void SetUp() override {
    Printing::SetUp();
    // The scan is replaced by a function that adds the block pages and reports success. It holds a
    // pointer to this fixture, so TearDown puts the previous scanner back before anything else is
    // taken down.
    previousScanner = SetSpeedBarScanner([this](CKivDoc*) {
      addSelectedStack("Untitled 1");
      return TRUE;
    });
  }
  void TearDown() override {
    SetSpeedBarScanner(previousScanner);
    Printing::TearDown();
  }
  SpeedBarScanner previousScanner;
};

}  // namespace

TEST_F(SpeedBarOutput, ScanAndPrintPrintsTheNewStackWithoutAsking) {
  // Goes to the speed bar's own window, not to the frame, so the button's path of scanning first
  // and printing after is what runs.
  frame->speedBar.SendMessage(WM_COMMAND, ID_SCAN_AND_PRINT);
  EXPECT_TRUE(boxes.empty());
  const std::vector<std::string> titles = printoutLines(kPrinterFile, "%%Title:");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "%%Title: Untitled 1");
  expectThreeBlockPages(kPrinterFile);
  EXPECT_TRUE(printoutText(kFaxFile).empty());
}

TEST_F(SpeedBarOutput, ScanAndFaxFaxesTheNewStack) {
  // No fax driver has been chosen in this test's profile, so the fax that follows the scan asks
  // for one. The watcher has to be armed before the button is pressed.
  WhenDialog choose("Fax", [](HWND dialog) { choosePrinter(dialog, cmb4, "Test Fax"); });
  frame->speedBar.SendMessage(WM_COMMAND, ID_SCAN_AND_FAX);
  EXPECT_TRUE(choose.seen());
  const std::vector<std::string> titles = printoutLines(kFaxFile, "%%Title:");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "%%Title: Untitled 1");
  expectThreeBlockPages(kFaxFile);
  EXPECT_TRUE(printoutText(kPrinterFile).empty());
}
