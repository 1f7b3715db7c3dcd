// The control side from another process: kestctl acting on the device the
// driver's requests see.
#include "DeviceTestSupport.h"

using namespace kesttest;

namespace {

// Runs the installed kestctl with the arguments; its output goes to output.
DWORD runKestctl(const std::string& arguments, std::string& output) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return 0xFFFFFFFF;
  // Only the write end is meant for the child; the read end stays private to this process.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  // Errors share the pipe with normal output, so tests find both in one string.
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  std::string command = "\"" + kestFolder() + "kestctl.exe\" " + arguments;
  BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                &startup, &process);
  // The child now holds the only write end. If this copy stayed open, ReadFile would never report
  // the end of the pipe and the loop below would hang.
  CloseHandle(writeEnd);
  output.clear();
  char buffer[512];
  DWORD got = 0;
  // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
  // waiting first would then deadlock.
  while (started && ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got)
    output.append(buffer, got);
  CloseHandle(readEnd);
  if (!started) return 0xFFFFFFFF;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code;
}

}  // namespace

using ControlTest = DeviceTest;

TEST_F(ControlTest, AnotherProcessSeesTheSameDevice) {
  std::string png = tempPath("page.png");
  writePng(png, solidSheet(850, 1100, 128), 850, 1100, 100);
  std::string output;
  ASSERT_EQ(0u, runKestctl("load \"" + png + "\"", output)) << output;
  ASSERT_EQ(0u, runKestctl("load \"" + png + "\" --dpi 200", output)) << output;
  // The sheets have to survive without their file, as the count is taken after the deletion.
  DeleteFileA(png.c_str());
  EXPECT_EQ(2, KestSheetCount());
  EXPECT_EQ(0x00, port.read(72) & 0x04);

  ASSERT_EQ(0u, runKestctl("key 1", output)) << output;
  // The detach comes from the other process, yet KestIsAttached has to report it in this one.
  ASSERT_EQ(0u, runKestctl("detach", output)) << output;
  ASSERT_EQ(0u, runKestctl("status", output)) << output;
  EXPECT_NE(std::string::npos, output.find("feeder: 2 sheet(s)")) << output;
  EXPECT_NE(std::string::npos, output.find("attached: no")) << output;
  EXPECT_NE(std::string::npos, output.find("keys: 1")) << output;
  EXPECT_FALSE(KestIsAttached());

  ASSERT_EQ(0u, runKestctl("empty", output)) << output;
  EXPECT_EQ(0, KestSheetCount());
}

TEST_F(ControlTest, KestctlSaysWhichFileCannotBeDecodedAndWhy) {
  std::string bogus = tempPath("bogus.png");
  HANDLE file = CreateFileA(bogus.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  // The 20 bytes are the text without its terminator.
  WriteFile(file, "not a picture at all", 20, &written, nullptr);
  CloseHandle(file);
  std::string output;
  EXPECT_NE(0u, runKestctl("load \"" + bogus + "\"", output));
  // The name in the output shows that the tool ran and refused the file, which the exit code alone
  // would not prove.
  EXPECT_NE(std::string::npos, output.find("bogus.png")) << output;
  DeleteFileA(bogus.c_str());

  EXPECT_NE(0u, runKestctl("load \"" + tempPath("missing.png") + "\"", output));
  EXPECT_NE(std::string::npos, output.find("not found")) << output;
  EXPECT_NE(0u, runKestctl("fault wobble", output));
  EXPECT_NE(0u, runKestctl("frobnicate", output));
  // None of the failed commands may leave a sheet behind.
  EXPECT_EQ(0, KestSheetCount());
}
