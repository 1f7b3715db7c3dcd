#include <gtest/gtest.h>

#include "ClassLib.h"
#include "TempFolder.h"
#include "ThrownCause.h"

namespace {

typedef std::vector<unsigned char> Bytes;

class FileTest : public ::testing::Test {
 protected:
  template <class Call>
  static int failure(Call call) {
    return thrownCause<CFileException>(call);
  }

  TempFolder folder;
  std::string path = folder.file("data.bin");
};

TEST_F(FileTest, CreateWriteSeekAndReadBack) {
  CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
  file.Write("abcdef", 6);
  EXPECT_EQ(file.GetLength(), 6u);
  EXPECT_EQ(file.Seek(-2, CFile::end), 4);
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
  file.SetLength(4);
  EXPECT_EQ(file.GetLength(), 4u);
  EXPECT_EQ(file.GetPosition(), 4u);
  file.SetLength(8);
  EXPECT_EQ(file.GetLength(), 8u);
  file.Close();
  Bytes bytes = TempFolder::readFile(path);
  ASSERT_EQ(bytes.size(), 8u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{'0', '1', '2', '3'}));
}

TEST_F(FileTest, CreateTruncatesUnlessNoTruncateIsGiven) {
  TempFolder::writeFile(path, {1, 2, 3});
  {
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
  EXPECT_EQ(failure([&] { CFile file(folder.file("no\\such\\dir.bin").c_str(), CFile::modeCreate); }),
            CFileException::badPath);

  TempFolder::writeFile(path, {1});
  CFile readOnly(path.c_str(), CFile::modeRead);
  EXPECT_EQ(failure([&] { readOnly.Write("x", 1); }), CFileException::accessDenied);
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
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    file.Write("x", 1);
  }
  CFile::Remove(path.c_str());
  EXPECT_FALSE(TempFolder::exists(path));
}

}  // namespace
