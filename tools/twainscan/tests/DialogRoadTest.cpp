// The scanner dialog as a TWAIN application meets it: through our source
// manager, the package's data source and engine, the driver and the
// emulated scanner, with the dialog shown in the application's process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "JobFile.h"
#include "ScannerControl.h"
#include "TempFolder.h"
#include "TestSheets.h"
#include "ToolSupport.h"
#include "TwainTestSupport.h"

namespace {

const char kSource[] = "Lintra Twain Module 32(Epp Mode)";
const char kCaption[] = "Lintra TWAIN Module 32-bit (EPP mode)";
// The function button's message to the dialog: 1 Scan, 2 Preview, 4 Close.
const UINT kFunButton = 1002;

std::string installedIni() {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\twain_32\\kest\\data\\kest32.ini";
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(::tolower(c)); });
  return text;
}

// A gray job file of the package's scanner, over the top-left 1.6 x 0.8 inch.
void writeJob(const std::string& path, const char* title, uint16_t dpi, bool current, bool checked) {
  JobFileHead head = {};
  head.header = MakeTaggedFileHeader(TAGGED_FILE_JOB, TAGGED_FILE_JOB_MARK);
  std::strncpy(head.title, title, sizeof head.title - 1);
  head.flags = (current ? uint32_t(CJobFile::JobCurrent) : 0u) | (checked ? uint32_t(CJobFile::JobChecked) : 0u);
  SetDefaultSettings(&head.settings);
  head.settings.scannerType = 5;
  head.settings.resolution = dpi;
  head.settings.frameLeft = head.settings.frameTop = 0;
  head.settings.frameRight = 1600;
  head.settings.frameBottom = 800;
  for (uint16_t& count : head.pointCounts) count = 2;
  std::vector<unsigned char> bytes(sizeof head);
  std::memcpy(bytes.data(), &head, sizeof head);
  for (int c = 0; c < 4; ++c)
    for (uint32_t v : {0u, 0u, 255u, 255u}) bytes.insert(bytes.end(), {uint8_t(v), 0, 0, 0});
  TempFolder::writeFile(path, bytes);
}

struct Job {
  const char* title;
  uint16_t dpi;
};
// The current job (unchecked) and two checked ones, each at its own
// resolution.
const Job kJobs[] = {{"Current", 100}, {"Second", 150}, {"Third", 200}};

