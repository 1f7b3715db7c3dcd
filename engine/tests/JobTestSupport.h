// Tests of the job list and the tone tables work in a work folder of their
// own: the library's settings object is pointed at a settings file in a
// temporary folder for the length of a test, and the device type is 5.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "DeviceType.h"
#include "EngineTestSupport.h"
#include "IniSettings.h"
#include "JobFile.h"
#include "TempFolder.h"

class WorkFolderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    savedSettings = theIniSettings;
    savedDeviceType = GetDeviceType();
    theIniSettings = CIniSettings(iniFolder.file("kest32.ini").c_str());
    theIniSettings.SetWorkPath(work.path().c_str());
    SetDeviceType(5);
  }

  void TearDown() override {
    SetDeviceType(savedDeviceType);
    theIniSettings = savedSettings;
    EngineTest::TearDown();
  }

  std::string job(const std::string& name) const { return work.file(name); }

  TempFolder iniFolder;
  TempFolder work;
  CIniSettings savedSettings;
  WORD savedDeviceType = 0;
};

typedef std::vector<unsigned char> Bytes;

// The bytes of a job file: head, then the listed points of every channel.
inline Bytes JobFileBytes(const ScanSettings& settings, const char* title, uint32_t flags,
                          uint32_t index, const uint16_t (&counts)[4],
                          const std::vector<uint32_t>& points) {
  JobFileHead head = {};
  head.header = MakeTaggedFileHeader(TAGGED_FILE_JOB, TAGGED_FILE_JOB_MARK);
  std::strncpy(head.title, title, sizeof head.title - 1);
  head.flags = flags;
  head.index = index;
  head.settings = settings;
  std::memcpy(head.pointCounts, counts, sizeof counts);
  Bytes bytes(sizeof head + points.size() * sizeof(uint32_t));
  std::memcpy(bytes.data(), &head, sizeof head);
  if (!points.empty()) std::memcpy(&bytes[sizeof head], points.data(), points.size() * sizeof(uint32_t));
  return bytes;
}

// Identity lines for every channel.
inline std::vector<uint32_t> IdentityPoints(uint32_t top = 255) {
  std::vector<uint32_t> points;
  for (int c = 0; c < 4; ++c) points.insert(points.end(), {0, 0, top, top});
  return points;
}

inline uint32_t ReadU32(const Bytes& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, &bytes[at], sizeof value);
  return value;
}

inline uint16_t ReadU16(const Bytes& bytes, size_t at) {
  uint16_t value;
  std::memcpy(&value, &bytes[at], sizeof value);
  return value;
}
