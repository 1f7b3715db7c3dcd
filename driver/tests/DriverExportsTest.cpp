// The exports against the emulated scanner: initialisation and start-up
// registers, capabilities, the line-buffer test, the watch-dog broadcasts,
// the guards before a successful initialisation, and what loading and
// freeing the library leaves behind.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "DriverFixture.h"
// After the Windows header it needs.
#include <psapi.h>

namespace {

uint16_t peekPair(DWORD low) { return uint16_t(KestPeekRegister(low) | (KestPeekRegister(low + 1) << 8)); }

}  // namespace

TEST_F(DriverTest, InitFillsTheRecordAndStartsTheController) {
  EXPECT_EQ(init(), 0);
  EXPECT_EQ(initRecord.status, 0);
  EXPECT_EQ(initRecord.readyFlag, 1);
  EXPECT_EQ(initRecord.deviceType, 5);
  EXPECT_EQ(initRecord.deviceFlags, 0);
  EXPECT_EQ(initRecord.warmUpPending, 0u);

  EXPECT_EQ(KestPeekRegister(3), 0xC0);  // the first bank passed
  EXPECT_EQ(peekPair(82), 480);
  EXPECT_EQ(KestPeekRegister(93), 193);
  EXPECT_EQ(KestPeekRegister(81), 0);
  const BYTE control = KestPeekRegister(64);
  EXPECT_EQ(control & 0xF0, 0xC0);  // bits 7 and 6 set, 300-dpi sensor, pair in use
  EXPECT_EQ(KestPeekRegister(80) & 0x03, 0x03);
  const BYTE motor = KestPeekRegister(67);
  EXPECT_EQ(motor & 0xD3, 0xD0);  // bit 7, lamp and motor power on, stopped
  const BYTE move = KestPeekRegister(68);
  EXPECT_EQ(move & 0x43, 0x40);  // rest state: bit 6 set, forward and bit 1 clear
  for (DWORD reg : {84, 86, 88}) EXPECT_EQ(peekPair(reg), 2816) << reg;
}

TEST_F(DriverTest, CapabilitiesAreTheSameOnEveryCall) {
  // The table needs no device: before any init it answers as after one.
  DriverCapabParams beforeInit{};
  beforeInit.command = DRV_CAPABILITIES;
  EXPECT_EQ(call("TarvDrvCapab", &beforeInit), 0);
  ASSERT_EQ(init(), 0);
  DriverCapabParams first = capabilities();
  EXPECT_EQ(first.status, DRV_STATUS_CAPABILITIES);
  EXPECT_EQ(first.contrastCount, 14);
  EXPECT_EQ(first.brightnessCount, 201);
  EXPECT_EQ(first.resolutionCount, 4800);
  EXPECT_EQ(first.maxResolution, 4800);
  EXPECT_EQ(first.word18, 1);
  EXPECT_EQ(first.word44, 9);
  EXPECT_EQ(first.unitsPerInch, 1000);
  EXPECT_EQ(first.maxLength, 11500);
  EXPECT_EQ(first.maxWidth, 8500);
  EXPECT_EQ(first.reflectiveMaxWidth, 0);  // not the package driver's to fill
  DriverCapabParams second = capabilities();
  EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
  EXPECT_EQ(std::memcmp(&first, &beforeInit, sizeof first), 0);
}

TEST_F(DriverTest, LineBufferTestFallsThroughToTheNextBank) {
  KestSetFaults(KEST_FAULT_BANK(3));
  EXPECT_EQ(init(), 0);
  EXPECT_EQ(KestPeekRegister(3), 0x80);

  KestSetFaults(KEST_FAULT_BANK(0) | KEST_FAULT_BANK(1) | KEST_FAULT_BANK(2) | KEST_FAULT_BANK(3));
  const LONG result = init();
  EXPECT_GT(result, 0);  // the mismatch count: no error for the engine
  EXPECT_EQ(initRecord.status, 0);
  EXPECT_EQ(KestPeekRegister(3), 0x00);
}

TEST_F(DriverTest, SecondInitBuildsAFreshController) {
  ASSERT_EQ(init(), 0);
  loadSheet(8.5, 2, 255, 255, 255);
  DriverScanParams s = scan(100, true, 0, 0, 1000, 1000);
  ASSERT_EQ(s.status, DRV_STATUS_SCAN_READY);
  ASSERT_EQ(init(), 0);
  // Nothing of the first session carries over: reads need a new scan.
  DriverReadParams r{};
  r.command = DRV_READ;
  r.linesRequested = 10;
  std::vector<uint8_t> buffer(10 * 300);
  r.buffer = buffer.data();
  call("TarvDrvReadImage", &r);
  EXPECT_EQ(r.linesDelivered, 0);
  EXPECT_EQ(r.status, DRV_STATUS_PAGE_DONE);
}

