// Application links and the application list, in the test's process over
// Wine's shell (program lookup, associations, starting programs) and the
// real image library; the program started is a probe that writes down its
// command line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppLink.h"
#include "AppLinkIds.h"
#include "AppList.h"
#include "FileDialog.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivAppTest.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"
#include "ScreenShot.h"
#include "TempFolder.h"
#include "TestImages.h"

namespace {

std::string besideTest(const char* name) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.rfind('\\') + 1) + name;
}

// The name may include a subfolder, as in system32\notepad.exe.
std::string windowsFile(const char* name) {
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\" + name;
}

// A small page file of the given depth and resolution.
void writePage(const std::string& path, int bpp, int dpi) { writeImage(path, 64, 48, IMAGE_FORMAT_BMP, bpp, dpi); }

// Files of an extension open with program while the object lives; the
// prefix's own association comes back afterwards.
class Association {
 public:
  // The registry holds an association in two parts: the extension names a type, and the type holds
  // the command. For txt, the key .txt is pointed at KestTest.txt, whose open command starts the
  // program. The extension is passed without its dot.
  Association(const std::string& extension, const std::string& program)
      : extension_("." + extension), type_("KestTest" + extension_) {
    LONG size = sizeof previous_;
    hadOne_ = RegQueryValueA(HKEY_CLASSES_ROOT, extension_.c_str(), previous_, &size) == ERROR_SUCCESS;
    RegSetValueA(HKEY_CLASSES_ROOT, extension_.c_str(), REG_SZ, type_.c_str(), 0);
    // The quotes around %1 keep a path with blanks together as one argument.
    const std::string command = "\"" + program + "\" \"%1\"";
    RegSetValueA(HKEY_CLASSES_ROOT, (type_ + "\\shell\\open\\command").c_str(), REG_SZ, command.c_str(), 0);
  }
  // Puts the extension's earlier type back or, if it had none, removes the key. The test's own
  // type goes with all its subkeys, since the command lies three levels below it.
  ~Association() {
    if (hadOne_)
      RegSetValueA(HKEY_CLASSES_ROOT, extension_.c_str(), REG_SZ, previous_, 0);
    else
      RegDeleteTreeA(HKEY_CLASSES_ROOT, extension_.c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, type_.c_str());
  }

 private:
  // type_ is built from extension_, and members are initialised in the order they are declared, so
  // extension_ has to stay first.
  std::string extension_, type_;
  char previous_[256] = "";
  bool hadOne_ = false;
};

// Only the last extension is dropped, so psp.v7.exe keeps its inner dot and becomes Psp.v7. A path
// that ends in a backslash has no file name and gives an empty one.
TEST(AppNames, DisplayNameIsTheFileNameInTitleCase) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\WINDOWS\\NOTEPAD.EXE", "Notepad"},
      {"C:\\Program Files\\Paint Shop\\psp.v7.exe", "Psp.v7"},
      {"wordpad", "Wordpad"},
      {"C:\\APPS\\", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(GetAppDisplayName(c.path)), c.name) << c.path;
}