class DialogRoad : public testing::Test {
 protected:
  void SetUp() override {
    KestReset();
    ini = installedIni();
    hadIni = GetFileAttributesA(ini.c_str()) != INVALID_FILE_ATTRIBUTES;
    savedIni = TempFolder::readFile(ini);
    // A fresh settings file over a work folder of the test's own.
    DeleteFileA(ini.c_str());
    WritePrivateProfileStringA("Driver", "Settle Time", "0", ini.c_str());
    // An empty feeder is told after a short wait rather than the user's
    // fifteen seconds; every sheet a test scans is loaded before its scan.
    WritePrivateProfileStringA("Driver", "Paper Timeout", "300", ini.c_str());
    WritePrivateProfileStringA("Path", "WorkPath", (work.path() + "\\").c_str(), ini.c_str());
  }
  void TearDown() override {
    if (enabled) app.disable(source);
    if (opened) app.close(source);
    if (managerOpen) app.closeDsm();
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());  // flush the cache
    if (hadIni)
      TempFolder::writeFile(ini, savedIni);
    else
      DeleteFileA(ini.c_str());
  }

  std::string iniValue(const char* section, const char* key) {
    char text[MAX_PATH] = "";
    GetPrivateProfileStringA(section, key, "", text, sizeof text, ini.c_str());
    return text;
  }
  void writeJobs() {
    for (int i = 0; i < 3; ++i)
      writeJob(work.file("tarv0" + std::to_string(i) + ".job"), kJobs[i].title, kJobs[i].dpi, i == 0, i != 0);
  }
  static void loadSheets(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(loadTestSheet(4, 4, 200, 200, 200, {})) << KestLastError();
  }

  void openSource() {
    ASSERT_TRUE(app.loaded());
    ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
    managerOpen = true;
    ASSERT_EQ(app.open(kSource, source), TWRC_SUCCESS) << app.condition();
    opened = true;
  }
  TW_UINT16 setOneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, GlobalAlloc(GHND, sizeof(TW_ONEVALUE))};
    auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(capability.hContainer));
    value->ItemType = type;
    value->Item = item;
    GlobalUnlock(capability.hContainer);
    const TW_UINT16 rc = app.call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    GlobalFree(capability.hContainer);
    return rc;
  }
  HWND enableWithUi() {
    if (app.enable(source, true) != TWRC_SUCCESS) return nullptr;
    enabled = true;
    return FindWindowA(nullptr, kCaption);
  }

  // The application's loop: every message goes to MSG_PROCESSEVENT until
  // the source hands out a notice. A notice queued while the source itself
  // dispatched the wake-up is fetched by the next event, so an idle loop
  // wakes itself.
  TW_UINT16 waitForNotice(DWORD milliseconds = 30000) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
      MSG message;
      if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        PostMessageA(app.window, WM_NULL, 0, 0);
        Sleep(5);
        continue;
      }
      TW_UINT16 notice = MSG_NULL;
      if (app.processEvent(source, message, notice) == TWRC_DSEVENT) {
        if (notice != MSG_NULL) return notice;
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    return MSG_NULL;
  }

  // One file transfer into path; the pending count after it.
  TW_UINT16 transferFile(const std::string& path, TW_UINT16* pending) {
    TW_SETUPFILEXFER setup{};
    std::strncpy(setup.FileName, path.c_str(), sizeof setup.FileName - 1);
    setup.Format = TWFF_BMP;
    setup.VRefNum = -1;
    TW_UINT16 rc = app.call(&source, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
    if (rc != TWRC_SUCCESS) return rc;
    rc = app.call(&source, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    TW_PENDINGXFERS ended{};
    if (app.call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &ended) != TWRC_SUCCESS) return TWRC_FAILURE;
    *pending = ended.Count;
    return rc;
  }

  // The jobs' titles in the job manager's list, which is the batch's order.
  std::vector<std::string> jobListOrder(HWND dialog) {
    SendMessageA(dialog, WM_COMMAND, 124, 0);
    HWND manager = FindWindowA(nullptr, "Job Manager");
    std::vector<std::string> titles;
    if (!manager) return titles;
    HWND list = GetDlgItem(manager, 211);
    const int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[64] = "";
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      titles.push_back(text);
    }
    ShowWindow(manager, SW_HIDE);
    return titles;
  }

  // Scan pressed, then one page taken by file transfer for each size
  // expected: every page of its size, MSG_ENDXFER giving the counts.
  void expectScan(HWND dialog, const std::vector<SIZE>& sizes, const std::vector<TW_UINT16>& counts) {
    SendMessageA(dialog, kFunButton, 1, 0);
    ASSERT_EQ(waitForNotice(), MSG_XFERREADY);
    std::vector<TW_UINT16> got;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::string path = fullPath(("dialog_road_page" + std::to_string(i) + ".bmp").c_str());
      DeleteFileA(path.c_str());
      TW_UINT16 pending = 0x1234;
      ASSERT_EQ(transferFile(path, &pending), TWRC_XFERDONE) << "page " << i << " condition " << app.condition(&source);
      got.push_back(pending);
      Bmp bmp;
      ASSERT_TRUE(loadBmp(path, bmp)) << path;
      EXPECT_EQ(bmp.width, sizes[i].cx) << "page " << i;
      EXPECT_EQ(bmp.height, sizes[i].cy) << "page " << i;
      DeleteFileA(path.c_str());
    }
    EXPECT_EQ(got, counts);
  }

  // The page size of each job in the batch's order: the current job, then
  // the others as the job list holds them.
  std::vector<SIZE> expectedSizes(const std::vector<std::string>& order) {
    std::map<std::string, uint16_t> dpi;
    for (const Job& j : kJobs) dpi[j.title] = j.dpi;
    std::vector<std::string> batch = {kJobs[0].title};
    for (const std::string& title : order)
      if (title != kJobs[0].title) batch.push_back(title);
    std::vector<SIZE> sizes;
    for (const std::string& title : batch) sizes.push_back(SIZE{16 * dpi[title] / 10, 8 * dpi[title] / 10});
    return sizes;
  }

  // The three jobs, sheets in the feeder, a session that asks for count
  // images by file transfer and shows the dialog: the dialog, and the page
  // sizes of the whole batch in its order.
  HWND startBatch(int sheets, TW_UINT16 count, std::vector<SIZE>* batch) {
    writeJobs();
    loadSheets(sheets);
    openSource();
    if (!opened || setOneValue(CAP_XFERCOUNT, TWTY_INT16, count) != TWRC_SUCCESS ||
        setOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE) != TWRC_SUCCESS) {
      ADD_FAILURE() << "negotiation failed";
      return nullptr;
    }
    HWND dialog = enableWithUi();
    if (!dialog) return nullptr;
    const std::vector<std::string> order = jobListOrder(dialog);
    EXPECT_EQ(order.size(), 3u);
    *batch = expectedSizes(order);
    return dialog;
  }

  static void expectPlaced(HWND dialog, int id, int x, int y, int w, int h) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, x) << id;
    EXPECT_EQ(r.top, y) << id;
    if (w) {
      EXPECT_EQ(r.right - r.left, w) << id;
      EXPECT_EQ(r.bottom - r.top, h) << id;
    }
  }

  TempFolder work;
  std::string ini;
  bool hadIni = false;
  std::vector<unsigned char> savedIni;
  twaintest::TestApp app{"Dialog road"};
  TW_IDENTITY source = {};
  bool managerOpen = false, opened = false, enabled = false;
};

