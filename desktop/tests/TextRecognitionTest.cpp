// Text recognition in the desktop program: the engine adapter over the real
// CALDEV32.dll (tesseract behind it), colour enhancement through
// Tincor32.dll, the stack's text and the text commands. Recognising a page
// costs the recogniser about a second, so the pages with text are few.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppLink.h"
#include "ColorEnhance.h"
#include "FileDialog.h"
#include "HelpSeam.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "OcrEngine.h"
#include "ScreenShot.h"
#include "SearchDlg.h"
#include "ShellSeam.h"
#include "SplashWnd.h"
#include "KivAppTest.h"
#include "TempFolder.h"
#include "TextPage.h"

namespace {

// Drives recognition, colour enhancement, text export and search through a real CKivDoc, then
// checks what came out: files, message boxes, profile entries and the call logs of the two engine
// libraries. Page images are drawn in memory, saved as BMP and imported into stacks. Modal dialogs
// are answered by a timer callback and file dialogs by a handler. Logs and forced failures are
// switched through environment variables, which belong to the whole process, as do the pending
// dialog action and the splash list, so each test must put them back.
const std::vector<std::wstring> kEnglish = {L"The quick brown fox jumps over the lazy dog.",
                                            L"Invoice 4711 of 2026 totals 98.60 for 35 items."};

std::string readText(const std::string& path) {
  const std::vector<unsigned char> bytes = TempFolder::readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// A missing log gives an empty list, because the first getline fails at once.
std::vector<std::string> lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A page image in the image library: text drawn with GDI on paper.
int textImage(int width, int height, int bitsPerPixel, int dpi, COLORREF paper, COLORREF ink,
              const std::vector<std::wstring>& text, int fontPixels) {
  // Without text the page is all 0xFF, which is white at 1 and at 24 bits, and paper and ink play
  // no part. Rows are padded to 4 bytes: 1700 pixels at 1 bit give (1700 + 31) / 32 = 54 words, or
  // 216 bytes.
  const std::vector<uint8_t> rows =
      text.empty() ? std::vector<uint8_t>(static_cast<size_t>((width * bitsPerPixel + 31) / 32 * 4) * height, 0xFF)
                   : drawTextDib(width, height, bitsPerPixel, false, paper, ink, text, fontPixels, NONANTIALIASED_QUALITY);
  // A palette is written for 1-bit pages alone, so pass 1 or a depth that needs no palette, such
  // as 24.
  const int entries = bitsPerPixel == 1 ? 2 : 0;
  std::vector<uint8_t> dib(40 + entries * 4 + rows.size(), 0);
  // The resolution goes in as dots per inch, although BITMAPINFOHEADER defines these two fields as
  // pixels per metre.
  BITMAPINFOHEADER h = {40, width, height, 1, static_cast<WORD>(bitsPerPixel), BI_RGB, 0, dpi, dpi, 0, 0};
  memcpy(dib.data(), &h, 40);
  // Entry 0 stays black from the zero fill and entry 1, at byte 44, becomes white, so a set bit is
  // paper.
  if (entries) memset(&dib[44], 0xFF, 3);
  memcpy(&dib[40 + entries * 4], rows.data(), rows.size());
  return IMG_import_dib(dib.data());
}

// The image's bits, to see that a page came back unchanged.
std::vector<uint8_t> imageBytes(int image) {
  int32_t w = 0, h = 0, b = 0;
  HGLOBAL dib = IMG_get_dib(image, &w, &h, &b);
  const SIZE_T size = ::GlobalSize(dib);
  const auto* p = static_cast<const uint8_t*>(::GlobalLock(dib));
  std::vector<uint8_t> out(p, p + size);
  ::GlobalUnlock(dib);
  // A page read back from its file has its size and colour count filled in.
  std::fill(out.begin() + 20, out.begin() + 24, 0);
  // Bytes 20 to 23 are biSizeImage and 32 to 35 are biClrUsed. The resolution between them, at 24
  // to 31, is left in, so a change of it still shows up in a comparison.
  std::fill(out.begin() + 32, out.begin() + 36, 0);
  return out;
}

// Runs first, before any page of this process was enhanced: a start that
// fails is tried again at the next page.
TEST(ColourEnhancementStart, FailedStartIsTriedAgainAtTheNextPage) {
  TempFolder folder;
  const std::string log = folder.file("tincor.log");
  // 64 pixels of 3 bytes make rows of 192 bytes, already a multiple of 4, so no padding is needed.
  std::vector<uint8_t> dib(40 + 64 * 3 * 32, 0x80);
  BITMAPINFOHEADER h = {40, 64, 32, 1, 24, BI_RGB, 0, 300, 300, 0, 0};
  memcpy(dib.data(), &h, 40);
  const int image = IMG_import_dib(dib.data());
  SetEnvironmentVariableA("TINCOR32_LOG", log.c_str());
  // Makes the first TcxInit fail and lets the next one through, which is what the two results
  // below rely on.
  SetEnvironmentVariableA("TINCOR32_FAIL", "TcxInit:1");
  const int first = EnhanceColorImage(image);
  const int second = EnhanceColorImage(image);
  // Both settings are cleared before the first check, since the skip below leaves the test at
  // once.
  SetEnvironmentVariableA("TINCOR32_LOG", nullptr);
  SetEnvironmentVariableA("TINCOR32_FAIL", nullptr);
  const std::string calls = TempFolder::exists(log) ? readText(log) : "";
  // rfind from position 0 is a prefix test. A log that does not open with TcxInit() means an
  // earlier page already started the library, and then there is no first start left to fail.
  if (calls.rfind("TcxInit()", 0) != 0) GTEST_SKIP() << "enhancement already started in this process";
  EXPECT_EQ(first, -1);
  EXPECT_GT(second, 0);
  // Two starts and then the size call prove that the second page retried the start and went on
  // with its work. The size call carries the page's width, height, bits and resolution.
  EXPECT_EQ(calls.rfind("TcxInit()\nTcxInit()\nTcxSize(64, 32, 24, 300, 2105344)", 0), 0u) << calls;
  IMG_delete_image(second);
  IMG_delete_image(image);
}

// Points at a local of runDialog, so it is valid only while that call is running. The callback
// takes it once and clears it.
std::function<void(HWND)>* pendingDialogAction = nullptr;
const char* pendingDialogCaption = "";

// Runs the pending action once the dialog of that caption shows.
void CALLBACK actOnDialog(HWND, UINT, UINT_PTR id, DWORD) {
  // Found by its exact title alone, so the caption given to runDialog must match the dialog's
  // language.
  HWND dialog = FindWindowA(nullptr, pendingDialogCaption);
  // Returning here leaves the timer running, and the next tick looks again.
  if (!dialog || !pendingDialogAction) return;
  // Stopped before the action runs, because an action may pump messages itself, as showAndShoot
  // does, and would otherwise be entered again by a later tick.
  KillTimer(nullptr, id);
  // Out of the way of other tests' windows on the shared display.
  RECT r;
  GetWindowRect(dialog, &r);
  SetWindowPos(dialog, nullptr, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left), GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top),
               0, 0, SWP_NOSIZE | SWP_NOZORDER);
  auto* run = pendingDialogAction;
  // Cleared before the call for the same reason: a tick already queued then finds nothing to run.
  pendingDialogAction = nullptr;
  (*run)(dialog);
}

