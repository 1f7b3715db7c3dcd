// Running a Unix program from inside Wine: paths through Wine's kernel32
// exports, the program started through CreateProcess with its arguments
// quoted so that Wine hands each one to it unchanged. Wine cannot wait on a
// Unix process, so the caller learns of its end through a file it writes.
#pragma once
#include <string>
#include <vector>

namespace caldev {

// True when Wine's path conversions are there (that is, under Wine).
bool unixSideAvailable();

// The Unix path (UTF-8) of a Windows path; empty when it has none.
std::string unixPath(const std::string& windowsPath);

// Whether a Unix path names an existing file.
bool unixFileExists(const char* path);

// One argument of a command line, quoted so that the standard splitting
// gives it back unchanged.
std::wstring quoteArgument(const std::wstring& argument);

// Starts program (a Unix path) with argv (argv[0] first, UTF-8 each).
bool startUnixProgram(const char* program, const std::vector<std::string>& argv);

}  // namespace caldev