int visibleWindowsCaptioned(const char* caption) {
  struct Search {
    const char* caption;
    int count;
  } search = {caption, 0};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        char text[128] = "";
        GetWindowTextA(window, text, sizeof text);
        if (IsWindowVisible(window) && std::strcmp(text, s->caption) == 0) ++s->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}

TEST_F(DialogRoad, EnablingShowsTheDialogAndItsCloseRequestsReachTheApplication) {
  openSource();
  HWND dialog = enableWithUi();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(visibleWindowsCaptioned(kCaption), 1);
  // The size of the skin with the frame around it, in the middle of the screen.
  BITMAP skin = {};
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleA("VEMOEZ32.dll"), MAKEINTRESOURCEA(340), IMAGE_BITMAP, 0, 0, 0));
  ASSERT_NE(bitmap, nullptr);
  GetObjectA(bitmap, sizeof skin, &skin);
  DeleteObject(bitmap);
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.right - r.left, skin.bmWidth + 1);
  EXPECT_EQ(r.bottom - r.top, skin.bmHeight + 27);
  EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
  EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2);
  expectPlaced(dialog, 111, 157, 26, 32, 31);
  expectPlaced(dialog, 114, 250, 26, 32, 31);
  expectPlaced(dialog, 169, 257, 182, 0, 0);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 169)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 360)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 362)));

  // Enabled (state 5): enabling again is out of sequence, disabling hides.
  EXPECT_EQ(app.enable(source, true), TWRC_FAILURE);
  EXPECT_EQ(app.condition(&source), TWCC_SEQERROR);
  ASSERT_EQ(app.disable(source), TWRC_SUCCESS);
  enabled = false;
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_EQ(enableWithUi(), dialog);
  EXPECT_TRUE(IsWindowVisible(dialog));

  // Close on the function button, the caption's close box and command 108
  // each ask the application to close the source; the dialog stays.
  const struct {
    UINT message;
    WPARAM wParam;
  } closes[] = {{kFunButton, 4}, {WM_CLOSE, 0}, {WM_COMMAND, 108}};
  for (const auto& c : closes) {
    SCOPED_TRACE(c.message);
    SendMessageA(dialog, c.message, c.wParam, 0);
    EXPECT_EQ(waitForNotice(), MSG_CLOSEDSREQ);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog));
  }

  RECT last;
  GetWindowRect(dialog, &last);
  ASSERT_EQ(app.disable(source), TWRC_SUCCESS);
  enabled = false;
  ASSERT_EQ(app.close(source), TWRC_SUCCESS);
  opened = false;
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(iniValue("Preview", "Prev Tool"), "2");
  EXPECT_EQ(iniValue("Preference", "Paper Size"), "4054");
  EXPECT_EQ(iniValue("Preference", "Open Status"), "1");
  char window[64];
  std::snprintf(window, sizeof window, "1 %d %d %d %d", int(last.left), int(last.top), int(last.right),
                int(last.bottom));
  EXPECT_EQ(iniValue("Window", "VemoEZ Window"), window);
  // The one job a fresh work folder gets.
  EXPECT_EQ(lower(iniValue("Preference", "Current Job")), lower(work.file("tarv00.job")));
}

TEST_F(DialogRoad, ABatchOfCheckedJobsArrivesByFileTransfer) {
  std::vector<SIZE> batch;
  HWND dialog = startBatch(3, 0xFFFF, &batch);
  ASSERT_NE(dialog, nullptr);
  expectScan(dialog, batch, {0xFFFF, 0xFFFF, 0});
}

// The count an application asks for is also where the engine keeps the
// pending count: once a Scan has used it up, the next Scan of the same
// session runs the whole batch.
TEST_F(DialogRoad, OneImageAskedForIsOneImageOnlyUntilTheCountIsSpent) {
  std::vector<SIZE> batch;
  HWND dialog = startBatch(4, 1, &batch);
  ASSERT_NE(dialog, nullptr);
  expectScan(dialog, {batch[0]}, {0});
  expectScan(dialog, batch, {0xFFFF, 0xFFFF, 0});
}