// Other tests' windows share the display: this one on top, fully painted.
void showAndShoot(HWND window, const std::string& path) {
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The condition never holds, so this simply handles messages for the 200 ms given.
  pumpUntil([] { return false; }, 200);
  // Painted a second time, because the messages just handled may have changed or uncovered parts
  // of the window.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  saveWindowShot(window, path);
}

// Fixture for the tests that need a document. The base class supplies the app, the temporary
// folder, the profile, the recorded message boxes and the answer given to them; this class adds
// the document, whose construction starts the OCR engine, and the helpers that import pages and
// answer dialogs.
class TextRecognition : public KivAppTest {
 protected:
  void SetUp() override {
    // A test that stops at a failed ASSERT can leave a fault or a log set. They are cleared before
    // the document is built, since a leftover fault would hit the engine's start.
    SetEnvironmentVariableA("CALDEV32_LOG", nullptr);
    SetEnvironmentVariableA("CALDEV32_FAIL", nullptr);
    SetEnvironmentVariableA("TINCOR32_LOG", nullptr);
    SetEnvironmentVariableA("TINCOR32_FAIL", nullptr);
    KivAppTest::SetUp();
    doc = std::make_unique<CKivDoc>();
  }
  void TearDown() override {
    // The document goes before the base class takes down the app it works with.
    doc.reset();
    KivAppTest::TearDown();
    SetEnvironmentVariableA("CALDEV32_LOG", nullptr);
    SetEnvironmentVariableA("CALDEV32_FAIL", nullptr);
    SetEnvironmentVariableA("TINCOR32_LOG", nullptr);
    SetEnvironmentVariableA("TINCOR32_FAIL", nullptr);
  }

  // A stack of the given page images, imported from BMP files as the user would.
  CImageGroup* importPages(const std::vector<int>& images) {
    // Stays null when no images are given; otherwise it is the stack of the first page, and the
    // later pages are appended to it.
    CImageGroup* first = nullptr;
    for (size_t i = 0; i < images.size(); ++i) {
      const std::string path = folder.file("page" + std::to_string(i) + ".bmp");
      EXPECT_EQ(IMG_save_file(images[i], path.c_str(), IMAGE_FORMAT_BMP), 0);
      // The handles passed in are used up here. A test that wants to compare bits must take them
      // before the call, or read the page again from the stack.
      IMG_delete_image(images[i]);
      EXPECT_TRUE(doc->ImportImageFile(path.c_str(), "Page.bmp", 0));
      // Each import adds its new stack at the end of the desktop list, so the tail is the one just
      // made.
      CImageGroup* added = static_cast<CImageGroup*>(doc->desktop.GetTail());
      if (!first) {
        first = added;
      } else {
        first->AppendStack(added);
        // Taken off the list before it is deleted, so the list never holds a pointer to a dead
        // stack.
        doc->desktop.RemoveTail();
        delete added;
      }
    }
    // The text commands are called without a stack, so the selection is what tells them which one
    // to work on.
    doc->SelectOnly(first);
    return first;
  }

  // Save OCR Text As answered with name and the 1-based filter row.
  void saveTextAs(const std::string& name, DWORD filterIndex) {
    // Answers the file dialog without showing it, and records what the program offered. The lambda
    // holds references to this call's arguments, so the previous handler must be back before the
    // function returns.
    FileDialogHandler previous = SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
      offeredFilter.clear();
      // The filter is a list of strings ended by an empty one. Joining the parts with bars, plus
      // one more at the end, gives the form that TextSaveFilter returns, ending in "*.txt||".
      for (const char* part = ofn.lpstrFilter; *part; part += strlen(part) + 1) offeredFilter += std::string(part) + "|";
      offeredFilter += "|";
      // Read before the chosen row overwrites the same field.
      offeredIndex = ofn.nFilterIndex;
      lstrcpynA(ofn.lpstrFile, folder.file(name).c_str(), ofn.nMaxFile);
      ofn.nFilterIndex = filterIndex;
      return TRUE;
    });
    doc->DoSaveText();
    SetFileDialogHandler(previous);
  }

  // OCR Setup, with act run on its window once it shows.
  void runOcrSetup(std::function<void(HWND)> act) { runDialog("OCR Setup", ID_FILE_OCR_SETUP, act); }
  // Runs a command that opens a modal dialog and hands the dialog to act. The command does not
  // return until the dialog closes, so act must close it, usually by posting IDOK or IDCANCEL.
  void runDialog(const char* caption, UINT command, std::function<void(HWND)> act) {
    pendingDialogAction = &act;
    pendingDialogCaption = caption;
    // With no window given, Windows picks the timer's id and returns it. The ticks arrive through
    // the dialog's own message loop, which is how the callback gets to run while the command is
    // blocked.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, actOnDialog);
    doc->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);
    // If the dialog never showed, the timer is still running and the pointer still set. Both must
    // go, because act ends with this call.
    KillTimer(nullptr, timer);
    pendingDialogAction = nullptr;
  }

  std::string dataFile(const char* name) const { return std::string(app.dataFolder) + "\\" + name; }
  // The engine is handed short paths for its temporary files, so expected log lines need them too.
  // If Windows gives no short form, the path is returned as it came.
  std::string shortPath(const std::string& path) const {
    char out[MAX_PATH];
    return GetShortPathNameA(path.c_str(), out, MAX_PATH) ? out : path;
  }

  std::unique_ptr<CKivDoc> doc;
  std::string offeredFilter;
  DWORD offeredIndex = 0;
};

TEST_F(TextRecognition, EngineStartsAndOffersItsThreeConverters) {
  EXPECT_EQ(app.ocrAvailable, 1);
  EXPECT_TRUE(boxes.empty());
  std::string filter(CKivDoc::TextSaveFilter());
  EXPECT_EQ(filter, "Rich Text Format (*.rtf)|*.rtf|Text (*.txt)|*.txt|Text [ANSI] (*.txt)|*.txt||");
  // Format 10 has a row in the table, as the next checks show, but is not among the three offered.
  // It gets the same result code as 99.
  EXPECT_EQ(ExportRecognizedText(folder.file("x").c_str(), folder.file("x.sam").c_str(), 10), 31);
  EXPECT_EQ(ExportRecognizedText(folder.file("x").c_str(), folder.file("x.sam").c_str(), 99), 31);
  // The table's filters, with the renamed rows.
  EXPECT_STREQ(FindTextFormat(10)->filter, "Ami Professional 2.0,3.0 (*.sam)|*.sam|");
  EXPECT_STREQ(FindTextFormat(16)->filter, "Microsoft Excel Sheet (*.xls)|*.xls|");
  EXPECT_STREQ(FindTextFormat(39)->filter, "Microsoft Word For Windows 2.x (*.doc)|*.doc|");
  EXPECT_STREQ(FindTextFormat(20)->filter, "Lotus 1-2-3 (*.wk2)|*.wk2|");
  EXPECT_STREQ(FindTextFormat(14)->filter, "Text [decolumnized] (*.txt)|*.txt|");
}

