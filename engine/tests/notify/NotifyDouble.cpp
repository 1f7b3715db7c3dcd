// Stands in for the data source's NotifyMsg: records what the engine sends.
#include <windows.h>

namespace {
LONG calls = 0;
LONG lastCode = -1;
}  // namespace

extern "C" {
__declspec(dllexport) void WINAPI NotifyMsg(WORD code) {
  ++calls;
  lastCode = code;
}
__declspec(dllexport) LONG WINAPI NotifyCalls() { return calls; }
__declspec(dllexport) LONG WINAPI NotifyLastCode() { return lastCode; }
__declspec(dllexport) void WINAPI NotifyClear() {
  calls = 0;
  lastCode = -1;
}
}