// Answers every message box of the thread with OK once it shows, noting
// its text.
std::vector<std::string>* boxesAnswered = nullptr;

BOOL CALLBACK longestText(HWND child, LPARAM data) {
  auto* longest = reinterpret_cast<std::string*>(data);
  char text[256] = "";
  GetWindowTextA(child, text, sizeof text);
  if (std::strlen(text) > longest->size()) *longest = text;
  return TRUE;
}

BOOL CALLBACK answerBoxWindow(HWND window, LPARAM) {
  char name[32] = "";
  GetClassNameA(window, name, sizeof name);
  char caption[128] = "";
  GetWindowTextA(window, caption, sizeof caption);
  if (!IsWindowVisible(window) || std::strcmp(name, "#32770") != 0 || std::strcmp(caption, kCaption) == 0)
    return TRUE;
  std::string text;
  EnumChildWindows(window, longestText, reinterpret_cast<LPARAM>(&text));
  boxesAnswered->push_back(text);
  PostMessageA(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK answerBoxes(HWND, UINT, UINT_PTR, DWORD) {
  if (boxesAnswered) EnumThreadWindows(GetCurrentThreadId(), answerBoxWindow, 0);
}

// A batch with fewer sheets than checked jobs: the pages of the sheets
// arrive, the end of the last one says that no page is pending (the next
// job's scan could not start for want of paper, and the user was told), and
// the session goes on: the dialog stays, and once paper is loaded its Scan
// delivers again.
TEST_F(DialogRoad, ABatchShortOfSheetsEndsWithNothingPendingAndTheDialogStays) {
  std::vector<SIZE> batch;
  HWND dialog = startBatch(2, 0xFFFF, &batch);
  ASSERT_NE(dialog, nullptr);
  std::vector<std::string> answered;
  boxesAnswered = &answered;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, answerBoxes);
  SendMessageA(dialog, kFunButton, 1, 0);
  ASSERT_EQ(waitForNotice(), MSG_XFERREADY);
  std::vector<TW_UINT16> counts;
  const std::string path = fullPath("dialog_road_short.bmp");
  for (int i = 0; i < 2; ++i) {
    TW_UINT16 pending = 0x1234;
    EXPECT_EQ(transferFile(path, &pending), TWRC_XFERDONE) << "page " << i << " condition " << app.condition(&source);
    counts.push_back(pending);
    Bmp bmp;
    EXPECT_TRUE(loadBmp(path, bmp)) << "page " << i;
    DeleteFileA(path.c_str());
  }
  EXPECT_EQ(counts, (std::vector<TW_UINT16>{0xFFFF, 0}));
  EXPECT_EQ(answered, std::vector<std::string>{"Out of paper, please load paper sheets."});
  EXPECT_TRUE(IsWindowVisible(dialog));

  loadSheets(1);
  SendMessageA(dialog, kFunButton, 1, 0);
  ASSERT_EQ(waitForNotice(), MSG_XFERREADY);
  TW_UINT16 pending = 0x1234;
  EXPECT_EQ(transferFile(path, &pending), TWRC_XFERDONE) << app.condition(&source);
  Bmp bmp;
  EXPECT_TRUE(loadBmp(path, bmp));
  DeleteFileA(path.c_str());
  EXPECT_EQ(pending, 0);
  EXPECT_TRUE(IsWindowVisible(dialog));
  KillTimer(nullptr, timer);
  boxesAnswered = nullptr;
}

// What the application does from a message of its window that the source
// dispatches while it waits for the scanner before the next page: it
// disables and closes the source, and notes what it was answered.
struct CloseFromInside {
  twaintest::TestApp* app;
  TW_IDENTITY* source;
  WNDPROC original;
  TW_UINT16 disabled = 0xFFFF, closed = 0xFFFF, disableCondition = 0xFFFF, closeCondition = 0xFFFF;
  bool dialogThere = false;
};
CloseFromInside* closeFromInside = nullptr;
const UINT kCloseTheSource = WM_APP + 7;

LRESULT CALLBACK closingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CloseFromInside& c = *closeFromInside;
  if (message != kCloseTheSource) return CallWindowProcA(c.original, window, message, wParam, lParam);
  c.disabled = c.app->disable(*c.source);
  c.disableCondition = c.app->condition(c.source);
  c.closed = c.app->close(*c.source);
  c.closeCondition = c.app->condition(c.source);
  c.dialogThere = IsWindow(FindWindowA(nullptr, kCaption)) != FALSE;
  return 0;
}

