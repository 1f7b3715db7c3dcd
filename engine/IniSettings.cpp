/*
 * Keeps settings in an INI file through the Windows profile functions. The constructor fixes the
 * path, and the getters and setters then pass section and key names to four private helpers, which
 * alone call those functions. Two getters can also write: the work folder and the preview area
 * store a default when no usable text is found. Apart from the path the object holds no state, so
 * the setters can be called in any order.
 */
#include "IniSettings.h"

#include <cstdio>
#include <cstring>

#include "CString.h"
#include "EngineStrings.h"
#include "LibraryUtils.h"
#include "ScannerLimits.h"

namespace {

const char sectionPath[] = "Path";
const char sectionPreference[] = "Preference";
const char sectionPreview[] = "Preview";
const char sectionWindow[] = "Window";

// A bounded copy: false, and an empty target, when the text does not fit.
bool copyPath(char* target, size_t size, const char* text) {
  // The comparison keeps a place for the terminator: with a size of 260, a text of 259 characters
  // is copied and one of 260 is refused.
  if (std::strlen(text) >= size) {
    target[0] = '\0';
    return false;
  }
  std::strcpy(target, text);
  return true;
}

}  // namespace

CIniSettings theIniSettings;

CIniSettings::CIniSettings(const char* path) {
  // Emptied first, so that each early return below leaves an object without a file.
  m_path[0] = '\0';
  if (path) {
    copyPath(m_path, sizeof m_path, path);
    return;
  }
  char windows[MAX_PATH];
  UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
  // The call answers 0 on failure and the needed size when the buffer is too small; in both cases
  // windows holds no usable path.
  if (length == 0 || length >= MAX_PATH) return;
  CString full(windows);
  full += "\\twain_32\\kest\\data\\kest32.ini";
  copyPath(m_path, sizeof m_path, full);
}

// An object whose path did not fit works on no file at all: every getter
// answers its default and every setter does nothing.
int CIniSettings::readInt(const char* section, const char* key, int fallback) {
  if (!m_path[0]) return fallback;
  return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, m_path));
}

DWORD CIniSettings::readText(const char* section, const char* key, char* buffer, DWORD size) {
  // Terminated before the path is tested, so the caller gets a valid string even without a file.
  buffer[0] = '\0';
  if (!m_path[0]) return 0;
  return GetPrivateProfileStringA(section, key, "", buffer, size, m_path);
}

// A null text makes the Windows call delete the key instead of storing an empty value.
void CIniSettings::writeText(const char* section, const char* key, const char* text) {
  if (m_path[0]) WritePrivateProfileStringA(section, key, text, m_path);
}

void CIniSettings::writeInt(const char* section, const char* key, WORD value) {
  // The largest WORD, 65535, takes five digits and a terminator, so it is not cut.
  char text[8];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  writeText(section, key, text);
}

int CIniSettings::GetWorkPath(char* buffer, int) {
  if (!buffer) return 0;
  // One character more than a full path may hold tells an over-long value
  // from one that just fits.
  char folder[MAX_PATH + 1];
  DWORD length = readText(sectionPath, "WorkPath", folder, sizeof folder);
  // Without a settings path the length is 0 too: the default is then built again on each call, and
  // the two writes below do nothing.
  if (length == 0) {
    char windows[MAX_PATH];
    UINT windowsLength = GetWindowsDirectoryA(windows, MAX_PATH);
    CString scannerFolder;
    scannerFolder.LoadString(IDS_SCANNER_FOLDER);
    CString program = CString(windowsLength < MAX_PATH ? windows : "") + scannerFolder + "\\";
    CString work = program + "data";
    // Tested before the writes, so a default too long to use is not stored. A folder of 258
    // characters passes: the backslash and the terminator bring it to exactly MAX_PATH, 260.
    if (windowsLength == 0 || windowsLength >= MAX_PATH || work.GetLength() >= MAX_PATH - 1) {
      buffer[0] = '\0';
      ShowMessage(nullptr, IDS_PATH_TOO_LONG, MSG_ERROR, static_cast<const char*>(work));
      return 0;
    }
    writeText(sectionPath, "ProgramPath", program);
    writeText(sectionPath, "WorkPath", work);
    // From here the default takes the same route as a stored folder.
    std::strcpy(folder, work);
    length = static_cast<DWORD>(work.GetLength());
  }
  // Room is needed for the backslash that may be appended.
  if (length >= MAX_PATH - 1) {
    buffer[0] = '\0';
    ShowMessage(nullptr, IDS_PATH_TOO_LONG, MSG_ERROR, folder);
    return 0;
  }
  // The length is at least 1 here, since an empty value was replaced above, so the index is valid.
  if (folder[length - 1] != '\\') std::strcat(folder, "\\");
  CharLowerA(folder);
  std::strcpy(buffer, folder);
  return 1;
}

