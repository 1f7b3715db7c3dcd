// Holds the prefix's desktop for a whole test run.
//
// Wine starts the desktop's process (explorer.exe /desktop) from whichever
// program first needs a window or a display context, and that process
// inherits the program's Unix standard error. It then lives as long as any
// program uses the desktop. Started by a test program while others run, it
// keeps the test's output pipe open after the test has ended, and ctest
// waits for that pipe until the test's time limit.
//
// The harness runs this program before the tests, with no output of its
// own: it makes the desktop, writes the file named on its command line once
// the desktop is there, and stays on it until the Wine server is stopped,
// so the desktop never closes between tests and no test ever starts it.
#include <windows.h>

#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  if (!GetDesktopWindow()) return 1;
  if (commandLine && *commandLine) {
    char path[MAX_PATH] = "";
    lstrcpynA(path, commandLine + (*commandLine == '"'), MAX_PATH);
    if (char* quote = strchr(path, '"')) *quote = 0;
    HANDLE ready = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 2;
    CloseHandle(ready);
  }
  for (;;) Sleep(INFINITE);
}