TEST_F(TextRecognition, EngineThatCannotStartLeavesOcrOff) {
  // The fixture's document has already started the engine. It must go first, so that the start
  // under test is a fresh one.
  doc.reset();
  // The number names the call to fail, in the same numbering as the log: 3 belongs to the start,
  // 40 is the export.
  SetEnvironmentVariableA("CALDEV32_FAIL", "3");
  doc = std::make_unique<CKivDoc>();
  EXPECT_EQ(app.ocrAvailable, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not load the OCR Module.");
  EXPECT_FALSE(doc->CanPerform(kOcrAvailable));
}

// A 1-bit page at 150 dpi: the calls the engine sees, the page file, the
// stack's own text, the chosen RTF file, and the words themselves.
TEST_F(TextRecognition, BilevelPageIsRecognisedAndSavedAsRtf) {
  CImageGroup* s = importPages({textImage(1700, 2200, 1, 150, RGB(255, 255, 255), 0, kEnglish, 34)});
  // Taken from the page as imported, before recognition, to be compared once its bits have been
  // handed over and returned.
  const std::vector<uint8_t> pageBefore = imageBytes(s->GetFirstPage()->EnsureLoaded());
  const std::string log = folder.file("caldev.log");
  SetEnvironmentVariableA("CALDEV32_LOG", log.c_str());
  saveTextAs("letter", 1);
  // The streamed text is evaluated only when the check fails, so boxes[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  EXPECT_EQ(offeredFilter,
            "Rich Text Format (*.rtf)|*.rtf|Text (*.txt)|*.txt|Text [ANSI] (*.txt)|*.txt||");
  EXPECT_EQ(offeredIndex, 1u);
  EXPECT_TRUE(doc->lastActionCompleted);
  EXPECT_TRUE(TempFolder::exists(folder.file("letter.rtf")));
  // The dialog's row 1 is stored as 2, so the profile keeps something other than the row number.
  EXPECT_EQ(GetPrivateProfileIntA("SaveTextAs", "FilterID", -1, profile.c_str()), 2);

  const std::string stem = dataFile("00001");
  // The width is passed rounded up to a multiple of 16: 1700 becomes 107 * 16 = 1712. The byte
  // count follows from it: 1712 / 8 = 214 bytes a row, times 2200 rows, is 470800. The 150 dpi
  // page is announced with 300.
  const std::vector<std::string> expected = {
      "42(0, 0, 1712, 2200, 0, 48, 300, 300, 0)",
      "43(bits, 470800, 0)",
      "44(0)",
      "27(2, \"" + stem + "-01.pda\")",
  };
  std::vector<std::string> seen = lines(log);
  // Four recognition calls and two exports, one to the stack's own text and one to the chosen
  // file. The assertion keeps the indexing below in range.
  ASSERT_GE(seen.size(), expected.size() + 2);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i], expected[i]);
  // Each export goes into a new file beside its target first.
  const std::string toText = "40(0, \"" + stem + "\", 1, -1, \"" + shortPath(std::string(app.dataFolder)) + "\\ocr";
  // The middle of the temporary name varies, so the start and the end of the line are matched
  // separately.
  EXPECT_EQ(seen[expected.size()].rfind(toText, 0), 0u) << seen[expected.size()];
  EXPECT_NE(seen[expected.size()].find(".tmp\", 101, 4096, 0)"), std::string::npos) << seen[expected.size()];
  const std::string toLetter = "40(0, \"" + stem + "\", 1, -1, \"" + shortPath(folder.path()) + "\\ocr";
  EXPECT_EQ(seen[expected.size() + 1].rfind(toLetter, 0), 0u) << seen[expected.size() + 1];
  EXPECT_STREQ(s->textPath, (stem + ".txt").c_str());

  const std::string text = readText(stem + ".txt");
  // A few distinctive words are enough; asking for whole lines would make the test depend on every
  // character being read correctly.
  for (const char* word : {"quick", "brown", "jumps", "lazy", "Invoice", "4711", "2026", "items"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " not in: " << text;
  EXPECT_NE(readText(folder.file("letter.rtf")).find("Invoice"), std::string::npos);

  // The page was turned back after its bits were taken.
  EXPECT_EQ(imageBytes(s->GetFirstPage()->EnsureLoaded()), pageBefore);
  // A second export only exports, and keeps a typed extension.
  SetEnvironmentVariableA("CALDEV32_LOG", nullptr);
  // Logging is off while the file is deleted, so the new log holds the second export and nothing
  // else.
  DeleteFileA(log.c_str());
  SetEnvironmentVariableA("CALDEV32_LOG", log.c_str());
  saveTextAs("letter.doc", 1);
  EXPECT_TRUE(TempFolder::exists(folder.file("letter.doc")));
  EXPECT_FALSE(TempFolder::exists(folder.file("letter.doc.rtf")));
  seen = lines(log);
  // One line means no page was handed over again, and the stack's own text was not exported again
  // either.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("40(", 0), 0u);
}

// The overwrite question sees the name with the row's extension, and a
// failing export leaves the file it would have replaced as it was.
TEST_F(TextRecognition, SaveTextAsAsksAboutTheRealNameAndKeepsTheOldFileOnFailure) {
  importPages({textImage(320, 200, 1, 300, RGB(255, 255, 255), 0, {L"Ink"}, 40)});
  // Recognises the page beforehand, so the later saves only export and the forced failure of call
  // 40 hits the chosen file's export.
  saveTextAs("first.txt", 2);
  ASSERT_TRUE(doc->lastActionCompleted);
  const std::string target = folder.file("letter.rtf");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  TempFolder::writeFile(target, old);
  int dialogs = 0;
  std::string defaultExtension;
  FileDialogHandler previous = SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    defaultExtension = ofn.lpstrDefExt ? ofn.lpstrDefExt : "";
    // Answering No brings the file dialog up again. The second one is cancelled; otherwise the
    // question would keep coming back.
    if (++dialogs > 1) return FALSE;
    // Typed without an extension, yet the question below must name letter.rtf, the file that would
    // really be replaced.
    lstrcpynA(ofn.lpstrFile, folder.file("letter").c_str(), ofn.nMaxFile);
    ofn.nFilterIndex = 1;
    return TRUE;
  });
  answer = IDNO;
  boxes.clear();
  EXPECT_FALSE(doc->DoSaveText());
  SetFileDialogHandler(previous);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(defaultExtension, "rtf");
  EXPECT_EQ(boxes, (std::vector<std::string>{target + " already exists.\nDo you want to replace it?"}));
  EXPECT_EQ(TempFolder::readFile(target), old);
  // Replaced when the user says so, but the export fails.
  answer = IDYES;
  boxes.clear();
  SetEnvironmentVariableA("CALDEV32_FAIL", "40");
  saveTextAs("letter", 1);
  SetEnvironmentVariableA("CALDEV32_FAIL", nullptr);
  EXPECT_FALSE(doc->lastActionCompleted);
  // The overwrite question was recorded first, so the failure is the last box.
  EXPECT_EQ(boxes.back(), "Could not perform OCR on this image.");
  EXPECT_EQ(TempFolder::readFile(target), old);
  saveTextAs("letter", 1);
  EXPECT_TRUE(doc->lastActionCompleted);
  // The same save without the fault replaces the file, which shows that the old content survived
  // because of the failure alone.
  EXPECT_NE(TempFolder::readFile(target), old);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(folder.file("*.tmp").c_str(), &found);
  // Neither the failed export nor the successful one leaves its temporary file beside the target.
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// A text link hands the program the stack's text in its format: the
// page is recognised on the way.
TEST_F(TextRecognition, TextLinkGetsTheRecognisedTextInItsFormat) {
  CImageGroup* s = importPages({textImage(1700, 2200, 1, 150, RGB(255, 255, 255), 0, kEnglish, 34)});
  char test[MAX_PATH];
  GetModuleFileNameA(nullptr, test, MAX_PATH);
  std::string probe(test);
  // The + 1 keeps the backslash, so the probe is expected in the same folder as the test program.
  probe = probe.substr(0, probe.rfind('\\') + 1) + "LinkProbe.exe";
  const std::string probeLog = folder.file("probe.log");
  // Set before the launch, because a started process gets its environment from this one.
  SetEnvironmentVariableA("KEST_PROBE_LOG", probeLog.c_str());
  CAppLink link;
  link.Init(probe.c_str(), kTextFormatRtf, 1, -1, -1, -1, -1, 0, 0, "Writer", "");
  link.OnDropStack(s);
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  const std::string handOver = std::string(app.tempFolder) + "\\tmp00001.rtf";
  EXPECT_STREQ(link.launchPath, handOver.c_str());
  // The file handed over must hold recognised words, not merely exist under the right name.
  EXPECT_NE(readText(handOver).find("Invoice"), std::string::npos);
  EXPECT_NE(s->textPath[0], '\0');
  // The probe runs as a process of its own and writes its log in its own time, so the log is
  // polled for up to ten seconds.
  EXPECT_TRUE(pumpUntil([&] { return readText(probeLog).find(handOver) != std::string::npos; }, 10000));
  SetEnvironmentVariableA("KEST_PROBE_LOG", nullptr);
}

