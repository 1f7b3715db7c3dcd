/*
 * Walks the arguments once, left to right, writing each setting into the caller's Options as it is
 * read. A false return can therefore leave some fields already changed. Word options go through a
 * table of TWAIN constants, numeric ones through range checks, and the timeout is settled after
 * the loop because --ui and --timeout may come in either order.
 */
#include "TwainScanOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

// Needs four numbers with the third above the first and the fourth above the second: "0,0,4,3"
// passes, "4,0,4,3" fails for zero extent.
bool parseFrame(const char* text, double frame[4]) {
  return std::sscanf(text, "%lf,%lf,%lf,%lf", &frame[0], &frame[1], &frame[2], &frame[3]) == 4 &&
         frame[2] > frame[0] && frame[3] > frame[1];
}

// The TWAIN constant an option's word stands for; false for a word not listed.
bool pickConstant(const char* word, std::initializer_list<std::pair<const char*, TW_UINT16>> words,
                  TW_UINT16& out) {
  for (const auto& entry : words) {
    if (std::strcmp(word, entry.first) == 0) {
      out = entry.second;
      return true;
    }
  }
  return false;
}

}  // namespace

bool parse(int argc, char** argv, Options& options) {
  bool hasTimeout = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    // Matches only at position 0. A second bare word fails, since output is already set.
    if (arg.rfind("--", 0) != 0) {
      if (!options.output.empty()) return false;
      options.output = arg;
      continue;
    }
    if (arg == "--ui") {
      options.userInterface = true;
      continue;
    }
    if (!value) return false;
    // Steps past the value, so "-1" after --count is not taken for the output.
    ++i;
    if (arg == "--source") {
      options.source = value;
    } else if (arg == "--mode") {
      if (!pickConstant(value, {{"file", TWSX_FILE}, {"native", TWSX_NATIVE}, {"memory", TWSX_MEMORY}},
                        options.mechanism))
        return false;
    } else if (arg == "--pixel") {
      if (!pickConstant(value, {{"rgb", TWPT_RGB}, {"gray", TWPT_GRAY}, {"bw", TWPT_BW}}, options.pixelType))
        return false;
    } else if (arg == "--dpi") {
      options.dpi = std::atof(value);
      if (options.dpi <= 0) return false;
    } else if (arg == "--frame") {
      if (!parseFrame(value, options.frame)) return false;
      options.hasFrame = true;
    } else if (arg == "--timeout") {
      const int seconds = std::atoi(value);
      // The cap of 2147483 seconds gives 2147483000 ms, which fits a DWORD and stays below
      // INFINITE.
      if (seconds <= 0 || seconds > 0x7FFFFFFF / 1000) return false;
      options.timeoutMs = static_cast<DWORD>(seconds) * 1000;
      hasTimeout = true;
    } else if (arg == "--count") {
      options.count = std::atoi(value);
      // Text that is not a number reads as 0 and is refused here; -1 is the one negative accepted.
      if (options.count == 0 || options.count < -1 || options.count > 32767) return false;
      options.hasCount = true;
    } else if (arg == "--sessions") {
      options.sessions = std::atoi(value);
      if (options.sessions <= 0) return false;
    } else {
      return false;
    }
  }
  // With the user interface the user scans for as long as they like: only
  // a limit that is asked for ends the session.
  if (options.userInterface && !hasTimeout) options.timeoutMs = INFINITE;
  return !options.output.empty();
}

