/*
 * Finds the display library once per process, first among the modules already loaded and then in
 * the scanner folder under the Windows directory, and looks up its three entries by ordinal.
 */
#include "DisplayLibrary.h"

#include <string>

#include "CString.h"
#include "EngineStrings.h"

namespace {

template <typename Proc>
Proc byOrdinal(HMODULE module, uint16_t ordinal) {
  return reinterpret_cast<Proc>(
      reinterpret_cast<void*>(::GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

const DisplayEntries* GetDisplayEntries() {
  static DisplayEntries entries = {};
  static bool tried = false;
  if (!tried) {
    // Set before the attempt, so a failed load is not repeated: later calls answer from the static
    // entries, with null if one is missing.
    tried = true;
    HMODULE module = ::GetModuleHandleA("VISPA32.dll");
    if (!module) {
      char windows[MAX_PATH];
      const UINT n = ::GetWindowsDirectoryA(windows, sizeof windows);
      CString folder;
      folder.LoadString(IDS_SCANNER_FOLDER);
      if (n > 0 && n < sizeof windows)
        module = ::LoadLibraryA((std::string(windows) + static_cast<const char*>(folder) + "\\VISPA32.dll").c_str());
    }
    if (module) {
      entries.prepare = byOrdinal<WinADisplayImgProc>(module, DISPLAY_ORDINAL_PREPARE);
      entries.draw = byOrdinal<WinBDisplayImgProc>(module, DISPLAY_ORDINAL_DRAW);
      entries.finish = byOrdinal<WinCDisplayImgProc>(module, DISPLAY_ORDINAL_FINISH);
    }
  }
  return entries.prepare && entries.draw && entries.finish ? &entries : nullptr;
}