TEST(AppNames, PathTailsCompareTheShorterWithTheEndOfTheLonger) {
  const struct {
    const char* a;
    const char* b;
    BOOL equal;
  } cases[] = {
      {"C:\\APPS\\EDIT.EXE", "edit.exe", TRUE},
      {"edit.exe", "C:\\APPS\\EDIT.EXE", TRUE},
      {"C:\\APPS\\EDIT.EXE", "C:\\apps\\edit.exe", TRUE},
      {"C:\\APPS\\NOTEDIT.EXE", "dit.exe", TRUE},
      {"C:\\APPS\\EDIT.EXE", "edit.com", FALSE},
      {"C:\\APPS\\EDIT.EXE", "", TRUE},
  };
  for (const auto& c : cases) EXPECT_EQ(PathTailsEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// Adds a second settings file, apps.ini, as the source of merges, and makes text files open with
// Notepad during each test, so that the results do not depend on the machine's own association.
class AppList : public KivAppTest {
 protected:
  void SetUp() override {
    KivAppTest::SetUp();
    appsIni = folder.file("apps.ini");
    probe = besideTest("LinkProbe.exe");
    notepad = windowsFile("system32\\notepad.exe");
    text = std::make_unique<Association>("txt", notepad);
  }
  void TearDown() override {
    // The machine's own association comes back here, before the base class takes its part of the
    // test down.
    text.reset();
    KivAppTest::TearDown();
  }

  std::string read(const char* section, const char* key, const char* defaultValue = "?") const {
    char value[512];
    GetPrivateProfileStringA(section, key, defaultValue, value, sizeof value, profile.c_str());
    return value;
  }
  // -99 marks an absent key, because -1 is a value the settings really use. The cast brings
  // negative numbers back from the unsigned result.
  int readInt(const char* section, const char* key) const {
    return static_cast<int>(GetPrivateProfileIntA(section, key, -99, profile.c_str()));
  }
  // Without a file name the value goes to the program's profile; the merge tests pass appsIni
  // instead.
  void write(const char* section, const char* key, const std::string& value, const std::string& file = "") const {
    WritePrivateProfileStringA(section, key, value.c_str(), (file.empty() ? profile : file).c_str());
  }
  // Reads the listed names in the order they are returned, so comparing two results also notices a
  // changed order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const CString& name : ReadProfileKeyNames("Applications", profile.c_str())) out.emplace_back(name);
    return out;
  }
  bool tempFolderEmpty() const {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(app.tempFolder) + "\\*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    do {
      // This passes over the entries for the folder itself and its parent, which a search for *.*
      // returns as well.
      if (found.cFileName[0] != '.') empty = false;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return empty;
  }

  std::string appsIni, probe, notepad;
  std::unique_ptr<Association> text;
};

// A program is found by its path or by asking what opens files of a type. An empty name, an absent
// program and an empty extension must all fail.
TEST_F(AppList, ProgramsAreFoundDirectlyOrThroughTheirFileType) {
  char out[MAX_PATH];
  ASSERT_TRUE(ResolveExecutable(probe.c_str(), out));
  EXPECT_TRUE(PathTailsEqual(out, "LinkProbe.exe"));
  EXPECT_FALSE(ResolveExecutable("", out));
  EXPECT_FALSE(ResolveExecutable(folder.file("gone.exe").c_str(), out));
  ASSERT_TRUE(ResolveAssociation("txt", out));
  EXPECT_EQ(std::string(GetAppDisplayName(out)), "Notepad");
  EXPECT_FALSE(ResolveAssociation("", out));
  // Looking up a type needs a file with that extension in the Temp folder for a moment; none may
  // be left behind.
  EXPECT_TRUE(tempFolderEmpty());
  // Only a plain extension names the probe file: a path in it would put
  // the file (and its deletion) outside the Temp folder.
  TempFolder::writeFile(folder.file("keep.txt"), {'k'});
  for (const char* extension : {"txt\\..\\..\\keep", "..\\keep.txt", "t?t", "txt ", "verylongext"})
    EXPECT_FALSE(ResolveAssociation(extension, out)) << extension;
  // The first two extensions contain path parts that lead to names like this one, so the file must
  // still exist after they were refused.
  EXPECT_TRUE(TempFolder::exists(folder.file("keep.txt")));
  EXPECT_TRUE(tempFolderEmpty());
}

// One merge shows the different outcomes: Gone is purged, Probe stays, Pad comes in through its
// file type, and Other and Wrong are left out.
TEST_F(AppList, StartUpMergePurgesAddsFromAppsIniAndTheFileTypes) {
  // Already listed: a program that is gone and one that is there.
  write("Applications", "Gone", "1");
  write("Gone", "Executable", folder.file("gone.exe"));
  write("Gone", "Folder", "1");
  write("Applications", "Probe", "1");
  write("Probe", "Executable", probe);
  write("Probe", "Folder", "1");
  write("Probe", "Modified", "1");
  // apps.ini: Pad is missing where it says, but text files open with a
  // program ending in notepad.exe; Other is switched off there.
  write("Applications", "Pad", "1", appsIni);
  write("Pad", "Executable", "C:\\nowhere\\pad.exe", appsIni);
  write("Pad", "Association", "txt", appsIni);
  write("Pad", "ExeFile", "notepad.exe", appsIni);
  write("Pad", "TipText", "Pad", appsIni);
  write("Applications", "Other", "0", appsIni);
  write("Other", "Executable", probe, appsIni);
  // Wrong takes the same way as Pad, but text files open with notepad.exe, which does not end in
  // wordpad.exe. Its program is therefore not found and the entry is not added.
  write("Applications", "Wrong", "1", appsIni);
  write("Wrong", "Executable", "C:\\nowhere\\wrong.exe", appsIni);
  write("Wrong", "Association", "txt", appsIni);
  write("Wrong", "ExeFile", "wordpad.exe", appsIni);

  MergeApplications();
  EXPECT_EQ(read("Applications", "Gone"), "?");
  // The whole section has to go with the entry, not just its key in the list.
  EXPECT_EQ(read("Gone", "Folder"), "?");
  EXPECT_EQ(readInt("Applications", "Probe"), 1);
  EXPECT_EQ(read("Applications", "Other"), "?");
  EXPECT_EQ(read("Applications", "Wrong"), "?");
  // AutoAdd 0: known, not on the bar, with apps.ini's values and defaults.
  EXPECT_EQ(readInt("Applications", "Pad"), 0);
  EXPECT_TRUE(PathTailsEqual(read("Pad", "Executable").c_str(), "notepad.exe"));
  // Of the keys checked from here on, apps.ini gives only TipText. The numbers are what the merge
  // writes for keys that are absent: folder 3, no format and no lower limit on the resolution.
  EXPECT_EQ(readInt("Pad", "Folder"), 3);
  EXPECT_EQ(readInt("Pad", "FormatID"), -1);
  EXPECT_EQ(readInt("Pad", "LaunchFile"), 0);
  EXPECT_EQ(readInt("Pad", "SaveAsFirst"), 0);
  EXPECT_EQ(readInt("Pad", "MinResolution"), -1);
  EXPECT_EQ(read("Pad", "TipText"), "Pad");
  // The merge does not set this mark itself; it would keep later merges from refreshing the entry.
  EXPECT_EQ(read("Pad", "Modified"), "?");
  // The text type's program is Pad's: the built-in row adds nothing.
  EXPECT_EQ(read("Applications", "Notepad (TXT File)"), "?");
  EXPECT_TRUE(tempFolderEmpty());

  // A second start changes nothing.
  const std::vector<std::string> before = names();
  MergeApplications();
  EXPECT_EQ(names(), before);
}

// Links and the program's own settings share one profile, and each link has a section under its
// name. An entry called MainFrame or fax would therefore write over settings, so such names are
// refused whatever their case.
TEST_F(AppList, EntriesNeverReachTheProgramsOwnSections) {
  write("MainFrame", "DropTab", "2");
  write("Fax", "Driver", "FaxDrv");
  // apps.ini with entries named like sections of the program.
  for (const char* name : {"MainFrame", "fax", "Toolbar-Bar0"}) {
    write("Applications", name, "1", appsIni);
    write(name, "Executable", probe, appsIni);
  }
  MergeApplications();
  for (const char* name : {"MainFrame", "fax", "Toolbar-Bar0"}) {
    EXPECT_EQ(read("Applications", name), "?") << name;
    EXPECT_EQ(read(name, "Executable"), "?") << name;
  }
  // The program's own value in the section must have survived the merge.
  EXPECT_EQ(readInt("MainFrame", "DropTab"), 2);
  // Listed by an older merge, such a name loses its key only.
  write("Applications", "Fax", "1");
  MergeApplications();
  EXPECT_EQ(read("Applications", "Fax"), "?");
  EXPECT_EQ(read("Fax", "Driver"), "FaxDrv");

  // A name cut where the list of names ends is no entry of its own: the
  // section of that shorter name stays.
  for (int i = 0; i < 60; ++i) write("Applications", ("Filler application " + std::to_string(100 + i)).c_str(), "1");
  // Each filler name takes 22 characters and a null, 1380 for all sixty, which is more than the
  // list of names takes in. The last name returned is therefore only the beginning of a real one.
  const std::string cut = names().back();
  ASSERT_LT(names().size(), 61u);
  // Confirms that the shortened name is no key in the list; otherwise the check at the end would
  // prove nothing.
  ASSERT_EQ(read("Applications", cut.c_str()), "?") << cut;
  write(cut.c_str(), "Keep", "1");
  MergeApplications();
  EXPECT_EQ(read(cut.c_str(), "Keep"), "1") << cut;
}

// Here apps.ini's Pad is the probe and not Notepad, so the program that opens text files is not
// listed yet and gets the built-in entry. The merge before and after edits then shows which values
// it writes again.
TEST_F(AppList, TextTypeProgramIsAddedOnceAndEditedEntriesAreKept) {
  write("Applications", "Pad", "1", appsIni);
  write("Pad", "Executable", probe, appsIni);
  // AutoAdd 1 puts the new entry on the bar at once; without the key it arrives with 0.
  write("Pad", "AutoAdd", "1", appsIni);
  write("Pad", "Folder", "1", appsIni);
  MergeApplications();
  EXPECT_EQ(readInt("Applications", "Pad"), 1);
  EXPECT_EQ(readInt("Applications", "Notepad (TXT File)"), 1);
  EXPECT_TRUE(PathTailsEqual(read("Notepad (TXT File)", "Executable").c_str(), "notepad.exe"));
  EXPECT_EQ(readInt("Notepad (TXT File)", "FormatID"), 1);
  EXPECT_EQ(readInt("Notepad (TXT File)", "AcceptsGroups"), 1);
  EXPECT_EQ(readInt("Notepad (TXT File)", "Folder"), 2);
  EXPECT_EQ(readInt("Notepad (TXT File)", "LaunchFile"), 1);
  // The empty result means that the key exists without text; an absent key would read as "?".
  EXPECT_EQ(read("Notepad (TXT File)", "TipText"), "");
  const std::vector<std::string> once = names();
  MergeApplications();
  EXPECT_EQ(names(), once);

  // Settings the wizard wrote (Modified 1) stay; others are refreshed.
  write("Pad", "Folder", "2");
  // The mark protects Pad's folder 2 from the 1 that apps.ini holds.
  write("Pad", "Modified", "1");
  // This entry has no Modified mark, so the next merge sets its folder from 3 back to 2. Its
  // switched-off state in the list is kept all the same.
  write("Notepad (TXT File)", "Folder", "3");
  write("Applications", "Notepad (TXT File)", "0");
  MergeApplications();
  EXPECT_EQ(readInt("Pad", "Folder"), 2);
  EXPECT_EQ(readInt("Notepad (TXT File)", "Folder"), 2);
  EXPECT_EQ(readInt("Applications", "Notepad (TXT File)"), 0);
}

TEST_F(AppList, SecondNameForAListedProgramArrivesSwitchedOff) {
  write("Applications", "Probe", "1");
  write("Probe", "Executable", probe);
  // The probe is on the bar already. With the third argument 1 a second name for it is accepted,
  // but it is stored as 0 although 1 was asked for.
  AddApplication("Probe Again", 1, 1, probe.c_str(), 1001, 0, 1, -1, -1, -1, -1, 0, 0, "", "");
  EXPECT_EQ(readInt("Applications", "Probe Again"), 0);
  EXPECT_EQ(readInt("Probe Again", "FormatID"), 1001);
  // Without the duplicate check the same program is not added at all.
  AddApplication("Probe Third", 1, 0, probe.c_str(), 1001, 0, 1, -1, -1, -1, -1, 0, 0, "", "");
  EXPECT_EQ(read("Applications", "Probe Third"), "?");
  // Switched off elsewhere: added as asked.
  write("Applications", "Probe", "0");
  // Both names have to be off: either of them at 1 would still count as the same program on the
  // bar.
  write("Applications", "Probe Again", "0");
  AddApplication("Probe Fourth", 1, 1, probe.c_str(), 1001, 0, 1, -1, -1, -1, -1, 0, 0, "", "");
  EXPECT_EQ(readInt("Applications", "Probe Fourth"), 1);
}

// Links handing stacks to the probe.
class AppLinks : public AppList {
 protected:
  // The probe learns from an environment variable where to write its command line. A started
  // program inherits the environment, so the variable must be set before a link starts it.
  void SetUp() override {
    AppList::SetUp();
    probeLog = folder.file("probe.log");
    SetEnvironmentVariableA("KEST_PROBE_LOG", probeLog.c_str());
    doc = std::make_unique<CKivDoc>();
    // OCR is off unless a test turns it on, so text links are refused by default.
    app.ocrAvailable = 0;
  }
  // The window goes before the document, because its view was created on that document; the base
  // class comes last.
  void TearDown() override {
    if (frame) {
      // Not the main window when it goes: that would post the end of the loop.
      app.m_pMainWnd = nullptr;
      frame->DestroyWindow();
    }
    doc.reset();
    SetEnvironmentVariableA("KEST_PROBE_LOG", nullptr);
    AppList::TearDown();
  }

  // The main window over the document, for what goes through the active
  // document.
  void openFrame() {
    ASSERT_TRUE(CKivApp::RegisterMainWndClass(GetModuleHandleA(nullptr)));
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CKivView);
    context.m_pCurrentDoc = doc.get();
    // The document belongs to the fixture's pointer. Left on, this flag would have the closing
    // frame delete it, and doc.reset would then delete it again.
    doc->m_bAutoDelete = FALSE;
    // The plain pointer is not deleted by the fixture; TearDown only destroys the window.
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
    app.m_pMainWnd = frame;
    frame->InitialUpdateFrame(doc.get(), FALSE);
  }

  // A stack of pages on page files of the given depth and resolution.
  CImageGroup* stack(int pages, int bpp, int dpi) {
    // The file counter runs on through the whole test, so stacks made one after the other never
    // share a page file. The pages carry no loaded image, which makes a link read them from disk.
    auto* s = new CImageGroup("S", nullptr, 0);
    for (int i = 1; i <= pages; ++i) {
      const std::string file = folder.file("page" + std::to_string(++pageFiles) + ".bmp");
      writePage(file, bpp, dpi);
      s->AddPage(new CImage("p", file.c_str(), 1, 0, 0, kNoImage));
    }
    doc->AddStack(s);
    doc->SelectOnly(s);
    return s;
  }
  // -1 stands for no limit, and an empty program means the probe. A test names only what differs
  // from a plain link that accepts stacks.
  std::unique_ptr<CAppLink> link(int formatId, int groups = 1, int minDpi = -1, int maxDpi = -1, int minBits = -1,
                                 int maxBits = -1, int saveFirst = 0, int launchFile = 0,
                                 const std::string& program = "") {
    auto made = std::make_unique<CAppLink>();
    made->Init((program.empty() ? probe : program).c_str(), formatId, groups, minDpi, maxDpi, minBits, maxBits,
               saveFirst, launchFile, "Probe", "Drop here");
    return made;
  }
  // The probe's command lines once it has written n of them.
  std::vector<std::string> probeLines(size_t n = 1) {
    // The probe is a process of its own, so its log is read again and again until n lines are
    // there or ten seconds have passed. Text without its newline does not count yet. After a
    // timeout fewer lines come back, so callers check the number before they use one.
    std::vector<std::string> lines;
    pumpUntil(
        [&] {
          // Each attempt reads the file from its start, so the lines of the attempt before have to
          // go.
          lines.clear();
          const auto bytes = TempFolder::readFile(probeLog);
          std::string line;
          for (unsigned char c : bytes) {
            if (c == '\n') {
              lines.push_back(line);
              line.clear();
            } else {
              line += static_cast<char>(c);
            }
          }
          return lines.size() >= n;
        },
        10000);
    return lines;
  }
  std::string probeArgument(const std::string& line) const {
    // A quoted program is cut off by its full length, so blanks in its path do not matter; an
    // unquoted one ends at the first blank. What remains is the argument with its own quotes, or
    // nothing if the program was started alone.
    const std::string quotedProgram = "\"" + probe + "\"";
    std::string rest = line.compare(0, quotedProgram.size(), quotedProgram) == 0 ? line.substr(quotedProgram.size())
                                                                                  : line.substr(line.find(' ') + 1);
    while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    return rest;
  }

  std::string probeLog;
  std::unique_ptr<CKivDoc> doc;
  CMainFrame* frame = nullptr;
  int pageFiles = 0;
};