namespace {

struct BroadcastSeen {
  UINT disable = 0, enable = 0;
  DWORD requestsBeforeDisable = 0xFFFFFFFF;
  int disables = 0, enables = 0;
};
BroadcastSeen seen;

LRESULT CALLBACK watcherProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == seen.disable && seen.disable) {
    if (seen.disables == 0) seen.requestsBeforeDisable = KestLogCount();
    ++seen.disables;
    return 0;
  }
  if (msg == seen.enable && seen.enable) {
    ++seen.enables;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

TEST_F(DriverTest, WatchDogBroadcastsReachTopLevelWindowsFirst) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = watcherProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "DriverTestWatcher";
  RegisterClassA(&wc);
  HWND watcher = CreateWindowA("DriverTestWatcher", "watcher", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
  ASSERT_NE(watcher, nullptr);
  seen = BroadcastSeen{};
  seen.disable = RegisterWindowMessageA("Disable Watch Dog");
  seen.enable = RegisterWindowMessageA("Enable Watch Dog");

  KestClearLog();
  ASSERT_EQ(init(), 0);
  EXPECT_GE(seen.disables, 1);
  EXPECT_EQ(seen.requestsBeforeDisable, 0u) << "the broadcast must precede every device request";
  EXPECT_GT(KestLogCount(), 0u);
  endScan();
  EXPECT_GE(seen.enables, 1);
  DestroyWindow(watcher);
}

TEST_F(DriverTest, DeviceExportsBeforeASuccessfulInitReportAnError) {
  DriverScanParams s{};
  s.command = DRV_SCAN;
  s.resolution = 100;
  EXPECT_EQ(call("TarvDrvScan", &s), -1000);
  EXPECT_EQ(s.status, -1000);
  DriverReadParams r{};
  r.command = DRV_READ;
  r.linesRequested = 5;
  call("TarvDrvReadImage", &r);
  EXPECT_EQ(r.status, -1000);
}

TEST_F(DriverTest, InitWithoutTheVxdReturnsMinusOne) {
  const std::string vxd = kestFolder() + "\\KESTIO.VXD";
  const std::string aside = kestFolder() + "\\KESTIO.VXD.aside";
  ASSERT_TRUE(MoveFileA(vxd.c_str(), aside.c_str()));
  const LONG result = init();
  const int16_t status = initRecord.status;
  DriverScanParams s{};
  s.command = DRV_SCAN;
  call("TarvDrvScan", &s);
  ASSERT_TRUE(MoveFileA(aside.c_str(), vxd.c_str()));
  EXPECT_EQ(result, -1);
  EXPECT_EQ(status, DRV_STATUS_PRESET);
  EXPECT_EQ(s.status, -1000);
}

namespace {

struct TimedInit {
  std::function<LONG()> init;
  LONG result;
  DWORD elapsedMs;
};

DWORD WINAPI runTimedInit(void* context) {
  auto* run = static_cast<TimedInit*>(context);
  const DWORD start = GetTickCount();
  run->result = run->init();
  run->elapsedMs = GetTickCount() - start;
  return 0;
}

}  // namespace

// A scanner that gives no lines, whose motor never reports a finished move,
// or that answers nothing: the initialisation gives up at its first wait
// that runs out (at once for the scanner that answers nothing), says "no
// response", and looks at the device about once a millisecond while it
// waits. Once the scanner is well again the next initialisation works.
TEST_F(DriverTest, AFaultyScannerEndsTheInitAtItsFirstWaitThatRunsOut) {
  const DWORD timeoutMs = 1000;
  setDriverTimeouts(timeoutMs, 500);
  const struct {
    const char* name;
    DWORD faults;
    BOOL attached;
  } cases[] = {{"no line data", KEST_FAULT_NO_LINE_DATA, TRUE},
               {"stuck motor", KEST_FAULT_MOVE_STUCK, TRUE},
               {"detached", 0, FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KestSetFaults(c.faults);
    KestSetAttached(c.attached);
    KestRegisterReads();
    TimedInit run{[this] { return init(); }, 0, 0};
    // On a thread of its own: a start that hangs fails here, not the run.
    HANDLE thread = CreateThread(nullptr, 0, runTimedInit, &run, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    const bool ended = WaitForSingleObject(thread, 3 * timeoutMs) == WAIT_OBJECT_0;
    if (!ended) WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    const DWORD reads = KestRegisterReads();
    KestSetFaults(0);
    KestSetAttached(TRUE);
    EXPECT_TRUE(ended);
    EXPECT_LT(run.elapsedMs, 2 * timeoutMs);
    EXPECT_EQ(run.result, -1000);
    EXPECT_EQ(initRecord.status, -1000);
    // Sleeping between looks: a wait of a second looks a thousand times or
    // so, where one that only yields looks hundreds of thousands of times.
    EXPECT_LT(reads, 3 * run.elapsedMs + 200);
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(initRecord.status, 0);
  }
}

namespace {

struct Footprint {
  SIZE_T privateBytes;
  DWORD handles;
};

// Wine answers 0 for the private bytes and the handle count of a process:
// then the committed private pages are added up and the live handles
// counted one by one.
SIZE_T committedPrivateBytes() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const BYTE* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
  }
  return total;
}

DWORD liveHandles() {
  DWORD count = 0, flags;
  for (ULONG_PTR value = 4; value < 0x10000; value += 4)
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  return count;
}

// The live handles by kind ("Semaphore", "Event", ...) as the system names
// them; a handle whose kind it does not tell counts under kUnnamedKind.
constexpr const char* kUnnamedKind = "(kind not told)";

std::map<std::string, int> handlesByKind() {
  using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
  const int objectTypeInformation = 2;
  struct TypeName {
    USHORT length, maximumLength;
    const WCHAR* buffer;
  };
  std::map<std::string, int> kinds;
  alignas(8) BYTE info[1024];
  DWORD flags;
  for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    if (!GetHandleInformation(handle, &flags)) continue;
    const auto* name = reinterpret_cast<const TypeName*>(info);
    ULONG length = 0;
    if (query && query(handle, objectTypeInformation, info, sizeof info, &length) >= 0 && name->length) {
      std::string kind;
      for (USHORT i = 0; i < name->length / sizeof(WCHAR); ++i) kind += char(name->buffer[i]);
      ++kinds[kind];
    } else {
      ++kinds[kUnnamedKind];
    }
  }
  return kinds;
}

Footprint footprint() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  return {counters.PrivateUsage ? counters.PrivateUsage : committedPrivateBytes(),
          handles ? handles : liveHandles()};
}

}  // namespace

