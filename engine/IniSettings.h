// The settings file "kest32.ini": one getter and setter per key, each going
// to the file at once (nothing is cached).
#pragma once
#include <windows.h>

// Preview area kinds.
enum : int {
  PREVIEW_AREA_MAXIMUM = 4053,
  PREVIEW_AREA_CUSTOM = 4054,
};

class CIniSettings {
 public:
  // With no path, kest32.ini in the data folder of the scanner folder under
  // the Windows directory.
  explicit CIniSettings(const char* path = nullptr);

  const char* GetPath() const { return m_path; }

  // The work folder, lower case with a trailing backslash, into buffer
  // (MAX_PATH characters). On a fresh file the folder is derived from the
  // Windows directory and written as "ProgramPath" and "WorkPath". 0 when no
  // buffer is given, or when the folder is too long for a full path (after
  // a message); else 1.
  int GetWorkPath(char* buffer, int force);
  void SetWorkPath(const char* text);

  int GetMaterial();
  int GetPaperSize();
  int GetRuler();
  int GetPrevTool();
  int GetGrayPreview();
  int GetPaperLength();

  void SetMaterial(WORD value);
  void SetOpenStatus(WORD value);
  void SetPaperSize(WORD value);
  void SetRuler(WORD value);
  void SetPrevTool(WORD value);
  void SetGrayPreview(WORD value);
  void SetPaperLength(WORD value);
  void SetCurrentJob(const char* path);

  // The stored preview area and its kind; when none is stored (or it cannot
  // be read) the maximum area is stored and PREVIEW_AREA_MAXIMUM answered.
  int GetPreviewArea(RECT* area);
  void SetPreviewArea(WORD kind, const RECT* area);
  void SetWindowState(int flag, const RECT* rect);

 private:
  int readInt(const char* section, const char* key, int fallback);
  void writeInt(const char* section, const char* key, WORD value);
  void writeText(const char* section, const char* key, const char* text);
  // The text of the key; length is the characters read, size the buffer's.
  DWORD readText(const char* section, const char* key, char* buffer, DWORD size);

  char m_path[MAX_PATH];
};

// The library's one settings object.
extern CIniSettings theIniSettings;
