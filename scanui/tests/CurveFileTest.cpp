/*
 * Checks how curve files are written, read and applied. The fixture ties four handle lists to the
 * job's settings by their keys, so WriteCurveFile gets the points through the record alone.
 * Loading takes two steps: ReadCurveFile fills a CurveFileData, and ApplyCurveFile then carries it
 * into the record and the lists. The tests compare raw bytes as well as loaded values, and check
 * that a refused save or load leaves everything as it was.
 */
#include "CurveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "HandleList.h"
#include "JobFile.h"
#include "TempFolder.h"

namespace {

class CurveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record = job.GetSettings();
    SetDefaultSettings(record);
    // The keys go in after the defaults, so that the defaults can't replace them.
    for (int c = 0; c < CHANNEL_COUNT; ++c) record->curves[c] = lists[c].GetKey();
    setIdentity();
  }
  void setIdentity() {
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      record->gamma[c] = 1.0f;
      lists[c].DeleteAll();
      // Size 256 gives the end points 0, 0 and 255, 255. The list is emptied first, because this
      // adds to what is there.
      lists[c].AddEndPoints(256);
    }
  }
  std::vector<std::pair<long, long>> points(int c) const {
    std::vector<std::pair<long, long>> out;
    for (int i = 0; i < lists[c].GetCount(); ++i) out.push_back({lists[c].GetHandle(i)->x, lists[c].GetHandle(i)->y});
    return out;
  }
  // Bytes of a file: gammas, counts, then the points given.
  static std::vector<unsigned char> fileBytes(const float gamma[4], const uint16_t counts[4],
                                              const std::vector<int32_t>& coordinates) {
    // Four gammas of 4 bytes and four counts of 2 make 24 bytes; each coordinate takes 4 more.
    // Four curves of two points are 16 coordinates: 24 + 64 = 88.
    std::vector<unsigned char> bytes(24 + coordinates.size() * 4);
    std::memcpy(bytes.data(), gamma, 16);
    std::memcpy(bytes.data() + 16, counts, 8);
    // An empty vector's data() may be null, which memcpy must not be given even for no bytes.
    if (!coordinates.empty()) std::memcpy(bytes.data() + 24, coordinates.data(), coordinates.size() * 4);
    return bytes;
  }

  TempFolder folder;
  CJobFile job;
  CHandleList lists[CHANNEL_COUNT];
  ScanSettings* record = nullptr;
};

TEST_F(CurveFileTest, IdentityCurvesSaveAsEightyEightBytes) {
  const std::string path = folder.file("identity.crv");
  ASSERT_TRUE(WriteCurveFile(path.c_str(), *record));
  const std::vector<unsigned char> bytes = TempFolder::readFile(path);
  ASSERT_EQ(bytes.size(), 88u);
  for (int c = 0; c < 4; ++c) {
    // 1.0f as the file holds it, lowest byte first.
    const unsigned char one[4] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(std::memcmp(bytes.data() + 4 * c, one, 4), 0);
    EXPECT_EQ(bytes[16 + 2 * c], 2);
    EXPECT_EQ(bytes[17 + 2 * c], 0);
    const int32_t pair[4] = {0, 0, 255, 255};
    // Two points take 16 bytes, so curve c starts at 24 + 16 * c.
    EXPECT_EQ(std::memcmp(bytes.data() + 24 + 16 * c, pair, 16), 0);
  }
}

TEST_F(CurveFileTest, SavingOverALongerFileKeepsItsLengthAndLoadsBackEqual) {
  const std::string path = folder.file("long.crv");
  lists[1].DeleteAll();
  for (int i = 0; i < 10; ++i) lists[1].AddHandle(i * 25, 255 - i * 25);
  record->gamma[2] = 2.2f;
  ASSERT_TRUE(WriteCurveFile(path.c_str(), *record));
  // Sixteen points in all: 24 + 16 * 8 = 152 bytes.
  const size_t longLength = TempFolder::readFile(path).size();
  setIdentity();
  lists[3].DeleteAll();
  lists[3].AddHandle(0, 10);
  lists[3].AddHandle(255, 240);
  record->gamma[0] = 0.5f;
  ASSERT_TRUE(WriteCurveFile(path.c_str(), *record));
  // The second save needs only 24 + 8 * 8 = 88 bytes, so 64 old ones stay behind it. The reader
  // has to go by the counts and pass over them.
  EXPECT_EQ(TempFolder::readFile(path).size(), longLength);

  const auto saved = points(3);
  // Wipes the curves, so that what is compared below can have come only from the file.
  setIdentity();
  CurveFileData data;
  ASSERT_TRUE(ReadCurveFile(path.c_str(), &data));
  ApplyCurveFile(data, record);
  EXPECT_EQ(points(3), saved);
  EXPECT_EQ(points(1).size(), 2u);
  EXPECT_EQ(record->gamma[0], 0.5f);
  // The first save had 2.2 here; the second must have replaced it.
  EXPECT_EQ(record->gamma[2], 1.0f);
}