// A link stored with a format the engine does not write says so, before
// any recognition; it is not a failure of the OCR.
TEST_F(TextRecognition, TextLinkInAFormatTheEngineCannotWriteSaysSo) {
  CImageGroup* s = importPages({textImage(1700, 2200, 1, 150, RGB(255, 255, 255), 0, kEnglish, 34)});
  CAppLink link;
  link.Init("C:\\windows\\notepad.exe", 25, 1, -1, -1, -1, -1, 0, 0, "Writer", "");
  link.OnDropStack(s);
  // One message and no general OCR failure after it: the refusal is reported once.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "This application takes its text as Microsoft Word 6.0 (*.doc), a format the OCR engine cannot write. "
            "Choose another format for it in the Application Bar Setup.");
  // Still empty, so the format was checked before recognition began. The page has text on it and
  // would otherwise have left a text file.
  EXPECT_EQ(s->textPath[0], '\0');
  EXPECT_FALSE(TempFolder::exists(std::string(app.tempFolder) + "\\tmp00001.doc"));
}

// A tinted colour page goes through Tincor32, then to the clipboard as
// plain and rich text.
TEST_F(TextRecognition, ColourPageIsEnhancedAndCopied) {
  const int image = textImage(1400, 500, 24, 200, RGB(250, 235, 200), RGB(40, 30, 90), kEnglish, 30);
  // Taken before importPages deletes the image, so the comparison at the end spans the BMP file as
  // well as the enhancement.
  const std::vector<uint8_t> before = imageBytes(image);
  CImageGroup* s = importPages({image});
  std::string tincorLog = folder.file("tincor.log");
  SetEnvironmentVariableA("TINCOR32_LOG", tincorLog.c_str());
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Emptied first, so whatever is found later was put there by the copy command.
  EmptyClipboard();
  CloseClipboard();
  doc->OnCmdMsg(ID_EDIT_COPY_TEXT, CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(boxes.empty());
  const std::string text = readText(s->textPath);
  for (const char* word : {"quick", "brown", "lazy", "Invoice", "4711"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " not in: " << text;
  // The page reaches the library at its own size, depth and resolution.
  EXPECT_NE(readText(tincorLog).find("TcxSize(1400, 500, 24, 200, 2105344)"), std::string::npos) << readText(tincorLog);

  ASSERT_TRUE(OpenClipboard(nullptr));
  // Clipboard handles belong to the clipboard: they are read while it is open, then unlocked but
  // not freed.
  HANDLE plain = GetClipboardData(CF_TEXT);
  HANDLE rich = GetClipboardData(RegisterClipboardFormatA("Rich Text Format"));
  ASSERT_TRUE(plain);
  ASSERT_TRUE(rich);
  EXPECT_NE(std::string(static_cast<const char*>(GlobalLock(plain))).find("Invoice"), std::string::npos);
  GlobalUnlock(plain);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(rich))).rfind("{\\rtf", 0), 0u);
  GlobalUnlock(rich);
  CloseClipboard();
  // The page itself is as it was.
  EXPECT_EQ(imageBytes(s->GetFirstPage()->EnsureLoaded()), before);
}

