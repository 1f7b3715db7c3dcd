#include "ScanTestSupport.h"

#include <utility>

#include "DriverSession.h"
#include "ImageTransfers.h"
#include "ScannerDialogHooks.h"
#include "ScannerDialogWindow.h"
#include "TransferState.h"

namespace {

using ScanSession = ScanSessionFixture;

TEST_F(ScanSession, OpensOnAnEmptyWorkFolderAndLeavesTheFirstJobAtClose) {
  open();
  EXPECT_EQ(sessionOpen, 5);
  ASSERT_NE(currentSettings, nullptr);
  ASSERT_NE(capabilityRecord.resolutionList, nullptr);
  EXPECT_EQ(capabilityRecord.resolutionList[0], 1);
  EXPECT_EQ(capabilityRecord.resolutionList[4799], 4800);
  EXPECT_EQ(capabilityRecord.brightnessList[0], -100);
  EXPECT_EQ(capabilityRecord.contrastList[200], 100);
  EXPECT_EQ(TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(theJobList, nullptr);
  EXPECT_EQ(capabilityRecord.resolutionList, nullptr);
  EXPECT_EQ(driverModule, nullptr);
  EXPECT_EQ(GetFileAttributesA(work.file("tarv00.job").c_str()) != INVALID_FILE_ATTRIBUTES, true);
  char path[MAX_PATH] = "";
  GetPrivateProfileStringA("Path", "WorkPath", "", path, MAX_PATH, iniFolder.file("kest32.ini").c_str());
  EXPECT_STRNE(path, "");
  // A second session loads the driver again.
  open();
  EXPECT_NE(driverModule, nullptr);
  EXPECT_NE(capabilityRecord.resolutionList, nullptr);
}

TEST_F(ScanSession, InitForcesDeviceTypeFiveAndCarriesTheMaterialFlag) {
  open();
  initRecord.deviceType = 4;
  initRecord.deviceFlags = 0xFFFF;
  theIniSettings.SetMaterial(1);
  DriverCall(initRecord);
  EXPECT_EQ(initRecord.deviceType, 5);  // the driver answers 5 for the forced type
  EXPECT_EQ(environmentPair[1], 1);
  theIniSettings.SetMaterial(0);
  EXPECT_EQ(InitScanner(nullptr, TRUE), 1);
}

TEST_F(ScanSession, GreyJobDeliversANativeBitmapOfTheFrame) {
  loadSheet(4, 4, 200, 200, 200);
  open();
  greyJob(300, 1000, 1000, 3000, 3000);
  ASSERT_EQ(enable(), 1u);
  EXPECT_EQ(notifyCalls(), 1);
  EXPECT_EQ(notifyLastCode(), 1);

  TW_IMAGEINFO info = {};
  TW_ImageInfoMsg(&info);
  EXPECT_EQ(info.ImageWidth, 600);
  EXPECT_EQ(info.ImageLength, 600);
  EXPECT_EQ(info.BitsPerPixel, 8);
  EXPECT_EQ(info.SamplesPerPixel, 1);
  EXPECT_EQ(info.PixelType, TWPT_GRAY);
  EXPECT_EQ(info.XResolution.Whole, 300);

  HGLOBAL dib = nullptr;
  DsEntryArgs args = {};
  args.data = &dib;
  ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_XFERDONE);
  ASSERT_NE(dib, nullptr);
  const uint8_t* bits = static_cast<const uint8_t*>(GlobalLock(dib));
  BITMAPINFOHEADER h;
  std::memcpy(&h, bits, sizeof h);
  EXPECT_EQ(h.biWidth, 600);
  EXPECT_EQ(h.biHeight, 600);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biSizeImage, 360000u);
  EXPECT_EQ(h.biXPelsPerMeter, 11811);
  EXPECT_EQ(h.biClrUsed, 256u);
  const RGBQUAD* palette = reinterpret_cast<const RGBQUAD*>(bits + sizeof h);
  EXPECT_EQ(palette[77].rgbRed, 77);
  EXPECT_EQ(palette[77].rgbBlue, 77);
  const uint8_t* rows = bits + sizeof h + 1024;
  // The sheet's level comes back, give or take the sensor's ripple.
  size_t off = 0;
  for (size_t i = 0; i < 360000; ++i) off += std::abs(rows[i] - 200) > 2;
  EXPECT_EQ(off, 0u) << "first pixel " << int(rows[0]);
  GlobalUnlock(dib);
  GlobalFree(dib);
  // The page is gone: a second transfer has nothing to deliver.
  dib = nullptr;
  EXPECT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_FAILURE);
  EXPECT_EQ(dib, nullptr);
  EXPECT_TRUE(boxes.empty());
}

