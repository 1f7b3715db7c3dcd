#include "CallLog.h"

#include <windows.h>

#include <map>
#include <sstream>

namespace caldev {
namespace {

std::string environment(const char* name) {
  char value[1024];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

void appendLine(const std::string& path, const std::string& line) {
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

// Ordinal -> calls still to fail (-1: every call). Parsed again whenever
// the setting changes, which restarts the counts.
class FaultPlan {
 public:
  bool shouldFail(int ordinal) {
    const std::string setting = environment("CALDEV32_FAIL");
    if (setting != source_) parse(setting);
    auto found = remaining_.find(ordinal);
    if (found == remaining_.end() || found->second == 0) return false;
    if (found->second > 0) --found->second;
    return true;
  }

 private:
  void parse(const std::string& setting) {
    source_ = setting;
    remaining_.clear();
    std::istringstream items(setting);
    std::string item;
    while (std::getline(items, item, ',')) {
      const size_t colon = item.find(':');
      try {
        const int ordinal = std::stoi(item.substr(0, colon));
        remaining_[ordinal] = colon == std::string::npos ? -1 : std::stoi(item.substr(colon + 1));
      } catch (...) {
        // A malformed item fails nothing.
      }
    }
  }

  std::string source_;
  std::map<int, int> remaining_;
};

}  // namespace

void CallArgs::separate() {
  if (!text_.empty()) text_ += ", ";
}

CallArgs& CallArgs::num(intptr_t value) {
  separate();
  text_ += std::to_string(value);
  return *this;
}

CallArgs& CallArgs::str(const char* value) {
  separate();
  text_ += value ? "\"" + std::string(value) + "\"" : std::string("null");
  return *this;
}

CallArgs& CallArgs::ptr(const void* value, const char* name) {
  separate();
  text_ += value ? name : "null";
  return *this;
}

bool recordCall(int ordinal, const CallArgs& args) {
  static FaultPlan faults;
  const std::string log = environment("CALDEV32_LOG");
  if (!log.empty()) appendLine(log, std::to_string(ordinal) + "(" + args.text() + ")\n");
  return faults.shouldFail(ordinal);
}

}  // namespace caldev
