// Free names for the program's own files, and emptying its folders.
#include <cstdio>
#include <cstring>
#include <vector>

#include "KivApp.h"
#include "KivDoc.h"

namespace {

// The full form of a path, and its long form where the file exists.
CString normalPath(const char* path) {
  char full[MAX_PATH] = "";
  const DWORD length = ::GetFullPathNameA(path, MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return CString(path);
  char longForm[MAX_PATH] = "";
  const DWORD longLength = ::GetLongPathNameA(full, longForm, MAX_PATH);
  return CString(longLength > 0 && longLength < MAX_PATH ? longForm : full);
}

CString folderOf(const CString& path) {
  const int slash = path.ReverseFind('\\');
  return slash < 0 ? CString() : path.Left(slash);
}

}  // namespace

BOOL CKivApp::SamePath(const char* a, const char* b) {
  if (lstrcmpiA(a, b) == 0) return TRUE;
  // Different file names are different files, unless one is a short form.
  const CString nameA = CString(a).Mid(CString(a).ReverseFind('\\') + 1);
  const CString nameB = CString(b).Mid(CString(b).ReverseFind('\\') + 1);
  if (lstrcmpiA(nameA, nameB) != 0 && nameA.Find('~') < 0 && nameB.Find('~') < 0) return FALSE;
  return lstrcmpiA(normalPath(a), normalPath(b)) == 0;
}

CString CKivApp::LongPathOf(const char* path) { return normalPath(path); }

BOOL CKivApp::IsInFolder(const char* path, const char* folder) {
  if (!path || !path[0] || !folder || !folder[0]) return FALSE;
  char full[MAX_PATH] = "";
  const DWORD length = ::GetFullPathNameA(path, MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return FALSE;
  // The folder part is compared in its long form (it exists); the name
  // itself must be a plain file name there.
  const CString name = CString(full).Mid(CString(full).ReverseFind('\\') + 1);
  if (name.IsEmpty() || name == "." || name == "..") return FALSE;
  CString wanted(folder);
  if (wanted[wanted.GetLength() - 1] == '\\') wanted = wanted.Left(wanted.GetLength() - 1);
  const CString in = folderOf(full);
  // The same text names the same folder; the long forms, which take the
  // file system a walk down every folder of the path, only where the
  // texts differ (a short form, another spelling).
  if (lstrcmpiA(in, wanted) == 0) return TRUE;
  return lstrcmpiA(normalPath(in), normalPath(wanted)) == 0;
}

CString CKivApp::FileNameOf(const char* path) {
  // Other spellings of a file's path: a trailing "::$DATA" (the file's own
  // data stream) and trailing separators; a path of MAX_PATH characters or
  // more is taken apart through the wide call, which has no such limit.
  CString text(path ? path : "");
  for (bool changed = true; changed;) {
    changed = false;
    const int length = text.GetLength();
    if (length > 7 && text.Right(7).CompareNoCase("::$DATA") == 0) {
      text = text.Left(length - 7);
      changed = true;
    } else if (length > 0 && (text[length - 1] == '\\' || text[length - 1] == '/')) {
      text = text.Left(length - 1);
      changed = true;
    }
  }
  if (text.IsEmpty()) return CString();
  CString name;
  char full[MAX_PATH] = "";
  char* part = nullptr;
  const DWORD length = ::GetFullPathNameA(text, MAX_PATH, full, &part);
  if (length > 0 && length < MAX_PATH) {
    if (!part || !part[0]) return CString();
    name = part;
  } else {
    const int wideLength = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (wideLength <= 0) return CString();
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), wideLength);
    const DWORD fullLength = ::GetFullPathNameW(wide.data(), 0, nullptr, nullptr);
    if (fullLength == 0) return CString();
    std::vector<wchar_t> fullWide(fullLength + 1);
    wchar_t* widePart = nullptr;
    const DWORD got = ::GetFullPathNameW(wide.data(), fullLength + 1, fullWide.data(), &widePart);
    if (got == 0 || got > fullLength || !widePart || !widePart[0]) return CString();
    char narrow[MAX_PATH] = "";
    if (!::WideCharToMultiByte(CP_ACP, 0, widePart, -1, narrow, MAX_PATH, nullptr, nullptr)) return CString();
    return CString(narrow);
  }
  // Only a short name ("IMG100~1.XXX") has another form; others are taken
  // as they stand, without a walk down the path.
  if (name.Find('~') < 0) return name;
  const CString longForm = normalPath(full);
  return longForm.Mid(longForm.ReverseFind('\\') + 1);
}