// The format decides the kind: 1001, 1003 and 1004 give 1, the text formats 1 and 2 give 2, and
// -1, 0 and 1005 give 0. Format 1003 also raises the lowest depth to 4 bits, so -1 and 2 become 4
// while 8 stays.
TEST_F(AppLinks, InitSetsKindIconAndTheJpegDepthFloor) {
  const struct {
    int formatId, minBits, kind, minBitsAfter;
  } cases[] = {
      {1001, -1, 1, -1}, {1003, -1, 1, 4}, {1003, 2, 1, 4}, {1003, 8, 1, 8}, {1004, 1, 1, 1},
      {1, -1, 2, -1},    {2, -1, 2, -1},   {-1, -1, 0, -1}, {0, -1, 0, -1},  {1005, -1, 0, -1},
  };
  for (const auto& c : cases) {
    auto made = link(c.formatId, 1, -1, -1, c.minBits);
    EXPECT_EQ(made->kind, c.kind) << c.formatId;
    EXPECT_EQ(made->minBitsPerPixel, c.minBitsAfter) << c.formatId;
    EXPECT_NE(made->icon, nullptr);
  }
  auto made = link(1001);
  EXPECT_EQ(std::string(made->title), "Probe");
  EXPECT_EQ(std::string(made->tipText), "Drop here");
  // Only the lowest depth is ever raised by the format; a limit given as -1 otherwise stays -1.
  EXPECT_EQ(made->maxResolution, -1);
  // A file without icons still shows the system's application icon.
  auto plain = link(1001, 1, -1, -1, -1, -1, 0, 0, folder.file("apps.ini"));
  EXPECT_NE(plain->icon, nullptr);
}