TEST_F(TextRecognition, GermanUnderGermanAfterOcrSetup) {
  // One byte is enough, since the dialog goes by the files being there. These two make English and
  // German available.
  for (const char* name : {"xiengb.bin", "xigrmb.bin"}) TempFolder::writeFile(folder.file(name), {1});
  const std::string log = folder.file("caldev.log");
  SetEnvironmentVariableA("CALDEV32_LOG", log.c_str());
  std::vector<int> enabled;
  std::string shot;
  runOcrSetup([&](HWND dialog) {
    for (int id = IDC_OCR_LANGUAGE_FIRST; id < IDC_OCR_LANGUAGE_FIRST + kOcrLanguageCount; ++id)
      if (IsWindowEnabled(GetDlgItem(dialog, id))) enabled.push_back(id);
    shot = screenshotPath("ocr-setup.bmp");
    showAndShoot(dialog, shot);
    // BM_SETCHECK from code does not clear the other buttons of a group, so English is switched
    // off by hand before German is switched on.
    SendDlgItemMessageA(dialog, IDC_OCR_LANGUAGE_FIRST, BM_SETCHECK, BST_UNCHECKED, 0);
    SendDlgItemMessageA(dialog, IDC_OCR_LANGUAGE_FIRST + 6, BM_SETCHECK, BST_CHECKED, 0);
    // Posted, not sent, so that this action returns before the dialog closes.
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  // The first button is English and the seventh German: 1049 + 6 = 1055. The other languages stay
  // grey.
  EXPECT_EQ(enabled, (std::vector<int>{1049, 1055}));
  std::vector<std::string> seen = lines(log);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "5()");
  EXPECT_NE(std::find(seen.begin(), seen.end(), "11(2)"), seen.end());
  // German reaches the engine as 35(2, 49); the restart test below sees 35(0, 1) for English.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "35(2, 49)"), seen.end());
  // The profile keeps the button's offset, which is 6 for German.
  EXPECT_EQ(GetPrivateProfileIntA("OCRSetup", "Language", -1, profile.c_str()), 6);

  SetEnvironmentVariableA("CALDEV32_LOG", nullptr);
  CImageGroup* s = importPages({textImage(1700, 400, 1, 300, RGB(255, 255, 255), 0,
                                          {L"Die B\u00e4ume bl\u00fchen fr\u00fch, \u00fcber den T\u00fcren."}, 50)});
  // With -1 and no path, the stack is recognised into its own text file and nothing else is
  // exported.
  ASSERT_TRUE(s->RecognizeText(-1, nullptr));
  const std::string text = readText(s->textPath);
  // The text file holds one byte per letter in the Windows code page, where \xe4 is a umlaut and
  // \xfc is u umlaut. Each escape ends where it should because the next letter is not a hex digit.
  for (const char* word : {"B\xe4ume", "bl\xfchen", "T\xfcren"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " not in: " << text;
}

// A restart that fails brings the engine back in the language it had; when
// that fails too, OCR is off and its commands grey out. Either way the
// language stays as it was.
TEST_F(TextRecognition, OcrSetupThatCannotRestartKeepsTheLanguage) {
  TempFolder::writeFile(folder.file("xigrmb.bin"), {1});
  // Records what the command handler decides. A value still at -1 means Enable was never called,
  // which matches neither expected state.
  struct EnableProbe : CCmdUI {
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  };
  struct Case {
    const char* fault;  // the German start fails both command lines; "3" the old one's too
    int available;
  };
  // With "3:2" the first two starts fail, which uses up German's attempts, and the return to
  // English succeeds. With "3" every start fails, so nothing comes back.
  for (const Case& c : {Case{"3:2", 1}, Case{"3", 0}}) {
    SCOPED_TRACE(c.fault);
    // Each case needs a running engine to begin with, and the previous case may have left it off.
    // The fault is cleared before the new document starts it.
    doc.reset();
    SetEnvironmentVariableA("CALDEV32_FAIL", nullptr);
    doc = std::make_unique<CKivDoc>();
    ASSERT_EQ(app.ocrAvailable, 1);
    boxes.clear();
    // A log for each case, so the search for the last language call cannot find one from the case
    // before.
    const std::string log = folder.file(std::string("restart-") + (c.available ? "back" : "off") + ".log");
    SetEnvironmentVariableA("CALDEV32_LOG", log.c_str());
    SetEnvironmentVariableA("CALDEV32_FAIL", c.fault);
    runOcrSetup([&](HWND dialog) {
      SendDlgItemMessageA(dialog, IDC_OCR_LANGUAGE_FIRST, BM_SETCHECK, BST_UNCHECKED, 0);
      SendDlgItemMessageA(dialog, IDC_OCR_LANGUAGE_FIRST + 6, BM_SETCHECK, BST_CHECKED, 0);
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    SetEnvironmentVariableA("CALDEV32_LOG", nullptr);
    SetEnvironmentVariableA("CALDEV32_FAIL", nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Could not change the OCR dictionary.");
    // -1 is the default passed in, so it shows that no language was written at all.
    EXPECT_EQ(GetPrivateProfileIntA("OCRSetup", "Language", -1, profile.c_str()), -1);
    EXPECT_EQ(app.ocrAvailable, c.available);
    EnableProbe state;
    state.m_nID = ID_FILE_OCR_SETUP;
    doc->OnCmdMsg(ID_FILE_OCR_SETUP, CN_UPDATE_COMMAND_UI, &state, nullptr);
    EXPECT_EQ(state.enabled, c.available);
    EXPECT_EQ(doc->CanPerform(kOcrAvailable), c.available);
    // Back in English: the last start set the old language.
    const std::vector<std::string> seen = lines(log);
    // Searches from the end of the log, because the language that counts is the one set last.
    const auto language = std::find_if(seen.rbegin(), seen.rend(), [](const std::string& l) { return l.rfind("35(", 0) == 0; });
    if (c.available) {
      ASSERT_NE(language, seen.rend());
      EXPECT_EQ(*language, "35(0, 1)");
    } else {
      // The language is set only after a start has succeeded, so with every start failing the log
      // has no such call.
      EXPECT_EQ(language, seen.rend());
    }
  }
}

// Failures on the way: no text file, no mark, the failure said, the page's
// bits as they were.
TEST_F(TextRecognition, RefusedPageLeavesNoTextAndTheBitsUnchanged) {
  struct Case {
    int bits;
    const char* fault;
  };
  // The colour page is refused at call 44, after its bits have gone over in call 43; the 1-bit
  // page is refused at 43 itself.
  for (const Case& c : {Case{24, "44"}, Case{1, "43"}}) {
    SCOPED_TRACE(c.fault);
    boxes.clear();
    const int image = c.bits == 1 ? textImage(320, 200, 1, 300, RGB(255, 255, 255), 0, {L"Ink"}, 40)
                                  : textImage(320, 200, 24, 300, RGB(255, 255, 255), 0, {L"Ink"}, 40);
    const std::vector<uint8_t> before = imageBytes(image);
    CImageGroup* s = importPages({image});
    // Set after the import, so the fault can only touch recognition.
    SetEnvironmentVariableA("CALDEV32_FAIL", c.fault);
    saveTextAs("out", 2);
    SetEnvironmentVariableA("CALDEV32_FAIL", nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Could not perform OCR on this image.");
    EXPECT_FALSE(doc->lastActionCompleted);
    EXPECT_STREQ(s->textPath, "");
    // Neither the stack's text nor the page file may stay behind, or a later save could take the
    // page for recognised.
    EXPECT_FALSE(TempFolder::exists(dataFile("00001.txt")));
    EXPECT_FALSE(TempFolder::exists(dataFile("00001-01.pda")));
    const std::vector<uint8_t> after = imageBytes(s->GetFirstPage()->EnsureLoaded());
    // std::mismatch walks the second range by the length of the first, so the sizes must agree
    // before it runs.
    ASSERT_EQ(after.size(), before.size());
    const size_t differs = std::mismatch(after.begin(), after.end(), before.begin()).first - after.begin();
    // The bytes at differs are read only when the check fails, and then the index lies inside both
    // lists.
    EXPECT_EQ(differs, after.size()) << int(after[differs]) << " " << int(before[differs]);
  }
}

// Splash windows shown and hidden while a test runs: the credit text's id,
// negative when hidden.
std::vector<int>* splashEvents = nullptr;

// Hook procedure that sees messages sent to windows of the hooked thread before the windows do. It
// records showing and hiding in order, so 110, 103, -103, -110 means the colour splash came and
// went while the text splash was up.
LRESULT CALLBACK watchSplashes(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && splashEvents && message->message == WM_SHOWWINDOW) {
    // Returns only windows that already have a CWnd object and null for others, so no temporary
    // objects are made for every window the hook sees.
    CWnd* window = CWnd::FromHandlePermanent(message->hwnd);
    if (window && window->IsKindOf(RUNTIME_CLASS(CSplashWnd))) {
      const int id = static_cast<int>(static_cast<CSplashWnd*>(window)->captionId);
      splashEvents->push_back(message->wParam ? id : -id);
    }
  }
  // Passed on in every case, so other hooks still get their turn.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The text splash over the whole run, the colour splash over each colour
// page's enhancement; -1 in either setting leaves that one out.
TEST_F(TextRecognition, SplashesStayWhileTheEnginesWork) {
  // A fixed path: the library must be there, and the test stops if it is not.
  app.bitmapLibrary = LoadLibraryA("C:\\Tessory\\Kiv24.dll");
  ASSERT_NE(app.bitmapLibrary, nullptr);
  // One colour page and one 1-bit page, so the colour splash must appear exactly once even though
  // the run covers two pages.
  CImageGroup* s = importPages({textImage(400, 300, 24, 200, RGB(250, 240, 220), 0, {}, 0),
                                textImage(400, 300, 1, 300, RGB(255, 255, 255), 0, {}, 0)});
  std::vector<int> events;
  splashEvents = &events;
  // Limited to this thread, which is the one that calls RecognizeText.
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, watchSplashes, nullptr, GetCurrentThreadId());
  struct Case {
    const char* ocrTime;
    const char* colourTime;
    const char* colourFault;
    BOOL result;
    std::vector<int> shown;
  };
  // The last case makes the enhancement fail: recognition returns FALSE, yet both splashes must
  // still be hidden again.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, TRUE, {110, 103, -103, -110}},
      {"-1", nullptr, nullptr, TRUE, {103, -103}},
      {"3000", "-1", nullptr, TRUE, {110, -110}},
      {"-1", "-1", nullptr, TRUE, {}},
      {nullptr, nullptr, "TcxProcess", FALSE, {110, 103, -103, -110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ocrTime ? c.ocrTime : "-") + " " + (c.colourTime ? c.colourTime : "-"));
    // A null value removes the entry, so those cases run with the program's default time.
    app.WriteProfileString("General", "OCRSplashTimeout", c.ocrTime);
    app.WriteProfileString("General", "TincoraSplashTimeout", c.colourTime);
    SetEnvironmentVariableA("TINCOR32_FAIL", c.colourFault);
    events.clear();
    EXPECT_EQ(s->RecognizeText(-1, nullptr), c.result);
    EXPECT_EQ(events, c.shown);
    SetEnvironmentVariableA("TINCOR32_FAIL", nullptr);
    if (c.result) {
      // Text that exists is only exported: no splash.
      events.clear();
      EXPECT_TRUE(s->RecognizeText(1, folder.file("again.txt").c_str()));
      EXPECT_TRUE(events.empty());
      // The next case has to recognise the pages again; with the text still there it would only
      // export and show no splash.
      s->DeleteTextFiles();
    }
  }
  // The hook and the pointer go before events does, since the hook writes into that local list.
  UnhookWindowsHookEx(hook);
  splashEvents = nullptr;
  FreeLibrary(app.bitmapLibrary);
  app.bitmapLibrary = nullptr;
}

// Three blank pages: the third page's file beside the stack's text file.
TEST_F(TextRecognition, ThirdPageGoesToItsOwnPageFile) {
  // Occupies the numbers 00001 to 00006, so the new stack has to take 00007.
  for (int i = 1; i <= 6; ++i) TempFolder::writeFile(dataFile(("0000" + std::to_string(i) + ".txt").c_str()), {});
  CImageGroup* s = importPages({textImage(160, 100, 1, 300, 0, 0, {}, 0), textImage(160, 100, 1, 300, 0, 0, {}, 0),
                                textImage(160, 100, 1, 300, 0, 0, {}, 0)});
  ASSERT_EQ(s->GetPageCount(), 3);
  ASSERT_TRUE(s->RecognizeText(-1, nullptr));
  EXPECT_STREQ(s->textPath, dataFile("00007.txt").c_str());
  // All pages share the stack's number and differ in the two digits after the dash.
  for (const char* page : {"00007-01.pda", "00007-02.pda", "00007-03.pda"})
    EXPECT_TRUE(TempFolder::exists(dataFile(page))) << page;
}

// The resolution bands of colour enhancement, seen in Tincor32's log.
TEST_F(TextRecognition, ColourEnhancementBands) {
  struct Case {
    int bits, xDpi, yDpi;
    bool enhanced;
  };
  // The pairs sit on the edges: at 8 bits 130 dpi is enhanced and 129 is not; at 150 dpi a 24-bit
  // page is enhanced and a 4-bit one is not. Pages whose two resolutions differ are left alone,
  // even by a single dot as in 170 x 171.
  const Case cases[] = {{24, 150, 150, true},  {4, 150, 150, false}, {4, 200, 200, true},  {24, 300, 150, false},
                        {8, 130, 130, true},   {8, 129, 129, false}, {8, 170, 170, true},  {4, 171, 171, true},
                        {4, 220, 220, true},   {4, 221, 221, true},  {24, 170, 171, false}, {24, 220, 221, false}};
  const std::string log = folder.file("tincor.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits " + std::to_string(c.xDpi) + "x" + std::to_string(c.yDpi));
    // At 4 bits a row is (256 + 31) / 32 = 8 words, or 32 bytes, and the palette has 1 << 4 = 16
    // entries; at 24 bits a row is 192 bytes with no palette.
    const int stride = (64 * c.bits + 31) / 32 * 4;
    const int entries = c.bits <= 8 ? 1 << c.bits : 0;
    std::vector<uint8_t> dib(40 + entries * 4 + stride * 32, 0x80);
    BITMAPINFOHEADER h = {40, 64, 32, 1, static_cast<WORD>(c.bits), BI_RGB, 0, c.xDpi, c.yDpi, 0, 0};
    memcpy(dib.data(), &h, 40);
    const int image = IMG_import_dib(dib.data());
    ASSERT_GT(image, 0);
    // Each case starts without a log, so a TcxSize found below comes from this page.
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA("TINCOR32_LOG", log.c_str());
    const int result = EnhanceColorImage(image);
    SetEnvironmentVariableA("TINCOR32_LOG", nullptr);
    EXPECT_EQ(result > 0, c.enhanced);
    const std::string calls = TempFolder::exists(log) ? readText(log) : "";
    // A page outside the bands must not even reach the library's size call.
    EXPECT_EQ(calls.find("TcxSize") != std::string::npos, c.enhanced) << calls;
    if (result > 0) {
      int32_t w = 0, hh = 0, b = 0;
      HGLOBAL out = IMG_get_dib(result, &w, &hh, &b);
      const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(out));
      EXPECT_EQ(header->biBitCount, 1);
      EXPECT_EQ(header->biClrUsed, 2u);
      // The 48 bytes are the header's 40 and two palette entries of 4, so the block has no slack
      // after the pixels.
      EXPECT_EQ(GlobalSize(out), header->biSizeImage + 48u);
      const auto* palette = reinterpret_cast<const RGBQUAD*>(header + 1);
      // Black comes first and white second, the same order textImage uses for its 1-bit pages.
      EXPECT_EQ(palette[0].rgbRed, 0);
      EXPECT_EQ(palette[1].rgbRed, 255);
      GlobalUnlock(out);
      IMG_delete_image(result);
    }
    IMG_delete_image(image);
  }
}

// Save Image As: several pages offer TIFF alone; JPEG refuses a 1-bit page.
TEST_F(TextRecognition, SaveImageAsOffersWhatTheStackCanBe) {
  importPages({textImage(64, 32, 1, 300, 0, 0, {}, 0), textImage(64, 32, 1, 300, 0, 0, {}, 0),
               textImage(64, 32, 1, 300, 0, 0, {}, 0)});
  std::string filter;
  FileDialogHandler previous = SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    for (const char* part = ofn.lpstrFilter; *part; part += strlen(part) + 1) filter += std::string(part) + "|";
    // Cancels the dialog: only the filter is wanted, and DoSaveImage returns false because of it.
    return FALSE;
  });
  EXPECT_FALSE(doc->DoSaveImage());
  EXPECT_EQ(filter, "TIFF Files (*.tif)|*.tif|");

  importPages({textImage(64, 32, 1, 300, 0, 0, {}, 0)});
  // The return value is left unused on purpose of order: previous already holds the handler that
  // was there before both, and that is the one put back.
  SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    lstrcpynA(ofn.lpstrFile, folder.file("page").c_str(), ofn.nMaxFile);
    ofn.nFilterIndex = 3;
    return TRUE;
  });
  EXPECT_FALSE(doc->DoSaveImage());
  SetFileDialogHandler(previous);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A black and white image cannot be saved with the JPEG format.");
  EXPECT_FALSE(TempFolder::exists(folder.file("page.jpg")));
  // The chosen row is remembered even though the save was refused.
  EXPECT_EQ(GetPrivateProfileIntA("SaveImageAs", "FilterID", -1, profile.c_str()), 1003);
}

