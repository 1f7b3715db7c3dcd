// Export of page files (one page's text each, UTF-8) into the three
// documents the engine offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Caldev32.h"
#include "TempFolder.h"
#include "TextPage.h"

namespace {

constexpr int32_t kAscii = 101;
constexpr int32_t kAnsi = 102;
constexpr int32_t kRtf = 103;

// The page files are written by hand, so these tests cover the export alone and need no recogniser
// run.
class TextExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(startEngine(folder.path(), 0, 1, nullptr), 0);
    stem = folder.file("00007");
  }
  void TearDown() override { CaldevStopEngine(); }

  // Page numbers have two digits: page 1 of the stem 00007 becomes 00007-01.pda, the name the
  // export looks for.
  void writePage(int page, const std::string& utf8) {
    char name[16];
    std::snprintf(name, sizeof name, "-%02d.pda", page);
    TempFolder::writeFile(stem + name, std::vector<unsigned char>(utf8.begin(), utf8.end()));
  }

  // The document's bytes, or "failed".
  std::string exported(int32_t converter, int32_t first = 1, int32_t last = -1) {
    const std::string output = folder.file("out.doc");
    TempFolder::writeFile(output, {});
    if (CaldevExport(0, stem.c_str(), first, last, output.c_str(), converter, 4096, 0) != 0)
      return "failed";
    const std::vector<unsigned char> bytes = TempFolder::readFile(output);
    return std::string(bytes.begin(), bytes.end());
  }

  TempFolder folder;
  std::string stem;
};

TEST_F(TextExport, AsciiKeepsTheLinesWithCrLfAndTheAnsiCodePage) {
  writePage(1, "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln\nsecond line\n");
  writePage(2, "page two\n");
  // The two UTF-8 bytes c3 bc become the single byte fc, and each \n becomes \r\n. One extra \r\n
  // between the pages leaves a blank line.
  EXPECT_EQ(exported(kAscii), "Gr\xfc\xdf" "e aus K\xf6ln\r\nsecond line\r\n\r\npage two\r\n");
}

TEST_F(TextExport, AnsiPutsEachParagraphOnOneLine) {
  writePage(1, "one two\nthree\n\nfour\n");
  // A single line break joins with a blank, as in "two three"; an empty line ends the paragraph
  // and is kept as one.
  EXPECT_EQ(exported(kAnsi), "one two three\r\n\r\nfour\r\n");
}

TEST_F(TextExport, RtfEscapesControlCharactersAndHighBytes) {
  writePage(1, "a\\b {c} caf\xc3\xa9\n");
  writePage(2, "next\n");
  const std::string rtf = exported(kRtf);
  // A search that may only start at 0 tests the prefix without scanning the rest of the document.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi", 0), 0u);
  // Backslash and braces are RTF syntax, so each gets a backslash before it; é is written as \'e9,
  // its code page 1252 value.
  EXPECT_NE(rtf.find("a\\\\b \\{c\\} caf\\'e9\\par"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\page\r\nnext\\par"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.substr(rtf.size() - 3), "}\r\n");
}

TEST_F(TextExport, PagesAreCollectedUntilOneIsMissing) {
  writePage(1, "first\n");
  writePage(2, "second\n");
  writePage(4, "fourth\n");
  // The open end stops at the missing page 3, so page 4 is left out without an error. With an
  // explicit last page of 4, the same gap fails the export.
  EXPECT_EQ(exported(kAscii), "first\r\n\r\nsecond\r\n");
  EXPECT_EQ(exported(kAscii, 2, 2), "second\r\n");
  // A range naming a page that is not there, or no first page: nothing.
  EXPECT_EQ(exported(kAscii, 1, 4), "failed");
  EXPECT_EQ(exported(kAscii, 3, -1), "failed");
}

TEST_F(TextExport, UnknownConverterFails) {
  writePage(1, "text\n");
  EXPECT_EQ(exported(1), "failed");
  EXPECT_EQ(exported(2), "failed");
}

TEST_F(TextExport, EmptyPageGivesAnEmptyDocument) {
  writePage(1, "");
  // An empty page file still counts as a page: the result is an empty document, not the failure a
  // missing page gives.
  EXPECT_EQ(exported(kAscii), "");
}

}  // namespace