// A scanning station opens the source for every batch: the libraries loaded
// and freed with each session (the driver, the device behind it) must give
// back what they take, or the process runs out after a thousand batches. A
// process has 1088 thread-local-storage indexes, the first thing a library's
// runtime would keep: after a few sessions that settle what stays for good,
// not one index may go missing over a hundred more.
int freeTlsIndexes() {
  std::vector<DWORD> taken;
  for (DWORD index; (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(index);
  for (DWORD index : taken) TlsFree(index);
  return int(taken.size());
}

TEST_F(ScanSession, SessionsInOneProcessGiveBackTheirTlsIndexesThenAScan) {
  // The sessions run on a thread of a desktop of their own, so that the
  // driver's watch-dog broadcasts reach no window of the programs running
  // beside this one (and wait for none of them).
  HDESK desktop = CreateDesktopA("KestSessionCycles", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  ASSERT_NE(desktop, nullptr);
  struct Cycles {
    HDESK desktop;
    int settle, counted;
    int freeBefore = 0, freeAfter = 0;
    int failedAt = -1;
  } cycles{desktop, 5, 100};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto& c = *static_cast<Cycles*>(p);
        if (!SetThreadDesktop(c.desktop)) return 1;
        for (int i = 0; i < c.settle + c.counted; ++i) {
          if (i == c.settle) c.freeBefore = freeTlsIndexes();
          if (TW_IdentityMsg(nullptr, MSG_OPENDS, nullptr) != TWRC_SUCCESS ||
              TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr) != TWRC_SUCCESS) {
            c.failedAt = i;
            return 1;
          }
        }
        c.freeAfter = freeTlsIndexes();
        return 0;
      },
      &cycles, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeThread(thread, &exitCode);
  CloseHandle(thread);
  CloseDesktop(desktop);
  ASSERT_EQ(exitCode, 0u) << "session " << cycles.failedAt;
  EXPECT_GT(cycles.freeBefore, 0);
  EXPECT_EQ(cycles.freeAfter, cycles.freeBefore) << "TLS indexes left over " << cycles.counted << " sessions";
  loadSheet(4, 4, 200, 200, 200);
  open();
  greyJob(300, 1000, 1000, 1400, 1100);
  ASSERT_EQ(enable(), 1u);
  HGLOBAL dib = nullptr;
  DsEntryArgs args = {};
  args.data = &dib;
  ASSERT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_XFERDONE);
  ASSERT_NE(dib, nullptr);
  GlobalFree(dib);
  EXPECT_TRUE(boxes.empty());
}

DWORD WINAPI openSource(void* result) {
  *static_cast<TW_UINT16*>(result) = TW_IdentityMsg(nullptr, MSG_OPENDS, nullptr);
  return 0;
}

