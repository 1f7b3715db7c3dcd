#include "HelpSeam.h"

#include "KivApp.h"
#include "KivIds.h"
#include "ShellSeam.h"

namespace {

HelpHandler& currentHandler() {
  static HelpHandler handler;
  return handler;
}

bool fileExists(const char* path) { return path && *path && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// No help file is built with the program: our own words instead of the
// help system's or the shell's missing-file error, or of nothing at all.
void sayNoHelp() { ShowMessageBox(IDP_NO_HELP, MB_OK | MB_ICONINFORMATION); }

}  // namespace

HelpHandler SetHelpHandler(HelpHandler handler) {
  HelpHandler previous = currentHandler();
  currentHandler() = std::move(handler);
  return previous;
}

void CallHelp(const HelpRequest& request) {
  if (currentHandler()) {
    currentHandler()(request);
    return;
  }
  if (request.command != HELP_QUIT && !fileExists(request.helpFile)) {
    sayNoHelp();
    return;
  }
  ::WinHelpA(request.owner, request.helpFile, request.command, request.data);
}

void OpenManual(HWND owner, const char* helpFile) {
  CString manual(helpFile ? helpFile : "");
  const int dot = manual.ReverseFind('.');
  if (dot > manual.ReverseFind('\\')) manual = manual.Left(dot);
  CString document = manual + ".pdf";
  if (!fileExists(document)) document = manual + ".rtf";
  if (!fileExists(document)) {
    sayNoHelp();
    return;
  }
  char windows[MAX_PATH] = "";
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  CWaitCursor wait;
  ShellOpen(owner, document, windows);
}