void CIniSettings::SetWorkPath(const char* text) { writeText(sectionPath, "WorkPath", text); }

int CIniSettings::GetMaterial() { return readInt(sectionPreference, "Material", 0); }

int CIniSettings::GetPaperSize() {
  return readInt(sectionPreference, "Paper Size", PREVIEW_AREA_CUSTOM);
}

int CIniSettings::GetRuler() { return readInt(sectionPreference, "Ruler", 0); }

int CIniSettings::GetPrevTool() { return readInt(sectionPreview, "Prev Tool", 2); }

int CIniSettings::GetGrayPreview() { return readInt(sectionPreview, "Gray Preview", 0); }

int CIniSettings::GetPaperLength() {
  // The fallback is an argument, so the scan limit is asked for on each call, even when a length
  // is stored.
  return readInt(sectionPreference, "Paper Length", GetMaxScanLength() - 1);
}

void CIniSettings::SetMaterial(WORD value) { writeInt(sectionPreference, "Material", value); }

void CIniSettings::SetOpenStatus(WORD value) { writeInt(sectionPreference, "Open Status", value); }

void CIniSettings::SetPaperSize(WORD value) { writeInt(sectionPreference, "Paper Size", value); }

void CIniSettings::SetRuler(WORD value) { writeInt(sectionPreference, "Ruler", value); }

void CIniSettings::SetPrevTool(WORD value) { writeInt(sectionPreview, "Prev Tool", value); }

void CIniSettings::SetGrayPreview(WORD value) { writeInt(sectionPreview, "Gray Preview", value); }

void CIniSettings::SetPaperLength(WORD value) { writeInt(sectionPreference, "Paper Length", value); }

void CIniSettings::SetCurrentJob(const char* path) {
  writeText(sectionPreference, "Current Job", path);
}

int CIniSettings::GetPreviewArea(RECT* area) {
  char text[50];
  // Parsed into locals so that a partial match leaves the caller's rectangle alone: "4054 10 20"
  // yields three numbers and falls through to the maximum, while "4054 10 20 300 400" fills the
  // rectangle and answers 4054.
  int kind = 0, left = 0, top = 0, right = 0, bottom = 0;
  // Text that is not five numbers counts as missing rather than leaving the
  // rectangle undefined.
  if (readText(sectionPreview, "Preview Area", text, sizeof text) > 0 &&
      std::sscanf(text, "%d %d %d %d %d", &kind, &left, &top, &right, &bottom) == 5) {
    area->left = left;
    area->top = top;
    area->right = right;
    area->bottom = bottom;
    return kind;
  }
  GetMaxScanArea(area);
  // Once stored, these numbers are what later calls read back; the scan limits are not asked again
  // while the entry stays readable.
  SetPreviewArea(PREVIEW_AREA_MAXIMUM, area);
  return PREVIEW_AREA_MAXIMUM;
}

void CIniSettings::SetPreviewArea(WORD kind, const RECT* area) {
  char text[64];
  // The kind comes first, then left, top, right and bottom; GetPreviewArea scans them in this
  // order.
  std::snprintf(text, sizeof text, "%u %d %d %d %d", static_cast<unsigned>(kind),
                static_cast<int>(area->left), static_cast<int>(area->top),
                static_cast<int>(area->right), static_cast<int>(area->bottom));
  writeText(sectionPreview, "Preview Area", text);
}

void CIniSettings::SetWindowState(int flag, const RECT* rect) {
  // Five numbers of up to 11 characters, four spaces and the terminator make 60, so the text fits.
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d %d", flag, static_cast<int>(rect->left),
                static_cast<int>(rect->top), static_cast<int>(rect->right),
                static_cast<int>(rect->bottom));
  writeText(sectionWindow, "VemoEZ Window", text);
}
