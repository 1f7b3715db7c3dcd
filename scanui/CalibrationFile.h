// The calibration file defcalib.cal: what the driver measured with the
// calibration sheet (three single bytes and four tables), behind the
// package's tagged header. The engine only stores it; its meaning belongs
// to the driver that fills it.
#pragma once
#include <windows.h>

#include <cstdint>

#include "File.h"
#include "TaggedFile.h"

enum : int {
  CALIBRATION_TABLE_SIZE = 5632,
  CALIBRATION_TABLES = 4,
};

#pragma pack(push, 1)
struct CalibrationData {
  uint8_t bytes[3];
  uint8_t tables[CALIBRATION_TABLES][CALIBRATION_TABLE_SIZE];
};
// The whole file, byte for byte.
struct CalibrationFileImage {
  TaggedFileHeader header;
  CalibrationData data;
};
#pragma pack(pop)
KEST_LAYOUT(CalibrationData, 22531, 22531);
KEST_LAYOUT(CalibrationFileImage, 22555, 22555);
KEST_OFFSET(CalibrationFileImage, data, 24, 24);

class CCalibrationFile : public CFile {
 public:
  // Remembers the path (none for null); a file of that name that does not
  // exist yet is created empty. The data starts zeroed.
  explicit CCalibrationFile(const char* path);

  // 1 when the whole file was written; 0 without a path or on failure. The
  // file is first written under a temporary name beside it, which then
  // replaces it: a failure leaves the old file as it was.
  int Write();

  const char* GetPath() const { return path; }

  CalibrationData data;

 private:
  // Any path the work folder allows: a cut path would write elsewhere.
  char path[MAX_PATH];
};
