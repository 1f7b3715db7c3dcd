// The device lock between the programs that share the emulated scanner:
// exclusion, handing over on release, a holder taking it again, and a
// holder that ended without releasing it.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "CrossProcessLock.h"

namespace {

// Two opens of one name stand for two programs.
std::string lockName(const char* test) {
  return std::string("KestLockTest.") + test + "." + std::to_string(GetCurrentProcessId());
}

TEST(CrossProcessLock, ExcludesOthersUntilReleased) {
  kest::CrossProcessLock first, second;
  ASSERT_TRUE(first.open(lockName("exclude")));
  ASSERT_TRUE(second.open(lockName("exclude")));
  first.acquire();
  first.acquire();  // its holder may take it again
  first.release();
  std::atomic<int> got{0};
  std::thread other([&] {
    second.acquire();
    got = 1;
    second.release();
  });
  Sleep(150);
  EXPECT_EQ(got, 0) << "taken while held";
  first.release();
  other.join();
  EXPECT_EQ(got, 1);
  // Free again: taken at once.
  first.acquire();
  first.release();
}

TEST(CrossProcessLock, AHolderThatEndedLosesIt) {
  kest::CrossProcessLock first, second;
  ASSERT_TRUE(first.open(lockName("ended")));
  ASSERT_TRUE(second.open(lockName("ended")));
  std::thread holder([&] { first.acquire(); });
  holder.join();
  const DWORD start = GetTickCount();
  second.acquire();
  second.release();
  EXPECT_LT(GetTickCount() - start, 2000u);
}

}  // namespace
