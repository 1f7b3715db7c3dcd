// The hand-over to Unix: every argument reaches the program as it was
// given, and none is ever read as shell syntax.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "UnixProcess.h"

namespace {

// Waits for a file the Unix side writes last.
bool waitForFile(const std::string& path) {
  // A thousand tries with 10 ms between them give the Unix side about ten seconds.
  for (int i = 0; i < 1000; ++i) {
    if (TempFolder::exists(path)) return true;
    Sleep(10);
  }
  return false;
}

TEST(UnixProcess, ArgumentsArriveUnchanged) {
  TempFolder folder;
  const std::string marker = folder.file("marker");
  // These are the cases where quoting tends to break: blanks, an empty argument, a backslash just
  // before the closing quote, embedded quotes, and shell syntax. If a shell evaluated the $(touch
  // ...) entry, the marker file would appear.
  const std::vector<std::string> arguments = {
      "plain",
      "with blank",
      "",
      "trailing backslash\\",
      "\\\\server\\share \"quoted\"",
      "$(touch " + caldev::unixPath(marker) + ")",
      "; rm -rf /nothing",
      "tab\there",
      "K\xc3\xb6ln",
  };
  const std::string out = caldev::unixPath(folder.file("args.txt"));
  const std::string done = caldev::unixPath(folder.file("done"));
  ASSERT_FALSE(out.empty());
  // After -c and the script, "test" becomes $0 and the two paths $1 and $2; shift 2 leaves just
  // the arguments in "$@". printf repeats its format for each of them, so an empty one shows as
  // []. The done file is touched last, so args.txt is complete once it exists.
  std::vector<std::string> argv = {"sh", "-c",
                                   "out=$1; done=$2; shift 2; printf '[%s]\\n' \"$@\" >\"$out\"; "
                                   "touch \"$done\"",
                                   "test", out, done};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ASSERT_TRUE(caldev::startUnixProgram("/bin/sh", argv));
  ASSERT_TRUE(waitForFile(folder.file("done")));

  std::string expected;
  for (const std::string& argument : arguments) expected += "[" + argument + "]\n";
  const std::vector<unsigned char> bytes = TempFolder::readFile(folder.file("args.txt"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  EXPECT_FALSE(TempFolder::exists(marker));
}

TEST(UnixProcess, PathsAndProgramsAreFound) {
  EXPECT_TRUE(caldev::unixSideAvailable());
  EXPECT_TRUE(caldev::unixFileExists("/bin/sh"));
  EXPECT_FALSE(caldev::unixFileExists("/bin/no-such-program"));
  // A directory exists too but does not count as a file.
  EXPECT_FALSE(caldev::unixFileExists("/bin"));
  EXPECT_FALSE(caldev::startUnixProgram("/bin/no-such-program", {"x"}));
}

}  // namespace
