// Free names for the program's own files, and emptying its folders.
#include <cstdio>

#include "KivApp.h"

BOOL CKivApp::makeFreeName(char* path, const char* format, const char* folder, const char* extension) {
  // Nothing is reserved: the caller creates the file. A name that would
  // not fit the caller's buffer is a failure, never a cut name.
  for (unsigned k = 1; k != 0; ++k) {
    const int length = extension ? std::snprintf(path, MAX_PATH, format, folder, k, extension)
                                 : std::snprintf(path, MAX_PATH, format, folder, k);
    if (length < 0 || length >= MAX_PATH) {
      path[0] = '\0';
      return FALSE;
    }
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return TRUE;
  }
  path[0] = '\0';
  return FALSE;
}

BOOL CKivApp::MakeTempFileName(char* path, const char* extension) {
  return makeFreeName(path, "%s\\tmp%05u.%s", tempFolder, extension ? extension : "");
}

BOOL CKivApp::MakeTextFileName(char* path) { return makeFreeName(path, "%s\\%05u.txt", dataFolder, nullptr); }

BOOL CKivApp::MakeImageFileName(char* path) {
  return makeFreeName(path, "%s\\img%05u.xxx", desktopFolder, nullptr);
}

void CKivApp::DeleteFiles(const char* folder, const char* pattern) {
  CString search;
  search.Format("%s\\%s", folder, pattern);
  WIN32_FIND_DATAA found;
  HANDLE handle = ::FindFirstFileA(search, &found);
  if (handle == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CString file;
    file.Format("%s\\%s", folder, found.cFileName);
    ::DeleteFileA(file);
  } while (::FindNextFileA(handle, &found));
  ::FindClose(handle);
}

void CKivApp::ClearTempFolder() { DeleteFiles(tempFolder, "*.*"); }

void CKivApp::DeleteOrphanImages() { DeleteFiles(desktopFolder, "*.xxx"); }