// Each row breaks a condition of its link and must bring exactly one message. In the rows with
// floors of 32 and 24 bits widening is no way out: it goes up to 24 bits, which is below the first
// floor and above the second row's ceiling of 16.
TEST_F(AppLinks, DropsOutsideTheLimitsAreRefusedWithTheirMessage) {
  const struct {
    int pages, bpp, dpi;
    int groups, minDpi, maxDpi, minBits, maxBits, formatId;
    const char* message;
  } cases[] = {
      {1, 24, 150, 1, 200, -1, -1, -1, 1001,
       "This application requires an image with a resolution of at least 200 dots per inch."},
      {1, 24, 300, 1, -1, 200, -1, -1, 1001,
       "This application requires an image with a resolution of no more than 200 dots per inch."},
      {3, 24, 150, 0, -1, -1, -1, -1, 1001, "This application will only accept one image at a time."},
      {1, 24, 150, 1, -1, -1, -1, 1, 1001, "This application accepts black and white images only."},
      {1, 24, 150, 1, -1, -1, -1, 8, 1001, "This application requires an image with no more than 8 bits per pixel."},
      {1, 1, 150, 1, -1, -1, 32, -1, 1001, "This application requires an image with at least 32 bits per pixel."},
      {1, 8, 150, 1, -1, -1, 24, 16, 1001, "This application requires an image with at least 24 bits per pixel."},
      {1, 24, 150, 1, -1, -1, -1, -1, 1, "OCR is not available."},
      {1, 24, 150, 1, -1, -1, -1, -1, 1005, "This application requires an image with an unsupported file type."},
  };
  for (const auto& c : cases) {
    boxes.clear();
    CImageGroup* s = stack(c.pages, c.bpp, c.dpi);
    auto made = link(c.formatId, c.groups, c.minDpi, c.maxDpi, c.minBits, c.maxBits);
    made->OnDropStack(s);
    // The test stops here if the number is wrong, since the next line reads the first message.
    ASSERT_EQ(boxes.size(), 1u) << c.message;
    EXPECT_EQ(boxes[0], c.message);
  }
  // A refusal has to come before any file is written or program started.
  EXPECT_TRUE(tempFolderEmpty());
  EXPECT_FALSE(TempFolder::exists(probeLog));
}

