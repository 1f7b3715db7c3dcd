/*
 * Runs the scanning tool as a child process and decodes the bitmap it leaves, so that tests can
 * check exit code, messages and pixels. The child's two output streams go into pipes that are
 * emptied while it runs, and what they gave is returned with the exit code. The bitmap loader then
 * copies size, palette and rows out of the file, and the colour lookup works on that copy, so it
 * needs a successful load first.
 */
#include "ToolSupport.h"

#include <fstream>
#include <iterator>

namespace {

// What the pipe holds now, without waiting for its end: a process that the
// tool starts (the desktop's, with its first window) may inherit the write
// end and keep the pipe open after the tool has gone.
void drain(HANDLE pipe, std::string& text) {
  char chunk[4096];
  DWORD available = 0, got = 0;
  // Peeking returns at once and the read asks for no more than is there, so neither call blocks.
  // With 10000 bytes waiting, the passes take 4096, 4096 and 1808.
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available &&
         ReadFile(pipe, chunk, available < sizeof chunk ? available : DWORD(sizeof chunk), &got, nullptr) && got)
    text.append(chunk, got);
}

}  // namespace

ToolRun runTwainScan(const std::string& arguments) {
  ToolRun run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 1 << 16)) return run;
  if (!CreatePipe(&errRead, &errWrite, &inherit, 1 << 16)) return run;
  // Both pipe ends were created inheritable; the read ends are withdrawn so that the child
  // receives only the write ends.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::string command = std::string("\"") + TWAINSCAN_EXE + "\" " + arguments;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (started) {
    const DWORD start = GetTickCount();
    bool exited = false;
    // Draining on each pass keeps the child from blocking on a full pipe, and the pass that sees
    // the exit still drains afterwards, which collects the last text. The unsigned difference
    // stays right when the tick count wraps.
    while (!exited && GetTickCount() - start < 60000) {
      exited = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
      drain(outRead, run.out);
      drain(errRead, run.err);
    }
    // A child still running after 60 seconds yields STILL_ACTIVE (259) here; one that never
    // started leaves the default 0xffffffff.
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  return run;
}

std::string fullPath(const char* name) {
  char full[MAX_PATH];
  GetFullPathNameA(name, MAX_PATH, full, nullptr);
  return full;
}

void Bmp::colour(int x, int y, uint8_t out[3]) const {
    // Rows are stored from the bottom, so with height 20, y = 0 reads stored row 19.
    const uint8_t* row = pixels.data() + size_t(height - 1 - y) * stride();
    if (bits == 24) {
      out[0] = row[3 * x + 2];
      out[1] = row[3 * x + 1];
      out[2] = row[3 * x];
      return;
    }
    // In 1-bit rows the leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5.
    const int index = bits == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
    out[0] = palette[index].rgbRed;
    out[1] = palette[index].rgbGreen;
    out[2] = palette[index].rgbBlue;
}

bool loadBmp(const std::string& path, Bmp& bmp) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || bytes[0] != 'B' ||
      bytes[1] != 'M')
    return false;
  const auto* fileHeader = reinterpret_cast<const BITMAPFILEHEADER*>(bytes.data());
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(fileHeader + 1);
  bmp.width = info->biWidth;
  bmp.height = info->biHeight;
  bmp.bits = info->biBitCount;
  bmp.xPelsPerMeter = info->biXPelsPerMeter;
  // A zero biClrUsed means a full palette: 256 entries at 8 bits, 2 at 1 bit.
  const int colours = bmp.bits == 24 ? 0 : info->biClrUsed ? info->biClrUsed : 1 << bmp.bits;
  const auto* palette = reinterpret_cast<const RGBQUAD*>(
      reinterpret_cast<const uint8_t*>(info) + info->biSize);
  bmp.palette.assign(palette, palette + colours);
  const size_t need = fileHeader->bfOffBits + size_t(bmp.stride()) * bmp.height;
  // A negative height marks top-down rows, which colour() would read upside down, so such files
  // are refused.
  if (bmp.height <= 0 || bytes.size() < need) return false;
  bmp.pixels.assign(bytes.begin() + fileHeader->bfOffBits, bytes.begin() + need);
  return true;
}

