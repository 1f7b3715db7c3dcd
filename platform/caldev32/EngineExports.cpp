// The engine's ordinals. Each one logs its call, fails when the test
// settings say so, and answers 0 for success; no exception leaves them.
#include <windows.h>

#include <cstdlib>

#include "CallLog.h"
#include "Caldev32.h"
#include "Converters.h"
#include "EngineState.h"
#include "FileBytes.h"
#include "PageText.h"
#include "Recognizer.h"
#include "UnixProcess.h"

using namespace caldev;
using standin::CallArgs;

namespace {

constexpr int32_t kFailure = 1;
constexpr DWORD kDefaultTimeoutMs = 120000;

// The log object is static because its fault counts must last between calls: with "44:1" the first
// call of ordinal 44 fails and the next one goes through.
bool recordCall(int ordinal, const CallArgs& args) {
  static standin::CallLog log("CALDEV32");
  return log.record(std::to_string(ordinal), args);
}

// Common frame of the entries that answer 0 or 1. The call is logged before body runs, so calls
// refused for their arguments show up in the log too. A failure asked for by the settings returns
// before body and leaves the engine state untouched.
template <class Body>
int32_t run(int ordinal, const CallArgs& args, Body body) {
  try {
    if (recordCall(ordinal, args)) return kFailure;
    return body() ? 0 : kFailure;
  } catch (...) {
    return kFailure;
  }
}

// Calls that configure a running engine and change nothing the stand-in uses.
int32_t setting(int ordinal, const CallArgs& args) {
  // Answers 0 while the engine runs and 1 otherwise; the arguments only reach the log.
  return run(ordinal, args, [] { return engine().running; });
}

// The time limit in milliseconds, read anew for each recognition. "5000" gives 5000; an unset,
// overlong, non-numeric, zero or negative value gives the default of 120000.
DWORD recognitionTimeout() {
  char value[32];
  const DWORD length = GetEnvironmentVariableA("CALDEV32_TIMEOUT", value, sizeof value);
  if (length == 0 || length >= sizeof value) return kDefaultTimeoutMs;
  const long ms = std::strtol(value, nullptr, 10);
  return ms > 0 ? static_cast<DWORD>(ms) : kDefaultTimeoutMs;
}

void reportProgress(int percent) {
  CaldevCallback callback = engine().callback;
  if (!callback) return;
  // The callback gets the address of this local, which is valid only until it returns.
  int32_t value = percent;
  callback(kCaldevProgressMessage, &value);
}

}  // namespace

