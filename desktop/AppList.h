// The list of applications in the program's profile: [Applications] with
// 1 (on the bar) or 0 per name, and a section per name with the program
// and what it accepts. Merged at every start with apps.ini and with the
// programs that open the common file types; the application bar and the
// set-up wizard read it.
#pragma once
#include <vector>

#include "ClassLib.h"

// The start-up merge: missing programs out, apps.ini and the built-in
// file types in.
void MergeApplications();
void PurgeMissingApplications();
void MergeAppsIni();
void AddDefaultApplications();

void AddApplication(const char* name, int enable, int checkDuplicate, const char* executable, int formatId,
                    int acceptsGroups, int folder, int minResolution, int maxResolution, int minBitsPerPixel,
                    int maxBitsPerPixel, int saveAsFirst, int launchFile, const char* tipText,
                    const char* statusText);
void WriteApplication(const char* name, const char* executable, int formatId, int acceptsGroups, int folder,
                      int minResolution, int maxResolution, int minBitsPerPixel, int maxBitsPerPixel,
                      int saveAsFirst, int launchFile, const char* tipText, const char* statusText);

// The program that runs path (a program, or a file whose type has one);
// out holds at least MAX_PATH characters.
BOOL ResolveExecutable(const char* path, char* out);
// The program that opens files of the extension (letters and digits only).
BOOL ResolveAssociation(const char* extension, char* out);
// The shorter string equals the end of the longer one, ignoring case.
BOOL PathTailsEqual(const char* a, const char* b);
// "C:\WINDOWS\NOTEPAD.EXE" gives "Notepad".
CString GetAppDisplayName(const char* path);

// The key names of a section of an INI file, read into at most 1000
// characters as the list always was.
std::vector<CString> ReadProfileKeyNames(const char* section, const char* file);
// The program's own profile file.
const char* ProfilePath();
// The first icon of the program file, or the system's application icon;
// the caller destroys it.
HICON ExtractProgramIcon(const char* path);
