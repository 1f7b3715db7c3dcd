// The stack dialogs driven through their windows: Properties, Set Custom
// Background, and Send Mail over the Simple MAPI library in the system
// folder, whose outbox files are read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CallLog.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "ImageWndClass.h"
#include "KivApp.h"
#include "KivAppTest.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "MailFiles.h"
#include "MainFrame.h"
#include "MapiMail.h"
#include "ScreenShot.h"
#include "StackDlgIds.h"
#include "TempFolder.h"
#include "TextPage.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A page file through the image library: width x height at bpp bits, dpi
// dots per inch (0: not recorded), grey levels or a text drawn in black.
void writePage(const std::string& path, int width, int height, int bpp, int dpi,
               const std::vector<std::wstring>& text = {}, int format = IMAGE_FORMAT_BMP) {
  // Rows are padded to four bytes: 1700 pixels at 1 bit need 212.5 bytes and get (1700 + 31) / 32
  // * 4 = 216.
  const int stride = ((width * bpp + 31) / 32) * 4;
  // Depths up to 8 bits carry a palette of 1 << bpp entries between header and pixels; 24 bits has
  // none, so its pixels start at byte 40.
  const int entries = bpp <= 8 ? 1 << bpp : 0;
  Bytes dib(40 + entries * 4 + static_cast<size_t>(stride) * height, 0);
  // dpi goes unconverted into the two pixels-per-metre fields, and the Properties test expects the
  // 150 back as 150 dots per inch. The height is positive, so the rows run bottom up.
  BITMAPINFOHEADER h = {40, width, height, 1, static_cast<WORD>(bpp), BI_RGB, 0, dpi, dpi, 0, 0};
  memcpy(dib.data(), &h, 40);
  // An even grey ramp from 0 to 255: two entries give black and white, 256 entries rise by one.
  // Three bytes are set and the fourth, reserved one stays zero.
  for (int i = 0; i < entries; ++i) memset(&dib[40 + i * 4], i * 255 / (entries - 1), 3);
  if (!text.empty()) {
    const std::vector<uint8_t> rows =
        drawTextDib(width, height, bpp, false, RGB(255, 255, 255), 0, text, 40, NONANTIALIASED_QUALITY);
    memcpy(&dib[40 + entries * 4], rows.data(), rows.size());
  } else {
    // The product wraps at 256, which gives a repeating pattern instead of a flat page.
    for (size_t i = 40 + entries * 4; i < dib.size(); ++i) dib[i] = static_cast<unsigned char>(i * 13);
  }
  const int image = IMG_import_dib(dib.data());
  // A failed assertion leaves this helper alone; the calling test carries on without its page
  // file.
  ASSERT_GT(image, 0);
  ASSERT_EQ(IMG_save_file(image, path.c_str(), format), 0);
  // The tests reach the page through its file, so the library's image is released here.
  IMG_delete_image(image);
}

std::string itemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Sent, not posted: the dialog has dealt with the button when this returns, so the fields can be
// read straight after a step to another page.
void click(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id))); }

// Modal windows answered in turn: each action runs once the window of its
// caption shows.
struct PendingWindow {
  std::string caption;
  std::function<void(HWND)> act;
};
// The timer callback can't be given a pointer, so it finds the queue here. It is null while no
// command is being run.
std::deque<PendingWindow>* pendingWindows = nullptr;

void CALLBACK actOnWindow(HWND, UINT, UINT_PTR, DWORD) {
  if (!pendingWindows || pendingWindows->empty()) return;
  HWND window = FindWindowA(nullptr, pendingWindows->front().caption.c_str());
  if (!window || !IsWindowVisible(window)) return;
  // The entry is copied and taken off before it acts. An action may pump messages, as showAndShoot
  // does, or open the next modal window, and a tick arriving then must see the following entry
  // instead of running this one again.
  PendingWindow next = pendingWindows->front();
  pendingWindows->pop_front();
  next.act(window);
}

// Other tests' windows share the display: this one on top, fully painted.
void showAndShoot(HWND window, const std::string& name) {
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Gives other windows time to paint; the second redraw then covers whatever they left on this
  // one.
  pumpUntil([] { return false; }, 200);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  saveWindowShot(window, screenshotPath(name));
}

