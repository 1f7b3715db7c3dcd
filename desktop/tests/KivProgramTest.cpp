// KIV.EXE itself, started from a copy of its program folder: start-up,
// its resource libraries, the background, and the hand-over to a copy
// that already runs.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppLinkIds.h"
#include "DesktopArchiveBytes.h"
#include "DialogResources.h"
#include "ImageDlgIds.h"
#include "ImageWndClass.h"
#include "KivIds.h"
#include "OutputDlgIds.h"
#include "PrintPreviewIds.h"
#include "ScreenShot.h"
#include "StackDlgIds.h"
#include "TempFolder.h"
#include "TestImages.h"

namespace {

constexpr UINT kLoadFileMessage = WM_USER + 110;

std::string windowsFolder() {
  char folder[MAX_PATH] = "";
  GetWindowsDirectoryA(folder, MAX_PATH);
  return folder;
}

std::string profilePath() { return windowsFolder() + "\\KIV.INI"; }

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The installed program folder and the files a test copies from it.
const char kInstalled[] = "C:\\Tessory\\";

struct Program {
  PROCESS_INFORMATION process = {};
  bool started = false;
  ~Program() {
    if (!started) return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  DWORD id() const { return process.dwProcessId; }
  bool running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
};

// Dispatches this thread's messages (the program may send to our windows)
// until done() or the time runs out.
template <class Done>
bool waitFor(Done done, DWORD timeoutMs = 15000) {
  return pumpUntil(done, timeoutMs);
}

struct FoundWindow {
  DWORD process;
  const char* className;
  HWND found;
};

BOOL CALLBACK findWindowOf(HWND hWnd, LPARAM lParam) {
  auto* search = reinterpret_cast<FoundWindow*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(hWnd, &owner);
  char name[64] = "";
  GetClassNameA(hWnd, name, sizeof name);
  if (owner == search->process && lstrcmpA(name, search->className) == 0 && IsWindowVisible(hWnd)) {
    search->found = hWnd;
    return FALSE;
  }
  return TRUE;
}

HWND windowOf(const Program& program, const char* className) {
  FoundWindow search = {program.id(), className, nullptr};
  EnumWindows(findWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool moduleLoaded(const Program& program, const char* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, program.id());
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Module32First(snapshot, &entry); more && !found; more = Module32Next(snapshot, &entry))
    found = lstrcmpiA(entry.szModule, name) == 0;
  CloseHandle(snapshot);
  return found;
}

// The text of a message box the program shows; the box is then answered.
std::string answerBox(const Program& program) {
  HWND box = nullptr;
  waitFor([&] { return (box = windowOf(program, "#32770")) != nullptr || !program.running(); });
  if (!box) return "";
  char text[512] = "";
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return text;
}

// The status line's idle text: a string of the program's resources.
std::string statusText(HWND window) {
  HWND bar = GetDlgItem(window, 0xE801);
  char text[128] = "";
  SendMessageA(bar, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// The About box's caption: a dialog of the program's resources.
std::string aboutCaption(const Program& program, HWND window);

// The part of the window on the screen, once it has painted.
void saveShot(HWND window, const char* name) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pumpUntil([] { return false; }, 300);
  RECT area = {}, screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  GetWindowRect(window, &area);
  IntersectRect(&area, &area, &screen);
  saveScreenArea(area, screenshotPath(name));
}

class KivProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    hadProfile = TempFolder::exists(profilePath());
    if (hadProfile) savedProfile = readText(profilePath());
    DeleteFileA(profilePath().c_str());
    // No start-up splash over the window the tests read.
    WritePrivateProfileStringA("General", "KIVSplashTimeout", "-1", profilePath().c_str());
    for (const char* file : {"KIV.EXE", "Kiv24.dll", "Kiv256.dll", "KivLocal.dll", "accuimr5.dll", "Ulvar.dat", "CALDEV32.dll", "Tincor32.dll"})
      install(file);
  }
  void TearDown() override {
    DeleteFileA(profilePath().c_str());
    if (hadProfile) std::ofstream(profilePath(), std::ios::binary) << savedProfile;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  void install(const char* file) {
    ASSERT_TRUE(CopyFileA((std::string(kInstalled) + file).c_str(), folder.file(file).c_str(), FALSE)) << file;
  }

  void start(Program& program, const std::string& arguments = "") {
    std::string line = "\"" + folder.file("KIV.EXE") + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.path().c_str(),
                               &startup, &program.process));
    program.started = true;
  }

  HWND mainWindow(const Program& program) {
    HWND window = nullptr;
    waitFor([&] { return (window = windowOf(program, "KivMainWnd")) != nullptr || !program.running(); });
    return window;
  }

