// The start-up merge of the application list and the two writers of an
// application's entry.
#include "AppList.h"

#include "AppBarWiz.h"
#include "KivApp.h"
#include "KivIds.h"
#include "AppLinkIds.h"

namespace {

// The programs that open the common file types, offered on the bar.
struct DefaultAppEntry {
  const char* extension;
  int formatId, acceptsGroups, folder, minResolution, maxResolution, minBitsPerPixel, maxBitsPerPixel,
      saveAsFirst, launchFile;
};
const DefaultAppEntry defaultApps[] = {
    {"TXT", 1, 1, 2, -1, -1, -1, -1, 0, 1},    {"RTF", 2, 1, 2, -1, -1, -1, -1, 0, 1},
    {"BMP", 1001, 0, 1, -1, -1, -1, -1, 0, 1}, {"TIF", 1004, 1, 1, -1, -1, -1, -1, 0, 1},
    {"PCX", 1002, 0, 1, -1, -1, -1, -1, 0, 1}, {"JPG", 1003, 0, 1, -1, -1, -1, -1, 0, 1},
};

CString readString(const char* section, const char* key, const char* file, DWORD size) {
  CString value;
  const DWORD length = ::GetPrivateProfileStringA(section, key, "", value.GetBuffer(static_cast<int>(size)), size, file);
  value.ReleaseBuffer(static_cast<int>(length));
  return value;
}

int readInt(const char* section, const char* key, int defaultValue, const char* file) {
  return static_cast<int>(::GetPrivateProfileIntA(section, key, defaultValue, file));
}

}  // namespace

void MergeApplications() {
  PurgeMissingApplications();
  MergeAppsIni();
  AddDefaultApplications();
}

void PurgeMissingApplications() {
  CWinApp* app = AfxGetApp();
  for (const CString& name : ReadProfileKeyNames("Applications", ProfilePath())) {
    // The list of names is read into a buffer of fixed size: its last name
    // may be cut, and a cut name is no key of its own.
    if (app->GetProfileString("Applications", name, "\n") == "\n") continue;
    char program[MAX_PATH];
    if (ResolveExecutable(app->GetProfileString(name, "Executable", ""), program)) continue;
    app->WriteProfileString("Applications", name, nullptr);
    // A name the program keeps a section of its own under is no link's:
    // only its key goes.
    if (CAppBarWiz::IsUsableName(name)) app->WriteProfileString(name, nullptr, nullptr);
  }
}

void MergeAppsIni() {
  const CString appsIni = KivApp()->programFolder + "apps.ini";
  for (const CString& name : ReadProfileKeyNames("Applications", appsIni)) {
    if (readInt("Applications", name, 0, appsIni) == 0) continue;
    char program[MAX_PATH] = "";
    if (!ResolveExecutable(readString(name, "Executable", appsIni, MAX_PATH), program)) {
      const CString association = readString(name, "Association", appsIni, 257);
      const CString exeFile = readString(name, "ExeFile", appsIni, 257);
      if (!ResolveAssociation(association, program) || !PathTailsEqual(program, exeFile)) continue;
    }
    AddApplication(name, readInt(name, "AutoAdd", 0, appsIni), 1, program, readInt(name, "FormatID", -1, appsIni),
                   readInt(name, "AcceptsGroups", 0, appsIni), readInt(name, "Folder", 3, appsIni),
                   readInt(name, "MinResolution", -1, appsIni), readInt(name, "MaxResolution", -1, appsIni),
                   readInt(name, "MinBitsPerPixel", -1, appsIni), readInt(name, "MaxBitsPerPixel", -1, appsIni),
                   readInt(name, "SaveAsFirst", 0, appsIni), readInt(name, "LaunchFile", 0, appsIni),
                   readString(name, "TipText", appsIni, 500), readString(name, "StatusText", appsIni, 500));
  }
}

void AddDefaultApplications() {
  for (const DefaultAppEntry& row : defaultApps) {
    char program[MAX_PATH] = "";
    if (!ResolveAssociation(row.extension, program)) continue;
    CString name;
    AfxFormatString2(name, IDS_APP_FILE_NAME, GetAppDisplayName(program), row.extension);
    AddApplication(name, 1, 0, program, row.formatId, row.acceptsGroups, row.folder, row.minResolution,
                   row.maxResolution, row.minBitsPerPixel, row.maxBitsPerPixel, row.saveAsFirst, row.launchFile,
                   "", "");
  }
}

void AddApplication(const char* name, int enable, int checkDuplicate, const char* executable, int formatId,
                    int acceptsGroups, int folder, int minResolution, int maxResolution, int minBitsPerPixel,
                    int maxBitsPerPixel, int saveAsFirst, int launchFile, const char* tipText,
                    const char* statusText) {
  // The names the set-up wizard refuses: a link there would mix its keys
  // into a section of the program's own.
  if (!CAppBarWiz::IsUsableName(name)) return;
  CWinApp* app = AfxGetApp();
  if (static_cast<int>(app->GetProfileInt("Applications", name, -1)) < 0) {
    for (const CString& other : ReadProfileKeyNames("Applications", ProfilePath())) {
      if (!PathTailsEqual(app->GetProfileString(other, "Executable", ""), executable)) continue;
      // The same program under another name: the built-in types add it
      // once; apps.ini adds it switched off when the other one is on.
      if (!checkDuplicate) return;
      if (app->GetProfileInt("Applications", other, 0) != 0) enable = 0;
      break;
    }
    app->WriteProfileInt("Applications", name, enable);
  } else if (app->GetProfileInt(name, "Modified", 0) != 0) {
    return;
  }
  WriteApplication(name, executable, formatId, acceptsGroups, folder, minResolution, maxResolution,
                   minBitsPerPixel, maxBitsPerPixel, saveAsFirst, launchFile, tipText, statusText);
}

void WriteApplication(const char* name, const char* executable, int formatId, int acceptsGroups, int folder,
                      int minResolution, int maxResolution, int minBitsPerPixel, int maxBitsPerPixel,
                      int saveAsFirst, int launchFile, const char* tipText, const char* statusText) {
  CWinApp* app = AfxGetApp();
  app->WriteProfileString(name, "Executable", executable);
  app->WriteProfileInt(name, "FormatID", formatId);
  app->WriteProfileInt(name, "AcceptsGroups", acceptsGroups);
  app->WriteProfileInt(name, "Folder", folder);
  app->WriteProfileInt(name, "MinResolution", minResolution);
  app->WriteProfileInt(name, "MaxResolution", maxResolution);
  app->WriteProfileInt(name, "MinBitsPerPixel", minBitsPerPixel);
  app->WriteProfileInt(name, "MaxBitsPerPixel", maxBitsPerPixel);
  app->WriteProfileInt(name, "SaveAsFirst", saveAsFirst);
  app->WriteProfileInt(name, "LaunchFile", launchFile);
  app->WriteProfileString(name, "TipText", tipText);
  app->WriteProfileString(name, "StatusText", statusText);
}
