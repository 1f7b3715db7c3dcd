// Test settings of a stand-in library, read from the environment at every
// call: <PREFIX>_LOG names a file that gets one line per call with its
// arguments, <PREFIX>_FAIL lists the calls that fail ("44", "3:1,43",
// "TcxInit:2"; the number after a colon limits how many calls fail).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace standin {

// One call's arguments as they appear in the log: numbers in decimal,
// strings quoted, addresses as the name of what they point to.
class CallArgs {
 public:
  CallArgs& num(intptr_t value);
  CallArgs& str(const char* value);
  CallArgs& ptr(const void* value, const char* name);
  const std::string& text() const { return text_; }

 private:
  void separate();
  std::string text_;
};

class CallLog {
 public:
  explicit CallLog(const char* settingPrefix) : prefix_(settingPrefix) {}

  // Logs the call and answers whether it is to fail.
  bool record(const std::string& call, const CallArgs& args);

 private:
  bool shouldFail(const std::string& call);
  void parseFaults(const std::string& setting);

  std::string prefix_;
  std::string faultSetting_;
  std::map<std::string, int> remaining_;  // calls still to fail, -1: every call
};

// The lines of a call log ("44(0)"), for tests that check the calls.
std::vector<std::string> readCallLog(const std::string& path);

}  // namespace standin