  void close(Program& program, HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !program.running(); }));
  }

  // The colour the desktop shows a little inside the view's top-left corner.
  // Other tests' windows share the display: the program's window is put on
  // top first, and the screen read until it shows the painted view.
  static COLORREF viewPixel(HWND window) {
    HWND view = GetWindow(window, GW_CHILD);
    for (; view; view = GetWindow(view, GW_HWNDNEXT))
      if (GetDlgCtrlID(view) == 0xE900) break;
    if (!view) return CLR_INVALID;
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    POINT at = {5, 5};
    ClientToScreen(view, &at);
    COLORREF colour = CLR_INVALID;
    waitFor([&] {
      HDC screen = GetDC(nullptr);
      colour = GetPixel(screen, at.x, at.y);
      ReleaseDC(nullptr, screen);
      return colour != RGB(255, 255, 255) && colour != RGB(0, 0, 0);
    }, 3000);
    // Tests beside this one point the mouse at windows of their own.
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return colour;
  }

  TempFolder folder;
  bool hadProfile = false;
  std::string savedProfile;
};

TEST_F(KivProgram, StartsInAnEmptyFolderWithItsFoldersAndItsWindow) {
  Program program;
  start(program);
  HWND window = mainWindow(program);
  ASSERT_NE(window, nullptr);
  for (const char* sub : {"Desktop", "Temp", "Data"}) EXPECT_TRUE(TempFolder::exists(folder.file(sub))) << sub;
  EXPECT_TRUE(moduleLoaded(program, "Kiv24.dll"));
  EXPECT_FALSE(moduleLoaded(program, "Kiv256.dll"));
  EXPECT_TRUE(GetClassLongPtrA(window, GCL_STYLE) & CS_DBLCLKS);
  EXPECT_EQ(GetClassLongPtrA(window, GCLP_HCURSOR), 0);
  char caption[64] = "";
  GetWindowTextA(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "Tessory - Bulletin Board");
  EXPECT_EQ(statusText(window), "For Help, press F1");
  // The background picture from Kiv24: the desk's blue-grey.
  const COLORREF desk = viewPixel(window);
  EXPECT_GT(GetBValue(desk), GetRValue(desk));
  EXPECT_GT(GetRValue(desk), 120);
  saveShot(window, "kiv-main-window.bmp");

  PostMessageA(window, WM_COMMAND, 57664, 0);
  HWND about = nullptr;
  ASSERT_TRUE(waitFor([&] { return (about = windowOf(program, "#32770")) != nullptr; }));
  Sleep(300);  // a few frames of the clip
  char version[64] = "";
  GetDlgItemTextA(about, 1089, version, sizeof version);
  EXPECT_STREQ(version, "Tessory Version 1.0 RC2");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(about, 1134)));
  saveShot(about, "kiv-about.bmp");
  PostMessageA(about, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitFor([&] { return windowOf(program, "#32770") == nullptr; }));
  close(program, window);
  // Closed at once: an empty desktop with the default folders.
  EXPECT_EQ(TempFolder::readFile(folder.file("Desktop\\_DESKTOP.KDT")).size(), 125u);
}

// A page scanned or imported, the archive damaged, then two starts: the
// page file stays byte for byte, the damaged archive is kept beside it,
// and what a killed save left in the Desktop folder is gone.
TEST_F(KivProgram, DamagedArchiveKeepsItsPageFileOverTwoStarts) {
  writeImage(folder.file("page.bmp"), 40, 30, IMAGE_FORMAT_BMP);
  const std::string page = folder.file("Desktop\\img00001.xxx"), archive = folder.file("Desktop\\_DESKTOP.KDT");
  {
    Program kiv;
    start(kiv, "\"" + folder.file("page.bmp") + "\"");
    HWND window = mainWindow(kiv);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return TempFolder::readFile(archive).size() > 125; }));
    close(kiv, window);
  }
  const std::vector<unsigned char> pageBytes = TempFolder::readFile(page);
  ASSERT_FALSE(pageBytes.empty());
  std::vector<unsigned char> damaged = TempFolder::readFile(archive);
  damaged.resize(damaged.size() / 2);
  TempFolder::writeFile(archive, damaged);
  TempFolder::writeFile(folder.file("Desktop\\sav3F2A.tmp"), std::vector<unsigned char>(70000, 1));
  {
    Program kiv;
    start(kiv);
    char desktop[MAX_PATH] = "";
    GetLongPathNameA(folder.file("Desktop").c_str(), desktop, MAX_PATH);
    EXPECT_EQ(answerBox(kiv), "Could not load the desktop. An empty desktop will be opened. The desktop file is kept "
                              "as it was read in " + std::string(desktop) + "\\_DESKTOP.BAK.");
    HWND window = mainWindow(kiv);
    ASSERT_NE(window, nullptr);
    close(kiv, window);
  }
  EXPECT_FALSE(TempFolder::exists(folder.file("Desktop\\sav3F2A.tmp")));
  EXPECT_EQ(TempFolder::readFile(folder.file("Desktop\\_DESKTOP.BAK")), damaged);
  {
    Program kiv;
    start(kiv);
    HWND window = mainWindow(kiv);
    ASSERT_NE(window, nullptr);
    close(kiv, window);
  }
  EXPECT_EQ(TempFolder::readFile(page), pageBytes);
}

TEST_F(KivProgram, WithoutItsBitmapLibraryItSaysSoAndEnds) {
  DeleteFileA(folder.file("Kiv24.dll").c_str());
  Program program;
  start(program);
  EXPECT_EQ(answerBox(program), "Missing DLL file. Please reinstall.");
  EXPECT_TRUE(waitFor([&] { return !program.running(); }));
  EXPECT_EQ(windowOf(program, "KivMainWnd"), nullptr);
}