// The engine loads and frees the driver for every scanner session: whatever
// a load and an initialisation take, the unload gives back.
TEST_F(DriverTest, LoadInitFreeCyclesKeepNeitherMemoryNorHandles) {
  const std::string path = kestFolder() + "\\VEMOA4.dll";
  FreeLibrary(driver);
  driver = nullptr;
  auto cycle = [&](bool initialise) {
    driver = LoadLibraryA(path.c_str());
    ASSERT_NE(driver, nullptr);
    if (initialise) {
      ASSERT_EQ(init(), 0);
    }
    FreeLibrary(driver);
    driver = nullptr;
  };
  for (bool initialise : {false, true}) {
    SCOPED_TRACE(initialise ? "load, init, free" : "load, free");
    // The first rounds settle what the system keeps once for good.
    for (int i = 0; i < 20; ++i) cycle(initialise);
    const int cycles = 500;
    const Footprint before = footprint();
    for (int i = 0; i < cycles; ++i) {
      cycle(initialise);
      if (HasFatalFailure()) return;
    }
    const Footprint after = footprint();
    const double bytesPerCycle = (double(after.privateBytes) - double(before.privateBytes)) / cycles;
    const int handles = int(after.handles) - int(before.handles);
    // The threads layer keeps a few hundred bytes a cycle that nothing
    // gives back: its spare thread records.
    EXPECT_LT(bytesPerCycle, 2048.0) << before.privateBytes << " -> " << after.privateBytes << " bytes";
    EXPECT_LE(handles, 5) << before.handles << " -> " << after.handles << " handles";
  }
  // And the driver still scans.
  driver = LoadLibraryA(path.c_str());
  ASSERT_NE(driver, nullptr);
  ASSERT_EQ(init(), 0);
  loadSheet(8.5, 2, 255, 255, 255);
  const DriverScanParams s = scan(100, false, 0, 0, 1000, 1000);
  ASSERT_EQ(s.status, DRV_STATUS_SCAN_READY);
  int16_t status = 0;
  EXPECT_EQ(readPage(s, 20, &status).size(), size_t(s.pixelsPerLine) * s.lineCount);
  EXPECT_EQ(status, DRV_STATUS_PAGE_DONE);
  endScan();
}

// Every start that fails throws inside the driver, and so does a scan that
// fails: whatever the runtime made on that path for the library (the
// threads layer's semaphores and events among it) goes with the unload.
TEST_F(DriverTest, FailedStartsAndScansLeaveNoHandlesAfterTheUnload) {
  const std::string path = kestFolder() + "\\VEMOA4.dll";
  FreeLibrary(driver);
  driver = nullptr;
  const struct {
    const char* name;
    bool startFails;
  } cases[] = {{"start with the scanner detached", true}, {"scan failing after a good start", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cycle = [&] {
      driver = LoadLibraryA(path.c_str());
      ASSERT_NE(driver, nullptr);
      KestSetAttached(!c.startFails);
      ASSERT_EQ(init(), c.startFails ? -1000 : 0);
      if (!c.startFails) {
        KestSetAttached(FALSE);
        ASSERT_EQ(scan(100, true, 0, 0, 1000, 1000).status, -1000);
      }
      KestSetAttached(TRUE);
      FreeLibrary(driver);
      driver = nullptr;
    };
    // The first cycles settle what the system keeps once for good.
    std::map<std::string, int> settled;
    const int cycles = 10;
    for (int i = 1; i <= cycles; ++i) {
      cycle();
      if (HasFatalFailure()) return;
      if (i == 2) settled = handlesByKind();
    }
    const std::map<std::string, int> after = handlesByKind();
    if (after.count(kUnnamedKind))
      std::printf("%d live handles of a kind the system did not tell, counted together\n", after.at(kUnnamedKind));
    EXPECT_EQ(after, settled) << "live handles by kind after cycle 2 and after cycle " << cycles;
  }
}
