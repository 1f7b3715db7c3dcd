// The engine's ordinals as the desktop program calls them: the call log,
// the converters, the order a page's calls must come in, and the faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallLog.h"
#include "Caldev32.h"
#include "TempFolder.h"
#include "TextPage.h"

namespace {

// The set-up log shows this callback as 32(callback), without its address, so the expected list
// does not depend on where it is loaded.
int32_t __cdecl ignoreProgress(int32_t, int32_t*) { return 0; }

// Both environment variables belong to the whole process, so TearDown clears them; otherwise a log
// path or a chosen fault would carry over into the next test. The engine is stopped while
// CALDEV32_LOG is still set, so the stop is logged to this test's file.
class EngineCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    logPath = folder.file("calls.log");
    SetEnvironmentVariableA("CALDEV32_LOG", logPath.c_str());
  }
  void TearDown() override {
    CaldevStopEngine();
    SetEnvironmentVariableA("CALDEV32_LOG", nullptr);
    SetEnvironmentVariableA("CALDEV32_FAIL", nullptr);
  }

  std::vector<std::string> loggedCalls() const { return standin::readCallLog(logPath); }

  TempFolder folder;
  std::string logPath;
};

// The whole list is compared, so a missing, extra or reordered call in startEngine fails here. The
// arguments 2 and 49 reappear in 35(2, 49), while 11(2) is the fixed dictionary mode. A change to
// startEngine's sequence needs the same change in this list.
TEST_F(EngineCalls, StartLogsEveryCallWithItsArguments) {
  ASSERT_EQ(startEngine(folder.path(), 2, 49, ignoreProgress), 0);
  const std::vector<std::string> expected = {
      "61(\"" + folder.path() + "\")",
      "3(\"win32mmf -eocr32.exe\")",
      "100(instance)",
      "9()",
      "8()",
      "24()",
      "13(0)",
      "86(0)",
      "91(1)",
      "63(0, 0, 0, 0, 0, 0, 0, 0, 0)",
      "11(2)",
      "35(2, 49)",
      "16(0, 0)",
      "22(2)",
      "60(0)",
      "21(0)",
      "18(0)",
      "14(51)",
      "25(51, 0, 0, 0, 0)",
      "12(1)",
      "32(callback)",
  };
  EXPECT_EQ(loggedCalls(), expected);
  CaldevStopEngine();
  EXPECT_EQ(loggedCalls().back(), "5()");
}