TEST_F(AppLinks, BilevelPageOnAJpegLinkIsSavedAtEightBitsForTheProbe) {
  CImageGroup* s = stack(1, 1, 150);
  // The link takes single pages only. Its format sets a floor of 4 bits, which the page with 1 bit
  // does not reach.
  auto made = link(1003, 0);
  made->OnDropStack(s);
  EXPECT_TRUE(boxes.empty());
  // Hand-over files are numbered from 1 in the Temp folder and take the extension of the link's
  // format.
  const std::string handOver = std::string(app.tempFolder) + "\\tmp00001.jpg";
  EXPECT_EQ(std::string(made->launchPath), handOver);
  // JPEG holds no bilevel page: the page was widened to 8 bits, and its
  // black and white table keeps the file at 8 bits of grey.
  BITMAPINFOHEADER info = {};
  ASSERT_EQ(IMGLOW_get_fileinfo(handOver.c_str(), &info), 0);
  EXPECT_EQ(info.biWidth, 64);
  EXPECT_EQ(info.biBitCount, 8);
  const auto lines = probeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(probeArgument(lines[0]), "\"" + handOver + "\"");
}

// A page below the floor goes to 8 bits if that reaches the floor, else to 24: with 1 bit, a floor
// of 8 gives 8 and a floor of 16 gives 24. Pages that meet the floor keep their depth, as the last
// two rows show.
TEST_F(AppLinks, PagesBelowTheDepthFloorAreSavedAtTheDepthTheLinkTakes) {
  const struct {
    int bpp, minBits, maxBits, savedBits;
  } cases[] = {
      {1, 4, 8, 8}, {1, 8, -1, 8}, {1, 16, -1, 24}, {8, 16, 24, 24}, {4, -1, -1, 4}, {24, 8, -1, 24},
  };
  int file = 0;
  for (const auto& c : cases) {
    CImageGroup* s = stack(1, c.bpp, 150);
    auto made = link(1001, 1, -1, -1, c.minBits, c.maxBits);
    made->OnDropStack(s);
    char expected[32];
    // The number goes up with every hand-over, so the six rows give tmp00001.bmp to tmp00006.bmp
    // and no file is written over while a program may be reading it.
    wsprintfA(expected, "\\tmp%05d.bmp", ++file);
    EXPECT_EQ(std::string(made->launchPath), std::string(app.tempFolder) + expected);
    BITMAPINFOHEADER info = {};
    ASSERT_EQ(IMGLOW_get_fileinfo(made->launchPath, &info), 0);
    EXPECT_EQ(info.biBitCount, c.savedBits) << c.bpp << " bits, floor " << c.minBits;
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(probeLines(6).size(), 6u);
}

// The link names Notepad but is told to open the file through its type, and that type belongs to
// the probe here. A line in the probe's log therefore shows that the type decided which program
// started.
TEST_F(AppLinks, ThreePagesOnATiffLinkBecomeOneFileOpenedThroughItsType) {
  Association tif("tif", probe);
  CImageGroup* s = stack(3, 24, 150);
  auto made = link(1004, 1, -1, -1, -1, -1, 0, 1, notepad);
  made->OnDropStack(s);
  EXPECT_TRUE(boxes.empty());
  const std::string handOver = std::string(app.tempFolder) + "\\tmp00001.tif";
  int pages = 0;
  // Loading a page past the last one gives a negative result and ends the loop. The limit of 5
  // lies above the 3 pages expected, so surplus pages would be counted too.
  for (int index = 0; index < 5; ++index) {
    int reduced = 0;
    const int image = LoadImageFile(handOver.c_str(), &reduced, index, FALSE);
    if (image < 0) break;
    IMG_delete_image(image);
    ++pages;
  }
  EXPECT_EQ(pages, 3);
  const auto lines = probeLines();
  ASSERT_EQ(lines.size(), 1u);
  // The path is looked for anywhere in the line, since this command line is put together from the
  // type's command and not by the link.
  EXPECT_NE(lines[0].find(handOver), std::string::npos) << lines[0];
}

TEST_F(AppLinks, LargePagePassesItsOwnFileQuoted) {
  CreateDirectoryA(folder.file("My Scans").c_str(), nullptr);
  const std::string own = folder.file("My Scans\\big page.bmp");
  writePage(own, 24, 150);
  // The 1 before kNoImage marks the page as a large one; the small page added later has 0 there. A
  // large page is handed over as its own file, without a copy in the Temp folder.
  auto* s = new CImageGroup("L", new CImage("big", own.c_str(), 1, 0, 1, kNoImage), 0);
  doc->AddStack(s);
  auto made = link(1001);
  made->OnDropStack(s);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(tempFolderEmpty());
  auto lines = probeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(probeArgument(lines[0]), "\"" + own + "\"");

  // Two pages with a large one, or a text link: refused.
  s->AddPage(new CImage("small", own.c_str(), 1, 0, 0, kNoImage));
  made->OnDropStack(s);
  // With OCR off the text link would stop at its OCR message and never reach the check for large
  // pages.
  app.ocrAvailable = 1;
  auto text = link(1);
  text->OnDropStack(s);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0],
            "You cannot Drag & Drop a stack which contains a \"Direct Launch Only\" image to this application.");
  EXPECT_EQ(boxes[1], "You cannot Drag & Drop a \"Direct Launch Only\" image to this application.");

  // A Save First link starts the program alone, even one that would open
  // the hand-over file through its type.
  auto alone = link(1001, 1, -1, -1, -1, -1, 1, 1);
  // The stack still holds the large page that both links above refused. This link passes no file
  // on, so it starts the program without a message.
  alone->OnDropStack(s);
  lines = probeLines(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(probeArgument(lines[1]), "");
  EXPECT_EQ(boxes.size(), 2u);
}

