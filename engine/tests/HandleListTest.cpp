/*
 * Tests curve points, the list that holds them and the lookup tables built from such a list.
 * Points are placed and archived; lists are copied, found by key and hit-tested. The builders then
 * turn a list into a table of 256 bytes or 4096 words inside a global memory block. The spline and
 * segments helpers make that whole trip, from plain pairs through a new list and block to a vector
 * of values, so the curve tests compare numbers only.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Archive.h"
#include "CurveTables.h"
#include "HandleList.h"
#include "JobList.h"
#include "TempFolder.h"

namespace {

typedef std::vector<std::pair<LONG, LONG>> Points;

void fill(CHandleList& list, const Points& points) {
  for (const auto& p : points) list.AddHandle(p.first, p.second);
}

// A zeroed curve-table block, as the job list allocates it.
class CurveBlock {
 public:
  // The zeroed memory lets tests recognise entries that no builder wrote. Being movable, the block
  // has to be locked before it is read.
  CurveBlock() : handle_(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, CURVE_BLOCK_SIZE)) {}
  ~CurveBlock() { GlobalFree(handle_); }
  // The destructor frees the handle, so a copy would free it a second time.
  CurveBlock(const CurveBlock&) = delete;
  CurveBlock& operator=(const CurveBlock&) = delete;

  HGLOBAL handle() const { return handle_; }
  // Entry i of the channel's table of the given size.
  int entry(int channel, int i, int size = 256) const {
    // Tables of 256 entries are bytes, 256 apart; other sizes are read as words in tables 8192
    // bytes apart. Entry 2 of channel 1 is byte 258, or the word at byte 8196.
    const BYTE* base = static_cast<const BYTE*>(GlobalLock(handle_));
    int value = size == 256 ? base[256 * channel + i]
                            : reinterpret_cast<const WORD*>(base + 8192 * channel)[i];
    GlobalUnlock(handle_);
    return value;
  }
  std::vector<int> table(int channel, int size = 256) const {
    std::vector<int> values;
    for (int i = 0; i < size; ++i) values.push_back(entry(channel, i, size));
    return values;
  }

 private:
  HGLOBAL handle_;
};

// Block and list are new for each call, so no value carries over from an earlier curve.
std::vector<int> spline(const Points& points, int channel = 0, int size = 256) {
  CurveBlock block;
  CHandleList list;
  fill(list, points);
  CJobList::BuildSplineTable(block.handle(), channel, &list, size);
  return block.table(channel, size);
}

std::vector<int> segments(const Points& points, int channel = 0, int size = 256) {
  CurveBlock block;
  CHandleList list;
  fill(list, points);
  CJobList::BuildSegmentTable(block.handle(), channel, &list, size);
  return block.table(channel, size);
}

std::vector<int> identity(int size) {
  std::vector<int> values;
  for (int i = 0; i < size; ++i) values.push_back(i);
  return values;
}

// The rectangle reaches 3 to each side of the point, so (40, 200) gives 37 to 43 and 197 to 203. A
// default point differs: its rectangle runs from 0 to 3.
TEST(TWHandle, KeepsItsHitRectangleAroundThePoint) {
  TWHandle none;
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  EXPECT_EQ(none.rect.left, 0);
  EXPECT_EQ(none.rect.top, 0);
  EXPECT_EQ(none.rect.right, 3);
  EXPECT_EQ(none.rect.bottom, 3);

  TWHandle at(POINT{40, 200});
  EXPECT_EQ(at.rect.left, 37);
  EXPECT_EQ(at.rect.top, 197);
  EXPECT_EQ(at.rect.right, 43);
  EXPECT_EQ(at.rect.bottom, 203);
  // Set moves the rectangle along with the point: 5 - 3 = 2 and 6 + 3 = 9.
  at.Set(5, 6);
  EXPECT_EQ(at.rect.left, 2);
  EXPECT_EQ(at.rect.bottom, 9);
}

TEST(TWHandle, ArchivesXAndYUnderItsClassNameWithSchema1) {
  TempFolder folder;
  std::string path = folder.file("points.bin");
  {
    TWHandle point(-7, 300);
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << &point;
    // Closing the archive writes out its buffer, and the end of the block closes the file, so the
    // read below finds all of it.
    ar.Close();
  }
  const unsigned char expected[] = {0xFF, 0xFF, 1, 0, 8, 0, 'T', 'W', 'H', 'a', 'n', 'd', 'l', 'e',
                                    0xF9, 0xFF, 0xFF, 0xFF, 0x2C, 1, 0, 0};
  // Comparing the raw bytes pins the stored format, so a change to it shows even if writing and
  // reading still agree with each other.
  EXPECT_EQ(TempFolder::readFile(path), std::vector<unsigned char>(std::begin(expected), std::end(expected)));

  CFile file(path.c_str(), CFile::modeRead);
  CArchive ar(&file, CArchive::load);
  TWHandle* loaded = nullptr;
  // Loading creates the object, which the test then owns and deletes.
  ar >> loaded;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->x, -7);
  EXPECT_EQ(loaded->y, 300);
  EXPECT_EQ(loaded->rect.right, 3);  // reading leaves the rectangle alone
  delete loaded;
  EXPECT_EQ(CRuntimeClass::FromName("TWHandle"), RUNTIME_CLASS(TWHandle));
}

TEST(HandleList, EndPointsCopiesAndKeys) {
  CHandleList list;
  // The argument is a table size, so the last point lies at 4096 - 1 in both directions.
  list.AddEndPoints(4096);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetHandle(1)->x, 4095);
  EXPECT_EQ(list.GetHandle(1)->y, 4095);
  EXPECT_EQ(list.GetHandle(2), nullptr);

  CHandleList longer;
  fill(longer, {{0, 0}, {10, 20}, {30, 40}, {255, 255}});
  TWHandle* reused = list.GetHandle(1);
  // The list grows from two points to four: the two it has are overwritten and two are added.
  list.CopyFrom(longer);
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetHandle(1), reused);  // existing points are reused
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.GetHandle(i)->x, longer.GetHandle(i)->x);
    EXPECT_EQ(list.GetHandle(i)->y, longer.GetHandle(i)->y);
    EXPECT_TRUE(EqualRect(&list.GetHandle(i)->rect, &longer.GetHandle(i)->rect));
  }
  CHandleList shorter;
  fill(shorter, {{1, 2}, {3, 4}});
  // A shorter source drops the surplus points, and an empty one drops them all.
  list.CopyFrom(shorter);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetHandle(1)->x, 3);
  list.CopyFrom(CHandleList());
  EXPECT_EQ(list.GetCount(), 0);

  // A list is found by its key only while it lives.
  EXPECT_NE(list.GetKey(), 0u);
  EXPECT_NE(list.GetKey(), shorter.GetKey());
  EXPECT_EQ(CHandleList::FromKey(list.GetKey()), &list);
  EXPECT_EQ(CHandleList::FromKey(0), nullptr);
  CHandleList* gone = new CHandleList;
  // The key is read while the list lives; after the delete, looking it up must give null and not
  // the old address.
  uint32_t key = gone->GetKey();
  delete gone;
  EXPECT_EQ(CHandleList::FromKey(key), nullptr);
}

// Inside a point's rectangle the answer is the point itself. Outside it only x decides: (110, 250)
// is near the point at x 100 although its y is 120. Further off, the click falls between two
// points and gives the right-hand one, as x 150 gives the point at 200.
TEST(HandleList, HitTestCodes) {
  CHandleList list;
  fill(list, {{0, 0}, {100, 120}, {200, 60}, {255, 255}});
  struct {
    LONG x, y;
    int result;
    int point;  // index of the point given back, -1 for none
  } cases[] = {
      {1, 2, CHandleList::HitEndPoint, 0},
      {254, 253, CHandleList::HitEndPoint, 3},
      {98, 122, CHandleList::HitInnerPoint, 1},
      {103, 120, CHandleList::HitNearInner, 1},  // the right edge is outside the rectangle
      {110, 250, CHandleList::HitNearInner, 1},
      {245, 10, CHandleList::HitNearEnd, 3},
      {8, 200, CHandleList::HitNearEnd, 0},
      {50, 50, CHandleList::HitInsertBefore, 1},
      {150, 10, CHandleList::HitInsertBefore, 2},
      {400, 10, CHandleList::HitBeyondLast, -1},
  };
  for (const auto& c : cases) {
    // A start value that is neither null nor a real point shows that HitTest sets the pointer even
    // when it finds none.
    TWHandle* hit = reinterpret_cast<TWHandle*>(1);
    EXPECT_EQ(list.HitTest(c.x, c.y, &hit, 256), c.result) << c.x << "," << c.y;
    EXPECT_EQ(hit, c.point < 0 ? nullptr : list.GetHandle(c.point)) << c.x << "," << c.y;
  }

  CHandleList full;
  // 64 points fill the list. The full check comes before the others: a click right on point 0
  // still gives HitListFull and no point.
  for (int i = 0; i < 64; ++i) full.AddHandle(i * 4, i * 4);
  TWHandle* hit = nullptr;
  EXPECT_EQ(full.HitTest(0, 0, &hit, 256), CHandleList::HitListFull);
  EXPECT_EQ(hit, nullptr);
}

TEST(CurveTables, IdentityLineGivesTheIdentityFromBothBuilders) {
  for (int size : {256, 4096}) {
    Points line = {{0, 0}, {size - 1, size - 1}};
    // Channels other than 0 are used, so the table offset is tried as well.
    EXPECT_EQ(spline(line, 2, size), identity(size)) << size;
    EXPECT_EQ(segments(line, 3, size), identity(size)) << size;
  }
}

TEST(CurveTables, TablesLieAtTheirChannelsOffsets) {
  CurveBlock block;
  CHandleList flat;
  // The second point lies at x 4095 for both tables; for the one with 256 entries it is beyond the
  // edge and has to be moved to 255.
  fill(flat, {{0, 9}, {4095, 9}});
  // Both tables fit in one block: word table 1 covers bytes 8192 to 16383, byte table 3 covers 768
  // to 1023. The bytes just outside them must stay 0.
  CJobList::BuildSegmentTable(block.handle(), 1, &flat, 4096);
  CJobList::BuildSegmentTable(block.handle(), 3, &flat, 256);
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(block.handle()));
  EXPECT_EQ(bytes[8192], 9);  // word 0 of table 1
  EXPECT_EQ(bytes[8193], 0);
  EXPECT_EQ(bytes[8192 + 2 * 4095], 9);
  EXPECT_EQ(bytes[8191], 0);
  EXPECT_EQ(bytes[16384], 0);
  EXPECT_EQ(bytes[768], 9);  // table 3 of 256 bytes
  EXPECT_EQ(bytes[1023], 9);
  EXPECT_EQ(bytes[767], 0);
  EXPECT_EQ(bytes[1024], 0);
  GlobalUnlock(block.handle());
}

TEST(CurveTables, SplineThroughThreePointsBendsAboveTheDiagonal) {
  std::vector<int> table = spline({{0, 0}, {128, 200}, {255, 255}});
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[128], 200);
  EXPECT_EQ(table[255], 255);
  for (int i = 1; i < 255; ++i) EXPECT_GE(table[i], i) << i;
  // Near the ends the curve is so close to the diagonal that rounding may land on it, so strictly
  // above is asked only from 10 to 245.
  for (int i = 10; i < 246; ++i) EXPECT_GT(table[i], i) << i;
  for (int i = 1; i < 256; ++i) EXPECT_GE(table[i], table[i - 1]) << i;
}

TEST(CurveTables, SplineUsesTwelvePointsAtMost) {
  std::vector<int> chosen;
  for (int i = 0; i < 13; ++i) {
    if (SelectSplinePoint(i, 13)) chosen.push_back(i);
  }
  EXPECT_EQ(chosen, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  for (int n : {12, 20, 64}) {
    int count = 0;
    for (int i = 0; i < n; ++i) count += SelectSplinePoint(i, n);
    EXPECT_EQ(count, 12) << n;
    EXPECT_TRUE(SelectSplinePoint(n - 1, n)) << n;
    // Point 0 is used only when nothing has to be left out: with 12 points it is, with 20 or 64 it
    // is not. The last point is used in all three.
    EXPECT_EQ(SelectSplinePoint(0, n), n == 12) << n;
  }

  // Thirteen points: point 0 is left out, and below point 1 the first used
  // segment's cubic goes on, clamped at 0.
  Points thirteen = {{0, 255}};
  // These twelve lie on y = x - 10, so entry 20 is 10 and entry 240 is 230. Point 0, at level 255,
  // is far off that line and would show if it were used.
  for (int i = 1; i <= 12; ++i) thirteen.push_back({20 * i, 20 * i - 10});
  std::vector<int> table = spline(thirteen);
  std::vector<int> twelve = spline(Points(thirteen.begin() + 1, thirteen.end()));
  EXPECT_EQ(table, twelve);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[20], 10);
  EXPECT_EQ(table[240], 230);
}

TEST(CurveTables, SplineSurvivesPointsSharingAnX) {
  // Two points at x 128 leave a segment of no width, so only the ends and the range are checked,
  // not the level at 128.
  std::vector<int> table = spline({{0, 0}, {128, 60}, {128, 200}, {255, 255}});
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255], 255);
  for (int value : table) {
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 255);
  }
  // Points out of order give no number in the sums; the table still holds
  // levels only.
  for (int value : spline({{0, 0}, {200, 50}, {100, 250}, {100, 0}, {255, 255}})) {
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 255);
  }
}

TEST(CurveTables, SegmentsInterpolateBetweenPoints) {
  std::vector<int> table = segments({{0, 0}, {100, 50}, {255, 255}});
  EXPECT_EQ(table[50], 25);
  EXPECT_EQ(table[100], 50);
  EXPECT_EQ(table[200], 182);  // 50 + 205 * 100 / 155, truncated
  EXPECT_EQ(table[255], 255);

  // Short of the last entry: interpolated towards what entry 255 holds (0
  // in a fresh block).
  table = segments({{0, 0}, {128, 128}});
  EXPECT_EQ(table[128], 128);
  // 128 - 1 * 128 / 127 is 126.99, truncated to 126; entry 254 is 128 - 126 * 128 / 127 = 1.007,
  // truncated to 1.
  EXPECT_EQ(table[129], 126);
  EXPECT_EQ(table[254], 1);
  EXPECT_EQ(table[255], 0);

  // Points off the table are moved to its edge rather than written outside.
  table = segments({{-40, 300}, {300, -5}});
  EXPECT_EQ(table[0], 255);
  EXPECT_EQ(table[255], 0);
  // With the ends moved to (0, 255) and (255, 0) this is 255 - 128 = 127; the line through the
  // points as given would pass near 149.
  EXPECT_EQ(table[128], 127);
}

// Fewer than two points define no curve, so the builders fill in the identity for the size asked
// rather than leave the table at zero.
TEST(CurveTables, ListsOfFewerThanTwoPointsGiveTheIdentity) {
  EXPECT_EQ(spline({}), identity(256));
  EXPECT_EQ(spline({{10, 200}}), identity(256));
  EXPECT_EQ(segments({{10, 200}}, 1, 4096), identity(4096));
}

}  // namespace
