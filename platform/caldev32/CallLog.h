// The engine's test settings, read from the environment at every call:
// CALDEV32_LOG names a file that gets one line per ordinal call with its
// arguments, CALDEV32_FAIL lists ordinals that fail ("44" or "3:1,43", the
// number after the colon limiting how many calls fail).
#pragma once
#include <cstdint>
#include <string>

namespace caldev {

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

// Logs the call and answers whether this call is to fail.
bool recordCall(int ordinal, const CallArgs& args);

}  // namespace caldev
