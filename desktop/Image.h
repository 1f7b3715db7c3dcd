// One page of a desktop stack: its image file, the image in memory while
// needed, and the cached thumbnail kept in the desktop archive.
#pragma once
#include "ClassLib.h"

// The image library's handle of a page that is not loaded.
constexpr int kNoImage = -51;

class CImage : public CObject {
  DECLARE_SERIAL(CImage)

 public:
  CImage();
  CImage(const char* title, const char* path, int linked, int readOnly, int large, int handle);
  ~CImage() override;

  void Serialize(CArchive& ar) override;
  virtual BOOL Render(HDC dc, int percent, int brightness, int contrast);

  int EnsureLoaded();
  BOOL Load();
  void ReplaceImage(int newHandle);
  BOOL FileExists() const;
  // A path the program may own: a ".xxx" file of the Desktop folder.
  static BOOL IsOwnablePath(const char* path);
  void DropIconCache();
  BOOL GetInfo(int* width, int* height, int* bitsPerPixel, int* xDpi, int* yDpi);
  int CheckLimits(int minDpi, int maxDpi, int minBits, int maxBits);
  void Draw(HDC dc, const RECT& cell);
  BOOL SaveAs(const char* path, int format, int conversion);
  BOOL CopyToClipboard();
  BOOL RotateRight();
  BOOL RotateLeft();
  BOOL FlipHorizontal();
  BOOL FlipVertical();
  BOOL InvertColors();
  void ShowInfo();
  void SaveTitle() { backupTitle = title; }
  void RestoreTitle() { title = backupTitle; }

  // Fields, in this order.
  CString title;
  CString path;
  int linked;
  int readOnly;
  int large;
  int lastError;
  int state;
  int handle;
  int modified;
  HGLOBAL iconCache;
  int iconCacheSize;
  int iconCacheWidth;
  int iconCacheHeight;
  CString backupTitle;
  // Stored as the program's own copy, read as somebody else's file: its
  // path lies outside the Desktop folder. Not archived.
  int linkedAtLoad;

 private:
  BOOL runOperation(int (*operation)(int));
  void writeBack();
  void freeHandle();
};

// A page file that could not be written back: m_lOsError holds the system's
// error of the call that failed, 0 when the image library failed on its
// own with libraryError.
class CPageWriteException : public CFileException {
  DECLARE_DYNAMIC(CPageWriteException)

 public:
  CPageWriteException(int libraryError, DWORD osError, const char* fileName)
      : CFileException(osError != 0 ? OsErrorToException(static_cast<LONG>(osError)) : CFileException::generic,
                       static_cast<LONG>(osError), fileName),
        libraryError(libraryError) {}
  int libraryError;
};

// Saves a loaded image, in the format of the file formatOf (BMP where that
// format is one the library does not write back), into a new file beside
// target, which takes target's place once whole and on the disk. The image
// library's error, or -4 when no file could be made or put in place; osError
// takes the system's error of the call that failed, 0 when the library
// failed on its own. Target then stays as it was and nothing is left
// beside it.
int saveImageReplacing(int image, const char* formatOf, const char* target, DWORD* osError = nullptr);
