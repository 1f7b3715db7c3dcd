// A three-page colour scan from the feeder through the desktop program's
// New Scan (scanner dialog shown, Scan pressed, every page a file of the
// Desktop folder and a page of one new stack) as a ratio to the same three
// pages through the plain TWAIN scan tool.
#include <cstdio>
#include <memory>
#include <string>

#include "BenchFigures.h"
#include "DesktopScanSupport.h"
#include "ImageGroup.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivView.h"
#include "MainFrameSupport.h"
#include "TempFolder.h"

namespace {

void loadThreeSheets() {
  for (int i = 0; i < 3; ++i) loadTestSheet(8.5, 2.5, 200, 80 + 40 * i, 60);
}

bool runTool(const std::string& arguments) {
  std::string line = std::string("\"") + TWAINSCAN_EXE + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  // The driver broadcasts to every top-level window, this program's too.
  pumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 120000);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code == 0;
}

}  // namespace

int main() {
  TempFolder folder, work;
  CKivApp app;
  const std::string profile = folder.file("KIV.INI");
  app.m_pszProfileName = profile.c_str();
  app.SetProgramFolder((folder.path() + "\\").c_str());
  for (const CString& sub : {app.tempFolder, app.desktopFolder, app.dataFolder}) CreateDirectoryA(sub, nullptr);
  if (!CKivApp::RegisterMainWndClass(GetModuleHandleA(nullptr))) return 1;
  ScanSettingsScope settings(work.path(), 3);
  auto doc = std::make_unique<CKivDoc>();
  CMainFrame* frame = openMainFrame(app, doc.get());
  if (!frame) return 1;

  bool ok = true;
  const BenchFigure desktop = benchRuns(3, [&] {
    loadThreeSheets();
    ScannerUser user;
    user.button = kPressScan;
    user.start();
    const auto start = std::chrono::steady_clock::now();
    ok = doc->DoScan() && ok;
    const double ms = benchMsSince(start);
    ok = static_cast<CImageGroup*>(doc->desktop.GetTail())->GetPageCount() == 3 && ok;
    return ms;
  });
  const std::string out = folder.file("plain.bmp");
  const BenchFigure plain = benchRuns(3, [&] {
    loadThreeSheets();
    const auto start = std::chrono::steady_clock::now();
    ok = runTool("\"" + out + "\" --source \"Lintra Twain Module 32(Epp Mode)\" --mode file --pixel rgb --dpi 100 "
                 "--frame 1,0.5,3,1.5 --sessions 3") && ok;
    return benchMsSince(start);
  });
  std::printf("three colour pages, 200 x 100 at 100 dpi, from the feeder:\n");
  printFigure("New Scan in the desktop program (dialog, Scan, 3 pages)", desktop);
  printFigure("twainscan, three sessions of one page", plain);
  printRatio("desktop scan / plain TWAIN scan", desktop, plain, 1.5);
  frame->DestroyWindow();
  app.m_pMainWnd = nullptr;
  doc.reset();
  if (!ok) std::printf("  a scan failed\n");
  return ok ? 0 : 1;
}