TEST_F(CurveFileTest, ASaveReplacesTheFileWholeKeepingItsEndOrLeavesItAsItWas) {
  const std::string path = folder.file("replaced.crv"), temporary = path + ".tmp";
  std::vector<unsigned char> old(200);
  // Every byte differs from its neighbours, so a kept end that had shifted would show.
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<unsigned char>(i);
  TempFolder::writeFile(path, old);
  // Left by a save that was killed part way.
  TempFolder::writeFile(temporary, std::vector<unsigned char>(10, 0xEE));
  record->gamma[1] = 2.0f;
  ASSERT_TRUE(WriteCurveFile(path.c_str(), *record));
  // The leftover neither blocked the save nor outlived it.
  EXPECT_FALSE(TempFolder::exists(temporary));
  const float gamma[4] = {1.0f, 2.0f, 1.0f, 1.0f};
  const uint16_t counts[4] = {2, 2, 2, 2};
  std::vector<unsigned char> expected =
      fileBytes(gamma, counts, {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255});
  // The new content covers the first 88 bytes; the other 112 must be the old ones.
  expected.insert(expected.end(), old.begin() + 88, old.end());
  EXPECT_EQ(TempFolder::readFile(path), expected);

  // Held open by another program without leave to delete it: nothing
  // changes and nothing is left beside it.
  HANDLE holder = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  record->gamma[1] = 3.0f;
  EXPECT_FALSE(WriteCurveFile(path.c_str(), *record));
  ::CloseHandle(holder);
  EXPECT_EQ(TempFolder::readFile(path), expected);
  EXPECT_FALSE(TempFolder::exists(temporary));
}

TEST_F(CurveFileTest, ABadFileChangesNothing) {
  const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const uint16_t twos[4] = {2, 2, 2, 2};
  const std::vector<int32_t> identity = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  std::vector<int32_t> wide = identity;
  // One past the largest coordinate, 255, in the second point of the first curve.
  wide[2] = 256;
  const uint16_t one[4] = {1, 2, 2, 2};
  const uint16_t many[4] = {65, 2, 2, 2};
  const float nan[4] = {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1.0f};
  const float zero[4] = {1.0f, 0.0f, 1.0f, 1.0f};
  std::vector<int32_t> negative = identity;
  negative[5] = -1;
  // Beside the bad values there are two files cut short: one without its last coordinate, 84
  // bytes, and one of 10 bytes, less than the gammas and counts need.
  std::vector<std::vector<unsigned char>> bad = {
      fileBytes(ones, one, identity),   fileBytes(ones, many, identity), fileBytes(ones, twos, wide),
      fileBytes(nan, twos, identity),   fileBytes(zero, twos, identity), fileBytes(ones, twos, negative),
      fileBytes(ones, twos, std::vector<int32_t>(identity.begin(), identity.end() - 1)),
      std::vector<unsigned char>(10, 0)};
  // What the reader gave last: a good file's curves, which a bad file must
  // leave as they are for the caller to go on with.
  lists[2].DeleteAll();
  // Curve 2 and gamma 1 differ from the identity, so data that a failed read had reset would be
  // noticed.
  lists[2].AddHandle(0, 30);
  lists[2].AddHandle(255, 200);
  record->gamma[1] = 1.8f;
  const std::string good = folder.file("good.crv");
  ASSERT_TRUE(WriteCurveFile(good.c_str(), *record));
  CurveFileData data;
  ASSERT_TRUE(ReadCurveFile(good.c_str(), &data));
  auto unchanged = [&data] {
    const std::vector<std::pair<long, long>> ends = {{0, 0}, {255, 255}};
    // Exact comparison works here, because the file holds the floats' own bytes and nothing is
    // rounded.
    bool same = data.gamma[0] == 1.0f && data.gamma[1] == 1.8f && data.gamma[2] == 1.0f && data.gamma[3] == 1.0f;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      std::vector<std::pair<long, long>> got;
      for (const POINT& p : data.points[c]) got.push_back({p.x, p.y});
      same = same && got == (c == 2 ? std::vector<std::pair<long, long>>{{0, 30}, {255, 200}} : ends);
    }
    return same;
  };
  // Tries the check on good data first; one that failed here would say nothing about the bad
  // files.
  ASSERT_TRUE(unchanged());
  const std::string path = folder.file("bad.crv");
  for (size_t i = 0; i < bad.size(); ++i) {
    TempFolder::writeFile(path, bad[i]);
    EXPECT_FALSE(ReadCurveFile(path.c_str(), &data)) << i;
    EXPECT_TRUE(unchanged()) << i;
  }
  EXPECT_FALSE(ReadCurveFile(folder.file("missing.crv").c_str(), &data));
  EXPECT_TRUE(unchanged());
}

TEST_F(CurveFileTest, AReadOnlyFileLoads) {
  const std::string path = folder.file("readonly.crv");
  record->gamma[3] = 3.0f;
  ASSERT_TRUE(WriteCurveFile(path.c_str(), *record));
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  setIdentity();
  CurveFileData data;
  // Windows refuses to open a read-only file for writing, so the reader must ask for no more than
  // read access.
  EXPECT_TRUE(ReadCurveFile(path.c_str(), &data));
  ApplyCurveFile(data, record);
  EXPECT_EQ(record->gamma[3], 3.0f);
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
