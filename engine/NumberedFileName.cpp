/*
 * Builds a lower-case path from folder, prefix and a two-digit number, and tries up to a hundred
 * numbers until no file has that name.
 */
#include <cstdio>
#include <string>

#include "CString.h"
#include "EngineStrings.h"
#include "LibraryUtils.h"

int MakeNumberedFileName(char* buffer, const char* folder, const char* prefix, int type,
                         int first) {
  CString base(folder);
  if (base.Right(1) != ":" && base.Right(1) != "\\") base += '\\';
  base += prefix;
  base.MakeLower();

  // Room for the two digits and an extension of four characters.
  if (base.GetLength() + 2 + 4 >= MAX_PATH) {
    ShowMessage(nullptr, IDS_PATH_TOO_LONG, MSG_ERROR, static_cast<const char*>(base));
    return -1;
  }
  // Brings negative starts into 0..99 too: -1 becomes 99.
  int number = ((first % 100) + 100) % 100;
  for (int tried = 0; tried < 100; ++tried) {
    std::snprintf(buffer, MAX_PATH, "%s%02d", static_cast<const char*>(base), number);
    if (!ChangeExtension(buffer, type)) return -1;
    // Advanced before the test, so the number after the one used is returned.
    number = (number + 1) % 100;
    if (!FileExists(buffer)) return number;
  }
  return -1;
}