extern "C" {

// Does not need a running engine. The path must name an existing directory; otherwise the folder
// set before stays.
int32_t __cdecl CaldevSetEngineFolder(const char* folder) {
  return run(61, CallArgs().str(folder), [&] {
    if (!folder) return false;
    const DWORD attributes = GetFileAttributesA(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    engine().folder = folder;
    return true;
  });
}

// Succeeds only where Unix paths can be converted and both the shell and the recogniser exist. A
// start resets mode, language, converter position and page to their defaults, even if the engine
// was already running, but keeps folder, instance, callback and the summed recogniser time.
int32_t __cdecl CaldevStartEngine(const char* commandLine) {
  return run(3, CallArgs().str(commandLine), [&] {
    EngineState& state = engine();
    if (!commandLine || !unixSideAvailable() || !unixFileExists(kShellPath) ||
        !unixFileExists(kRecognizerPath))
      return false;
    state.running = true;
    state.dictionaryMode = 2;
    state.language = "eng";
    state.nextConverter = 0;
    state.clearPage();
    return true;
  });
}

int32_t __cdecl CaldevSetInstance(HINSTANCE instance) {
  return run(100, CallArgs().ptr(instance, "instance"), [&] {
    // Stored before the running check, so the value is kept even when the answer is 1. The
    // dictionary mode and the callback are handled the same way.
    engine().instance = instance;
    return engine().running;
  });
}

int32_t __cdecl CaldevSetDictionaryMode(int32_t mode) {
  return run(11, CallArgs().num(mode), [&] {
    engine().dictionaryMode = mode;
    return engine().running;
  });
}

// Only the language number picks the recogniser's code; country is just logged. An unknown number
// fails and leaves the current language in force.
int32_t __cdecl CaldevSetLanguage(int32_t language, int32_t country) {
  return run(35, CallArgs().num(language).num(country), [&] {
    const char* code = recognizerLanguage(language);
    if (!engine().running || !code) return false;
    engine().language = code;
    return true;
  });
}

int32_t __cdecl CaldevSetCallback(CaldevCallback callback) {
  return run(32, CallArgs().ptr(reinterpret_cast<const void*>(callback), "callback"), [&] {
    engine().callback = callback;
    return engine().running;
  });
}

// Succeeds on a stopped engine too. Dropping the callback means a later start reports no progress
// until a new one is set.
int32_t __cdecl CaldevStopEngine(void) {
  return run(5, CallArgs(), [] {
    EngineState& state = engine();
    state.running = false;
    state.callback = nullptr;
    state.clearPage();
    return true;
  });
}

// The number in each of these names is the ordinal it is logged under: CaldevSetting13(7) writes
// "13(7)".
int32_t __cdecl CaldevSetting9(void) { return setting(9, CallArgs()); }
int32_t __cdecl CaldevSetting8(void) { return setting(8, CallArgs()); }
int32_t __cdecl CaldevSetting24(void) { return setting(24, CallArgs()); }
int32_t __cdecl CaldevSetting13(int32_t value) { return setting(13, CallArgs().num(value)); }
int32_t __cdecl CaldevSetting86(int32_t value) { return setting(86, CallArgs().num(value)); }
int32_t __cdecl CaldevSetting91(int32_t value) { return setting(91, CallArgs().num(value)); }
int32_t __cdecl CaldevSetting63(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                                int32_t g, int32_t h, int32_t i) {
  return setting(63, CallArgs().num(a).num(b).num(c).num(d).num(e).num(f).num(g).num(h).num(i));
}
int32_t __cdecl CaldevSetting16(int32_t a, int32_t b) {
  return setting(16, CallArgs().num(a).num(b));
}
int32_t __cdecl CaldevSetting22(int32_t value) { return setting(22, CallArgs().num(value)); }
int32_t __cdecl CaldevSetting60(int32_t value) { return setting(60, CallArgs().num(value)); }
int32_t __cdecl CaldevSetting21(int32_t value) { return setting(21, CallArgs().num(value)); }
int32_t __cdecl CaldevSetting18(int32_t value) { return setting(18, CallArgs().num(value)); }
int32_t __cdecl CaldevSetting14(int32_t value) { return setting(14, CallArgs().num(value)); }
int32_t __cdecl CaldevSetting25(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return setting(25, CallArgs().num(a).num(b).num(c).num(d).num(e));
}
int32_t __cdecl CaldevSetting12(int32_t value) { return setting(12, CallArgs().num(value)); }

// Answers a handle rather than a status, so 0 stands for the end of the list as well as for
// failure. An argument of 0 rewinds; calls with another value then give 201, 202, 203 and finally
// 0.
int32_t __cdecl CaldevNextConverter(int32_t next) {
  try {
    if (recordCall(50, CallArgs().num(next))) return 0;
    EngineState& state = engine();
    if (!state.running) return 0;
    if (next == 0) {
      state.nextConverter = 0;
      return 0;
    }
    if (state.nextConverter >= sizeof kConverters / sizeof kConverters[0]) return 0;
    return kConverters[state.nextConverter++].handle;
  } catch (...) {
    return 0;
  }
}

// The result is a number or an address depending on what: for handle 201, 0 gives the id 101 and 1
// gives a pointer to the name "ASCII". That name is a constant of the program, which the caller
// must not free. 0 means failure.
intptr_t __cdecl CaldevConverterInfo(int32_t converter, int32_t what, int32_t reserved) {
  try {
    if (recordCall(51, CallArgs().num(converter).num(what).num(reserved))) return 0;
    const Converter* found = converterByHandle(converter);
    if (!engine().running || !found) return 0;
    if (what == 1) return reinterpret_cast<intptr_t>(found->name);
    return what == 0 ? found->id : 0;
  } catch (...) {
    return 0;
  }
}

int32_t __cdecl CaldevSetPage(int32_t left, int32_t top, int32_t width, int32_t height,
                              int32_t orientation, int32_t kind, int32_t xDpi, int32_t yDpi,
                              int32_t reserved) {
  const CallArgs args = CallArgs().num(left).num(top).num(width).num(height).num(orientation)
                            .num(kind).num(xDpi).num(yDpi).num(reserved);
  return run(42, args, [&] {
    EngineState& state = engine();
    // Cleared before the checks, so a refused page leaves no older page, bits or text behind.
    state.clearPage();
    if (!state.running || width <= 0 || height <= 0 || xDpi <= 0 || yDpi <= 0) return false;
    state.page.width = width;
    state.page.height = height;
    // Only the horizontal resolution is kept for the recogniser; yDpi just has to be positive.
    state.page.dpi = xDpi;
    state.pageSet = true;
    return true;
  });
}

int32_t __cdecl CaldevSetPageBits(const void* bits, int32_t byteCount, int32_t reserved) {
  return run(43, CallArgs().ptr(bits, "bits").num(byteCount).num(reserved), [&] {
    EngineState& state = engine();
    if (!state.running || !state.pageSet || !bits) return false;
    // Rows hold one bit per pixel, padded to whole bytes: width 1701 and height 10 need (1701 + 7)
    // / 8 = 213 bytes a row, 2130 in all. The 64-bit arithmetic keeps large sizes from overflowing
    // before the comparison.
    const int64_t expected = (static_cast<int64_t>(state.page.width) + 7) / 8 * state.page.height;
    if (byteCount != expected) return false;
    const auto* first = static_cast<const uint8_t*>(bits);
    state.page.bits.assign(first, first + byteCount);
    state.bitsSet = true;
    // Text of the earlier bits no longer fits, so saving is refused until the page has been
    // recognised again.
    state.recognized = false;
    return true;
  });
}

// Needs a page and its bits, set in that order. The call blocks until the recogniser ends or the
// time limit passes, and the progress callback runs inside it on the caller's thread.
int32_t __cdecl CaldevRecognize(int32_t reserved) {
  return run(44, CallArgs().num(reserved), [&] {
    EngineState& state = engine();
    if (!state.running || !state.bitsSet) return false;
    const Recognition result =
        recognizePage(state.page, state.language, recognitionTimeout(), reportProgress);
    if (!result.ok) return false;
    // Summed over successful runs only.
    state.recognizerMicros += result.recognizerMicros;
    state.pageText = tidyRecognizedText(result.text);
    state.recognized = true;
    return true;
  });
}

// Writes the recognised text as a page file; a kind other than 2 is refused. A page without text
// is saved as an empty file, which still counts as a page on export.
int32_t __cdecl CaldevSavePage(int32_t kind, const char* pagePath) {
  return run(27, CallArgs().num(kind).str(pagePath), [&] {
    EngineState& state = engine();
    return state.running && state.recognized && kind == 2 && pagePath &&
           writeFileBytes(pagePath, state.pageText);
  });
}

// Works from the page files on disk, not from the page in work, so nothing needs to be recognised
// in this session. No output is written when the page range comes back empty.
int32_t __cdecl CaldevExport(int32_t reserved, const char* stem, int32_t firstPage,
                             int32_t lastPage, const char* outputPath, int32_t converterId,
                             int32_t bufferSize, int32_t flags) {
  const CallArgs args = CallArgs().num(reserved).str(stem).num(firstPage).num(lastPage)
                            .str(outputPath).num(converterId).num(bufferSize).num(flags);
  return run(40, args, [&] {
    const Converter* converter = converterById(converterId);
    if (!engine().running || !converter || !stem || !outputPath) return false;
    const std::vector<std::string> pages = readPageFiles(stem, firstPage, lastPage);
    return !pages.empty() && writeFileBytes(outputPath, formatDocument(pages, converter->format));
  });
}

// Neither logged nor open to forced failure. The total runs on across stops and starts.
int64_t __cdecl CaldevRecognizerMicroseconds(void) { return engine().recognizerMicros; }

}  // extern "C"