TEST_F(KivProgram, LocalInterfaceComesFromKivLocalOrFallsBackToItsOwn) {
  WritePrivateProfileStringA("General", "LocalUI", "1", profilePath().c_str());
  {
    Program program;
    start(program);
    HWND window = mainWindow(program);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(statusText(window), "Hilfe mit F1");
    EXPECT_EQ(aboutCaption(program, window), "\xDC" "ber Tessory");
    close(program, window);
  }
  DeleteFileA(folder.file("KivLocal.dll").c_str());
  Program program;
  start(program);
  EXPECT_EQ(answerBox(program), "Missing DLL file. Please reinstall.");
  HWND window = mainWindow(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(statusText(window), "For Help, press F1");
  EXPECT_EQ(aboutCaption(program, window), "About Tessory");
  close(program, window);
}

TEST_F(KivProgram, FileExitEndsTheProgramThroughItsCloseInEitherLanguage) {
  for (const char* local : {"0", "1"}) {
    WritePrivateProfileStringA("General", "LocalUI", local, profilePath().c_str());
    WritePrivateProfileStringA("Toolbar-Summary", nullptr, nullptr, profilePath().c_str());
    Program program;
    start(program);
    HWND window = mainWindow(program);
    ASSERT_NE(window, nullptr) << local;
    PostMessageA(window, WM_COMMAND, 57665, 0);
    EXPECT_TRUE(waitFor([&] { return !program.running(); })) << local;
    // The frame's close saved the bars on the way.
    EXPECT_EQ(GetPrivateProfileIntA("Toolbar-Summary", "Bars", 0, profilePath().c_str()), 4u) << local;
  }
}

// The program's active and focus windows, as its own thread sees them.
GUITHREADINFO threadFocus(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info;
}

TEST_F(KivProgram, DialogEndedWithEscapeLeavesTheMainWindowActiveWithItsFocus) {
  Program program;
  start(program);
  HWND window = mainWindow(program);
  ASSERT_NE(window, nullptr);
  SetForegroundWindow(window);
  ASSERT_TRUE(waitFor([&] { return threadFocus(window).hwndActive == window; }));
  PostMessageA(window, WM_COMMAND, 57664, 0);
  HWND about = nullptr;
  ASSERT_TRUE(waitFor([&] { return (about = windowOf(program, "#32770")) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return threadFocus(window).hwndActive == about; }));
  PostMessageA(about, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(about); }));
  // Given back as the system gives it back from its own dialogs: the frame
  // active and its view holding the keyboard.
  EXPECT_TRUE(waitFor([&] { return threadFocus(window).hwndActive == window; }, 3000));
  const HWND focus = threadFocus(window).hwndFocus;
  EXPECT_TRUE(focus && IsChild(window, focus));
  EXPECT_EQ(GetDlgCtrlID(focus), 0xE900);
  EXPECT_EQ(GetForegroundWindow(), window);
  close(program, window);
}

std::string moduleString(HMODULE module, UINT id) {
  char text[1024] = "";
  LoadStringA(module, id, text, sizeof text);
  return text;
}

INT_PTR CALLBACK plainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Every string of a module by id: its string table's blocks hold sixteen ids each.
std::map<UINT, std::string> moduleStrings(HMODULE module) {
  std::map<UINT, std::string> strings;
  for (const std::string& block : resourceNames(module, reinterpret_cast<LPCSTR>(RT_STRING))) {
    const UINT first = (std::stoul(block.substr(1)) - 1) * 16;
    for (UINT id = first; id < first + 16; ++id)
      if (std::string text = moduleString(module, id); !text.empty()) strings[id] = text;
  }
  return strings;
}

// What a translation keeps of a text: its placeholders (%1, %d, %s ...),
// line breaks, tabs and the bars of a file filter, in any order.
std::vector<std::string> placeholders(const std::string& text) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) kept.push_back(text.substr(i, 2));
    if (text[i] == '\n' || text[i] == '\t' || text[i] == '|') kept.push_back(text.substr(i, 1));
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// The access key of a label ('&' and the letter after it, in lower case), 0 for none.
wchar_t accessKey(const std::wstring& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'&') continue;
    if (text[i + 1] != L'&') {
      wchar_t key[2] = {text[i + 1], 0};
      CharLowerW(key);
      return key[0];
    }
    ++i;
  }
  return 0;
}

