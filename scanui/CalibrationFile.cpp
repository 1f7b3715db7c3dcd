/*
 * Holds the calibration data together with its path and writes both header and data as one image.
 */
#include "CalibrationFile.h"

#include <cstring>

#include "LibraryUtils.h"

CCalibrationFile::CCalibrationFile(const char* name) : data(), path() {
  if (!name || !*name) return;
  // A name that does not fit with its terminator leaves the path empty, and Write then returns 0.
  if (std::strlen(name) >= sizeof path) return;
  std::strcpy(path, name);
  if (!FileExists(path)) {
    CFile created;
    if (created.Open(path, modeCreate | modeReadWrite | typeBinary)) created.Close();
  }
}

int CCalibrationFile::Write() {
  if (!path[0]) return 0;
  CalibrationFileImage image;
  image.header = MakeTaggedFileHeader(TAGGED_FILE_CALIBRATION, TAGGED_FILE_CALIBRATION_MARK);
  image.data = data;
  const FilePiece piece = {&image, sizeof image};
  return ReplaceFileContents(path, &piece, 1) ? 1 : 0;
}
