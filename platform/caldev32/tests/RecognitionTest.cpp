// Real recognition through tesseract: pages drawn with known text come back
// as their words. Each page costs the recogniser about a second, so these
// are few.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Caldev32.h"
#include "TempFolder.h"
#include "TextPage.h"

namespace {

// The callback has no parameter for a context of its own, so the values go to a global, which the
// test that reads them clears first.
std::vector<int32_t> progressSeen;

// The value is dereferenced only for the progress message; other messages are ignored.
int32_t __cdecl recordProgress(int32_t message, int32_t* value) {
  if (message == kCaldevProgressMessage) progressSeen.push_back(*value);
  return 0;
}

constexpr int32_t kAscii = 101;

// The timeout variable outlives a test unless it is removed, and would then fail the pages of
// later tests.
class Recognition : public ::testing::Test {
 protected:
  void TearDown() override {
    CaldevStopEngine();
    SetEnvironmentVariableA("CALDEV32_TIMEOUT", nullptr);
  }

  // The page recognised and exported as plain text; "failed" otherwise.
  std::string recognized(const std::vector<std::wstring>& lines) {
    // The height follows the drawing in renderTextPage: at 50 pixels the first line starts at 100
    // and each further one 100 lower. Two lines give a height of 360, with the last one starting
    // at 200.
    const TextPage page = renderTextPage(1700, 160 + 100 * static_cast<int>(lines.size()), lines,
                                         50);
    // The page file and the export must share this stem: recognition saves 00001-01.pda, and the
    // export is given 00001 and looks for the pages itself.
    const std::string stem = folder.file("00001");
    if (recognizeTextPage(page, 300, stem + "-01.pda") != 0) return "failed";
    const std::string output = folder.file("00001.txt");
    TempFolder::writeFile(output, {});
    if (CaldevExport(0, stem.c_str(), 1, -1, output.c_str(), kAscii, 4096, 0) != 0)
      return "failed";
    const std::vector<unsigned char> bytes = TempFolder::readFile(output);
    return std::string(bytes.begin(), bytes.end());
  }

  TempFolder folder;
};

TEST_F(Recognition, EnglishSentenceAndDigitsAreRead) {
  progressSeen.clear();
  ASSERT_EQ(startEngine(folder.path(), 0, 1, recordProgress), 0);
  const std::string text = recognized({L"The quick brown fox jumps over the lazy dog.",
                                       L"Invoice 4711 of 2026 totals 98.60 for 35 items."});
  // Single words are looked for instead of whole lines, so a misread elsewhere in the sentence
  // does not fail the test.
  for (const char* word : {"quick", "brown", "fox", "jumps", "lazy", "dog", "Invoice", "4711",
                           "2026", "98.60", "35", "items"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " not in: " << text;
  EXPECT_NE(text.find("\r\n"), std::string::npos);

  // Progress of the page rises to 100.
  ASSERT_FALSE(progressSeen.empty());
  EXPECT_EQ(progressSeen.back(), 100);
  // Equal neighbours are allowed: 0, 40, 40, 100 passes, 0, 40, 30, 100 does not.
  for (size_t i = 1; i < progressSeen.size(); ++i) EXPECT_LE(progressSeen[i - 1], progressSeen[i]);
}

TEST_F(Recognition, GermanUmlautsUnderGerman) {
  ASSERT_EQ(startEngine(folder.path(), 2, 49, nullptr), 0);
  const std::string text =
      recognized({L"Die B\u00e4ume bl\u00fchen fr\u00fch, \u00fcber den T\u00fcren.",
                  L"Gr\u00f6\u00dfere \u00c4pfel schmecken s\u00fc\u00df."});
  // Code page 1252 in the plain text.
  for (const char* word : {"B\xe4ume", "bl\xfchen", "\xfc" "ber", "T\xfcren", "\xc4pfel",
                           "schmecken"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " not in: " << text;
}

TEST_F(Recognition, RecogniserThatTakesTooLongFailsThePage) {
  ASSERT_EQ(startEngine(folder.path(), 0, 1, nullptr), 0);
  // Set after the engine has started, so the limit has to take effect on a running engine.
  SetEnvironmentVariableA("CALDEV32_TIMEOUT", "1");
  EXPECT_EQ(recognized({L"Too slow."}), "failed");
  // The helper also says "failed" when the export goes wrong; the absent page file shows that the
  // run never got as far as a saved page.
  EXPECT_FALSE(TempFolder::exists(folder.file("00001-01.pda")));
}

}  // namespace
