// Asks the running desktop program for a scan, as another program would:
// sends it WM_USER+5001 with a window of its own, presses Scan in the
// scanner dialog that comes up, and waits for WM_USER+5002.
//   kivrequest [--window <handle>] [--scan] [--timeout <seconds>]
//              [--linger <ms>] [--shot <file.bmp>] [--close]
// Prints "answer <n>" (what the program answered the request) and
// "done <n>" (how many completion messages came). --window names the
// program's main window (else the window of class "KivMainWnd" is found);
// --linger keeps listening that long after the request was refused or
// answered; --shot saves the main window as it shows on the screen;
// --close closes the program and waits until it has ended. The exit code
// is 0 when the scan was accepted and completed once.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ScreenShot.h"

namespace {

constexpr UINT kScanRequest = WM_USER + 5001;
constexpr UINT kScanDone = WM_USER + 5002;
constexpr UINT kFunButton = 1002;
const char kScannerDialog[] = "Lintra TWAIN Module 32-bit (EPP mode)";

int doneCount = 0;

LRESULT CALLBACK requesterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kScanDone) {
    ++doneCount;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

struct Options {
  HWND window = nullptr;
  bool scan = false;
  DWORD timeoutMs = 120000;
  DWORD lingerMs = 0;
  std::string shot;
  bool close = false;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--scan") {
      options.scan = true;
    } else if (arg == "--close") {
      options.close = true;
    } else if (value && arg == "--window") {
      options.window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(value, nullptr, 0)));
      ++i;
    } else if (value && arg == "--timeout") {
      options.timeoutMs = static_cast<DWORD>(std::atoi(value)) * 1000;
      ++i;
    } else if (value && arg == "--linger") {
      options.lingerMs = static_cast<DWORD>(std::atoi(value));
      ++i;
    } else if (value && arg == "--shot") {
      options.shot = value;
      ++i;
    } else {
      return false;
    }
  }
  return options.timeoutMs > 0;
}

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK findScannerDialog(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char caption[128] = "";
  GetWindowTextA(window, caption, sizeof caption);
  if (owner == search->process && IsWindowVisible(window) && std::strcmp(caption, kScannerDialog) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND scannerDialogOf(DWORD process) {
  Search search{process, nullptr};
  EnumWindows(findScannerDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The part of the window on the screen.
bool saveShot(HWND window, const std::string& path) {
  RECT area = {}, screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  GetWindowRect(window, &area);
  IntersectRect(&area, &area, &screen);
  return saveScreenArea(area, path);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: kivrequest [--window <handle>] [--scan] [--timeout <seconds>] [--linger <ms>] "
                 "[--shot <file.bmp>] [--close]\n");
    return 2;
  }
  HWND main = options.window;
  if (!main) pumpUntil([&] { return (main = FindWindowA("KivMainWnd", nullptr)) != nullptr; }, options.timeoutMs);
  if (!main || !IsWindow(main)) {
    std::fprintf(stderr, "kivrequest: the desktop program's window is not there\n");
    return 1;
  }
  DWORD process = 0;
  GetWindowThreadProcessId(main, &process);

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = requesterProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "KivRequester";
  RegisterClassA(&windowClass);
  HWND requester = CreateWindowA("KivRequester", "kivrequest", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);

  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(main, kScanRequest, reinterpret_cast<WPARAM>(requester), 0, SMTO_NORMAL,
                           options.timeoutMs, &answer)) {
    std::fprintf(stderr, "kivrequest: the program did not answer the request\n");
    return 1;
  }
  std::printf("answer %u\n", static_cast<unsigned>(answer));
  std::fflush(stdout);

  if (answer == 1) {
    if (options.scan) {
      HWND dialog = nullptr;
      if (!pumpUntil([&] { return (dialog = scannerDialogOf(process)) != nullptr || doneCount > 0; },
                     options.timeoutMs)) {
        std::fprintf(stderr, "kivrequest: no scanner dialog came up\n");
      } else if (dialog) {
        PostMessageA(dialog, kFunButton, 1, 0);
      }
    }
    if (!pumpUntil([] { return doneCount > 0; }, options.timeoutMs))
      std::fprintf(stderr, "kivrequest: the scan did not end in time\n");
  }
  if (options.lingerMs) pumpUntil([] { return false; }, options.lingerMs);
  std::printf("done %d\n", doneCount);
  std::fflush(stdout);

  bool shotSaved = true;
  if (!options.shot.empty()) {
    // The new stack is painted once the program is idle again.
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    pumpUntil([] { return false; }, 500);
    shotSaved = saveShot(main, options.shot);
    if (!shotSaved) std::fprintf(stderr, "kivrequest: cannot save %s\n", options.shot.c_str());
  }
  if (options.close) {
    HANDLE program = OpenProcess(SYNCHRONIZE, FALSE, process);
    PostMessageA(main, WM_CLOSE, 0, 0);
    if (program) {
      if (WaitForSingleObject(program, options.timeoutMs) != WAIT_OBJECT_0)
        std::fprintf(stderr, "kivrequest: the program did not end\n");
      CloseHandle(program);
    }
  }
  DestroyWindow(requester);
  return answer == 1 && doneCount == 1 && shotSaved ? 0 : 1;
}