// An application that closes the source from a message its window gets
// while the source waits before the next page is told that the close is
// out of sequence, since its MSG_ENDXFER has not returned; the dialog that
// waits stays. Once the call has returned it ends the session as ever: the
// dialog goes and the driver with it.
TEST_F(DialogRoad, ACloseFromInsideTheWaitForTheNextPageWaitsForTheCallToReturn) {
  std::vector<SIZE> batch;
  HWND dialog = startBatch(3, 0xFFFF, &batch);
  ASSERT_NE(dialog, nullptr);
  SendMessageA(dialog, kFunButton, 1, 0);
  ASSERT_EQ(waitForNotice(), MSG_XFERREADY);
  const std::string path = fullPath("dialog_road_inside.bmp");
  TW_SETUPFILEXFER setup{};
  std::strncpy(setup.FileName, path.c_str(), sizeof setup.FileName - 1);
  setup.Format = TWFF_BMP;
  ASSERT_EQ(app.call(&source, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  ASSERT_EQ(app.call(&source, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  DeleteFileA(path.c_str());

  CloseFromInside inside{&app, &source,
                         reinterpret_cast<WNDPROC>(GetWindowLongPtrA(app.window, GWLP_WNDPROC))};
  closeFromInside = &inside;
  SetWindowLongPtrA(app.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(closingWindow));
  PostMessageA(app.window, kCloseTheSource, 0, 0);
  TW_PENDINGXFERS ended{};
  EXPECT_EQ(app.call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &ended), TWRC_SUCCESS);
  SetWindowLongPtrA(app.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inside.original));
  closeFromInside = nullptr;
  EXPECT_EQ(inside.disabled, TWRC_FAILURE);
  EXPECT_EQ(inside.disableCondition, TWCC_SEQERROR);
  EXPECT_EQ(inside.closed, TWRC_FAILURE);
  EXPECT_EQ(inside.closeCondition, TWCC_SEQERROR);
  EXPECT_TRUE(inside.dialogThere);
  EXPECT_EQ(ended.Count, 0xFFFF);
  EXPECT_TRUE(IsWindow(dialog));

  TW_PENDINGXFERS reset{};
  EXPECT_EQ(app.call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset), TWRC_SUCCESS);
  EXPECT_EQ(app.disable(source), TWRC_SUCCESS);
  enabled = false;
  EXPECT_EQ(app.close(source), TWRC_SUCCESS);
  opened = false;
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(GetModuleHandleA("VEMOA4.dll"), nullptr);
}

// The user of the scanner dialog in twainscan's process: finds the dialog
// by its caption, presses Scan, waits until the first page's file is
// complete, presses Close.
void scanThenClose(const std::string& page) {
  HWND dialog = nullptr;
  for (int i = 0; i < 600 && !dialog; ++i) {
    dialog = FindWindowA(nullptr, kCaption);
    if (!dialog) Sleep(50);
  }
  if (!dialog) return;
  PostMessageA(dialog, kFunButton, 1, 0);
  size_t last = 0;
  for (int i = 0, steady = 0; i < 600 && steady < 6; ++i) {
    Sleep(50);
    const size_t size = TempFolder::readFile(page).size();
    steady = size > 0 && size == last ? steady + 1 : 0;
    last = size;
  }
  PostMessageA(dialog, kFunButton, 4, 0);
}

TEST_F(DialogRoad, AFreshApplicationAskingForOneImageGetsOneFromTheBatch) {
  writeJobs();
  loadSheets(3);
  const std::string output = fullPath("dialog_road_one.bmp");
  const std::string first = fullPath("dialog_road_one-1.bmp"), second = fullPath("dialog_road_one-2.bmp");
  DeleteFileA(first.c_str());
  DeleteFileA(second.c_str());
  std::thread user(scanThenClose, first);
  // The driver in twainscan's process sends its watch-dog broadcast to every
  // top-level window, this process's too: their thread keeps answering.
  ToolRun run;
  std::atomic<bool> finished{false};
  std::thread tool([&] {
    run = runTwainScan("\"" + output + "\" --source \"" + kSource +
                       "\" --mode file --pixel gray --dpi 100 --timeout 60 --ui --count 1");
    finished = true;
  });
  while (!finished) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  tool.join();
  user.join();
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_NE(run.out.find(first), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(second), std::string::npos) << run.out;
  Bmp bmp;
  EXPECT_TRUE(loadBmp(first, bmp));
  EXPECT_EQ(GetFileAttributesA(second.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA(first.c_str());
  EXPECT_EQ(KestSheetCount(), 2);
}

}  // namespace