// Sets up a document without a main frame. Tests build a stack with addStack, start a command with
// run and answer its windows from the timer while the command is still blocked in its modal loop.
class StackDialogs : public KivAppTest {
 protected:
  void SetUp() override {
    KivAppTest::SetUp();
    ASSERT_TRUE(RegisterImageWndClass());
    doc = std::make_unique<CKivDoc>();
  }
  void TearDown() override {
    doc.reset();
    KivAppTest::TearDown();
    // Comes last, since the teardown before it may be what posts the WM_QUIT.
    dropPendingMessages();
  }
  // A main window destroyed posts WM_QUIT: it must not end a later test's dialog.
  static void dropPendingMessages() {
    MSG msg;
    // PM_REMOVE takes messages off the queue, WM_QUIT included, and none is dispatched, so no
    // handler runs during the clean-up.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Runs command; the windows named come up in turn and are answered.
  void run(UINT command, std::deque<PendingWindow> windows) {
    // Points at the parameter, which lives as long as the command runs. The pointer is withdrawn
    // after the timer is killed.
    pendingWindows = &windows;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, actOnWindow);
    doc->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);
    KillTimer(nullptr, timer);
    pendingWindows = nullptr;
    // An entry still in the queue belongs to a window that did not come up, and its caption names
    // it.
    EXPECT_TRUE(windows.empty()) << windows.front().caption << " never showed";
  }

  CImageGroup* addStack(const char* title, std::vector<CImage*> pages) {
    // pages[0] is read unchecked, so the list needs at least one page.
    auto* stack = new CImageGroup(title, pages[0], 0);
    for (size_t i = 1; i < pages.size(); ++i) stack->AddPage(pages[i]);
    doc->desktop.AddTail(stack);
    // The stack commands work on the selection, so a stack that was merely added would not be
    // found.
    doc->SelectOnly(stack);
    return stack;
  }
  CImage* page(const char* title, const std::string& file, int linked = 0, int readOnly = 0) {
    // The page gets a path and kNoImage: its pixels are not loaded yet.
    return new CImage(title, file.c_str(), linked, readOnly, 0, kNoImage);
  }

  std::unique_ptr<CKivDoc> doc;
};

// Properties ----------------------------------------------------------------