TEST_F(EngineCalls, ConvertersAreEnumeratedWithNamesAndIds) {
  ASSERT_EQ(startEngine(folder.path(), 0, 1, ignoreProgress), 0);
  // An argument of 0 rewinds the list and yields 0, not a handle; an argument of 1 steps to the
  // next converter and yields 0 after the last.
  EXPECT_EQ(CaldevNextConverter(0), 0);
  std::vector<std::string> names;
  std::vector<intptr_t> ids;
  for (int32_t converter = CaldevNextConverter(1); converter != 0;
       converter = CaldevNextConverter(1)) {
    // The second argument selects the answer: 1 gives the name as a pointer carried in an integer,
    // 0 gives the id.
    names.push_back(reinterpret_cast<const char*>(CaldevConverterInfo(converter, 1, 0)));
    ids.push_back(CaldevConverterInfo(converter, 0, 0));
    // Ends the test at the tenth entry, should the walk never return 0.
    ASSERT_LT(names.size(), 10u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ASCII", "ANSI", "Rich Text Format (RTF)"}));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_NE(ids[0], ids[2]);

  // Rewinding starts the list again; an unknown handle has neither.
  EXPECT_EQ(CaldevNextConverter(0), 0);
  EXPECT_NE(CaldevNextConverter(1), 0);
  EXPECT_EQ(CaldevConverterInfo(12345, 1, 0), 0);
  EXPECT_EQ(CaldevConverterInfo(12345, 0, 0), 0);
  EXPECT_EQ(CaldevConverterInfo(201, 2, 0), 0);  // neither name nor id
}

// startEngine is left out on purpose here. Language 0 with country 1 is a pair that other tests
// start with successfully, so its refusal comes from the engine not running.
TEST_F(EngineCalls, NothingWorksBeforeTheEngineStarts) {
  EXPECT_NE(CaldevSetting9(), 0);
  EXPECT_NE(CaldevSetLanguage(0, 1), 0);
  EXPECT_NE(CaldevSetPage(0, 0, 16, 16, 0, 48, 300, 300, 0), 0);
  EXPECT_EQ(CaldevNextConverter(1), 0);
  EXPECT_NE(CaldevExport(0, folder.file("x").c_str(), 1, -1, folder.file("x.txt").c_str(), 101,
                         4096, 0),
            0);
  // The engine folder must exist.
  EXPECT_NE(CaldevSetEngineFolder(folder.file("missing").c_str()), 0);
}

TEST_F(EngineCalls, PageCallsLogTheirGeometryAndCheckTheirOrder) {
  ASSERT_EQ(startEngine(folder.path(), 0, 1, ignoreProgress), 0);
  // Nothing to recognise or save yet.
  EXPECT_NE(CaldevRecognize(0), 0);
  EXPECT_NE(CaldevSavePage(2, folder.file("x-01.pda").c_str()), 0);
  EXPECT_NE(CaldevSetPageBits("", 1, 0), 0);

  // A row of 1712 pixels at one bit each takes 1712 / 8 = 214 bytes, so the page needs 214 * 2200
  // = 470800 bytes, the figure the log shows below.
  std::vector<uint8_t> bits(214 * 2200);
  ASSERT_EQ(CaldevSetPage(0, 0, 1712, 2200, 0, 48, 300, 300, 0), 0);
  EXPECT_NE(CaldevSetPageBits(bits.data(), 214 * 2200 - 1, 0), 0);  // not the page's size
  EXPECT_NE(CaldevSetPageBits(nullptr, 214 * 2200, 0), 0);
  EXPECT_EQ(CaldevSetPageBits(bits.data(), 214 * 2200, 0), 0);
  EXPECT_NE(CaldevSavePage(2, folder.file("x-01.pda").c_str()), 0);  // not recognised
  EXPECT_FALSE(TempFolder::exists(folder.file("x-01.pda")));

  // The log is read before the language calls further down, so its last two entries are the
  // accepted bits and the refused save.
  const std::vector<std::string> calls = loggedCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "42(0, 0, 1712, 2200, 0, 48, 300, 300, 0)"),
            calls.end());
  EXPECT_EQ(calls.back(), "27(2, \"" + folder.file("x-01.pda") + "\")");
  EXPECT_EQ(calls[calls.size() - 2], "43(bits, 470800, 0)");

  // Only the program's engine languages are known.
  EXPECT_NE(CaldevSetLanguage(7, 1), 0);
  EXPECT_EQ(CaldevSetLanguage(15, 55), 0);
}

// In the setting "3:1,43", ordinal 3 fails once and 43 fails on every call. The first start is
// therefore refused and the second accepted, while both attempts to hand over the bits fail.
TEST_F(EngineCalls, ChosenOrdinalFailsAsOftenAsAsked) {
  SetEnvironmentVariableA("CALDEV32_FAIL", "3:1,43");
  ASSERT_EQ(CaldevSetEngineFolder(folder.path().c_str()), 0);
  EXPECT_NE(CaldevStartEngine("win32mmf -eocr32.exe"), 0);
  EXPECT_EQ(CaldevStartEngine("win32mmf -eocr32ex.exe"), 0);
  std::vector<uint8_t> bits(2 * 16);
  ASSERT_EQ(CaldevSetPage(0, 0, 16, 16, 0, 48, 300, 300, 0), 0);
  EXPECT_NE(CaldevSetPageBits(bits.data(), 32, 0), 0);
  EXPECT_NE(CaldevSetPageBits(bits.data(), 32, 0), 0);

  // Failed calls are logged like any other.
  const std::vector<std::string> calls = loggedCalls();
  // Entry 0 is the engine folder call, which puts the two start attempts at 1 and 2. The assertion
  // keeps the indexing below within the log.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[1], "3(\"win32mmf -eocr32.exe\")");
  EXPECT_EQ(calls[2], "3(\"win32mmf -eocr32ex.exe\")");

  // A new setting starts its counts afresh.
  SetEnvironmentVariableA("CALDEV32_FAIL", "50");
  // The engine is running by now, so this 0 is the injected failure and not the refusal of an
  // engine that has not started.
  EXPECT_EQ(CaldevNextConverter(1), 0);
  SetEnvironmentVariableA("CALDEV32_FAIL", nullptr);
  // The same 32 bytes that were refused twice are now accepted without another CaldevSetPage, so a
  // failed hand-over leaves the page set up.
  EXPECT_EQ(CaldevSetPageBits(bits.data(), 32, 0), 0);
}

}  // namespace
