// Registers, link, keys, port claims, the line-buffer RAM and the log.
#include "DeviceTestSupport.h"

using namespace kesttest;

using RegisterTest = DeviceTest;

TEST_F(RegisterTest, ReadsBackTheLastValueWritten) {
  const struct {
    uint32_t reg;
    uint8_t value;
  } cases[] = {{3, 0xC0}, {64, 0x58}, {66, 0x30}, {69, 0x34}, {70, 0x12},
               {80, 0x0B}, {84, 0x10}, {89, 0x0E}, {93, 193}, {0, 0xA5}, {255, 0x5A}};
  for (const auto& c : cases) {
    ASSERT_TRUE(port.write(c.reg, c.value));
    EXPECT_EQ(c.value, port.read(c.reg)) << "register " << c.reg;
  }
  uint8_t value;
  EXPECT_FALSE(port.tryRead(256, value));
}

TEST_F(RegisterTest, StatusBitsOfAnIdleEmptyDevice) {
  EXPECT_TRUE(port.read(68) & 0x04) << "no move running";
  EXPECT_TRUE(port.read(72) & 0x04) << "paper sensor: feeder empty";
  EXPECT_TRUE(port.read(75) & 0x01) << "no line data";
  // Writes do not override what the hardware reports.
  port.write(72, 0x00);
  port.write(75, 0x00);
  EXPECT_EQ(0x04, port.read(72));
  EXPECT_EQ(0x01, port.read(75));
}

TEST_F(RegisterTest, LinkFollowsTheCable) {
  uint32_t linked = 7;
  ASSERT_TRUE(port.link(linked));
  EXPECT_EQ(1u, linked);
  KestSetAttached(FALSE);
  ASSERT_TRUE(port.link(linked));
  EXPECT_EQ(0u, linked);
  uint8_t value;
  EXPECT_FALSE(port.tryRead(64, value)) << "a detached scanner answers nothing";
  EXPECT_FALSE(port.write(64, 1));
  uint32_t result = 0;
  ASSERT_TRUE(port.claimPort(result));
  EXPECT_NE(0u, result);
  KestSetAttached(TRUE);
  EXPECT_TRUE(port.tryRead(64, value));
}

TEST_F(RegisterTest, KeysStayLatchedUntilReadThroughAHandle) {
  KestPressKey(2);
  KestPressKey(1);
  EXPECT_EQ(0xC0, KestPeekRegister(72) & 0xC0);
  EXPECT_EQ(0xC0, KestPeekRegister(72) & 0xC0) << "peeking clears nothing";
  EXPECT_EQ(0xC0, port.read(72) & 0xC0);
  EXPECT_EQ(0x00, port.read(72) & 0xC0);
  KestPressKey(2);
  EXPECT_EQ(0x80, port.read(72) & 0xC0);
}

TEST_F(RegisterTest, PortIsBusyWhileAnotherHandlesMoveRuns) {
  ScannerPort watcher("Feedwake.vxd");
  ASSERT_TRUE(watcher.isOpen());
  uint32_t result = 9;
  ASSERT_TRUE(watcher.claimPort(result));
  EXPECT_EQ(0u, result);
  port.startScan(300);
  ASSERT_TRUE(watcher.claimPort(result));
  EXPECT_NE(0u, result);
  ASSERT_TRUE(port.claimPort(result));
  EXPECT_EQ(0u, result) << "the mover's own handle";
  port.stop();
  ASSERT_TRUE(watcher.claimPort(result));
  EXPECT_EQ(0u, result);
}

TEST_F(RegisterTest, PortIsBusyWhileADriverSessionHoldsTheController) {
  ScannerPort watcher("Feedwake.vxd");
  uint32_t result = 9, linked = 0;
  ASSERT_TRUE(watcher.link(linked));  // the watcher's own link holds nothing
  ASSERT_TRUE(watcher.claimPort(result));
  EXPECT_EQ(0u, result);
  {
    ScannerPort driver("KESTIO.VXD");
    ASSERT_TRUE(driver.claimPort(result));
    EXPECT_EQ(0u, result) << "opened, not yet linked";
    ASSERT_TRUE(driver.link(linked));
    ASSERT_TRUE(watcher.claimPort(result));
    EXPECT_NE(0u, result);
    ASSERT_TRUE(driver.claimPort(result));
    EXPECT_EQ(0u, result) << "the session's own handle";
  }
  ASSERT_TRUE(watcher.claimPort(result));
  EXPECT_EQ(0u, result) << "the session ended with its handle";
}