std::string narrow(const std::wstring& text) {
  char out[512] = "";
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// A translated menu: the program's items in the same places, each with a
// text, a key column where the program's has one, and no access key twice
// in one pop-up.
void expectSameMenu(HMENU ours, HMENU theirs, const std::string& where) {
  const int count = GetMenuItemCount(ours);
  ASSERT_EQ(GetMenuItemCount(theirs), count) << where;
  std::wstring keys;
  for (int i = 0; i < count; ++i) {
    wchar_t ourText[256] = L"", theirText[256] = L"";
    MENUITEMINFOW our = {};
    our.cbSize = sizeof our;
    our.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    our.dwTypeData = ourText;
    our.cch = 256;
    MENUITEMINFOW their = our;
    their.dwTypeData = theirText;
    ASSERT_TRUE(GetMenuItemInfoW(ours, i, TRUE, &our));
    ASSERT_TRUE(GetMenuItemInfoW(theirs, i, TRUE, &their));
    const std::string item = where + " > " + (their.cch ? narrow(theirText) : "#" + std::to_string(i));
    EXPECT_EQ(their.fType & MFT_SEPARATOR, our.fType & MFT_SEPARATOR) << item;
    if (our.fType & MFT_SEPARATOR) continue;
    EXPECT_EQ(their.hSubMenu != nullptr, our.hSubMenu != nullptr) << item;
    if (!our.hSubMenu) {
      EXPECT_EQ(their.wID, our.wID) << item;
    }
    EXPECT_NE(theirText[0], 0) << item;
    EXPECT_EQ(wcschr(theirText, L'\t') != nullptr, wcschr(ourText, L'\t') != nullptr) << item;
    if (const wchar_t key = accessKey(theirText)) {
      EXPECT_EQ(keys.find(key), std::wstring::npos) << item << ": its access key is taken";
      keys += key;
    }
    if (our.hSubMenu && their.hSubMenu) expectSameMenu(our.hSubMenu, their.hSubMenu, item);
  }
}

// Every menu, dialog and string of the program has its German counterpart in
// KivLocal: the same items and controls under the same ids, and texts of its own
// that keep the program's placeholders.
TEST_F(KivProgram, GermanResourcesMatchTheProgramsDialogsAndStrings) {
  HMODULE english = LoadLibraryExA(folder.file("KIV.EXE").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HMODULE german = LoadLibraryA(folder.file("KivLocal.dll").c_str());
  ASSERT_NE(english, nullptr);
  ASSERT_NE(german, nullptr);
  const std::vector<std::string> dialogs = resourceNames(english, reinterpret_cast<LPCSTR>(RT_DIALOG));
  EXPECT_GE(dialogs.size(), 19u);
  for (const std::string& name : dialogs) {
    std::vector<TemplateControl> ours, theirs;
    ASSERT_TRUE(templateControls(english, name.c_str(), ours)) << name;
    EXPECT_TRUE(templateControls(german, name.c_str(), theirs)) << name << ": no German dialog";
    std::vector<int> ourIds, theirIds;
    for (const TemplateControl& c : ours) ourIds.push_back(c.id);
    for (const TemplateControl& c : theirs) theirIds.push_back(c.id);
    std::sort(ourIds.begin(), ourIds.end());
    std::sort(theirIds.begin(), theirIds.end());
    EXPECT_EQ(theirIds, ourIds) << name;
    std::wstring keys;
    for (const TemplateControl& c : theirs) {
      const bool noPrefix = c.atom == 0x82 && (c.style & SS_NOPREFIX);
      const wchar_t key = noPrefix ? 0 : accessKey(c.text);
      if (!key) continue;
      EXPECT_EQ(keys.find(key), std::wstring::npos) << name << " > " << narrow(c.text) << ": its access key is taken";
      keys += key;
    }
  }
  const std::vector<std::string> menus = resourceNames(english, reinterpret_cast<LPCSTR>(RT_MENU));
  EXPECT_GE(menus.size(), 4u);
  for (const std::string& name : menus) {
    HMENU ours = LoadMenuA(english, name.c_str()), theirs = LoadMenuA(german, name.c_str());
    ASSERT_NE(ours, nullptr) << name;
    EXPECT_NE(theirs, nullptr) << name << ": no German menu";
    if (theirs) expectSameMenu(ours, theirs, name);
    DestroyMenu(ours);
    if (theirs) DestroyMenu(theirs);
  }

  // Strings that read the same in both languages: the product's and a
  // sample picture's names, and two that only join their placeholders.
  const std::set<UINT> sameInBoth = {IDS_APP_TITLE_STRING, IDS_SAMPLE_VESK, IDS_COUNT_OF, IDS_TWO_WORDS};
  const std::map<UINT, std::string> ourStrings = moduleStrings(english);
  EXPECT_GE(ourStrings.size(), 160u);
  std::string missing;
  for (const auto& [id, ourText] : ourStrings) {
    // Profile entries are named by the program's own text, whatever the language.
    if (id == IDS_APP_FILE_NAME) continue;
    const std::string theirs = moduleString(german, id);
    if (theirs.empty()) {
      missing += " " + std::to_string(id) + " \"" + ourText + "\"\n";
      continue;
    }
    if (!sameInBoth.count(id)) {
      EXPECT_NE(theirs, ourText) << id;
    }
    EXPECT_EQ(placeholders(theirs), placeholders(ourText)) << id << " \"" << theirs << "\"";
  }
  EXPECT_TRUE(missing.empty()) << "strings without German text:\n" << missing;
  EXPECT_EQ(moduleString(german, IDS_APP_FILE_NAME), "");
  EXPECT_EQ(moduleString(german, IDP_DELETE_FOLDER).find("'%s'") != std::string::npos, true);
  EXPECT_EQ(moduleString(german, ID_FILE_FAX).substr(moduleString(german, ID_FILE_FAX).find('\n')), "\nFaxen");
  // The class library's print preview takes its texts from the resources too.
  for (UINT id : {IDS_PREVIEW_TITLE, IDS_PREVIEW_PRINT, IDS_PREVIEW_NEXT, IDS_PREVIEW_PREVIOUS, IDS_PREVIEW_CLOSE,
                  IDS_PREVIEW_PAGE})
    EXPECT_FALSE(moduleString(german, id).empty()) << id;

  // How some of them look.
  const std::pair<const char*, const char*> shots[] = {
      {"DLG_FAX", "kiv-fax-german.bmp"},
      {MAKEINTRESOURCEA(IDD_COPY_MACHINE), "kiv-copy-machine-german.bmp"},
      {MAKEINTRESOURCEA(IDD_SAVE_FIRST), "kiv-save-first-german.bmp"},
      {MAKEINTRESOURCEA(IDD_CUSTOM_BACKGROUND), "kiv-custom-background-german.bmp"},
      {MAKEINTRESOURCEA(IDD_SCAN_LARGE_IMAGE), "kiv-scan-large-image-german.bmp"},
      {MAKEINTRESOURCEA(IDD_WEB_LINK), "kiv-web-link-german.bmp"},
      {MAKEINTRESOURCEA(IDD_LARGE_IMAGE), "kiv-large-image-german.bmp"},
      {MAKEINTRESOURCEA(IDD_CROP), "kiv-crop-german.bmp"},
      {MAKEINTRESOURCEA(IDD_FAX_ENHANCE), "kiv-fax-enhance-german.bmp"},
  };
  ASSERT_TRUE(RegisterImageWndClass());
  for (const auto& shot : shots) {
    HWND dialog = CreateDialogParamA(german, shot.first, nullptr, plainDialog, 0);
    ASSERT_NE(dialog, nullptr) << shot.second;
    SetWindowPos(dialog, HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    saveShot(dialog, shot.second);
    DestroyWindow(dialog);
  }
  FreeLibrary(german);
  FreeLibrary(english);
}

TEST_F(KivProgram, CustomBackgroundReplacesTheDeskAndABrokenOneIsIgnored) {
  // A red picture; the frame fits itself to it.
  const int w = 400, h = 300, stride = (w * 3 + 3) & ~3;
  std::vector<unsigned char> file(54 + stride * h, 0);
  BITMAPFILEHEADER f = {0x4D42, static_cast<DWORD>(file.size()), 0, 0, 54};
  BITMAPINFOHEADER info = {40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  memcpy(file.data(), &f, 14);
  memcpy(file.data() + 14, &info, 40);
  for (int i = 54; i + 2 < static_cast<int>(file.size()); i += 3) file[i + 2] = 220;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &file[54 + y * stride + x * 3];
      p[0] = 20;
      p[1] = 20;
      p[2] = 220;
    }
  TempFolder::writeFile(folder.file("CustBack.bmp"), file);
  {
    Program program;
    start(program);
    HWND window = mainWindow(program);
    ASSERT_NE(window, nullptr);
    const COLORREF shown = viewPixel(window);
    EXPECT_EQ(GetRValue(shown), 220);
    EXPECT_EQ(GetGValue(shown), 20);
    close(program, window);
  }
  // The same file claiming far more rows than it holds.
  memcpy(&file[22], "\x00\x40\x00\x00", 4);
  TempFolder::writeFile(folder.file("CustBack.bmp"), file);
  Program program;
  start(program);
  HWND window = mainWindow(program);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(GetRValue(viewPixel(window)), 220);
  close(program, window);
}

std::string aboutCaption(const Program& program, HWND window) {
  PostMessageA(window, WM_COMMAND, 57664, 0);
  HWND about = nullptr;
  if (!waitFor([&] { return (about = windowOf(program, "#32770")) != nullptr; })) return "";
  char caption[64] = "";
  GetWindowTextA(about, caption, sizeof caption);
  PostMessageA(about, WM_COMMAND, IDOK, 0);
  waitFor([&] { return windowOf(program, "#32770") == nullptr; });
  return caption;
}

// A window of the program's class made by the test: what a running copy
// gets from a second one.
std::vector<std::pair<UINT, WPARAM>> handedOver;

LRESULT CALLBACK runningCopyProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLoadFileMessage) handedOver.push_back({message, wParam});
  return DefWindowProcA(hWnd, message, wParam, lParam);
}

class RunningCopy {
 public:
  RunningCopy() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = runningCopyProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KivMainWnd";
    // Other tests of this process may have registered the program's own.
    UnregisterClassA("KivMainWnd", wc.hInstance);
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "KivMainWnd", "running", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    handedOver.clear();
  }
  ~RunningCopy() {
    DestroyWindow(window);
    UnregisterClassA("KivMainWnd", GetModuleHandleA(nullptr));
  }
  HWND window;
};