// The main window is opened because the redraw goes through the active document. The flags start
// out reversed: the sound stack has all of them set and the lost one has none. Afterwards only the
// stack that failed may be marked.
TEST_F(AppLinks, UnreadablePageIsReportedAndItsStackRedrawn) {
  openFrame();
  CImageGroup* other = stack(1, 24, 150);
  other->redrawFlags = 0xFFFF;
  auto* s = new CImageGroup("Lost", new CImage("lost", folder.file("lost.bmp").c_str(), 1, 0, 0, kNoImage), 0);
  doc->AddStack(s);
  s->redrawFlags = 0;
  link(1001)->OnDropStack(s);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not load the image.");
  EXPECT_EQ(s->redrawFlags, 0xFFFF);
  EXPECT_EQ(other->redrawFlags, 0);
  EXPECT_TRUE(tempFolderEmpty());
}

// The file is written before the program is started, so it remains in the Temp folder when the
// start fails. The drop and the double click report the failure with the same message.
TEST_F(AppLinks, ProgramThatCannotStartIsReportedAfterTheFileIsWritten) {
  CImageGroup* s = stack(1, 24, 150);
  auto made = link(1001, 1, -1, -1, -1, -1, 0, 0, folder.file("gone.exe"));
  made->OnDropStack(s);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not launch the application.");
  EXPECT_TRUE(TempFolder::exists(std::string(app.tempFolder) + "\\tmp00001.bmp"));
  boxes.clear();
  made->OnDoubleClick(0, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not launch the application.");
  // A double click starts the program alone.
  boxes.clear();
  link(1001)->OnDoubleClick(0, 0, 0);
  const auto lines = probeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(probeArgument(lines[0]), "");
  EXPECT_TRUE(boxes.empty());
}

// Runs act on the window captioned caption once it shows, while run runs.
void whileShowing(const char* caption, const std::function<void(HWND)>& act, const std::function<void()>& run) {
  // The timer callback can capture nothing, so the caption and the action are handed over in
  // statics. The ticks are served by the dialog's own message loop while run waits in it.
  static const char* wanted;
  static const std::function<void(HWND)>* action;
  wanted = caption;
  action = &act;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
    // The search covers all top-level windows by caption, so the tick simply waits until a visible
    // one appears.
    HWND window = FindWindowA(nullptr, wanted);
    if (!window || !action || !IsWindowVisible(window)) return;
    // The timer is stopped and the action cleared before it is carried out. The action may pump
    // messages, and another tick must not start it a second time.
    KillTimer(nullptr, id);
    auto* run = action;
    action = nullptr;
    (*run)(window);
  });
  run();
  // Covers the case where the window never appeared. The pointer has to be cleared as well,
  // because the action belongs to the caller and ends with the call.
  KillTimer(nullptr, timer);
  action = nullptr;
}