// Search in Folders ----------------------------------------------------------

// Under the German interface both dialogs come from KivLocal.dll and work
// by the same ids.
TEST_F(TextRecognition, GermanOcrSetupAndSearchDialogs) {
  HINSTANCE local = LoadLibraryA("C:\\Tessory\\KivLocal.dll");
  ASSERT_NE(local, nullptr);
  // From here dialogs are loaded from the German library, so the captions to wait for are the
  // German ones while the control ids stay the same.
  AfxSetResourceHandle(local);
  for (const char* name : {"xiengb.bin", "xigrmb.bin"}) TempFolder::writeFile(folder.file(name), {1});
  std::vector<int> enabled;
  char german[64] = {};
  runDialog("OCR-Einrichtung", ID_FILE_OCR_SETUP, [&](HWND dialog) {
    for (int id = IDC_OCR_LANGUAGE_FIRST; id < IDC_OCR_LANGUAGE_FIRST + kOcrLanguageCount; ++id)
      if (IsWindowEnabled(GetDlgItem(dialog, id))) enabled.push_back(id);
    GetDlgItemTextA(dialog, IDC_OCR_LANGUAGE_FIRST + 6, german, sizeof german);
    showAndShoot(dialog, screenshotPath("ocr-setup-german.bmp"));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // The same two buttons as in the English dialog, so availability does not depend on the
  // interface language.
  EXPECT_EQ(enabled, (std::vector<int>{1049, 1055}));
  EXPECT_STREQ(german, "Deutsch");
  bool findGreyWhenEmpty = false, findEnabledWithText = false;
  char findNow[64] = {};
  runDialog("Suchen...", ID_EDIT_SEARCH, [&](HWND dialog) {
    findGreyWhenEmpty = !IsWindowEnabled(GetDlgItem(dialog, IDOK));
    SetDlgItemTextA(dialog, IDC_SEARCH_TEXT, "Rechnung");
    findEnabledWithText = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    GetDlgItemTextA(dialog, IDOK, findNow, sizeof findNow);
    showAndShoot(dialog, screenshotPath("search-dialog-german.bmp"));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // Reset before the library is unloaded, or later resource lookups would go to a module that is
  // gone.
  AfxSetResourceHandle(nullptr);
  FreeLibrary(local);
  EXPECT_TRUE(findGreyWhenEmpty);
  EXPECT_TRUE(findEnabledWithText);
  // The ampersand is part of the button's text and marks its shortcut letter.
  EXPECT_STREQ(findNow, "&Jetzt suchen");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TextRecognition, SearchFindsTitlesAndRemembersTheText) {
  CImageGroup* scan = new CImageGroup("Copy of Scan.bmp", new CImage("p", "C:\\none\\a.xxx", 1, 0, 0, kNoImage), 2);
  CImageGroup* other = new CImageGroup("Letter", new CImage("p", "C:\\none\\b.xxx", 1, 0, 0, kNoImage), 0);
  doc->desktop.AddTail(scan);
  doc->desktop.AddTail(other);
  // A main window for the title.
  HWND frameWindow = CreateWindowA("STATIC", "Tessory", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  CWnd frame;
  frame.Attach(frameWindow);
  // The search writes its result into the main window's title, so a plain window stands in for it.
  app.m_pMainWnd = &frame;
  bool findGreyWhenEmpty = false, findEnabledWithText = false;
  std::string shot;
  runDialog("Search...", ID_EDIT_SEARCH, [&](HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_SEARCH_TEXT);
    findGreyWhenEmpty = !IsWindowEnabled(GetDlgItem(dialog, IDOK));
    // Typed in capitals against the title "Copy of Scan.bmp", to show that case does not matter.
    SetWindowTextA(edit, "COPY OF");
    findEnabledWithText = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    shot = screenshotPath("search-dialog.bmp");
    showAndShoot(dialog, shot);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(findGreyWhenEmpty);
  EXPECT_TRUE(findEnabledWithText);
  EXPECT_EQ(scan->searchMark, 1);
  EXPECT_EQ(other->searchMark, 0);
  EXPECT_TRUE(boxes.empty());
  char mru[64] = {};
  GetPrivateProfileStringA("Search", "MRU", "", mru, sizeof mru, profile.c_str());
  EXPECT_STREQ(mru, "COPY OF");
  char caption[64] = {};
  GetWindowTextA(frameWindow, caption, sizeof caption);
  EXPECT_STREQ(caption, "Tessory - Search Results");

  // Nothing found: the message, and the text shown selected next time.
  std::string shown;
  DWORD selection = 0;
  runDialog("Search...", ID_EDIT_SEARCH, [&](HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_SEARCH_TEXT);
    char text[64] = {};
    GetWindowTextA(edit, text, sizeof text);
    shown = text;
    // EM_GETSEL packs the start into the low word and the end into the high word. The whole of
    // "COPY OF" is 0 to 7, hence MAKELONG(0, 7).
    selection = static_cast<DWORD>(SendMessageA(edit, EM_GETSEL, 0, 0));
    SetWindowTextA(edit, "zzz");
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(shown, "COPY OF");
  EXPECT_EQ(selection, MAKELONG(0, 7));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Search string not found in any document.");
  // A search without a hit also takes away the mark the earlier one set.
  EXPECT_EQ(scan->searchMark, 0);
  GetWindowTextA(frameWindow, caption, sizeof caption);
  // The suffix is not added a second time.
  EXPECT_STREQ(caption, "Tessory - Search Results");
  app.m_pMainWnd = nullptr;
  // Detached first, because a CWnd that still holds a window destroys it in its destructor; the
  // window is then destroyed by hand.
  frame.Detach();
  DestroyWindow(frameWindow);
}

// Titles fold as the search text does, beyond ASCII: "\xc4rzte" finds a
// stack titled "\xc4RZTE".
TEST_F(TextRecognition, SearchFoldsTitlesLikeTheSearchText) {
  CImageGroup* doctors = new CImageGroup("\xc4RZTE 2026", new CImage("p", "C:\\none\\a.xxx", 1, 0, 0, kNoImage), 0);
  // The near miss: A umlaut must fold to its own lower case and not to a plain A, so this title
  // stays unmarked.
  CImageGroup* other = new CImageGroup("Arzte", new CImage("p", "C:\\none\\b.xxx", 1, 0, 0, kNoImage), 0);
  doc->desktop.AddTail(doctors);
  doc->desktop.AddTail(other);
  runDialog("Search...", ID_EDIT_SEARCH, [&](HWND dialog) {
    SetDlgItemTextA(dialog, IDC_SEARCH_TEXT, "\xc4rzte");
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  EXPECT_EQ(doctors->searchMark, 1);
  EXPECT_EQ(other->searchMark, 0);
}

// No help file is built: every way to help says so in the program's own
// message; a manual put beside the program is opened.
TEST_F(TextRecognition, HelpCommandsSayThatNoHelpIsInstalled) {
  const std::string helpFile = folder.file("KIV.HLP");
  // Only the path is set; no such file is created, so each request for help finds nothing.
  app.m_pszHelpFilePath = helpFile.c_str();
  std::vector<std::string> opened;
  ShellOpenHandler previous = SetShellOpenHandler([&](HWND, const char* file, const char*) -> INT_PTR {
    opened.push_back(file);
    // Shell calls report success with a value above 32, so the program takes the file as opened.
    return 42;
  });
  doc->OnCmdMsg(ID_HELP_CONTENTS, CN_COMMAND, nullptr, nullptr);
  app.OnCmdMsg(ID_ONLINE_DOCS, CN_COMMAND, nullptr, nullptr);
  runDialog("Search...", ID_EDIT_SEARCH, [&](HWND dialog) {
    // Sent, so its message is already recorded when the cancel that follows is posted.
    SendMessageA(dialog, WM_COMMAND, 57670, 0);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  const std::string noHelp = "Help is not available: no help file is installed with Tessory.";
  EXPECT_EQ(boxes, (std::vector<std::string>{noHelp, noHelp, noHelp}));
  EXPECT_TRUE(opened.empty());
  boxes.clear();
  TempFolder::writeFile(folder.file("KIV.rtf"), {'{', '}'});
  app.OnCmdMsg(ID_ONLINE_DOCS, CN_COMMAND, nullptr, nullptr);
  SetShellOpenHandler(previous);
  // The member points into the local string helpFile, so it is cleared before that string ends.
  app.m_pszHelpFilePath = nullptr;
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(opened, (std::vector<std::string>{folder.file("KIV.rtf")}));
}

// Text files: the first 100,000 bytes of each, owners marked, orphans not.
TEST_F(TextRecognition, SearchReadsTheFirstHundredThousandBytesOfOwnedFiles) {
  CImageGroup* owner = new CImageGroup("A", new CImage("p", "C:\\none\\a.xxx", 1, 0, 0, kNoImage), 0);
  doc->desktop.AddTail(owner);
  // Written with .TXT while the file on disk ends in .txt: the owner must be found whatever the
  // case of the name.
  lstrcpyA(owner->textPath, dataFile("00001.TXT").c_str());
  std::vector<unsigned char> big(150000, 'x');
  const std::string late = "needle";
  // Offset 120000 lies beyond the 100,000 bytes that are read, so "needle" must not be found.
  std::copy(late.begin(), late.end(), big.begin() + 120000);
  const std::string early = "Invoice";
  // Seven letters from 99990 end at 99996, just inside the limit, so this word must be found.
  std::copy(early.begin(), early.end(), big.begin() + 99990);
  TempFolder::writeFile(dataFile("00001.txt"), big);
  const std::string orphan = "An orphan holds the word Quartz.";
  TempFolder::writeFile(dataFile("00002.txt"), std::vector<unsigned char>(orphan.begin(), orphan.end()));

  EXPECT_FALSE(SearchStacks(doc.get(), app.dataFolder, "needle", nullptr));
  EXPECT_EQ(owner->searchMark, 0);
  // The word is in 00002.txt, but no stack has that file as its text, so the search reports
  // nothing.
  EXPECT_FALSE(SearchStacks(doc.get(), app.dataFolder, "quartz", nullptr));
  EXPECT_TRUE(SearchStacks(doc.get(), app.dataFolder, "invoice", nullptr));
  EXPECT_EQ(owner->searchMark, 1);
  // A text longer than a file cannot match it.
  EXPECT_FALSE(SearchStacks(doc.get(), app.dataFolder, CString('q', 200000), nullptr));
}

}  // namespace