BOOL CKivApp::IsPageFileName(const char* name) {
  const CString text(name ? name : "");
  return text.GetLength() > 7 && text.Left(3).CompareNoCase("img") == 0 && text.Right(4).CompareNoCase(".xxx") == 0 &&
         text.Find('\\') < 0 && text.Find('/') < 0;
}

BOOL CKivApp::IdentifyFile(const char* path, FileIdentity& identity) {
  // Opened for no access: a file another program holds still answers.
  HANDLE file = ::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  BY_HANDLE_FILE_INFORMATION information = {};
  const BOOL known = ::GetFileInformationByHandle(file, &information);
  ::CloseHandle(file);
  if (!known) return FALSE;
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
  return TRUE;
}

CString CKivApp::MovedPageFile(const char* path) const {
  const CString name = FileNameOf(path);
  if (!IsPageFileName(name)) return CString();
  char full[MAX_PATH] = "";
  const DWORD length = ::GetFullPathNameA(path, MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return CString();
  // A folder that is still there holds somebody else's file of that name
  // (a copy of the program beside the old one): never taken for ours.
  const CString folder = folderOf(full);
  const DWORD folderAttributes = folder.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(folder);
  if (folderAttributes != INVALID_FILE_ATTRIBUTES && (folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) return CString();
  const CString ours = desktopFolder + "\\" + name;
  const DWORD attributes = ::GetFileAttributesA(ours);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return CString();
  return ours;
}

BOOL CKivApp::makeFreeName(char* path, const char* format, const char* folder, const char* extension,
                           BOOL (*taken)(const char*)) {
  // Nothing is reserved: the caller creates the file. A name that would
  // not fit the caller's buffer is a failure, never a cut name.
  for (unsigned k = 1; k != 0; ++k) {
    const int length = extension ? std::snprintf(path, MAX_PATH, format, folder, k, extension)
                                 : std::snprintf(path, MAX_PATH, format, folder, k);
    if (length < 0 || length >= MAX_PATH) {
      path[0] = '\0';
      return FALSE;
    }
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && !(taken && taken(path))) return TRUE;
  }
  path[0] = '\0';
  return FALSE;
}

BOOL CKivApp::MakeTempFileName(char* path, const char* extension) {
  return makeFreeName(path, "%s\\tmp%05u.%s", tempFolder, extension ? extension : "");
}

BOOL CKivApp::MakeTextFileName(char* path) { return makeFreeName(path, "%s\\%05u.txt", dataFolder, nullptr); }

BOOL CKivApp::MakeImageFileName(char* path) {
  // A page whose file went missing still holds its name (whatever folder
  // its path spells): a new file under it would become that page's
  // picture, and removing the page its end.
  return makeFreeName(path, "%s\\img%05u.xxx", desktopFolder, nullptr, CKivDoc::AnyPageNames);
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

void CKivApp::DeleteLeftoverTemporaryFiles() {
  // The archive's, the pages' and the text exports' temporary files
  // ("sav", "img", "ocr" + hex + ".tmp", made beside their targets); none
  // is open before start-up ends.
  DeleteFiles(desktopFolder, "sav*.tmp");
  DeleteFiles(desktopFolder, "img*.tmp");
  DeleteFiles(dataFolder, "ocr*.tmp");
}

void CKivApp::ClearTempFolder() { DeleteFiles(tempFolder, "*.*"); }
