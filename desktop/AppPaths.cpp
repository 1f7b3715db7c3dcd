// Finding the program behind an application's entry, and the name it is
// shown under.
#include "AppList.h"

#include <shellapi.h>

#include <cctype>
#include <cstring>

#include "KivApp.h"

namespace {

CString windowsFolder() {
  char folder[MAX_PATH] = "";
  ::GetWindowsDirectoryA(folder, MAX_PATH);
  return folder;
}

// Only a plain extension may name the probe file: anything else could put
// it (and its deletion) outside the Temp folder.
bool isPlainExtension(const char* extension) {
  const size_t length = std::strlen(extension);
  if (length == 0 || length > 8) return false;
  for (size_t i = 0; i < length; ++i)
    if (!std::isalnum(static_cast<unsigned char>(extension[i]))) return false;
  return true;
}

}  // namespace

// FindExecutable gives a program for a program's own path or for a file whose type has one, and
// reports success above 32. A failure leaves out untouched, so callers keep the value they had put
// there.
BOOL ResolveExecutable(const char* path, char* out) {
  if (!path || !*path) return FALSE;
  char found[MAX_PATH] = "";
  const auto result = reinterpret_cast<INT_PTR>(::FindExecutableA(path, windowsFolder(), found));
  if (result <= 32) return FALSE;
  lstrcpynA(out, found, MAX_PATH);
  return TRUE;
}

BOOL ResolveAssociation(const char* extension, char* out) {
  if (!extension || !isPlainExtension(extension)) return FALSE;
  char probe[MAX_PATH] = "";
  if (!KivApp()->MakeTempFileName(probe, extension)) return FALSE;
  // FindExecutable needs an existing file, so an empty one is created; CREATE_NEW refuses to
  // overwrite a file already under that name.
  HANDLE file = ::CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  ::CloseHandle(file);
  char program[MAX_PATH] = "";
  const auto result = reinterpret_cast<INT_PTR>(::FindExecutableA(probe, windowsFolder(), program));
  ::DeleteFileA(probe);
  if (result <= 32) return FALSE;
  return ResolveExecutable(program, out);
}

BOOL PathTailsEqual(const char* a, const char* b) {
  const size_t lengthA = std::strlen(a), lengthB = std::strlen(b);
  // At most one pointer moves: "C:\X\NOTEPAD.EXE" (16 characters) against "notepad.exe" (11)
  // starts at offset 5 and matches. An empty string matches anything.
  if (lengthA > lengthB) a += lengthA - lengthB;
  if (lengthB > lengthA) b += lengthB - lengthA;
  return lstrcmpiA(a, b) == 0;
}

CString GetAppDisplayName(const char* path) {
  CString name(path);
  // Without a backslash ReverseFind gives -1 and the whole string is kept. "C:\TOOLS\MY.APP.EXE"
  // goes through "MY.APP.EXE" and "MY.APP" to "My.app".
  name = name.Mid(name.ReverseFind('\\') + 1);
  const int dot = name.ReverseFind('.');
  if (dot >= 0) name = name.Left(dot);
  name.MakeLower();
  if (!name.IsEmpty()) name.SetAt(0, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
  return name;
}

std::vector<CString> ReadProfileKeyNames(const char* section, const char* file) {
  char names[1000] = "";
  ::GetPrivateProfileStringA(section, nullptr, "", names, sizeof names, file);
  std::vector<CString> list;
  // The names lie one after another, each with its own null, and an empty string ends the list.
  for (const char* name = names; *name; name += std::strlen(name) + 1) list.emplace_back(name);
  return list;
}

const char* ProfilePath() {
  const char* name = AfxGetApp() ? AfxGetApp()->m_pszProfileName : nullptr;
  return name && *name ? name : "WIN.INI";
}

HICON ExtractProgramIcon(const char* path) {
  HICON icon = ::ExtractIconA(AfxGetInstanceHandle(), path, 0);
  // ExtractIcon gives null for a file without icons and 1 for one that is no program or icon file.
  // The system icon is shared, so a copy is returned that the caller may destroy.
  if (reinterpret_cast<UINT_PTR>(icon) <= 1) icon = ::CopyIcon(::LoadIconA(nullptr, IDI_APPLICATION));
  return icon;
}
