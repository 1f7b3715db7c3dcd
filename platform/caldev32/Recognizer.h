// One page through Debian's tesseract: the page goes to a work folder as a
// PBM file, a fixed shell script of ours runs the recogniser with the paths
// as positional arguments and writes a done file last, which we poll for.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace caldev {

struct PageImage {
  int32_t width = 0;   // pixels, a multiple of 8
  int32_t height = 0;
  int32_t dpi = 0;
  std::vector<uint8_t> bits;  // PBM P4 rows, top first, ink 1
};

struct Recognition {
  bool ok = false;
  std::string text;              // UTF-8, as the recogniser wrote it
  int64_t recognizerMicros = 0;  // the recogniser's own run, as the script timed it
};

// Where the recogniser lives; the engine counts as installed when it is there.
constexpr const char* kRecognizerPath = "/usr/bin/tesseract";
constexpr const char* kShellPath = "/bin/sh";

// Runs the recogniser on page in language (a tesseract code), reporting an
// estimated percent now and then, and gives up after timeoutMs.
Recognition recognizePage(const PageImage& page, const std::string& language, DWORD timeoutMs,
                          const std::function<void(int)>& progress);

}  // namespace caldev
