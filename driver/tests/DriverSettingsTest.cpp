// The driver's waits as the settings file sets them: every value that is not
// a sensible number of milliseconds gives the default wait.
#include "DriverFixture.h"
#include "DriverSettings.h"

namespace {

struct KeyCase {
  const char* value;  // nullptr: the key is missing
  uint32_t device, paper, settle;  // the effective waits
};

}  // namespace

TEST(DriverSettingsKeys, OutOfRangeValuesGiveTheDefaultWait) {
  const std::string ini = kestFolder() + "\\data\\kest32.ini";
  CreateDirectoryA((kestFolder() + "\\data").c_str(), nullptr);
  const KeyCase cases[] = {
      {nullptr, 10000, 15000, 500},
      {"250", 250, 250, 250},
      {" 250", 250, 250, 250},
      {"0", 10000, 15000, 0},
      {"-1", 10000, 15000, 500},
      {"-15000", 10000, 15000, 500},
      {"4294967295", 10000, 15000, 500},
      {"99999999999999999999", 10000, 15000, 500},
      {"10000", 10000, 10000, 10000},
      {"10001", 10001, 10001, 500},
      {"600000", 600000, 600000, 500},
      {"600001", 10000, 15000, 500},
      {"soon", 10000, 15000, 500},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    WritePrivateProfileStringA("Driver", nullptr, nullptr, ini.c_str());
    for (const char* key : {"Device Timeout", "Paper Timeout", "Settle Time"})
      if (c.value) WritePrivateProfileStringA("Driver", key, c.value, ini.c_str());
    const DriverSettings s = DriverSettings::load();
    EXPECT_EQ(s.deviceTimeoutMs, c.device);
    EXPECT_EQ(s.paperTimeoutMs, c.paper);
    EXPECT_EQ(s.settleMs, c.settle);
  }
  WritePrivateProfileStringA("Driver", nullptr, nullptr, ini.c_str());
}
