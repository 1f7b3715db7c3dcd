/*
 * Exercises CFile on real files, from plain reading and writing to replacing a target whole. The
 * fixture supplies a temporary folder and a path in it, and results are mostly read back through
 * TempFolder, so CFile is not its own witness. Failures come in two styles: members and Remove
 * throw a CFileException whose cause is compared, while the static helpers for replacing return
 * FALSE and leave the reason in GetLastError. The replacing tests also look for leftovers beside
 * the target.
 */
#include <gtest/gtest.h>

#include "ClassLib.h"
#include "RefusingFolder.h"
#include "TempFolder.h"
#include "ThrownCause.h"

namespace {

typedef std::vector<unsigned char> Bytes;

class FileTest : public ::testing::Test {
 protected:
  // Turns a throwing call into a plain value, so a cause can be compared in one EXPECT_EQ.
  template <class Call>
  static int failure(Call call) {
    return thrownCause<CFileException>(call);
  }

  TempFolder folder;
  // Built from folder, so it has to be declared after it.
  std::string path = folder.file("data.bin");
};

TEST_F(FileTest, CreateWriteSeekAndReadBack) {
  CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
  file.Write("abcdef", 6);
  EXPECT_EQ(file.GetLength(), 6u);
  // Two back from the end of six bytes is 4; Seek returns the new position counted from the start.
  EXPECT_EQ(file.Seek(-2, CFile::end), 4);
  // Zeroed and larger than the two bytes left, so the text is terminated after the short read.
  char tail[8] = {};
  EXPECT_EQ(file.Read(tail, sizeof tail), 2u);  // short only at the end
  EXPECT_STREQ(tail, "ef");
  file.SeekToBegin();
  char head[3] = {};
  EXPECT_EQ(file.Read(head, 2), 2u);
  EXPECT_STREQ(head, "ab");
  EXPECT_EQ(file.Read(head, 0), 0u);
}

TEST_F(FileTest, SetLengthCutsAndGrows) {
  CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
  file.Write("0123456789", 10);
  // The write left the position at 10. Cutting to 4 brings it to the new end.
  file.SetLength(4);
  EXPECT_EQ(file.GetLength(), 4u);
  EXPECT_EQ(file.GetPosition(), 4u);
  file.SetLength(8);
  EXPECT_EQ(file.GetLength(), 8u);
  // Closed before the file is read back by another route, so nothing written is still held by this
  // object.
  file.Close();
  Bytes bytes = TempFolder::readFile(path);
  ASSERT_EQ(bytes.size(), 8u);
  // Only the four kept bytes are compared; nothing is claimed about the content of the grown part.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{'0', '1', '2', '3'}));
}

TEST_F(FileTest, CreateTruncatesUnlessNoTruncateIsGiven) {
  TempFolder::writeFile(path, {1, 2, 3});
  {
    // The inner scope closes this handle before the same file is opened again below.
    CFile keep(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    EXPECT_EQ(keep.GetLength(), 3u);
  }
  CFile fresh(path.c_str(), CFile::modeCreate | CFile::modeWrite);
  EXPECT_EQ(fresh.GetLength(), 0u);
}

TEST_F(FileTest, FailuresThrowTheirCause) {
  std::string missing = folder.file("missing.bin");
  EXPECT_EQ(failure([&] { CFile file(missing.c_str(), CFile::modeRead); }),
            CFileException::fileNotFound);
  EXPECT_EQ(failure([&] { CFile::Remove(missing.c_str()); }), CFileException::fileNotFound);
  // A missing folder on the way gives a different cause from a missing file in a folder that
  // exists.
  EXPECT_EQ(failure([&] { CFile file(folder.file("no\\such\\dir.bin").c_str(), CFile::modeCreate); }),
            CFileException::badPath);

  TempFolder::writeFile(path, {1});
  CFile readOnly(path.c_str(), CFile::modeRead);
  EXPECT_EQ(failure([&] { readOnly.Write("x", 1); }), CFileException::accessDenied);
  // Five before the beginning would be position -5, which no file has.
  EXPECT_EQ(failure([&] { readOnly.Seek(-5, CFile::begin); }), CFileException::badSeek);
}

TEST_F(FileTest, OpenReportsInsteadOfThrowing) {
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(folder.file("missing.bin").c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_strFileName, CString(folder.file("missing.bin").c_str()));
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, DestructorClosesSoTheFileCanBeRemoved) {
  {
    // Opened without sharing, so the removal below can succeed only if the destructor has really
    // closed the handle.
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    file.Write("x", 1);
  }
  CFile::Remove(path.c_str());
  EXPECT_FALSE(TempFolder::exists(path));
}

// Another program that reads the file with full sharing (a virus scanner,
// an indexer) while we flush it or move it into place.
HANDLE openAsReader(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

std::vector<std::string> temporaryFilesIn(const TempFolder& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(folder.file("*.tmp").c_str(), &found);
  // With no match the search has no handle to close and the empty list is the answer. Otherwise
  // found already holds the first name, hence the loop that tests at its end.
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

TEST_F(FileTest, FlushAndReplaceShareTheFileWithAReader) {
  TempFolder::writeFile(path, {'n', 'e', 'w'});
  // Stays open across the flush and the move, as both have to work beside a reader of the source
  // file. A reader of the target is a different matter, tried in the copy test below.
  HANDLE reader = openAsReader(path);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CFile::FlushToDisk(path.c_str()));
  const std::string target = folder.file("target.bin");
  TempFolder::writeFile(target, {'o', 'l', 'd'});
  EXPECT_TRUE(CFile::ReplaceFlushed(path.c_str(), target.c_str()));
  CloseHandle(reader);
  EXPECT_EQ(TempFolder::readFile(target), (Bytes{'n', 'e', 'w'}));
  EXPECT_FALSE(TempFolder::exists(path));
}

// A copy replaces its target only whole; when it cannot, the target stays as
// it was, the system's error says why and nothing is left beside it.
TEST_F(FileTest, CopyReplacingPutsAWholeCopyInPlaceOrNothing) {
  // An odd size leaves a partial last block whatever even buffer size a copy uses. The i / 251
  // term shifts the pattern, so byte 256 is 1793 mod 256 = 1 where byte 0 is 0, and a repeated or
  // misplaced block shows.
  Bytes data(150001);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + i / 251);
  const Bytes old = {'o', 'l', 'd'};
  enum Target { absent, existing, readOnly, held, sourceMissing };
  struct Case {
    const char* what;
    Target target;
    DWORD error;  // 0: the copy is made
  };
  const Case cases[] = {
      {"new name", absent, 0},
      {"existing file", existing, 0},
      {"read-only target", readOnly, ERROR_ACCESS_DENIED},
      // Refused as "access denied", the replacement says the file is held.
      {"target another program holds", held, ERROR_SHARING_VIOLATION},
      {"missing source", sourceMissing, ERROR_FILE_NOT_FOUND},
  };
  const std::string target = folder.file("copy.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder::writeFile(path, data);
    // The source's read-only attribute does not pass to the copy.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    if (c.target == sourceMissing) {
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    }
    if (c.target != absent) TempFolder::writeFile(target, old);
    if (c.target == readOnly) SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE reader = c.target == held ? openAsReader(target) : INVALID_HANDLE_VALUE;
    // Cleared so that an old error cannot pass for the one expected here.
    SetLastError(0);
    const BOOL copied = CFile::CopyReplacing(path.c_str(), target.c_str());
    // Fetched at once, because closing the reader could overwrite it.
    const DWORD error = GetLastError();
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    EXPECT_EQ(copied != FALSE, c.error == 0);
    if (c.error) {
      EXPECT_EQ(error, c.error);
      // Holds for the missing source too: the old target was written beforehand and must survive.
      EXPECT_EQ(TempFolder::readFile(target), old);
    } else {
      EXPECT_EQ(TempFolder::readFile(target), data);
      EXPECT_EQ(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    }
    EXPECT_TRUE(temporaryFilesIn(folder).empty()) << testing::PrintToString(temporaryFilesIn(folder));
    for (const std::string& file : {path, target}) {
      // DeleteFileA refuses read-only files, so the attribute goes first and the next case starts
      // with neither file present.
      SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(file.c_str());
    }
  }
}

// A folder that refuses new files: the temporary file beside a target cannot
// be made, and the system's refusal is the reason given, on every road that
// writes beside its target. Nothing is left in the folder.
TEST_F(FileTest, AFolderThatRefusesNewFilesGivesTheSystemsRefusal) {
  RefusingFolder refusing;
  if (!refusing.made()) GTEST_SKIP() << "no folder that refuses new files here: " << refusing.why();
  TempFolder::writeFile(path, {'n', 'e', 'w'});
  // Starts non-empty, so the check for "" proves that the failed call cleared the name.
  char temporary[MAX_PATH] = "x";
  SetLastError(0);
  EXPECT_FALSE(CFile::MakeTemporaryBeside(refusing.file("target.bin").c_str(), "sav", temporary));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_STREQ(temporary, "");
  SetLastError(0);
  EXPECT_FALSE(CFile::CopyReplacing(path.c_str(), refusing.file("target.bin").c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(refusing.file("*").c_str(), &found);
  int entries = 0;
  if (search != INVALID_HANDLE_VALUE) {
    // Adds 1 for a name other than the "." and ".." entries of the folder itself.
    do entries += std::string(found.cFileName) != "." && std::string(found.cFileName) != "..";
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  EXPECT_EQ(entries, 0);
}

}  // namespace
