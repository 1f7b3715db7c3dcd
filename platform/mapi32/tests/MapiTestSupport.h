// MAPI32.DLL loaded from the system folder, where the desktop program finds
// it (the prefix overrides Wine's own there), with its settings, outbox and
// call log in a folder of the test's own.
#pragma once
#include <windows.h>

#include <mapi.h>

#include <string>
#include <vector>

#include "CallLog.h"
#include "TempFolder.h"

// Settings and environment are in place before the DLL is loaded. The constructor reports nothing:
// a missing DLL or function leaves a null pointer, and a test must check loaded() before it calls.
class MapiFixture {
 public:
  MapiFixture() {
    settings = folder.file("mapi32.ini");
    outbox = folder.file("outbox");
    log = folder.file("mapi.log");
    WritePrivateProfileStringA("Settings", "Outbox", outbox.c_str(), settings.c_str());
    WritePrivateProfileStringA("Settings", "From", "Kest Desk <desk@kest.example>",
                               settings.c_str());
    SetEnvironmentVariableA("MAPI32_INI", settings.c_str());
    SetEnvironmentVariableA("MAPI32_LOG", log.c_str());
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    module = LoadLibraryA((std::string(system) + "\\MAPI32.DLL").c_str());
    logon = reinterpret_cast<LPMAPILOGON>(entry("MAPILogon"));
    logoff = reinterpret_cast<LPMAPILOGOFF>(entry("MAPILogoff"));
    sendMail = reinterpret_cast<LPMAPISENDMAIL>(entry("MAPISendMail"));
  }
  ~MapiFixture() {
    // With the first three arguments null Windows flushes its cached copy of the ini file.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, settings.c_str());
    // The environment belongs to the whole process, so values left here would reach the next test;
    // MAPI32_FAIL is cleared whether or not a test set it.
    SetEnvironmentVariableA("MAPI32_INI", nullptr);
    SetEnvironmentVariableA("MAPI32_LOG", nullptr);
    SetEnvironmentVariableA("MAPI32_FAIL", nullptr);
    if (module) FreeLibrary(module);
  }

  bool loaded() const { return logon && logoff && sendMail; }

  std::string file(const std::string& name, const std::string& contents) {
    const std::string path = folder.file(name);
    TempFolder::writeFile(path, std::vector<unsigned char>(contents.begin(), contents.end()));
    return path;
  }

  std::vector<std::string> loggedCalls() const { return standin::readCallLog(log); }

  // Declared before the paths taken from it, so it exists first and is destroyed after them.
  TempFolder folder;
  std::string settings, outbox, log;
  HMODULE module = nullptr;
  LPMAPILOGON logon = nullptr;
  LPMAPILOGOFF logoff = nullptr;
  LPMAPISENDMAIL sendMail = nullptr;

 private:
  // Without a module it returns null, which loaded() then turns into false.
  void* entry(const char* name) {
    return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
  }
};