TEST_F(KivProgram, SecondCopyHandsItsFileToTheRunningOneAndEnds) {
  RunningCopy running;
  struct Case {
    std::string arguments;
    std::string loadFile;  // "" when nothing is handed over
    WPARAM fax;
  } cases[] = {
      {"/fax C:\\pages\\a.tif", "C:\\pages\\a.tif", 1},
      {"/FAX C:\\pages\\a.tif", "C:\\pages\\a.tif", 0},
      {"/desktop C:\\pages\\a.tif", "C:\\pages\\a.tif", 0},
      {"C:\\pages\\a.tif /fax", "fax", 0},
  };
  for (const Case& c : cases) {
    handedOver.clear();
    DeleteFileA(profilePath().c_str());
    Program program;
    start(program, c.arguments);
    ASSERT_TRUE(waitFor([&] { return !program.running(); })) << c.arguments;
    EXPECT_EQ(windowOf(program, "KivMainWnd"), nullptr);
    ASSERT_EQ(handedOver.size(), 1u) << c.arguments;
    EXPECT_EQ(handedOver[0].second, c.fax) << c.arguments;
    char file[MAX_PATH] = "";
    GetPrivateProfileStringA("MainFrame", "LoadFile", "", file, MAX_PATH, profilePath().c_str());
    EXPECT_EQ(std::string(file), c.loadFile) << c.arguments;
    EXPECT_FALSE(TempFolder::exists(folder.file("KIV.INI")));
    EXPECT_FALSE(TempFolder::exists(folder.file("Desktop")));
  }
  // Without a file: nothing handed over; the running copy comes back.
  handedOver.clear();
  DeleteFileA(profilePath().c_str());
  ShowWindow(running.window, SW_MINIMIZE);
  Program program;
  start(program);
  ASSERT_TRUE(waitFor([&] { return !program.running(); }));
  EXPECT_TRUE(handedOver.empty());
  EXPECT_FALSE(IsIconic(running.window));
  EXPECT_FALSE(TempFolder::exists(profilePath()));
}

}  // namespace

