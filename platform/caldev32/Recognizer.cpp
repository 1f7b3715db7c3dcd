#include "Recognizer.h"

#include <windows.h>

#include <cstdio>

#include "FileBytes.h"
#include "UnixProcess.h"

namespace caldev {
namespace {

// $1 page image, $2 output base, $3 dpi, $4 language, $5 done file. The done
// file is renamed into place, so that its presence means it is complete; it
// holds the recogniser's exit status and its run time in microseconds.
// No one reads the script's own output; one thread per recogniser, so that
// pages of several programs run side by side.
const char kScript[] =
    "exec </dev/null >/dev/null 2>&1\n"
    "PATH=/usr/bin:/bin; export PATH\n"
    "OMP_THREAD_LIMIT=1; export OMP_THREAD_LIMIT\n"
    "started=$(date +%s%N)\n"
    "tesseract \"$1\" \"$2\" --dpi \"$3\" -l \"$4\" >\"$2.log\" 2>&1\n"
    "status=$?\n"
    "finished=$(date +%s%N)\n"
    "printf '%s %s\\n' \"$status\" \"$(( (finished - started) / 1000 ))\" >\"$5.part\"\n"
    "mv -f \"$5.part\" \"$5\"\n";

constexpr DWORD kPollMs = 5;
constexpr DWORD kProgressEveryMs = 100;

// A folder of its own for one page, removed with its files afterwards.
class WorkFolder {
 public:
  WorkFolder() {
    char temp[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH) return;
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string candidate = std::string(temp) + "caldev32_" +
                                    std::to_string(GetCurrentProcessId()) + "_" +
                                    std::to_string(++serial);
      if (CreateDirectoryA(candidate.c_str(), nullptr)) {
        path_ = candidate;
        return;
      }
    }
  }
  ~WorkFolder() {
    if (path_.empty()) return;
    for (const char* name : {"page.pbm", "text.txt", "text.log", "done", "done.part"})
      DeleteFileA(file(name).c_str());
    RemoveDirectoryA(path_.c_str());
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  bool valid() const { return !path_.empty(); }
  std::string file(const char* name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// A guess at how far the recogniser is: it gives no progress of its own.
int estimatedPercent(DWORD elapsedMs) {
  return static_cast<int>(95ull * elapsedMs / (elapsedMs + 1500ull));
}

}  // namespace

Recognition recognizePage(const PageImage& page, const std::string& language, DWORD timeoutMs,
                          const std::function<void(int)>& progress) {
  Recognition result;
  WorkFolder work;
  if (!work.valid()) return result;

  char header[64];
  const int headerLength = std::snprintf(header, sizeof header, "P4\n%d %d\n", page.width,
                                         page.height);
  std::string image(header, static_cast<size_t>(headerLength));
  image.append(reinterpret_cast<const char*>(page.bits.data()), page.bits.size());
  if (!writeFileBytes(work.file("page.pbm"), image)) return result;

  const std::string input = unixPath(work.file("page.pbm"));
  const std::string output = unixPath(work.file("text"));
  const std::string done = unixPath(work.file("done"));
  if (input.empty() || output.empty() || done.empty()) return result;
  if (!startUnixProgram(kShellPath, {"sh", "-c", kScript, "caldev32", input, output,
                                     std::to_string(page.dpi), language, done}))
    return result;

  const DWORD started = GetTickCount();
  DWORD reported = started;
  const std::string doneFile = work.file("done");
  while (GetFileAttributesA(doneFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD now = GetTickCount();
    if (now - started >= timeoutMs) return result;
    if (now - reported >= kProgressEveryMs) {
      reported = now;
      progress(estimatedPercent(now - started));
    }
    Sleep(kPollMs);
  }

  std::string status;
  if (!readFileBytes(doneFile, status)) return result;
  int exitStatus = -1;
  long long micros = 0;
  if (std::sscanf(status.c_str(), "%d %lld", &exitStatus, &micros) != 2 || exitStatus != 0)
    return result;
  if (!readFileBytes(work.file("text.txt"), result.text)) return result;
  result.recognizerMicros = micros;
  result.ok = true;
  progress(100);
  return result;
}

}  // namespace caldev