// Three cancelled dialogs come first and must leave no file and start nothing; then one is
// confirmed. Option 1 stands for saving as text and 0 for saving as an image.
TEST_F(AppLinks, SaveFirstOffersTheLastChoiceAndCancelStartsNothing) {
  CImageGroup* s = stack(1, 24, 150);
  auto made = link(1001, 1, -1, -1, -1, -1, 1, 0);
  write("SaveAsFirst", "Option", "1");
  app.ocrAvailable = 1;
  bool textEnabled = false, textChecked = false;
  whileShowing(
      "Save First",
      [&](HWND dialog) {
        // The states are copied out while the dialog exists and checked after it has closed.
        textEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SAVE_AS_TEXT));
        textChecked = IsDlgButtonChecked(dialog, IDC_SAVE_AS_TEXT) == BST_CHECKED;
        SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        saveWindowShot(dialog, screenshotPath("save-first-dialog.bmp"));
        // Posting lets the timer callback return before the dialog closes.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      },
      [&] { made->OnDropStack(s); });
  EXPECT_TRUE(textEnabled);
  EXPECT_TRUE(textChecked);
  // Cancel must leave the remembered choice as it was.
  EXPECT_EQ(readInt("SaveAsFirst", "Option"), 1);

  // Without OCR the text choice is greyed and the image choice taken; an
  // option that is neither 0 nor 1 reads as 0.
  app.ocrAvailable = 0;
  bool imageChecked = false;
  whileShowing(
      "Save First",
      [&](HWND dialog) {
        textEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SAVE_AS_TEXT));
        // The stored option is still 1 here, so the image choice comes from the missing OCR and
        // not from the profile.
        imageChecked = IsDlgButtonChecked(dialog, IDC_SAVE_AS_IMAGE) == BST_CHECKED;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      },
      [&] { made->OnDropStack(s); });
  EXPECT_FALSE(textEnabled);
  EXPECT_TRUE(imageChecked);
  // OCR is on again, so the image choice can now come only from reading 7 as 0.
  write("SaveAsFirst", "Option", "7");
  app.ocrAvailable = 1;
  whileShowing(
      "Save First",
      [&](HWND dialog) {
        imageChecked = IsDlgButtonChecked(dialog, IDC_SAVE_AS_IMAGE) == BST_CHECKED;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      },
      [&] { made->OnDropStack(s); });
  EXPECT_TRUE(imageChecked);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(tempFolderEmpty());
  EXPECT_FALSE(TempFolder::exists(probeLog));

  // OK: the user saves the image where he wants (the document's command,
  // through the main window), the choice is kept and the program starts
  // alone.
  openFrame();
  const std::string saved = folder.file("mine.bmp");
  // The handler takes the place of the file dialog: it fills in the path and returns TRUE, as if
  // the user had pressed OK. The earlier handler is put back after the drop.
  FileDialogHandler previous = SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    lstrcpynA(ofn.lpstrFile, saved.c_str(), ofn.nMaxFile);
    return TRUE;
  });
  // The option starts at 1, so the 0 read afterwards must have been stored by this OK.
  write("SaveAsFirst", "Option", "1");
  whileShowing(
      "Save First",
      [&](HWND dialog) {
        SendDlgItemMessageA(dialog, IDC_SAVE_AS_IMAGE, BM_CLICK, 0, 0);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      },
      [&] { made->OnDropStack(s); });
  SetFileDialogHandler(previous);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(TempFolder::exists(saved));
  EXPECT_EQ(readInt("SaveAsFirst", "Option"), 0);
  // The user saved the image himself, so the link made no hand-over file and has no path to pass
  // on.
  EXPECT_EQ(made->launchPath[0], '\0');
  const auto lines = probeLines();
  // A single line in the log also confirms that the cancelled dialogs started no program.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(probeArgument(lines[0]), "");
}

}  // namespace