namespace {

std::string profileValue(const char* section, const char* key) {
  char value[MAX_PATH] = "";
  GetPrivateProfileStringA(section, key, "?", value, MAX_PATH, profilePath().c_str());
  return value;
}

TEST_F(KivProgram, StartMergesTheApplicationListAndTheFileMenuRunsTheWizard) {
  const std::string program = folder.file("KIV.EXE");
  WritePrivateProfileStringA("Applications", "Gone", "1", profilePath().c_str());
  WritePrivateProfileStringA("Gone", "Executable", folder.file("gone.exe").c_str(), profilePath().c_str());
  WritePrivateProfileStringA("Applications", "Itself", "1", folder.file("apps.ini").c_str());
  WritePrivateProfileStringA("Itself", "Executable", program.c_str(), folder.file("apps.ini").c_str());
  WritePrivateProfileStringA("Itself", "AutoAdd", "1", folder.file("apps.ini").c_str());
  WritePrivateProfileStringA("Itself", "FormatID", "1004", folder.file("apps.ini").c_str());
  Program kiv;
  start(kiv);
  HWND window = mainWindow(kiv);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(profileValue("Applications", "Gone"), "?");
  EXPECT_EQ(profileValue("Gone", "Executable"), "?");
  EXPECT_EQ(profileValue("Applications", "Itself"), "1");
  EXPECT_EQ(profileValue("Itself", "FormatID"), "1004");

  PostMessageA(window, WM_COMMAND, 32835, 0);
  HWND wizard = nullptr;
  ASSERT_TRUE(waitFor([&] { return (wizard = FindWindowA(nullptr, "Application Bar Setup - Step 1 of 4")) != nullptr; }));
  EXPECT_FALSE(IsWindowEnabled(window));
  PostMessageA(wizard, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(wizard); }));
  EXPECT_TRUE(waitFor([&] { return IsWindowEnabled(window) != FALSE; }));
  close(kiv, window);
}

}  // namespace

namespace {

// Closing with images in the recycle bin asks first, in the interface's language.
TEST_F(KivProgram, ExitWithImagesInTheBinAsksInTheInterfacesLanguage) {
  writeImage(folder.file("page.bmp"), 40, 30, IMAGE_FORMAT_BMP);
  const struct {
    const char* localInterface;
    const char* question;
    const char* shot;
  } cases[] = {
      {"0",
       "There are deleted images in the recycle bin.\nDiscard them and exit?\n\nTheir files in the Desktop folder "
       "will be deleted.",
       "kiv-exit-question.bmp"},
      {"1",
       "Im Papierkorb liegen gel\xF6" "schte Bilder.\nM\xF6" "chten Sie sie verwerfen und das Programm beenden?\n\n"
       "Die Dateien dieser Bilder im Ordner Desktop werden gel\xF6" "scht.",
       "kiv-exit-question-german.bmp"},
  };
  for (const auto& c : cases) {
    WritePrivateProfileStringA("General", "LocalUI", c.localInterface, profilePath().c_str());
    Program kiv;
    start(kiv, "\"" + folder.file("page.bmp") + "\"");
    HWND window = mainWindow(kiv);
    ASSERT_NE(window, nullptr) << c.localInterface;
    PostMessageA(window, WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    PostMessageA(window, WM_COMMAND, ID_EDIT_REMOVE, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = windowOf(kiv, "#32770")) != nullptr; })) << c.localInterface;
    char text[512] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    EXPECT_STREQ(text, c.question);
    if (c.shot) saveShot(box, c.shot);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitFor([&] { return !kiv.running(); })) << c.localInterface;
  }
}

}  // namespace