TEST_F(StackDialogs, PropertiesStepsThroughThePagesAndCancelKeepsTheTitles) {
  for (int i = 1; i <= 5; ++i)
    if (i != 2) writePage(folder.file("p" + std::to_string(i) + ".bmp"), 120, 90, 24, 150);
  // The image library's own PCX keeps a resolution that was never recorded.
  writePage(folder.file("p2.pcx"), 1700, 2200, 8, 0, {}, IMAGE_FORMAT_PCX);
  // Page two is the odd one out: linked, read only, 8 bits deep and without a resolution, so one
  // step to it changes each of the fields being compared.
  CImageGroup* stack = addStack("Letters", {page("one", folder.file("p1.bmp")),
                                            page("two", folder.file("p2.pcx"), 1, 1),
                                            page("three", folder.file("p3.bmp")), page("four", folder.file("p4.bmp")),
                                            page("five", folder.file("p5.bmp"))});
  struct Seen {
    std::string group, dimensions, colours, resolution, location, title, folder;
    bool first, prev, next, last;
  };
  // Takes a snapshot of the dialog, because the windows are gone by the time the expectations run.
  auto seen = [](HWND d) {
    return Seen{itemText(d, IDC_PROP_GROUP), itemText(d, IDC_PROP_DIMENSIONS), itemText(d, IDC_PROP_COLOURS),
                itemText(d, IDC_PROP_RESOLUTION), itemText(d, IDC_PROP_LOCATION), itemText(d, IDC_PROP_IMAGE_TITLE), itemText(d, IDC_PROP_FOLDER),
                IsWindowEnabled(GetDlgItem(d, IDC_PROP_FIRST)) != FALSE, IsWindowEnabled(GetDlgItem(d, IDC_PROP_PREV)) != FALSE,
                IsWindowEnabled(GetDlgItem(d, IDC_PROP_NEXT)) != FALSE, IsWindowEnabled(GetDlgItem(d, IDC_PROP_LAST)) != FALSE};
  };
  std::vector<Seen> pages;
  bool stackEditShown = false;
  // A single action drives the whole dialog and visits pages 1, 2, 5 and 1 again. Two titles are
  // typed on the way, so Cancel has more than the current page to undo.
  run(ID_EDIT_PROPERTIES, {{"Properties", [&](HWND d) {
                              stackEditShown = IsWindowVisible(GetDlgItem(d, IDC_PROP_STACK_TITLE)) != FALSE;
                              pages.push_back(seen(d));
                              SetDlgItemTextA(d, IDC_PROP_IMAGE_TITLE, "renamed one");
                              click(d, IDC_PROP_NEXT);
                              pages.push_back(seen(d));
                              showAndShoot(d, "properties.bmp");
                              SetDlgItemTextA(d, IDC_PROP_IMAGE_TITLE, "renamed two");
                              click(d, IDC_PROP_LAST);
                              pages.push_back(seen(d));
                              click(d, IDC_PROP_FIRST);
                              pages.push_back(seen(d));
                              click(d, IDCANCEL);
                            }}});
  // Stops the test if a snapshot is missing, as the lines below index all four.
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_TRUE(stackEditShown);
  EXPECT_EQ(pages[0].group, "Image 1 of 5");
  EXPECT_EQ(pages[0].dimensions, "120 x 90 pixels");
  EXPECT_EQ(pages[0].colours, "Millions\n(24 bits per pixel)");
  EXPECT_EQ(pages[0].resolution, "150 dots per inch");
  EXPECT_EQ(pages[0].location, "Desktop \n");
  // On the first page there is nothing to go back to, and on the last page nothing to go on to;
  // the two pairs of buttons mirror each other.
  EXPECT_FALSE(pages[0].first || pages[0].prev);
  EXPECT_TRUE(pages[0].next && pages[0].last);
  EXPECT_EQ(pages[1].group, "Image 2 of 5");
  EXPECT_EQ(pages[1].dimensions, "1700 x 2200 pixels");
  EXPECT_EQ(pages[1].colours, "256\n(8 bits per pixel)");
  EXPECT_EQ(pages[1].resolution, "Unknown");
  EXPECT_EQ(pages[1].location, "File (Read Only)\n");
  EXPECT_EQ(pages[1].title, "two");
  EXPECT_EQ(pages[1].folder, "Bulletin Board");
  EXPECT_EQ(pages[2].group, "Image 5 of 5");
  EXPECT_TRUE(pages[2].first && pages[2].prev);
  EXPECT_FALSE(pages[2].next || pages[2].last);
  // The typed title stays with its page while stepping.
  EXPECT_EQ(pages[3].title, "renamed one");
  // Cancel: every page has its title back.
  EXPECT_EQ(std::string(stack->GetPage(1)->title), "one");
  EXPECT_EQ(std::string(stack->GetPage(2)->title), "two");
  EXPECT_EQ(std::string(stack->title), "Letters");
}

TEST_F(StackDialogs, SinglePagePropertiesRenameTheStackWithinFiftyCharacters) {
  writePage(folder.file("one.bmp"), 64, 48, 1, 300);
  CImageGroup* stack = addStack("Copy of One.bmp", {page("Copy of One.bmp", folder.file("one.bmp"))});
  std::string group, colours;
  // Start values are the opposite of what is expected, so an action that did not run cannot pass.
  bool stackEditShown = true, stackLabelEnabled = true;
  int typed = 0;
  run(ID_EDIT_PROPERTIES, {{"Properties", [&](HWND d) {
                              group = itemText(d, IDC_PROP_GROUP);
                              colours = itemText(d, IDC_PROP_COLOURS);
                              stackEditShown = IsWindowVisible(GetDlgItem(d, IDC_PROP_STACK_TITLE)) != FALSE;
                              stackLabelEnabled = IsWindowEnabled(GetDlgItem(d, IDC_PROP_STACK_LABEL)) != FALSE;
                              HWND edit = GetDlgItem(d, IDC_PROP_IMAGE_TITLE);
                              SetWindowTextA(edit, "");
                              // Typed as characters because an edit control's length limit applies
                              // to typing and not to SetWindowText. Of the 51 letters, 50 stay.
                              for (int i = 0; i < 51; ++i) SendMessageA(edit, WM_CHAR, 'a' + i % 26, 0);
                              typed = GetWindowTextLengthA(edit);
                              SetWindowTextA(edit, "Invoice March");
                              click(d, IDOK);
                            }}});
  EXPECT_EQ(group, "Single Image");
  EXPECT_EQ(colours, "None\n(1 bit per pixel)");
  EXPECT_FALSE(stackEditShown);
  EXPECT_FALSE(stackLabelEnabled);
  EXPECT_EQ(typed, 50);
  EXPECT_EQ(std::string(stack->GetFirstPage()->title), "Invoice March");
  // With one page the stack's own title field is hidden, and the page's new title is given to the
  // stack as well.
  EXPECT_EQ(std::string(stack->title), "Invoice March");
  EXPECT_EQ(stack->redrawFlags, 0xFFFF);
}

