/*
 * Runs the engine's file helpers mostly against real files: tag checks, name building, opening,
 * folder creation and whole-file replacement, with number formatting and the message pump besides.
 * Tests that touch the disk work in the fixture's scratch folder, then judge the return value,
 * what is left on disk and the message boxes recorded by the base fixture. Those boxes pile up
 * during a test, so a later count includes the earlier ones. The case tables use EXPECT, so one
 * failed case does not hide the rest.
 */
#include <io.h>

#include <cstring>

#include "EngineStrings.h"
#include "EngineTestSupport.h"
#include "LibraryUtils.h"
#include "TaggedFile.h"
#include "TempFolder.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Adds a scratch folder to the engine fixture; the test framework builds a new fixture object, and
// so a new folder object, for each test.
class FileUtils : public EngineTest {
 protected:
  // Read before and after EnsureDirectory to show that the call leaves the process's current
  // directory as it was.
  std::string currentDirectory() {
    char path[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, path);
    return path;
  }

  TempFolder folder;
};

// Builds a 24-byte header: the tag with its terminating zero from byte 0, the type low byte first
// in bytes 8 and 9, filler elsewhere. A tag of up to seven letters stays clear of the type.
Bytes header(const char* tag, unsigned type, unsigned char filler = 0) {
  Bytes bytes(24, filler);
  std::memcpy(bytes.data(), tag, std::strlen(tag) + 1);
  bytes[8] = static_cast<unsigned char>(type);
  bytes[9] = static_cast<unsigned char>(type >> 8);
  return bytes;
}

// The tag counts with its case and its terminating zero, so "Tarvx" fails, while bytes 5 to 7 are
// free. The last case has nine bytes: tag and low type byte match, but byte 9 is absent, so the
// file must be refused.
TEST_F(FileUtils, CheckFileTagLooksAtTagAndType) {
  struct {
    const char* what;
    Bytes bytes;
    unsigned checkedType;
    int result;
  } cases[] = {
      {"job file", header("Tarv", 10), 10, 1},
      {"anything in bytes 5..7", header("Tarv", 10, 0xAB), 10, 1},
      {"lower-case tag", header("tarv", 10), 10, 0},
      {"longer tag", header("Tarvx", 10), 10, 0},
      {"calibration checked as job", header("Tarv", 62), 10, 0},
      {"calibration", header("Tarv", 62), 62, 1},
      {"shorter than the type word", Bytes{'T', 'a', 'r', 'v', 0, 0, 0, 0, 10}, 10, 0},
  };
  for (const auto& c : cases) {
    std::string path = folder.file("tagged.job");
    TempFolder::writeFile(path, c.bytes);
    EXPECT_EQ(CheckFileTag(path.c_str(), static_cast<uint16_t>(c.checkedType)), c.result) << c.what;
  }
  EXPECT_EQ(CheckFileTag(folder.file("missing.job").c_str(), 10), 0);

  TaggedFileHeader made = MakeTaggedFileHeader(TAGGED_FILE_CALIBRATION, TAGGED_FILE_CALIBRATION_MARK);
  // &made + 1 points just past the structure, so the range takes in all of its bytes.
  Bytes bytes(reinterpret_cast<unsigned char*>(&made), reinterpret_cast<unsigned char*>(&made + 1));
  Bytes expected = header("Tarv", 62);
  expected[10] = 16;
  // The mark is stored low byte first: 22555 = 88 * 256 + 27, so byte 12 is 27 and byte 13 is 88.
  expected[12] = 22555 & 0xFF;
  expected[13] = 22555 >> 8;
  EXPECT_EQ(bytes, expected);
}