namespace {

// A program folder with a long name, which the program takes in its short
// form, and archives whose page paths spell their folder otherwise: each
// desktop started and closed twice keeps every page file byte for byte.
TEST_F(KivProgram, PageFilesOutliveOtherSpellingsOfTheirFolderOverTwoStarts) {
  using namespace desktop_archive;
  const std::string made = folder.file("Tessory Program");
  ASSERT_TRUE(CreateDirectoryA(made.c_str(), nullptr));
  char longForm[MAX_PATH] = "", shortForm[MAX_PATH] = "";
  GetLongPathNameA(made.c_str(), longForm, MAX_PATH);
  GetShortPathNameA(made.c_str(), shortForm, MAX_PATH);
  const std::string root = longForm;
  ASSERT_NE(std::string(shortForm), root);
  for (const char* file : {"KIV.EXE", "Kiv24.dll", "Kiv256.dll", "KivLocal.dll", "accuimr5.dll", "Ulvar.dat", "CALDEV32.dll", "Tincor32.dll"})
    ASSERT_TRUE(CopyFileA((std::string(kInstalled) + file).c_str(), (root + "\\" + file).c_str(), FALSE)) << file;
  const std::string desktop = root + "\\Desktop";
  CreateDirectoryA(desktop.c_str(), nullptr);
  const struct Case {
    const char* what;
    std::string folders[3];  // where the archive says pages 1 to 3 are
    const char* names[3];
    bool said;
    const char* shot;
  } cases[] = {
      {"long form", {desktop, desktop, desktop}, {"img00001.xxx", "img00002.xxx", "img00003.xxx"}, false, nullptr},
      {"moved folder",
       {"C:\\OldPlace\\Tessory\\Desktop", "C:\\OldPlace\\Tessory\\Desktop", "C:\\OldPlace\\Tessory\\Desktop"},
       {"img00001.xxx", "img00002.xxx", "img00003.xxx"},
       false,
       nullptr},
      {"flipped extension",
       {desktop, desktop, desktop},
       {"img00001.xyx", "img00002.xxx", "img00003.xxx"},
       true,
       "kiv-pages-in-doubt.bmp"},
      {"two naming one", {desktop, desktop, desktop}, {"img00001.xxx", "img00002.xxx", "img00002.xxx"}, true, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<unsigned char>> pages;
    std::vector<Bytes> stacks;
    for (int i = 0; i < 3; ++i) {
      const std::string page = desktop + "\\img0000" + std::to_string(i + 1) + ".xxx";
      writeImage(page, 20 + i, 20, IMAGE_FORMAT_BMP);
      pages.push_back(TempFolder::readFile(page));
      stacks.push_back(stackWith(c.folders[i] + "\\" + c.names[i], 0));
    }
    TempFolder::writeFile(desktop + "\\_DESKTOP.KDT", archiveWith(stacks, {}));
    for (int start = 0; start < 2; ++start) {
      Program kiv;
      std::string line = "\"" + root + "\\KIV.EXE\"";
      STARTUPINFOA startup = {};
      startup.cb = sizeof startup;
      ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, root.c_str(), &startup,
                                 &kiv.process));
      kiv.started = true;
      // Every box the start shows is read and answered; the first one is
      // kept for a person to look at.
      std::vector<std::string> said;
      HWND window = nullptr, answered = nullptr;
      for (;;) {
        HWND box = nullptr;
        waitFor([&] {
          box = windowOf(kiv, "#32770");
          if (box == answered) box = nullptr;
          return box || (window = windowOf(kiv, "KivMainWnd")) != nullptr || !kiv.running();
        });
        if (!box) break;
        char text[1024] = "";
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        said.push_back(text);
        if (c.shot && start == 0) saveShot(box, c.shot);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        answered = box;
      }
      ASSERT_NE(window, nullptr) << c.what;
      EXPECT_EQ(said.size(), c.said ? 1u : 0u) << c.what << ", start " << start << ": " << ::testing::PrintToString(said);
      close(kiv, window);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TempFolder::readFile(desktop + "\\img0000" + std::to_string(i + 1) + ".xxx"), pages[i])
            << c.what << ", page " << i + 1 << ", start " << start;
    }
    // The next case starts from a Desktop folder of its own.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((desktop + "\\*.*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((desktop + "\\" + found.cFileName).c_str());
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
  }
}

}  // namespace

