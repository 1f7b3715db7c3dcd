// Which page stands for a page file of the Desktop folder: the files the
// bin's emptying must keep, the names a new page must not take, and what a
// linked file that is gone may cost. The close deletes no page file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KivApp.h"
#include "KivAppTest.h"
#include "KivDoc.h"
#include "DesktopArchiveBytes.h"

namespace {

using namespace desktop_archive;

// The Unix form of a Windows path, as Wine maps it.
std::string unixPathOf(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
  if (!unixName) return std::string();
  wchar_t wide[MAX_PATH] = L"";
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  char* name = unixName(wide);
  if (!name) return std::string();
  const std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// A symbolic link made on the Unix side of the drive: Wine's own call
// makes none. The link's folder must exist.
bool makeSymbolicLink(const std::string& link, const std::string& target) {
  const size_t slash = link.find_last_of('\\');
  const std::string folder = unixPathOf(link.substr(0, slash)), to = unixPathOf(target);
  if (folder.empty() || to.empty()) return false;
  std::string command = "Z:\\bin\\ln -s \"" + to + "\" \"" + folder + "/" + link.substr(slash + 1) + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // A Unix program's end is not always what the handle reports: wait for
  // the link itself.
  for (int i = 0; i < 1000 && !TempFolder::exists(link); ++i) Sleep(10);
  return TempFolder::exists(link);
}

std::string shortNameOf(const std::string& path) {
  char shortPath[MAX_PATH] = "";
  GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  const std::string text(shortPath);
  return text.substr(text.find_last_of('\\') + 1);
}

class PageFileRule : public KivAppTest {
 protected:
  void TearDown() override {
    doc.reset();
    KivAppTest::TearDown();
  }
  // A program folder of its own, as a fresh installation has it.
  std::string newProgramFolder(int number) {
    const std::string root = folder.file("Program " + std::to_string(number));
    CreateDirectoryA(root.c_str(), nullptr);
    app.SetProgramFolder((root + "\\").c_str());
    for (const CString& sub : {app.tempFolder, app.desktopFolder, app.dataFolder}) CreateDirectoryA(sub, nullptr);
    return root;
  }
  std::string desktopFile(const std::string& name) const { return std::string(app.desktopFolder) + "\\" + name; }
  void open() {
    doc.reset();
    doc = std::make_unique<CKivDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  }

  std::unique_ptr<CKivDoc> doc;
};

TEST_F(PageFileRule, FilesAPageStandsForOutliveTheBinAndTheClose) {
  // How the desktop's page reaches the page file.
  enum Reach {
    kHardLink,
    kSymbolicLink,
    kShortNameInAFolderGone,
    kSameName,
    kTrailingBackslash,
    kLongPath,
    kDataStream,
  };
  const struct Case {
    const char* what;
    Reach reach;
    bool binNamesTheFile;  // a stack in the bin names the page file as well
  } cases[] = {
      {"hard link of another name, and the bin's page", kHardLink, true},
      {"symbolic link of another name, and the bin's page", kSymbolicLink, true},
      {"hard link of another name", kHardLink, false},
      {"symbolic link of another name", kSymbolicLink, false},
      {"8.3 alias in a folder that is gone", kShortNameInAFolderGone, false},
      {"two pages naming one file, one of them in the bin", kSameName, true},
      {"the path with a trailing backslash, and the bin's page", kTrailingBackslash, true},
      {"a path of MAX_PATH characters or more, and the bin's page", kLongPath, true},
      {"the path ending in ::$DATA, and the bin's page", kDataStream, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string root = newProgramFolder(++number);
    // A name longer than 8.3 has an alias of another name.
    const std::string pageFile = desktopFile(c.reach == kShortNameInAFolderGone ? "img100000.xxx" : "img00002.xxx");
    const Bytes pageBytes = {1, 2, 3};
    TempFolder::writeFile(pageFile, pageBytes);
    const std::string leftover = desktopFile("img00099.xxx");
    TempFolder::writeFile(leftover, {9});
    std::string pagePath = root + "\\scan.bmp";
    unsigned linked = 1;
    switch (c.reach) {
      case kHardLink:
        ASSERT_TRUE(CreateHardLinkA(pagePath.c_str(), pageFile.c_str(), nullptr)) << c.what;
        break;
      case kSymbolicLink:
        ASSERT_TRUE(makeSymbolicLink(pagePath, pageFile)) << c.what;
        break;
      case kShortNameInAFolderGone:
        ASSERT_NE(shortNameOf(pageFile), "img100000.xxx") << c.what;
        pagePath = root + "\\Gone\\Desktop\\" + shortNameOf(pageFile);
        break;
      case kSameName:
        pagePath = pageFile;
        linked = 0;
        break;
      case kTrailingBackslash:
        pagePath = pageFile + "\\";
        linked = 0;
        break;
      case kLongPath:
        // The same file, spelled through enough "." folders.
        pagePath = std::string(app.desktopFolder);
        while (pagePath.size() < MAX_PATH) pagePath += "\\.";
        pagePath += "\\img00002.xxx";
        linked = 0;
        break;
      case kDataStream:
        pagePath = pageFile + "::$DATA";
        linked = 0;
        break;
    }
    std::vector<Bytes> bin;
    if (c.binNamesTheFile) bin.push_back(stackWith(pageFile, 0));
    TempFolder::writeFile(std::string(app.archivePath), archiveWith({stackWith(pagePath, linked)}, bin));

    open();
    ASSERT_TRUE(doc->EmptyRecycleBin()) << c.what;
    EXPECT_EQ(TempFolder::readFile(pageFile), pageBytes) << c.what << ": emptying the bin";
    ASSERT_TRUE(doc->SaveModified()) << c.what;
    EXPECT_EQ(TempFolder::readFile(pageFile), pageBytes) << c.what << ": the close";
    // A file no page names may be a scan of the user's: it stays.
    EXPECT_TRUE(TempFolder::exists(leftover)) << c.what;
    doc.reset();
  }
}

TEST_F(PageFileRule, NewPageNamesSkipNamesHeldByPagesWhoseFolderIsGone) {
  // The page of a moved program whose file went missing with its folder.
  const std::string gone = folder.file("Old\\Desktop\\img00001.xxx");
  TempFolder::writeFile(std::string(app.archivePath), archiveWith({stackWith(gone, 0)}, {}));
  open();
  char path[MAX_PATH] = "";
  ASSERT_TRUE(app.MakeImageFileName(path));
  EXPECT_EQ(std::string(path), desktopFile("img00002.xxx"));
}

TEST_F(PageFileRule, MissingLinkedFileIsOnlyReported) {
  const std::string own = desktopFile("img00001.xxx"), leftover = desktopFile("img00099.xxx");
  const std::string picture = folder.file("Removed drive\\picture.bmp");
  TempFolder::writeFile(own, {1});
  TempFolder::writeFile(leftover, {9});
  TempFolder::writeFile(std::string(app.archivePath), archiveWith({stackWith(own, 0), stackWith(picture, 1)}, {}));
  open();
  ASSERT_TRUE(doc->SaveModified());
  EXPECT_EQ(boxes, (std::vector<std::string>{"The file of 1 image of the desktop was not found."}));
  EXPECT_FALSE(TempFolder::exists(desktopFile("_DESKTOP.BAK")));
  EXPECT_TRUE(TempFolder::exists(leftover));
  EXPECT_TRUE(TempFolder::exists(own));

  // The drive is back: nothing to say.
  CreateDirectoryA(folder.file("Removed drive").c_str(), nullptr);
  TempFolder::writeFile(picture, {2});
  boxes.clear();
  open();
  ASSERT_TRUE(doc->SaveModified());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(TempFolder::exists(own));
}

}  // namespace