// Only a dot after the last backslash counts, and the last such dot wins; without one the
// extension is appended. The exception for a leading dot holds for the start of the whole string,
// so "c:\dir\.x" still loses its ".x".
TEST_F(FileUtils, ChangeExtensionReplacesOnlyTheFileNamesExtension) {
  struct {
    const char* path;
    int type;
    const char* result;
  } cases[] = {
      {"c:\\scans\\page.bmp", FILE_TYPE_TIF, "c:\\scans\\page.tif"},
      {"c:\\my.scans\\page", FILE_TYPE_JOB, "c:\\my.scans\\page.job"},
      {"page.tar.gz", FILE_TYPE_JPG, "page.tar.jpg"},
      {".hidden", FILE_TYPE_PCX, ".hidden.pcx"},  // a dot at the start stays
      {"c:\\dir\\.x", FILE_TYPE_TJB, "c:\\dir\\.tjb"},
  };
  for (const auto& c : cases) {
    char path[MAX_PATH];
    // The path is changed in place, so each case works on a copy with MAX_PATH bytes of room.
    std::strcpy(path, c.path);
    EXPECT_STREQ(ChangeExtension(path, c.type), c.result) << c.path;
  }
  // Eight letters and the zero take 9 of the 10 bytes; with ".bmp" they would need 13, so the call
  // must refuse and leave the text alone.
  char small[10] = "abcdefgh";
  EXPECT_EQ(ChangeExtension(small, FILE_TYPE_BMP, sizeof small), nullptr);  // would not fit
  EXPECT_STREQ(small, "abcdefgh");
  EXPECT_EQ(ChangeExtension(small, 7, sizeof small), nullptr);
}

// The last argument is the number to start from, and the result is one more than the number used:
// tarv02 gives 3. The search goes on from 99 to 00, and -1 means that no name could be made.
TEST_F(FileUtils, NumberedFileNamesSkipTakenNumbersAndWrap) {
  std::string base = folder.path();
  for (const char* taken : {"tarv00.job", "tarv01.job", "tarv98.job", "tarv99.job"}) {
    TempFolder::writeFile(folder.file(taken), {});
  }
  char name[MAX_PATH];
  std::string lower = base;
  // The names come back in lower case, folder included, so the expected folder is lowered too.
  CharLowerA(&lower[0]);
  EXPECT_EQ(MakeNumberedFileName(name, base.c_str(), "TARV", FILE_TYPE_JOB, 0), 3);
  EXPECT_EQ(std::string(name), lower + "\\tarv02.job");
  // The folder may end in a backslash; the name must not get a second one.
  EXPECT_EQ(MakeNumberedFileName(name, (base + "\\").c_str(), "tarv", FILE_TYPE_JOB, 98), 3);
  EXPECT_EQ(std::string(name), lower + "\\tarv02.job");  // 98, 99, 00, 01 taken
  // 97 is free and is used at once. The 98 returned is simply the next number, although that file
  // exists.
  EXPECT_EQ(MakeNumberedFileName(name, base.c_str(), "tarv", FILE_TYPE_JOB, 97), 98);

  for (int i = 0; i < 100; ++i) {
    char file[16];
    std::snprintf(file, sizeof file, "tarv%02d.job", i);
    TempFolder::writeFile(folder.file(file), {});
  }
  // All hundred numbers are taken, so the search has to stop after one round.
  EXPECT_EQ(MakeNumberedFileName(name, base.c_str(), "tarv", FILE_TYPE_JOB, 0), -1);
  DeleteFileA(folder.file("tarv57.job").c_str());
  EXPECT_EQ(MakeNumberedFileName(name, base.c_str(), "tarv", FILE_TYPE_JOB, 0), 58);
  EXPECT_EQ(std::string(name), lower + "\\tarv57.job");
  // Running out of numbers is reported by the result alone, without a box; a path that is too
  // long, below, does raise one.
  EXPECT_TRUE(boxes.empty());

  // 252 characters of folder and the 11 of "\tarv00.job" make 263, more than MAX_PATH (260).
  std::string deep(MAX_PATH - 8, 'x');
  EXPECT_EQ(MakeNumberedFileName(name, deep.c_str(), "tarv", FILE_TYPE_JOB, 0), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.find("The path is too long"), 0u);
}