namespace {

struct NamedWindow {
  DWORD process;
  const char* caption;
  HWND found;
  int count;
};

BOOL CALLBACK findDialogNamed(HWND hWnd, LPARAM lParam) {
  auto* search = reinterpret_cast<NamedWindow*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(hWnd, &owner);
  char name[16] = "", caption[128] = "";
  GetClassNameA(hWnd, name, sizeof name);
  GetWindowTextA(hWnd, caption, sizeof caption);
  if (owner == search->process && lstrcmpA(name, "#32770") == 0 && lstrcmpA(caption, search->caption) == 0 &&
      IsWindowVisible(hWnd)) {
    if (!search->found) search->found = hWnd;
    ++search->count;
  }
  return TRUE;
}

NamedWindow dialogsNamed(const Program& program, const char* caption) {
  NamedWindow search = {program.id(), caption, nullptr, 0};
  EnumWindows(findDialogNamed, reinterpret_cast<LPARAM>(&search));
  return search;
}

// A dialog of the program by its caption ("Tessory": the program's message boxes).
HWND dialogNamed(const Program& program, const char* caption) {
  HWND found = nullptr;
  waitFor([&] { return (found = dialogsNamed(program, caption).found) != nullptr || !program.running(); });
  return found;
}

std::string boxText(HWND box) {
  char text[512] = "";
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  return text;
}

// The screen around two windows, once both have painted.
void saveShotOf(HWND first, HWND second, const char* name) {
  for (HWND window : {first, second})
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pumpUntil([] { return false; }, 300);
  RECT a = {}, b = {}, area = {}, screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  GetWindowRect(first, &a);
  GetWindowRect(second, &b);
  UnionRect(&area, &a, &b);
  InflateRect(&area, 10, 10);
  IntersectRect(&area, &area, &screen);
  saveScreenArea(area, screenshotPath(name));
}

constexpr UINT kOcrSetupCommand = 32819;
constexpr int kHelpButton = 57670;
const char kNoHelp[] = "Help is not available: no help file is installed with Tessory.";

// OCR Setup opened from the main window, which is made active first; the
// dialog once it is active.
HWND openOcrSetup(const Program& program, HWND window) {
  SetForegroundWindow(window);
  if (!waitFor([&] { return threadFocus(window).hwndActive == window; })) return nullptr;
  PostMessageA(window, WM_COMMAND, kOcrSetupCommand, 0);
  HWND setup = dialogNamed(program, "OCR Setup");
  if (!setup || !waitFor([&] { return threadFocus(window).hwndActive == setup; })) return nullptr;
  return setup;
}

void pressF1() {
  keybd_event(VK_F1, 0, 0, 0);
  keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
}

TEST_F(KivProgram, MessageShownFromADialogLeavesTheDialogModal) {
  Program program;
  start(program);
  HWND window = mainWindow(program);
  ASSERT_NE(window, nullptr);
  HWND setup = openOcrSetup(program, window);
  ASSERT_NE(setup, nullptr);
  EXPECT_FALSE(IsWindowEnabled(window));
  PostMessageA(setup, WM_COMMAND, MAKEWPARAM(kHelpButton, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(setup, kHelpButton)));
  HWND box = dialogNamed(program, "Tessory");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(boxText(box), kNoHelp);
  // Owned by the dialog: the box locks the dialog, and ends back in it.
  EXPECT_EQ(GetWindow(box, GW_OWNER), setup);
  saveShotOf(setup, box, "kiv-ocr-setup-help-message.bmp");
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(box); }));
  EXPECT_TRUE(waitFor([&] { return threadFocus(window).hwndActive == setup; }, 3000));
  EXPECT_TRUE(IsWindowEnabled(setup));
  EXPECT_FALSE(IsWindowEnabled(window));
  saveShotOf(setup, setup, "kiv-ocr-setup-after-help.bmp");
  // Ending the dialog gives the main window back.
  PostMessageA(setup, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(setup); }));
  EXPECT_TRUE(waitFor([&] { return threadFocus(window).hwndActive == window; }, 3000));
  EXPECT_TRUE(IsWindowEnabled(window));
  close(program, window);
}

TEST_F(KivProgram, F1SaysHelpIsMissingInTheMainWindowAndInADialog) {
  Program program;
  start(program);
  HWND window = mainWindow(program);
  ASSERT_NE(window, nullptr);
  SetForegroundWindow(window);
  ASSERT_TRUE(waitFor([&] { return threadFocus(window).hwndActive == window; }));
  pressF1();
  HWND box = dialogNamed(program, "Tessory");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(boxText(box), kNoHelp);
  EXPECT_EQ(GetWindow(box, GW_OWNER), window);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(box); }));
  EXPECT_TRUE(waitFor([&] { return threadFocus(window).hwndActive == window; }, 3000));

  HWND setup = openOcrSetup(program, window);
  ASSERT_NE(setup, nullptr);
  pressF1();
  box = dialogNamed(program, "Tessory");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(boxText(box), kNoHelp);
  EXPECT_EQ(GetWindow(box, GW_OWNER), setup);
  // F1 in the box itself asks no second time.
  pressF1();
  pumpUntil([] { return false; }, 500);
  EXPECT_EQ(dialogsNamed(program, "Tessory").count, 1);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(box); }));
  EXPECT_TRUE(waitFor([&] { return threadFocus(window).hwndActive == setup; }, 3000));
  PostMessageA(setup, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(setup); }));
  close(program, window);
}

}  // namespace
