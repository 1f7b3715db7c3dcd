/*
 * Gives library entries a call log and failures on demand, both steered by environment variables.
 * An entry chains CallArgs calls to build its argument text and hands it to record, which appends
 * the log line first and then looks up whether the call is to fail. The fault counts live in the
 * CallLog object, so it has to outlast the single call for a limit to work. readCallLog turns the
 * file back into lines.
 */
#include "CallLog.h"

#include <windows.h>

#include <sstream>

namespace standin {
namespace {

std::string environment(const std::string& name) {
  char value[1024];
  const DWORD length = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
  // When the value does not fit, the returned length is the size needed, so an overlong value
  // counts as unset, like an empty one.
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

void appendLine(const std::string& path, const std::string& line) {
  // Append access puts the write at the end of the file, whatever is already there.
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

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

bool CallLog::record(const std::string& call, const CallArgs& args) {
  const std::string log = environment(prefix_ + "_LOG");
  if (!log.empty()) appendLine(log, call + "(" + args.text() + ")\n");
  return shouldFail(call);
}

bool CallLog::shouldFail(const std::string& call) {
  const std::string setting = environment(prefix_ + "_FAIL");
  // A changed setting starts its counts afresh.
  if (setting != faultSetting_) parseFaults(setting);
  auto found = remaining_.find(call);
  // A used-up count stays in the map as 0 and fails nothing more; -1 is not counted down and so
  // does not run out.
  if (found == remaining_.end() || found->second == 0) return false;
  if (found->second > 0) --found->second;
  return true;
}

void CallLog::parseFaults(const std::string& setting) {
  faultSetting_ = setting;
  remaining_.clear();
  std::istringstream items(setting);
  std::string item;
  while (std::getline(items, item, ',')) {
    const size_t colon = item.find(':');
    int count = -1;
    if (colon != std::string::npos) {
      try {
        count = std::stoi(item.substr(colon + 1));
      } catch (...) {
        continue;  // a malformed item fails nothing
      }
    }
    // "3:1,43" stores 1 under "3" and -1 under "43"; without a colon substr takes the whole item.
    // A repeated name keeps its last count.
    remaining_[item.substr(0, colon)] = count;
  }
}

std::vector<std::string> readCallLog(const std::string& path) {
  std::vector<std::string> lines;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lines;
  std::string text(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!text.empty()) ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(file);
  // Cut to the bytes really read, so that a failed read yields no lines.
  text.resize(read);
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

}  // namespace standin