// Values are rounded, not cut: 99.999 with two decimals gives "100.00", and 3.6 with none gives
// "4", without a point.
TEST_F(FileUtils, FormatDecimal) {
  struct {
    float value;
    int decimals;
    const char* text;
  } cases[] = {
      {2.0f, 2, "2.00"},     {1234.5f, 2, "1234.50"}, {0.004f, 2, "0.00"},
      {1.5f, 2, "1.50"},     {0.05f, 2, "0.05"},      {99.999f, 2, "100.00"},
      {3.14159f, 0, "3"},    {3.6f, 0, "4"},          {3.14159f, 1, "3.1"},
      {12.5f, 3, "12.500"},  {0.0f, 2, "0.00"},       {10.25f, 2, "10.25"},
      {25000.0f, 2, "25000.00"},
  };
  for (const auto& c : cases) {
    char text[FORMAT_DECIMAL_SIZE];
    EXPECT_STREQ(FormatDecimal(c.value, text, c.decimals), c.text) << c.value << " " << c.decimals;
  }
}

TEST_F(FileUtils, SmallPathHelpers) {
  // Drives count from 1 for A, in either case, and the letter alone is enough.
  EXPECT_EQ(DriveNumber("a:\\"), 1);
  EXPECT_EQ(DriveNumber("C:\\windows"), 3);
  EXPECT_EQ(DriveNumber("d"), 4);
  // A folder counts as existing, not just a file.
  EXPECT_EQ(FileExists(folder.path().c_str()), 1);
  EXPECT_EQ(FileExists(folder.file("none").c_str()), 0);
  EXPECT_EQ(HasDiskSpace(0xFFFFFFFF, 3), 1);
}

// Mode 0 creates the file, 1 wants it to exist and 2 opens it for reading only; the last argument
// asks for a message box on failure. Failure is 0, not the -1 of the runtime's own open, hence the
// checks for a descriptor above 0.
TEST_F(FileUtils, OpenFileOrWarnModes) {
  std::string path = folder.file("data.bin");
  EXPECT_EQ(OpenFileOrWarn(path.c_str(), 1, 1), 0);  // must exist
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Can't open file: '" + path + "'.");
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONSTOP));

  int created = OpenFileOrWarn(path.c_str(), 0, 1);
  ASSERT_GT(created, 0);
  EXPECT_EQ(_write(created, "abc", 3), 3);
  _close(created);
  int readOnly = OpenFileOrWarn(path.c_str(), 2, 0);
  ASSERT_GT(readOnly, 0);
  // The refused write does not move the file position, so the read below still starts at the first
  // byte.
  EXPECT_EQ(_write(readOnly, "x", 1), -1);
  // One byte more than is read, zeroed, so that the text is terminated for the comparison.
  char back[4] = {};
  EXPECT_EQ(_read(readOnly, back, 3), 3);
  EXPECT_STREQ(back, "abc");
  _close(readOnly);
  EXPECT_EQ(OpenFileOrWarn(folder.file("other").c_str(), 1, 0), 0);
  EXPECT_EQ(boxes.size(), 1u);  // no report asked
}

