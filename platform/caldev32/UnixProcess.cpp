/*
 * Reaches the Unix side from a Windows program under Wine: it converts paths both ways, checks for
 * Unix files and starts Unix programs. Everything rests on two functions looked up in kernel32 at
 * run time; where they are absent, paths come back empty and the checks and starts answer false.
 */
#include "UnixProcess.h"

#include <windows.h>

namespace caldev {
namespace {

typedef char*(__cdecl* UnixFileNameFn)(const WCHAR*);
typedef WCHAR*(__cdecl* DosFileNameFn)(const char*);

// Wine's kernel32 has them; Windows has not.
template <class Fn>
Fn wineExport(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

UnixFileNameFn unixFileNameFn() {
  // Looked up once and kept, including a null result.
  static auto fn = wineExport<UnixFileNameFn>("wine_get_unix_file_name");
  return fn;
}

DosFileNameFn dosFileNameFn() {
  static auto fn = wineExport<DosFileNameFn>("wine_get_dos_file_name");
  return fn;
}

std::wstring widen(const std::string& text, UINT codePage) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

// The Windows path of a Unix file; empty when Wine has none for it.
std::wstring dosPath(const char* path) {
  DosFileNameFn fn = dosFileNameFn();
  WCHAR* dos = fn ? fn(path) : nullptr;
  if (!dos) return std::wstring();
  std::wstring result(dos);
  // The returned string comes from the process heap and is ours to free, so it is copied first.
  HeapFree(GetProcessHeap(), 0, dos);
  return result;
}

}  // namespace

bool unixSideAvailable() { return unixFileNameFn() && dosFileNameFn(); }

std::string unixPath(const std::string& windowsPath) {
  UnixFileNameFn fn = unixFileNameFn();
  if (!fn || windowsPath.empty()) return std::string();
  // Windows paths here are in the ANSI code page, as the A file functions use them, unlike the
  // UTF-8 arguments of startUnixProgram.
  char* converted = fn(widen(windowsPath, CP_ACP).c_str());
  if (!converted) return std::string();
  std::string result(converted);
  HeapFree(GetProcessHeap(), 0, converted);
  return result;
}

bool unixFileExists(const char* path) {
  const std::wstring dos = dosPath(path);
  if (dos.empty()) return false;
  const DWORD attributes = GetFileAttributesW(dos.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Quotes one argument so that the usual Windows command line rules split it back unchanged. An
// empty one becomes "" so that later arguments keep their positions.
std::wstring quoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring quoted = L"\"";
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == argument.size()) {
      // Doubled, so that the closing quote stays a quote.
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      // Backslashes count as escapes only before a quote: a\"b has one, so three are written and
      // then the quote. Before other characters they stay as they are.
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted += argument[i];
  }
  quoted += L'"';
  return quoted;
}

// Starts the program without waiting for it; true says only that it was launched, so a caller
// needs its own sign that the work is done. argv includes the program's own name as its first
// item.
bool startUnixProgram(const char* program, const std::vector<std::string>& argv) {
  const std::wstring application = dosPath(program);
  if (application.empty()) return false;
  std::wstring commandLine;
  for (const std::string& argument : argv) {
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += quoteArgument(widen(argument, CP_UTF8));
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets the string's own buffer rather than
  // a constant.
  if (!CreateProcessW(application.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
    return false;
  // Wine gives no handles for a Unix process; close whatever came back.
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return true;
}

}  // namespace caldev