// A scanner that gives no lines when the source is opened: the open is
// over within one device wait and says nothing yet; the enable, with and
// without the dialog, tells the user once why, above the application's
// window, and fails; the data source learns that the user was told. Closed
// and opened again once the scanner is well, the source scans.
TEST_F(ScanSession, AScannerWithoutLinesAtTheOpenFailsTheEnableWithItsReason) {
  const DWORD timeoutMs = 1000;
  WritePrivateProfileStringA("Driver", "Device Timeout", std::to_string(timeoutMs).c_str(), driverIni.c_str());
  KestSetFaults(KEST_FAULT_NO_LINE_DATA);
  TW_UINT16 opened = TWRC_FAILURE;
  // On a thread of its own: an open that hangs fails here, not the run.
  HANDLE thread = CreateThread(nullptr, 0, openSource, &opened, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  const bool ended = WaitForSingleObject(thread, 3 * timeoutMs) == WAIT_OBJECT_0;
  if (!ended) WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_TRUE(ended);
  ASSERT_EQ(opened, TWRC_SUCCESS);
  EXPECT_TRUE(boxes.empty());

  HWND application = CreateWindowA("STATIC", "application", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
  for (TW_UINT16 showUI : {TRUE, FALSE}) {
    SCOPED_TRACE(showUI);
    boxes.clear();
    TW_USERINTERFACE ui = {showUI, FALSE, application};
    EXPECT_EQ(TW_InterfaceMsg(&ui, MSG_ENABLEDS), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, application);
    EXPECT_NE(boxes[0].text.find("No response from scanner."), std::string::npos) << boxes[0].text;
    EXPECT_EQ(notifyLastCode(), NOTIFY_FAILURE_TOLD);
  }
  DestroyWindow(application);

  KestSetFaults(0);
  EXPECT_EQ(TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  boxes.clear();
  loadSheet(4, 4, 200, 200, 200);
  open();
  greyJob(100, 1000, 1000, 3000, 3000);
  EXPECT_EQ(enable(), 1u);
  EXPECT_EQ(notifyLastCode(), 1);
  EXPECT_TRUE(boxes.empty());
}

// Between the pages of a batch the scanner stops giving lines: the wait for
// it ends with the first initialisation that reports so, not after trying
// again for its whole wait.
TEST_F(ScanSession, TheWaitForTheScannerEndsAtItsFirstFailedInitialisation) {
  WritePrivateProfileStringA("Driver", "Device Timeout", "300", driverIni.c_str());
  open();
  KestSetFaults(KEST_FAULT_NO_LINE_DATA);
  KestClearLog();
  EXPECT_EQ(WaitScannerInit(nullptr, 15000), 0);
  int initialisations = 0;
  for (DWORD i = 0, n = KestLogCount(); i < n; ++i) {
    KestLogEntry entry{};
    KestGetLogEntry(i, &entry, nullptr, 0);
    initialisations += entry.kind == KEST_LOG_LINK;
  }
  KestSetFaults(0);
  EXPECT_EQ(initialisations, 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(WaitScannerInit(nullptr, 15000), 1);
}

// A window of the test's thread that notes when it was last painted, the
// cursor its thread showed when a WM_APP was sent to it, and whether a
// posted WM_APP + 1 reached it.
struct WatchedWindow {
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<WatchedWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == WM_PAINT) {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      self->lastPaint = GetTickCount();
      return 0;
    }
    if (self && message == WM_APP) {
      self->cursor = GetCursor();
      return 1;
    }
    if (self && message == WM_APP + 1) self->postedTaken = true;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  WatchedWindow() {
    WNDCLASSA type = {};
    type.lpfnWndProc = proc;
    type.lpszClassName = "KestWatchedWindow";
    RegisterClassA(&type);
    // Off the screen and never active: no other test sees it.
    window = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, type.lpszClassName, "", WS_POPUP, -3000, -3000, 40,
                             40, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
  }
  ~WatchedWindow() { DestroyWindow(window); }
  HWND window = nullptr;
  DWORD lastPaint = 0;
  HCURSOR cursor = nullptr;
  bool postedTaken = false;
};

// From another thread while the test's thread initialises the scanner:
// messages sent to the window every 100 ms, each answer timed; after the
// second answer the window is invalidated, and clicks on it and on the busy
// scanner dialog, two keys and a message of the test's are posted.
struct WindowProbe {
  HWND window;
  HWND dialog;
  volatile LONG done = 0;
  DWORD invalidatedAt = 0;
  DWORD longestAnswerMs = 0;
  int answered = 0;

  static DWORD WINAPI run(void* parameter) {
    auto& probe = *static_cast<WindowProbe*>(parameter);
    while (!probe.done) {
      const DWORD sent = GetTickCount();
      DWORD_PTR result = 0;
      const bool answered = SendMessageTimeoutA(probe.window, WM_APP, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
      const DWORD took = GetTickCount() - sent;
      if (took > probe.longestAnswerMs) probe.longestAnswerMs = took;
      if (!answered || probe.done) break;
      // Not at the first answer, which comes as the wait begins: the
      // system's clock for queued messages may be a tick behind the one
      // the wait read at its start.
      if (++probe.answered == 2) {
        probe.invalidatedAt = GetTickCount();
        InvalidateRect(probe.window, nullptr, FALSE);
        for (HWND clicked : {probe.window, probe.dialog}) {
          PostMessageA(clicked, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
          PostMessageA(clicked, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        }
        PostMessageA(probe.window, WM_KEYDOWN, 'A', 0);
        PostMessageA(probe.window, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(probe.window, WM_APP + 1, 0, 0);
      }
      Sleep(100);
    }
    return 0;
  }
};

// The scanner stops giving lines while a session is open: its
// initialisation waits the driver's whole device wait, on a thread of its
// own. Meanwhile the caller's window is painted and answers what is sent to
// it, with the wait cursor; what is posted waits for the caller's loop. Of
// the input that came meanwhile only what the engine reads itself is left:
// the busy scanner dialog's clicks, for the dialog to sort out at the end
// of its wait, and the Esc, first among the keys, for the next transfer to
// read as its cancel.
TEST_F(ScanSession, AFaultyInitialisationKeepsTheCallersWindowsAlive) {
  const DWORD timeoutMs = 1500;
  WritePrivateProfileStringA("Driver", "Device Timeout", std::to_string(timeoutMs).c_str(), driverIni.c_str());
  open();
  WatchedWindow watched;
  HWND dialog = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetScannerDialogWindow(dialog);
  const ScannerDialogHooks savedHooks = scannerDialogHooks;
  scannerDialogHooks.isBusy = [] { return TRUE; };
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  const HCURSOR before = GetCursor();
  KestSetFaults(KEST_FAULT_NO_LINE_DATA);
  WindowProbe probe{watched.window, dialog};
  HANDLE thread = CreateThread(nullptr, 0, WindowProbe::run, &probe, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  const DWORD start = GetTickCount();
  const int initialised = InitScanner(nullptr, FALSE);
  const DWORD end = GetTickCount();
  probe.done = 1;
  // The probe's last message is answered here, not posted.
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  CloseHandle(thread);
  KestSetFaults(0);
  scannerDialogHooks = savedHooks;
  SetScannerDialogWindow(nullptr);
  EXPECT_EQ(initialised, 0);
  EXPECT_GE(end - start, timeoutMs - 100);
  EXPECT_GE(probe.answered, 5);
  EXPECT_LT(probe.longestAnswerMs, 700u);
  EXPECT_EQ(watched.cursor, LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_EQ(GetCursor(), before);
  EXPECT_GE(watched.lastPaint, probe.invalidatedAt);
  EXPECT_LT(watched.lastPaint, end);
  EXPECT_FALSE(watched.postedTaken);
  EXPECT_TRUE(IsEscapePending(nullptr));
  std::vector<std::pair<HWND, UINT>> left;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) left.emplace_back(msg.hwnd, msg.message);
  DestroyWindow(dialog);
  const std::vector<std::pair<HWND, UINT>> kept = {
      {dialog, WM_LBUTTONDOWN}, {dialog, WM_LBUTTONUP}, {watched.window, WM_KEYDOWN}, {watched.window, WM_APP + 1}};
  EXPECT_EQ(left, kept);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ScanSession, NoSheetInTheFeederSaysOutOfPaperAndFails) {
  open();
  greyJob(300, 1000, 1000, 3000, 3000);
  EXPECT_EQ(enable(), 0u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Out of paper, please load paper sheets.");
  EXPECT_EQ(notifyCalls(), 0);
  HGLOBAL dib = nullptr;
  DsEntryArgs args = {};
  args.data = &dib;
  EXPECT_EQ(TW_ImageXferMsg(ENGINE_XFER_NATIVE, &args), TWRC_FAILURE);
}

TEST_F(ScanSession, FrameWidthIsCutToFortiethsAndTooSmallFramesAreRefused) {
  loadSheet(4, 4, 200, 200, 200);
  open();
  greyJob(300, 1000, 1000, 2999, 1500);
  ASSERT_EQ(enable(), 1u);
  EXPECT_EQ(scanRecord.areaRight, 2960);
  EXPECT_EQ(transferState.imageWidth, 588u);
  TW_UINT16 pending = 1;
  TW_PendingXferMsg(MSG_RESET, &pending);
  EXPECT_EQ(pending, 0);

  struct Case {
    uint16_t dpi;
    const char* text;
  } cases[] = {{300, "Scanning frame too small."}, {1, "Resolution setting is too small."}};
  for (const Case& c : cases) {
    boxes.clear();
    greyJob(c.dpi, 1000, 1000, 1000 + 10, 2000);
    EXPECT_EQ(enable(), 0u) << c.dpi;
    ASSERT_EQ(boxes.size(), 1u) << c.dpi;
    EXPECT_EQ(boxes[0].text, c.text);
  }
}

TEST_F(ScanSession, SnapResolutionPicksTheNearerEntryAndTheLowerOnATie) {
  const uint16_t list[] = {100, 200, 300, 600};
  uint16_t* saved = capabilityRecord.resolutionList;
  const uint16_t savedCount = capabilityRecord.resolutionCount;
  capabilityRecord.resolutionList = const_cast<uint16_t*>(list);
  capabilityRecord.resolutionCount = 4;
  struct {
    uint16_t in, out;
  } cases[] = {{50, 100}, {149, 100}, {150, 100}, {151, 200}, {450, 300}, {451, 600}, {900, 600}};
  for (auto c : cases) EXPECT_EQ(SnapResolution(c.in), c.out) << c.in;
  capabilityRecord.resolutionList = saved;
  capabilityRecord.resolutionCount = savedCount;
}

TEST_F(ScanSession, SetupTransferAnswersWithoutAPageAndKeepsABoundedFileName) {
  open();
  transferState = TransferState();
  TW_SETUPMEMXFER sizes = {};
  DsEntryArgs args = {};
  args.data = &sizes;
  EXPECT_EQ(TW_SetupXferMsg(SETUP_MEMORY_SIZES, &args), TWRC_SUCCESS);
  EXPECT_EQ(sizes.MaxBufSize, 0u);
  EXPECT_EQ(sizes.Preferred, 0u);

  TW_SETUPFILEXFER in;
  std::memset(&in, 'a', sizeof in);  // no terminator anywhere in the name
  in.Format = TWFF_BMP;
  args.data = &in;
  TW_SetupXferMsg(SETUP_FILE_SET, &args);
  TW_SETUPFILEXFER out = {};
  out.VRefNum = 7;
  args.data = &out;
  TW_SetupXferMsg(SETUP_FILE_GET, &args);
  EXPECT_EQ(out.Format, TWFF_BMP);
  EXPECT_EQ(std::strlen(out.FileName), 255u);
  EXPECT_EQ(out.VRefNum, 7);
}

TEST_F(ScanSession, ParametersCrossThroughTheBlock) {
  open();
  greyJob(300, 1000, 1000, 3000, 3000);
  TwainParamBlock* block = nullptr;
  TW_GetParameter(&block);
  ASSERT_EQ(block, &twainParamBlock);
  EXPECT_EQ(block->pixelType, TWPT_GRAY);
  EXPECT_EQ(block->resolution, 300);
  EXPECT_EQ(block->physicalWidth, capabilityRecord.maxWidth);
  block->bitDepthReduction = 7;
  TW_GetParameter(&block);
  EXPECT_EQ(block->bitDepthReduction, 7);  // grey leaves it alone

  block->pixelType = TWPT_BW;
  block->bitDepthReduction = 1;
  TW_SetParameter(&block, ICAP_PIXELTYPE);
  EXPECT_EQ(currentSettings->imageType, IMAGE_TYPE_HALFTONE_FIRST);
  EXPECT_EQ(currentSettings->bitsPerSample, 1);

  block->layoutFlags = 0;
  block->resolution = 200;
  block->frameLeft = 100;
  block->frameRight = 500;
  TW_SetImageLayout(&block);
  EXPECT_EQ(currentSettings->frameLeft, 500);
  EXPECT_EQ(currentSettings->frameRight, 2500);

  EXPECT_EQ(TW_IdentityMsg(nullptr, 0x0999, nullptr), TWRC_FAILURE);
  EXPECT_EQ(TW_ImageXferMsg(3, nullptr), TWRC_SUCCESS);
  TW_IDENTITY id = {};
  EXPECT_EQ(TW_IdentityMsg(&id, MSG_GET, nullptr), TWRC_SUCCESS);
  EXPECT_STREQ(id.ProductName, "Lintra Twain Module 32-bit(Epp Mo");  // 33 characters and a zero
}

}  // namespace