// Mode 0 creates without asking, 1 asks first, and 2 neither asks nor creates. The result is 1
// once the folder is there and can be written.
TEST_F(FileUtils, EnsureDirectoryMakesMissingFoldersAsTheModeSays) {
  std::string before = currentDirectory();
  std::string nested = folder.file("a\\b\\c");
  EXPECT_EQ(EnsureDirectory(nullptr, nested.c_str(), 2), 0);  // no question, nothing made
  EXPECT_FALSE(TempFolder::exists(folder.file("a")));
  // One call makes all three missing levels, and a trailing backslash is accepted.
  EXPECT_EQ(EnsureDirectory(nullptr, (nested + "\\").c_str(), 0), 1);  // silently
  EXPECT_TRUE(TempFolder::exists(nested));
  EXPECT_FALSE(TempFolder::exists(nested + "\\$$"));  // the probe is gone
  EXPECT_TRUE(boxes.empty());

  std::string asked = folder.file("asked");
  // The box handler reads this member at each box, so it must be set before the call that asks.
  answer = IDCANCEL;
  EXPECT_EQ(EnsureDirectory(nullptr, asked.c_str(), 1), 0);
  EXPECT_FALSE(TempFolder::exists(asked));
  answer = IDOK;
  EXPECT_EQ(EnsureDirectory(nullptr, asked.c_str(), 1), 1);
  EXPECT_TRUE(TempFolder::exists(asked));
  // The refused and the accepted call each asked once, so boxes[1] belongs to the accepted one.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, asked + " directory doesn't exist. Create it?");
  EXPECT_EQ(boxes[1].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
  EXPECT_EQ(currentDirectory(), before);
}

TEST_F(FileUtils, EnsureDirectoryRefusesAFolderItCannotWrite) {
  // A folder named like the probe file keeps the probe from being created,
  // whoever runs the test.
  std::string locked = folder.file("locked");
  CreateDirectoryA(locked.c_str(), nullptr);
  CreateDirectoryA((locked + "\\$$").c_str(), nullptr);
  std::string before = currentDirectory();
  // An unwritable folder fails quietly in mode 0 and with a box in mode 1.
  EXPECT_EQ(EnsureDirectory(nullptr, locked.c_str(), 0), 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(EnsureDirectory(nullptr, locked.c_str(), 1), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Can't write access to directory: '" + locked + "'.");
  EXPECT_EQ(currentDirectory(), before);

  EXPECT_EQ(EnsureDirectory(nullptr, "", 0), 0);
  std::string tooLong = folder.path() + "\\" + std::string(MAX_PATH, 'x');
  EXPECT_EQ(EnsureDirectory(nullptr, tooLong.c_str(), 0), 0);
  // The empty path added no box; the path that is too long did, even in mode 0.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text.find("The path is too long"), 0u);
}

TEST_F(FileUtils, MakeDirectoriesBuildsEveryMissingLevel) {
  EXPECT_EQ(MakeDirectories(folder.file("x\\y\\z\\").c_str()), 1);
  EXPECT_TRUE(TempFolder::exists(folder.file("x\\y\\z")));
  // Under a file no level can be made, up to the drive itself.
  TempFolder::writeFile(folder.file("file"), {});
  EXPECT_EQ(MakeDirectories(folder.file("file\\sub").c_str()), 0);
}

// Bytes whose second half cannot be read: a write of them stops part way,
// as on a full disk.
class CutOffBytes {
 public:
  // Reserves two pages and commits only the first, so the byte at base_[page_] is the first that
  // cannot be read. With pages of 4096 bytes, piece() claims 8192 of which 4096 are readable.
  CutOffBytes() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    base_ = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE, PAGE_NOACCESS));
    if (base_) VirtualAlloc(base_, page_, MEM_COMMIT, PAGE_READWRITE);
    if (base_) std::memset(base_, 0x5A, page_);
  }
  ~CutOffBytes() {
    // MEM_RELEASE wants the address first reserved and a size of 0; it frees both pages, committed
    // or not.
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  // The piece only points at the pages, so this object must outlive the call that writes it.
  FilePiece piece() const { return FilePiece{base_, 2 * page_}; }

 private:
  unsigned char* base_ = nullptr;
  DWORD page_ = 0;
};

// Each case sets up one obstacle and then allows just two outcomes: the complete new contents, or
// the old file unchanged. Either way no temporary file may stay behind.
TEST_F(FileUtils, ReplaceFileContentsPutsTheWholeFileInPlaceOrLeavesTheOldOne) {
  // 3000 old bytes against 103 new ones: a target overwritten without being cut would show 2897
  // old bytes at its end.
  const Bytes old(3000, 0x11);
  const Bytes head{1, 2, 3}, tail(100, 0x22);
  Bytes fresh = head;
  fresh.insert(fresh.end(), tail.begin(), tail.end());
  CutOffBytes cutOff;
  enum Obstacle { none, noTarget, staleTemporary, writeCutShort, temporaryBlocked, targetHeldOpen, readOnly };
  const struct {
    const char* what;
    Obstacle obstacle;
    bool replaced;
  } cases[] = {
      {"a longer file is cut to the new contents", none, true},
      {"a missing target is made", noTarget, true},
      {"a temporary file left by a killed save", staleTemporary, true},
      {"a write that stops part way", writeCutShort, false},
      {"a temporary file that cannot be made", temporaryBlocked, false},
      {"a target held open without delete sharing", targetHeldOpen, false},
      {"a read-only target", readOnly, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.file("PREV.SRC"), temporary = path + ".tmp";
    // The cases share one path, and DeleteFile refuses a read-only file, so the attribute is
    // cleared first. For a missing file both calls just fail.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    if (c.obstacle != noTarget) TempFolder::writeFile(path, old);
    // Longer than the new contents, so leftover bytes would show if the stale file were reused
    // without being cut.
    if (c.obstacle == staleTemporary) TempFolder::writeFile(temporary, Bytes(5000, 0x33));
    // A folder of that name keeps a file from being created under it.
    if (c.obstacle == temporaryBlocked) CreateDirectoryA(temporary.c_str(), nullptr);
    if (c.obstacle == readOnly) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    // Reading and writing are shared but deleting is not, which blocks replacing the file while
    // the handle is open.
    HANDLE holder = c.obstacle == targetHeldOpen
                        ? CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr)
                        : INVALID_HANDLE_VALUE;
    FilePiece pieces[] = {{head.data(), DWORD(head.size())}, {tail.data(), DWORD(tail.size())}};
    // The first piece is still good, so the failure comes with part of the new contents already
    // written.
    if (c.obstacle == writeCutShort) pieces[1] = cutOff.piece();

    EXPECT_EQ(ReplaceFileContents(path.c_str(), pieces, 2), c.replaced);
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    const Bytes expected = c.replaced ? fresh : c.obstacle == noTarget ? Bytes() : old;
    EXPECT_EQ(TempFolder::readFile(path), expected);
    // Here the temporary name is the test's own folder; it is removed so that it does not block
    // the next case.
    if (c.obstacle == temporaryBlocked) {
      RemoveDirectoryA(temporary.c_str());
    } else {
      EXPECT_FALSE(TempFolder::exists(temporary));
    }
  }
}

TEST_F(FileUtils, PumpMessagesDispatchesEverythingButLeavesQuit) {
  // Static, because a lambda must capture nothing to serve as a window procedure; set to 0
  // separately, as a static keeps its value if the test is repeated.
  static int dispatched;
  dispatched = 0;
  WNDCLASSA cls = {};
  cls.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    if (message == WM_USER + 1) ++dispatched;
    return DefWindowProcA(window, message, w, l);
  };
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.lpszClassName = "PumpTestWindow";
  RegisterClassA(&cls);
  HWND window = CreateWindowA("PumpTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              cls.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 5; ++i) PostMessageA(window, WM_USER + 1, 0, 0);
  PumpMessages();
  EXPECT_EQ(dispatched, 5);

  PostMessageA(window, WM_USER + 1, 0, 0);
  PostQuitMessage(7);
  PumpMessages();
  MSG message;
  // The quit message must still be queued with its code 7. Removing it also keeps it away from
  // later tests on this thread.
  EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
  // The window goes first: a class cannot be unregistered while a window of it exists.
  DestroyWindow(window);
  UnregisterClassA("PumpTestWindow", cls.hInstance);
}

}  // namespace