namespace {

std::vector<uint8_t> pattern(int pass) {
  std::vector<uint8_t> bytes(7600);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = pass == 0 ? 0x55 : pass == 1 ? 0xAA : static_cast<uint8_t>(i);
  return bytes;
}

// The driver's line-buffer test on the bank register 3 selects.
int ramMismatches(ScannerPort& port, int bank) {
  port.write(3, static_cast<uint8_t>(bank * 64));
  int mismatches = 0;
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<uint8_t> written = pattern(pass), back(7600);
    port.stop();
    port.acquisitionStart();
    EXPECT_EQ(7600u, port.writeBlock(139, written.data(), 7600));
    port.acquisitionStart();
    EXPECT_TRUE(port.waitLine());
    EXPECT_EQ(7600u, port.readBlock(138, back.data(), 7600));
    for (size_t i = 0; i < back.size(); ++i) mismatches += back[i] != written[i];
  }
  return mismatches;
}

}  // namespace

TEST_F(RegisterTest, LineBufferRamRoundTripsOnEveryBank) {
  for (int bank = 3; bank >= 0; --bank) EXPECT_EQ(0, ramMismatches(port, bank)) << "bank " << bank;
  EXPECT_TRUE(port.read(75) & 0x01) << "all read";
}

TEST_F(RegisterTest, FaultyBankCorruptsOnlyItsOwnBytes) {
  KestSetFaults(KEST_FAULT_BANK(3) | KEST_FAULT_BANK(1));
  EXPECT_GT(ramMismatches(port, 3), 0);
  EXPECT_EQ(0, ramMismatches(port, 2));
  EXPECT_GT(ramMismatches(port, 1), 0);
  EXPECT_EQ(0, ramMismatches(port, 0));
}

TEST_F(RegisterTest, LogRecordsWritesUploadsLinksAndReads) {
  KestClearLog();
  port.write(64, 0x5F);
  port.uploadMask(0, 2550);
  uint32_t linked;
  port.link(linked);
  uint8_t byte;
  port.readBlock(138, &byte, 1);
  port.read(64);  // reads are not logged

  struct Expected {
    WORD kind, reg;
    DWORD value;
  } expected[] = {{KEST_LOG_REGISTER_WRITE, 64, 0x5F},
                  {KEST_LOG_REGISTER_WRITE, 73, 0x10},
                  {KEST_LOG_BLOCK_WRITE, 137, 2550},
                  {KEST_LOG_LINK, 0, 1},
                  {KEST_LOG_BLOCK_READ, 138, 0}};
  ASSERT_EQ(5u, KestLogCount());
  for (DWORD i = 0; i < 5; ++i) {
    KestLogEntry entry{};
    std::vector<uint8_t> data(4000, 0xEE);
    ASSERT_TRUE(KestGetLogEntry(i, &entry, data.data(), 4000));
    EXPECT_EQ(i + 1, entry.sequence);
    EXPECT_EQ(expected[i].kind, entry.kind) << i;
    EXPECT_EQ(expected[i].reg, entry.reg) << i;
    EXPECT_EQ(expected[i].value, entry.value) << i;
    if (entry.kind == KEST_LOG_BLOCK_WRITE) {
      EXPECT_EQ(1, data[0]);
      EXPECT_EQ(1, data[2549]);
      EXPECT_EQ(0xEE, data[2550]);
    }
  }
  EXPECT_FALSE(KestGetLogEntry(5, nullptr, nullptr, 0));
}

TEST_F(RegisterTest, LogDropsTheOldestWhenFull) {
  KestClearLog();
  port.setBits(73, 0x01);
  std::vector<uint8_t> block(65536);
  const DWORD blocks = 100;  // 6.5 MB, more than the log keeps
  for (DWORD i = 0; i < blocks; ++i) {
    block[0] = static_cast<uint8_t>(i);
    block[65535] = static_cast<uint8_t>(i + 1);
    port.writeBlock(129, block.data(), 65536);
  }
  DWORD count = KestLogCount();
  ASSERT_GT(count, 0u);
  ASSERT_LT(count, blocks);
  KestLogEntry first{}, last{};
  ASSERT_TRUE(KestGetLogEntry(0, &first, nullptr, 0));
  EXPECT_EQ(blocks + 1 - count + 1, first.sequence) << "a gap before the oldest kept";
  std::vector<uint8_t> data(65536);
  ASSERT_TRUE(KestGetLogEntry(count - 1, &last, data.data(), 65536));
  EXPECT_EQ(blocks + 1, last.sequence);
  EXPECT_EQ(blocks - 1, data[0]);
  EXPECT_EQ(blocks & 0xFF, data[65535]);
}
