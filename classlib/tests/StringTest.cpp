/*
 * Checks the string class: formatting, joining, comparing, cutting, trimming and writing straight
 * into its buffer. Out-of-range positions and counts must give shortened or empty pieces, and each
 * direct write is closed with ReleaseBuffer before the text is read again.
 */
#include <gtest/gtest.h>

#include "ClassLib.h"

namespace {

TEST(String, FormatGrowsToAnyLength) {
  CString text;
  text.Format("%s-%03d-%c", "job", 7, 'x');
  EXPECT_EQ(text, "job-007-x");
  CString longText;
  // Format takes variable arguments, so the string object is cast to the pointer that %s expects.
  // 5000 + 1 characters must fit without a limit set beforehand.
  longText.Format("%s%s", static_cast<const char*>(CString('a', 5000)), "b");
  EXPECT_EQ(longText.GetLength(), 5001);
  EXPECT_EQ(longText.Right(2), "ab");
}

TEST(String, ConcatenationAndComparison) {
  CString a("Tarv");
  CString b = a + ".job";
  b += '!';
  EXPECT_EQ(b, "Tarv.job!");
  EXPECT_EQ("x" + a, "xTarv");
  EXPECT_TRUE(a == "Tarv");
  EXPECT_TRUE(a != "tarv");
  EXPECT_LT(a.Compare("tarv"), 0);  // ordinal: upper case sorts first
  EXPECT_EQ(a.CompareNoCase("tARV"), 0);
  EXPECT_GT(CString("b").CompareNoCase("A"), 0);
  EXPECT_TRUE(CString("abc") < CString("abd"));
}

TEST(String, PiecesAreClampedToTheText) {
  CString text("Untitled Job1");
  EXPECT_EQ(text.Left(8), "Untitled");
  EXPECT_EQ(text.Mid(9), "Job1");
  EXPECT_EQ(text.Mid(9, 100), "Job1");
  EXPECT_EQ(text.Mid(50), "");
  EXPECT_EQ(text.Right(100), text);
  EXPECT_EQ(text.Left(-1), "");
  EXPECT_EQ(text.Find('J'), 9);
  EXPECT_EQ(text.Find("Job"), 9);
  // The only J is at 9, just before the starting position.
  EXPECT_EQ(text.Find('J', 10), -1);
  EXPECT_EQ(text.Find('x', 99), -1);
  // The backslashes stand at 1 and 3; the last one counts.
  EXPECT_EQ(CString("a\\b\\c").ReverseFind('\\'), 3);
}

TEST(String, CaseAndTrimming) {
  CString text("  D:\\Scans \t");
  text.TrimLeft();
  text.TrimRight();
  text.MakeLower();
  EXPECT_EQ(text, "d:\\scans");
  text.MakeUpper();
  EXPECT_EQ(text, "D:\\SCANS");
}

TEST(String, BufferAccess) {
  CString text("abc");
  char* buffer = text.GetBuffer(11);
  lstrcpyA(buffer, "longer text");  // the 11 asked for plus the terminator
  text.ReleaseBuffer();
  EXPECT_EQ(text, "longer text");
  // Without a length ReleaseBuffer measures up to the zero: "longer text" cut at index 2 is "lo".
  text.GetBuffer(20)[2] = '\0';
  text.ReleaseBuffer();
  EXPECT_EQ(text, "lo");
  text.GetBufferSetLength(5);
  // A given length is taken as it is, here cutting the five characters to one.
  text.ReleaseBuffer(1);
  EXPECT_EQ(text, "l");
}

}  // namespace