// Custom background ---------------------------------------------------------

class CustomBackground : public StackDialogs {
 protected:
  // The order matters: the window class is registered before the frame is created, and the bitmap
  // library is loaded before the picture is taken from it. background owns the attached bitmap
  // until TearDown deletes it.
  void SetUp() override {
    StackDialogs::SetUp();
    ASSERT_TRUE(CKivApp::RegisterMainWndClass(GetModuleHandleA(nullptr)));
    app.bitmapLibrary = LoadLibraryA("C:\\Tessory\\Kiv24.dll");
    ASSERT_NE(app.bitmapLibrary, nullptr);
    app.background.Attach(app.LoadBitmapResource("BACK", nullptr));
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    app.m_pMainWnd = frame;
    char library[MAX_PATH] = "";
    // The image library's settings file is looked for beside the loaded DLL: the path is cut after
    // its last backslash and the INI name put there. Tests write a fault into it to make a save
    // fail.
    GetModuleFileNameA(GetModuleHandleA("accuimr5.dll"), library, MAX_PATH);
    imageSettings = library;
    imageSettings = imageSettings.substr(0, imageSettings.find_last_of('\\') + 1) + "accuimr5.ini";
  }
  void TearDown() override {
    // Removed so that a fault left in it cannot reach a later test.
    DeleteFileA(imageSettings.c_str());
    // The frame goes first, while the background and the bitmap library it was set up with still
    // exist.
    frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
    app.background.DeleteObject();
    FreeLibrary(app.bitmapLibrary);
    app.bitmapLibrary = nullptr;
    StackDialogs::TearDown();
  }
  std::string backgroundFile() const { return folder.file("CustBack.bmp"); }
  SIZE backgroundSize() const {
    BITMAP info = {};
    GetObjectA(app.background.GetSafeHandle(), sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
  }
  // The background file lives in this folder too, so a leftover temporary file from replacing it
  // would show up here.
  int temporaryFilesInProgramFolder() const { return static_cast<int>(filesIn(folder.path(), "*.tmp").size()); }

  CMainFrame* frame = nullptr;
  std::string imageSettings;
};

TEST_F(CustomBackground, WithoutAStackOnlyRestoreIsOfferedWhenThereIsAPicture) {
  for (bool pictureThere : {false, true}) {
    // Two bytes are no usable picture, but enough here, since the button depends on the file being
    // there.
    if (pictureThere) TempFolder::writeFile(backgroundFile(), {'B', 'M'});
    // Both start as the opposite of the expected state, so the action must have run for the test
    // to pass.
    bool set = true, restore = !pictureThere;
    run(ID_IMAGE_BACKGROUND, {{"Set Custom Background", [&](HWND d) {
                                 set = IsWindowEnabled(GetDlgItem(d, IDC_SET_BACKGROUND)) != FALSE;
                                 restore = IsWindowEnabled(GetDlgItem(d, IDC_RESTORE_BACKGROUND)) != FALSE;
                                 click(d, IDCANCEL);
                               }}});
    EXPECT_FALSE(set);
    EXPECT_EQ(restore, pictureThere);
  }
  // A stack of two pages is no background either.
  writePage(folder.file("a.bmp"), 40, 30, 24, 100);
  addStack("Two", {page("a", folder.file("a.bmp")), page("b", folder.file("a.bmp"))});
  bool set = true;
  run(ID_IMAGE_BACKGROUND, {{"Set Custom Background", [&](HWND d) {
                               set = IsWindowEnabled(GetDlgItem(d, IDC_SET_BACKGROUND)) != FALSE;
                               click(d, IDCANCEL);
                             }}});
  EXPECT_FALSE(set);
}

TEST_F(CustomBackground, SetWritesTheWorkAreaPictureAndAFailureKeepsTheOldOne) {
  writePage(folder.file("photo.bmp"), 400, 300, 24, 100);
  addStack("Photo", {page("Photo", folder.file("photo.bmp"))});
  std::string title, dimensions, colours;
  run(ID_IMAGE_BACKGROUND, {{"Set Custom Background", [&](HWND d) {
                               title = itemText(d, IDC_BACK_TITLE);
                               dimensions = itemText(d, IDC_BACK_DIMENSIONS);
                               colours = itemText(d, IDC_BACK_COLOURS);
                               showAndShoot(d, "custom-background.bmp");
                               click(d, IDC_SET_BACKGROUND);
                             }}});
  EXPECT_EQ(title, "Photo");
  EXPECT_EQ(dimensions, "400 x 300 pixels");
  EXPECT_EQ(colours, "Millions\n(24 bits per pixel)");
  EXPECT_TRUE(boxes.empty());
  RECT work = {};
  // The work area leaves out the taskbar, so it may be smaller than the screen.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  ASSERT_TRUE(TempFolder::exists(backgroundFile()));
  BITMAPINFOHEADER written = {};
  ASSERT_EQ(IMGLOW_get_fileinfo(backgroundFile().c_str(), &written), 0);
  // Filled and cut to the work area.
  EXPECT_EQ(written.biWidth, work.right - work.left);
  // The height in a bitmap header is negative when the rows run top down, hence the absolute
  // value.
  EXPECT_EQ(std::abs(written.biHeight), work.bottom - work.top);
  // The frame holds the new picture and fits itself to it.
  EXPECT_EQ(backgroundSize().cx, written.biWidth);
  // The limit allows for the frame on both sides: a picture 1920 wide with frame borders of 4
  // gives 1928.
  EXPECT_EQ(frame->maxTrackSize.cx, written.biWidth + 2 * GetSystemMetrics(SM_CXFRAME));

  // A full disk: the message, and the old picture byte for byte.
  const Bytes before = TempFolder::readFile(backgroundFile());
  // Makes the image library's next save fail with -9, which the program reports as a full disk.
  WritePrivateProfileStringA("Faults", "NextSave", "-9", imageSettings.c_str());
  run(ID_IMAGE_BACKGROUND, {{"Set Custom Background", [&](HWND d) { click(d, IDC_SET_BACKGROUND); }}});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not save to the disk - Disk is full.");
  // Together with the count below, this shows that a failed save touches neither the old picture
  // nor leaves a partial file behind.
  EXPECT_EQ(TempFolder::readFile(backgroundFile()), before);
  EXPECT_EQ(temporaryFilesInProgramFolder(), 0);

  // Restore: the file goes and the built-in picture comes back.
  run(ID_IMAGE_BACKGROUND, {{"Set Custom Background", [&](HWND d) { click(d, IDC_RESTORE_BACKGROUND); }}});
  EXPECT_FALSE(TempFolder::exists(backgroundFile()));
  // The test loads its own copy to compare sizes, and deletes it because app.background holds a
  // separate handle.
  HBITMAP builtIn = app.LoadBitmapResource("BACK", nullptr);
  BITMAP info = {};
  GetObjectA(builtIn, sizeof info, &info);
  DeleteObject(builtIn);
  EXPECT_EQ(backgroundSize().cx, info.bmWidth);
  EXPECT_EQ(backgroundSize().cy, info.bmHeight);
}

TEST_F(CustomBackground, APictureThatCannotTakeTheOldOnesPlaceLeavesTheOldOneWhole) {
  writePage(folder.file("photo.bmp"), 400, 300, 24, 100);
  addStack("Photo", {page("Photo", folder.file("photo.bmp"))});
  // Not a picture that could be loaded: the bytes merely have to be recognisable afterwards.
  const Bytes before = {'B', 'M', 'o', 'l', 'd', 0, 1, 2, 3};
  TempFolder::writeFile(backgroundFile(), before);
  // Held open without FILE_SHARE_DELETE: the new picture cannot replace it.
  HANDLE held = CreateFileA(backgroundFile().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  run(ID_IMAGE_BACKGROUND, {{"Set Custom Background", [&](HWND d) { click(d, IDC_SET_BACKGROUND); }}});
  // Released before the comparison, so the fixture can clear the folder afterwards.
  CloseHandle(held);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(TempFolder::readFile(backgroundFile()), before);
  // The new picture had been prepared when the replacement failed, and its temporary file has to
  // go as well.
  EXPECT_EQ(temporaryFilesInProgramFolder(), 0);
}

// Mail ----------------------------------------------------------------------

const std::vector<std::wstring> kSentence = {L"The quick brown fox jumps over the lazy dog."};

// Each attachment takes one blank at the end of the note, and its position is the index of that
// blank. "abc" and two line breaks fill 0 to 4, so two attachments sit at 5 and 6. Without a text
// there is no blank line, and the first blank is at 0.
TEST(MailNote, TextBlankLineAndOneBlankPerAttachment) {
  struct Case {
    const char* text;
    int attachments;
    std::string note;
    std::vector<ULONG> positions;
  };
  const Case cases[] = {
      {"abc", 2, "abc\n\n  ", {5, 6}},
      {nullptr, 1, " ", {0}},
      {"abc", 0, "abc\n\n", {}},
      {nullptr, 0, "", {}},
  };
  for (const Case& c : cases) {
    std::vector<ULONG> positions;
    EXPECT_EQ(MailNoteText(c.text, c.attachments, positions), c.note);
    EXPECT_EQ(positions, c.positions);
  }
}

// Points the MAPI library at settings, an outbox and a log in the test's own folder, so a sent
// mail can be read back as a file and the calls counted.
class Mail : public StackDialogs {
 protected:
  void SetUp() override {
    char previous[16] = "";
    // An absent entry reads as empty, and TearDown then passes null to delete the entry instead of
    // leaving an empty one.
    GetProfileStringA("Mail", "MAPI", "", previous, sizeof previous);
    previousMapi = previous;
    // Written before the document is made; the last test shows that a document created under "0"
    // refuses to mail.
    WriteProfileStringA("Mail", "MAPI", "1");
    // Calls the base of StackDialogs directly, so that class's own set-up is skipped and the
    // document is made further down, once the settings are in place.
    KivAppTest::SetUp();
    settings = folder.file("mapi32.ini");
    outbox = folder.file("outbox");
    log = folder.file("mapi.log");
    WritePrivateProfileStringA("Settings", "Outbox", outbox.c_str(), settings.c_str());
    WritePrivateProfileStringA("Settings", "From", "Desk <desk@kest.example>", settings.c_str());
    SetEnvironmentVariableA("MAPI32_INI", settings.c_str());
    SetEnvironmentVariableA("MAPI32_LOG", log.c_str());
    doc = std::make_unique<CKivDoc>();
    // A plain STATIC window serves as the main window; mailing needs no real frame here.
    frameWindow = CreateWindowA("STATIC", "Tessory", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    frame.Attach(frameWindow);
    app.m_pMainWnd = &frame;
  }
  void TearDown() override {
    doc.reset();
    app.m_pMainWnd = nullptr;
    // Detached before the window is destroyed by its handle, so the CWnd does not hold on to a
    // dead window or destroy it itself.
    frame.Detach();
    DestroyWindow(frameWindow);
    SetEnvironmentVariableA("MAPI32_INI", nullptr);
    SetEnvironmentVariableA("MAPI32_LOG", nullptr);
    WriteProfileStringA("Mail", "MAPI", previousMapi.empty() ? nullptr : previousMapi.c_str());
    KivAppTest::TearDown();
    dropPendingMessages();
  }
  // Lists what the mail command writes to the Temp folder for its attachments; it should be empty
  // again after sending, cancelling or failing.
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> out;
    for (const char* pattern : {"*.RTF", "*.tif"})
      for (const std::string& name : filesIn(std::string(app.tempFolder), pattern)) out.push_back(name);
    return out;
  }
  std::string previousMapi, settings, outbox, log;
  HWND frameWindow = nullptr;
  CWnd frame;
};

TEST_F(Mail, StackGoesOutWithItsTextAnRtfAndTheTiffOfItsPages) {
  ASSERT_EQ(app.ocrAvailable, 1);
  writePage(folder.file("text.bmp"), 1700, 400, 1, 300, kSentence);
  CImageGroup* stack = addStack("Fox letter", {page("Fox letter", folder.file("text.bmp"))});
  EXPECT_TRUE(doc->CanPerform(0x0488));
  bool image = false, text = false, rtf = false, textEnabled = false;
  std::vector<std::string> attachmentNames;
  // Two windows follow each other inside one command: the program's options, then the compose
  // window of the MAPI library.
  run(ID_FILE_SEND_MAIL, {{"Send Mail", [&](HWND d) {
                             image = IsDlgButtonChecked(d, IDC_MAIL_ATTACH_IMAGE) == BST_CHECKED;
                             text = IsDlgButtonChecked(d, IDC_MAIL_INSERT_TEXT) == BST_CHECKED;
                             rtf = IsDlgButtonChecked(d, IDC_MAIL_ATTACH_RTF) == BST_CHECKED;
                             textEnabled = IsWindowEnabled(GetDlgItem(d, IDC_MAIL_INSERT_TEXT)) != FALSE;
                             showAndShoot(d, "mail-options.bmp");
                             click(d, IDOK);
                           }},
                          {"New Message", [&](HWND d) {
                             for (int i = 0; i < 2; ++i) {
                               char name[MAX_PATH] = {};
                               SendDlgItemMessageA(d, 1005, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name));
                               attachmentNames.push_back(name);
                             }
                             SetDlgItemTextA(d, 1001, "friend@kest.example");
                             showAndShoot(d, "mail-compose.bmp");
                             click(d, IDOK);
                           }}});
  EXPECT_TRUE(image && text && rtf && textEnabled);
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  EXPECT_TRUE(doc->lastActionCompleted);
  const std::vector<std::string> mails = filesIn(outbox, "*.eml");
  ASSERT_EQ(mails.size(), 1u);
  const MailFile mailFile = readMailFile(outbox + "\\" + mails[0]);
  EXPECT_EQ(headerValue(mailFile.headers, "Subject"), "Fox letter");
  EXPECT_EQ(headerValue(mailFile.headers, "To"), "friend@kest.example");
  // The parts come in a fixed order: the note, the RTF, the TIFF.
  ASSERT_EQ(mailFile.parts.size(), 3u);
  EXPECT_NE(mailFile.parts[0].body.find("quick brown"), std::string::npos) << mailFile.parts[0].body;
  // The body starts with the text.
  EXPECT_EQ(mailFile.parts[0].body.rfind("The quick", 0), 0u) << mailFile.parts[0].body;
  ASSERT_EQ(attachmentNames.size(), 2u);
  EXPECT_EQ(attachmentNames[0].substr(attachmentNames[0].size() - 4), ".RTF");
  EXPECT_EQ(attachmentNames[1].substr(attachmentNames[1].size() - 4), ".tif");
  EXPECT_NE(mailFile.parts[1].headers.find("application/rtf"), std::string::npos);
  EXPECT_EQ(mailFile.parts[1].body.rfind("{\\rtf", 0), 0u);
  EXPECT_NE(mailFile.parts[1].body.find("lazy"), std::string::npos);
  EXPECT_NE(mailFile.parts[2].headers.find("image/tiff"), std::string::npos);
  // The TIFF holds the stack's page.
  const std::string tiff = folder.file("back.tif");
  // The attachment goes back to a file, because the image library loads from a path.
  TempFolder::writeFile(tiff, Bytes(mailFile.parts[2].body.begin(), mailFile.parts[2].body.end()));
  EXPECT_EQ(IMG_image_count(tiff.c_str()), 1);
  const int sent = IMG_load_file(tiff.c_str());
  ASSERT_GE(sent, 0);
  int32_t w = 0, h = 0, bits = 0, ow = 0, oh = 0, obits = 0;
  HGLOBAL sentDib = IMG_get_dib(sent, &w, &h, &bits);
  HGLOBAL ownDib = IMG_get_dib(stack->GetFirstPage()->EnsureLoaded(), &ow, &oh, &obits);
  EXPECT_EQ(w, ow);
  EXPECT_EQ(h, oh);
  EXPECT_EQ(bits, obits);
  const auto* a = static_cast<const BITMAPINFOHEADER*>(GlobalLock(sentDib));
  const auto* b = static_cast<const BITMAPINFOHEADER*>(GlobalLock(ownDib));
  // The page is 1700 x 400 at 1 bit: 216 bytes a row, 86400 in all.
  const size_t rows = static_cast<size_t>((w * bits + 31) / 32 * 4) * h;
  // Two palette entries at 1 bit take 8 bytes, so the pixels start at 48. They alone are compared;
  // header and palette may differ.
  const size_t paletteBytes = (bits <= 8 ? (1u << bits) : 0) * 4;
  const auto* aBits = reinterpret_cast<const unsigned char*>(a) + 40 + paletteBytes;
  const auto* bBits = reinterpret_cast<const unsigned char*>(b) + 40 + paletteBytes;
  EXPECT_EQ(memcmp(aBits, bBits, rows), 0);
  GlobalUnlock(sentDib);
  GlobalUnlock(ownDib);
  // Only the image loaded for the comparison is deleted; the other one belongs to the stack's
  // page.
  IMG_delete_image(sent);
  EXPECT_TRUE(temporaryFiles().empty());

  // A second send keeps the session; Cancel in the compose window sends
  // nothing and is no failure.
  run(ID_FILE_SEND_MAIL, {{"Send Mail", [&](HWND d) { click(d, IDOK); }},
                          {"New Message", [&](HWND d) { click(d, IDCANCEL); }}});
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(doc->lastActionCompleted);
  EXPECT_EQ(filesIn(outbox, "*.eml").size(), 1u);
  EXPECT_TRUE(temporaryFiles().empty());
  int logons = 0;
  // The comparison yields 0 or 1, so the sum counts the log lines that begin with a logon.
  for (const std::string& call : standin::readCallLog(log)) logons += call.rfind("MAPILogon(", 0) == 0;
  // One logon for two sends: the session opened by the first is used again.
  EXPECT_EQ(logons, 1);
  EXPECT_EQ(GetPrivateProfileIntA("SendMail", "TXT", -1, profile.c_str()), 1);
}

TEST_F(Mail, UnwritableOutboxCannotSendAndWithoutMapiTheCommandIsOff) {
  writePage(folder.file("a.bmp"), 80, 60, 24, 100);
  addStack("Picture", {page("Picture", folder.file("a.bmp"))});
  // Without recognition there is no text to offer, so both text options must be off and disabled
  // while the image option stays on.
  app.ocrAvailable = 0;
  // A file takes the name of the folder above the outbox, so that the outbox cannot be created and
  // sending fails.
  TempFolder::writeFile(folder.file("blocked"), {1});
  WritePrivateProfileStringA("Settings", "Outbox", folder.file("blocked\\outbox").c_str(), settings.c_str());
  bool text = true, textEnabled = true, image = false;
  run(ID_FILE_SEND_MAIL, {{"Send Mail", [&](HWND d) {
                             text = IsDlgButtonChecked(d, IDC_MAIL_INSERT_TEXT) == BST_CHECKED ||
                                    IsDlgButtonChecked(d, IDC_MAIL_ATTACH_RTF) == BST_CHECKED;
                             textEnabled = IsWindowEnabled(GetDlgItem(d, IDC_MAIL_INSERT_TEXT)) ||
                                           IsWindowEnabled(GetDlgItem(d, IDC_MAIL_ATTACH_RTF));
                             image = IsDlgButtonChecked(d, IDC_MAIL_ATTACH_IMAGE) == BST_CHECKED;
                             click(d, IDOK);
                           }},
                          {"New Message", [&](HWND d) {
                             SetDlgItemTextA(d, 1001, "friend@kest.example");
                             click(d, IDOK);
                           }}});
  EXPECT_FALSE(text);
  EXPECT_FALSE(textEnabled);
  EXPECT_TRUE(image);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Could not send mail."}));
  EXPECT_FALSE(doc->lastActionCompleted);
  // The attachments are removed after a failed send too.
  EXPECT_TRUE(temporaryFiles().empty());

  doc.reset();
  WriteProfileStringA("Mail", "MAPI", "0");
  // A new document is made because the setting has changed. It gets a selected stack again, so the
  // refusal comes from the setting and not from an empty desktop.
  doc = std::make_unique<CKivDoc>();
  addStack("Picture", {page("Picture", folder.file("a.bmp"))});
  EXPECT_FALSE(doc->CanPerform(0x0488));
  EXPECT_FALSE(doc->DoMail());
}

}  // namespace
