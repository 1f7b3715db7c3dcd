/*
 * Checks how CJobFile loads, repairs and saves job files. Byte images from JobFileBytes go to
 * disk, a CJobFile loads them, and points() and curve() turn its curve lists into plain pairs for
 * comparison. The layout relied on is the title at 24, flags at 74, index at 78, the settings
 * record at 82, four 16-bit point counts at 246 and the points from 254, two 32-bit numbers each.
 * The end of a job's life matters too: by then a modified job has been saved and a deleted one's
 * file is gone, so several tests keep the job in a block and read the disk after it.
 */
#include "HandleList.h"
#include "JobFile.h"
#include "JobList.h"
#include "JobTestSupport.h"

namespace {

typedef std::vector<std::pair<LONG, LONG>> Points;

// A null list gives an empty result, just like a list without points, so tests that need to know a
// list exists check GetCurveList for null themselves.
Points points(const CHandleList* list) {
  Points all;
  for (int i = 0; list && i < list->GetCount(); ++i) {
    all.push_back({list->GetHandle(i)->x, list->GetHandle(i)->y});
  }
  return all;
}

class JobFileTest : public WorkFolderTest {
 protected:
  ScanSettings defaults() {
    ScanSettings s = {};
    SetDefaultSettings(&s);
    return s;
  }
  // The record holds keys, not points; GetCurveList turns a channel's key into its list.
  Points curve(CJobFile& job, int channel) { return points(GetCurveList(*job.GetSettings(), channel)); }
};

const Points identity256 = {{0, 0}, {255, 255}};

TEST_F(JobFileTest, PointsLoadChannelByChannel) {
  ScanSettings s = defaults();
  s.resolution = 150;
  std::vector<uint32_t> stored = {0, 0, 255, 255,                              // master
                                  0, 0, 300, 10, 20, 30, 40, 50, 255, 255,    // red, second point off
                                  0, 0, 100, 50, 255, 255,                    // green
                                  0, 0, 255, 200};                            // blue
  // The counts 2, 5, 3, 2 tell the reader how far to step. Red is refused as a whole for its x of
  // 300, above 255, but its five points must still be skipped, or green would begin inside them.
  TempFolder::writeFile(job("tarv10.job"), JobFileBytes(s, "Points", CJobFile::JobChecked, 7, {2, 5, 3, 2}, stored));
  CJobFile loaded(job("tarv10.job").c_str());
  EXPECT_STREQ(loaded.GetPath(), job("tarv10.job").c_str());
  EXPECT_STREQ(loaded.GetTitle(), "Points");
  EXPECT_TRUE(loaded.IsChecked());
  EXPECT_FALSE(loaded.IsModified());
  EXPECT_EQ(loaded.GetIndex(), 7u);
  EXPECT_EQ(loaded.GetSettings()->resolution, 150);
  EXPECT_EQ(curve(loaded, CHANNEL_MASTER), identity256);
  EXPECT_EQ(curve(loaded, CHANNEL_RED), identity256);
  EXPECT_EQ(curve(loaded, CHANNEL_GREEN), Points({{0, 0}, {100, 50}, {255, 255}}));
  EXPECT_EQ(curve(loaded, CHANNEL_BLUE), Points({{0, 0}, {255, 200}}));

  // A count below 2 still takes two points' room; deep jobs get 4096-level
  // identity lines.
  s.bitsPerSample = 12;
  stored = {9, 9, 9, 9,  0, 0, 4095, 4095,  0, 0, 200, 255,  0, 0, 255, 255};
  TempFolder::writeFile(job("tarv11.job"), JobFileBytes(s, "Deep", 0, 0, {0, 2, 2, 2}, stored));
  CJobFile deep(job("tarv11.job").c_str());
  EXPECT_STREQ(deep.GetPath(), job("tarv11.job").c_str());
  EXPECT_EQ(curve(deep, CHANNEL_MASTER), Points({{0, 0}, {4095, 4095}}));
  EXPECT_EQ(curve(deep, CHANNEL_RED), Points({{0, 0}, {4095, 4095}}));
  // Stored points are not rescaled to the depth: 200, 255 lies within 4095 and is kept as it is.
  EXPECT_EQ(curve(deep, CHANNEL_GREEN), Points({{0, 0}, {200, 255}}));
  EXPECT_EQ(curve(deep, CHANNEL_BLUE), identity256);

  // A title that fills its field is cut to keep its terminator.
  Bytes bytes = JobFileBytes(s, "", 0, 0, {2, 2, 2, 2}, IdentityPoints());
  // The title field is bytes 24 to 73, 50 in all; filled without a terminator, it loads as 49
  // characters.
  std::fill(bytes.begin() + 24, bytes.begin() + 74, 'z');
  TempFolder::writeFile(job("tarv12.job"), bytes);
  CJobFile full(job("tarv12.job").c_str());
  EXPECT_EQ(std::string(full.GetTitle()), std::string(49, 'z'));
}

// A deep job keeps its points on its own 4096 scale: an edited curve must
// come back next session, and so must the table the job list builds from it.
TEST_F(JobFileTest, DeepJobsKeepTheirCurvesOnTheirOwnScale) {
  const Points edited = {{0, 0}, {1000, 3000}, {4095, 4095}};
  {
    ScanSettings deep = defaults();
    deep.bitsPerSample = 12;
    CJobFile saved(job("tarv60.job").c_str());
    saved.SetSettings(&deep);
    // SetSettings gives the job lists of its own, so the edit must go through the job's record and
    // not through deep.
    CHandleList* master = GetCurveList(*saved.GetSettings(), CHANNEL_MASTER);
    master->DeleteAll();
    for (const auto& p : edited) master->AddHandle(p.first, p.second);
    saved.SetTitle("Deep");
    // Marked current, this is the job from which the list in the next block builds its curve
    // tables.
    saved.SetCurrent(TRUE);
    ASSERT_EQ(saved.Save(), 1);
  }
  {
    CJobList list;
    ASSERT_EQ(list.GetSize(), 1);
    CJobFile* loaded = list.GetCurrentJob();
    ASSERT_STREQ(loaded->GetTitle(), "Deep");
    EXPECT_EQ(curve(*loaded, CHANNEL_MASTER), edited);
    EXPECT_EQ(curve(*loaded, CHANNEL_RED), Points({{0, 0}, {4095, 4095}}));
    // At 12 bits a channel has 4096 WORD entries, master first, so red's entry for 1000 is at 4096
    // + 1000.
    const WORD* tables = static_cast<const WORD*>(GlobalLock(list.GetCurveTables()));
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables[0], 0);
    EXPECT_EQ(tables[1000], 3000);
    EXPECT_EQ(tables[4095], 4095);
    EXPECT_EQ(tables[4096 + 1000], 1000);  // red stays the identity
    GlobalUnlock(list.GetCurveTables());
  }

  // Past the depth's highest level a channel becomes its identity line.
  const Points identity4096 = {{0, 0}, {4095, 4095}};
  // The limit applies to x and y alike, and the highest level itself is allowed: at 8 bits 255
  // passes, while 256 and 300 turn the channel into its identity line. A point may share its x
  // with the end point; both are kept.
  struct {
    int bits;
    uint32_t x, y;
    Points expected;
  } cases[] = {
      {8, 300, 10, identity256},
      {8, 10, 256, identity256},
      {8, 255, 200, Points({{0, 0}, {255, 200}, {255, 255}})},
      {12, 5000, 10, identity4096},
      {12, 10, 4096, identity4096},
      {12, 4095, 300, Points({{0, 0}, {4095, 300}, {4095, 4095}})},
  };
  for (const auto& c : cases) {
    ScanSettings s = defaults();
    s.bitsPerSample = c.bits;
    const uint32_t top = c.bits > 8 ? 4095 : 255;
    std::vector<uint32_t> stored = IdentityPoints(top);
    // Inserted after the first pair, the point lies between master's two ends, giving 0, 0, x, y,
    // top, top for a count of 3.
    stored.insert(stored.begin() + 2, {c.x, c.y});
    TempFolder::writeFile(job("tarv61.job"), JobFileBytes(s, "Bound", 0, 0, {3, 2, 2, 2}, stored));
    CJobFile loaded(job("tarv61.job").c_str());
    EXPECT_EQ(curve(loaded, CHANNEL_MASTER), c.expected) << c.bits << " bits, " << c.x << "," << c.y;
    EXPECT_EQ(curve(loaded, CHANNEL_RED), c.bits > 8 ? identity4096 : identity256);
  }
}

TEST_F(JobFileTest, ShortFilesFailToLoadAndAreNeverWrittenAgain) {
  ScanSettings s = defaults();
  // One point for the red channel: the reader wants room for two.
  std::vector<uint32_t> stored = {0, 0, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255};
  // The file holds 7 points, 254 + 56 = 310 bytes, but a count of 1 still takes two points' room,
  // so 318 are wanted.
  Bytes bytes = JobFileBytes(s, "One point", 0, 0, {2, 1, 2, 2}, stored);
  TempFolder::writeFile(job("tarv20.job"), bytes);
  {
    CJobFile loaded(job("tarv20.job").c_str());
    // An empty path is the sign of a failed load. It also keeps later saves away from the file,
    // although the title and the record were read.
    EXPECT_STREQ(loaded.GetPath(), "");
    EXPECT_STREQ(loaded.GetTitle(), "One point");
    EXPECT_EQ(loaded.GetSettings()->scannerType, 5);
    EXPECT_EQ(curve(loaded, CHANNEL_MASTER), Points());  // the points were not reached
    loaded.SetTitle("changed");
    EXPECT_EQ(loaded.Save(), 0);
  }
  EXPECT_EQ(TempFolder::readFile(job("tarv20.job")), bytes);

  // Cut inside the record: the record is not taken in part.
  bytes.resize(82 + 100);
  // The record runs from 82 to 245, so 182 bytes end inside it. The job then has the device type
  // 0xFFFF of a job without a record, but its curve lists still exist.
  TempFolder::writeFile(job("tarv21.job"), bytes);
  CJobFile cut(job("tarv21.job").c_str());
  EXPECT_STREQ(cut.GetPath(), "");
  EXPECT_EQ(cut.GetSettings()->scannerType, 0xFFFF);
  EXPECT_NE(GetCurveList(*cut.GetSettings(), CHANNEL_BLUE), nullptr);
}

TEST_F(JobFileTest, KeysInAFileNeverNameAList) {
  CHandleList live;
  live.AddEndPoints(256);
  live.AddHandle(9, 9);
  ScanSettings s = defaults();
  // This key names a list that is alive in the process, so looking it up would find one. The job
  // must get a list of its own all the same and leave the three points of live alone.
  s.curves[0] = live.GetKey();
  s.curves[1] = 0xDEADBEEF;
  TempFolder::writeFile(job("tarv30.job"), JobFileBytes(s, "Keys", 0, 0, {2, 2, 2, 2}, IdentityPoints()));
  CJobFile loaded(job("tarv30.job").c_str());
  CHandleList* master = GetCurveList(*loaded.GetSettings(), CHANNEL_MASTER);
  ASSERT_NE(master, nullptr);
  EXPECT_NE(master, &live);
  EXPECT_EQ(points(master), identity256);
  EXPECT_EQ(live.GetCount(), 3);

  // A record whose keys name no live list gives identity lines.
  CHandleList* gone = new CHandleList;
  s.curves[0] = gone->GetKey();
  // The key was taken before the delete, so it now names a list that no longer exists.
  delete gone;
  s.curves[2] = live.GetKey();
  // 16 bits use the same scale of 0 to 4095 as 12 bits.
  s.bitsPerSample = 16;
  // From here on job is this object and hides the fixture's job() path helper.
  CJobFile job;
  job.SetSettings(&s);
  EXPECT_EQ(curve(job, CHANNEL_MASTER), Points({{0, 0}, {4095, 4095}}));
  EXPECT_EQ(curve(job, CHANNEL_RED), Points({{0, 0}, {4095, 4095}}));
  // Green's key does name a live list here: its points are copied, but the list is not shared.
  EXPECT_EQ(curve(job, CHANNEL_GREEN), points(&live));
  EXPECT_NE(GetCurveList(*job.GetSettings(), CHANNEL_GREEN), &live);
  EXPECT_TRUE(job.IsModified());

  // Handing a job its own record keeps its curves.
  job.SetSettings(job.GetSettings());
  // Source and target were the same record, so the points have to be copied before the old lists
  // are dropped.
  EXPECT_EQ(curve(job, CHANNEL_GREEN), points(&live));
}

TEST_F(JobFileTest, SaveWritesTheLayoutAndCutsALongerFile) {
  ScanSettings s = defaults();
  Bytes bytes = JobFileBytes(s, "Long", 0, 0, {2, 2, 2, 2}, IdentityPoints());
  // The file starts 100 bytes too long, at 418 instead of 318.
  bytes.resize(bytes.size() + 100, 0xEE);
  TempFolder::writeFile(job("tarv40.job"), bytes);
  {
    CJobFile loaded(job("tarv40.job").c_str());
    EXPECT_EQ(loaded.Save(), 0);  // not modified
    CHandleList* red = GetCurveList(*loaded.GetSettings(), CHANNEL_RED);
    red->DeleteAll();
    red->AddHandle(0, 10);
    red->AddHandle(128, 100);
    red->AddHandle(255, 250);
    GetCurveList(*loaded.GetSettings(), CHANNEL_BLUE)->DeleteAll();  // no curve at all
    // Setting the index marks the job modified, without which Save would return 0 as above.
    loaded.SetIndex(3);
    EXPECT_EQ(loaded.Save(), 1);
    EXPECT_FALSE(loaded.IsModified());
  }
  bytes = TempFolder::readFile(job("tarv40.job"));
  // Nine points are written: red's three and two for each other channel, blue's being the identity
  // line that stands in for its empty list. 254 + 72 = 326 also proves that the old tail is gone.
  ASSERT_EQ(bytes.size(), 254u + 8 * 9);
  // The file carries the modified bit, although the job in memory has cleared it.
  EXPECT_EQ(ReadU32(bytes, 74), static_cast<uint32_t>(CJobFile::JobModified));
  EXPECT_EQ(ReadU32(bytes, 78), 3u);
  EXPECT_EQ(ReadU16(bytes, 246 + 2), 3);
  EXPECT_EQ(ReadU16(bytes, 246 + 6), 2);
  std::vector<uint32_t> stored;
  for (size_t at = 254; at < bytes.size(); at += 4) stored.push_back(ReadU32(bytes, at));
  EXPECT_EQ(stored, std::vector<uint32_t>({0, 0, 255, 255, 0, 10, 128, 100, 255, 250, 0, 0, 255, 255,
                                           0, 0, 255, 255}));
  CJobFile again(job("tarv40.job").c_str());
  EXPECT_EQ(curve(again, CHANNEL_RED), Points({{0, 10}, {128, 100}, {255, 250}}));
}

TEST_F(JobFileTest, ASaveThatCannotFinishLeavesTheOldFileWholeAndTheNextOneTidiesUp) {
  const std::string path = job("tarv45.job");
  const Bytes old = JobFileBytes(defaults(), "Old", 0, 0, {2, 2, 2, 2}, IdentityPoints());
  TempFolder::writeFile(path, old);
  CJobFile loaded(path.c_str());
  loaded.SetTitle("New");
  // Another program holds the file and has locked its points, where a
  // write in place would stop after the header.
  HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // The lock starts at 254, where the points begin. The handle shares reading and writing but not
  // deletion, so Windows also refuses to replace the file while it is open.
  ASSERT_TRUE(LockFile(holder, 254, 0, 4096, 0));
  EXPECT_EQ(loaded.Save(), 0);
  UnlockFile(holder, 254, 0, 4096, 0);
  CloseHandle(holder);
  // The modified mark has to outlive the failure, or the second Save below would return 0 without
  // writing.
  EXPECT_TRUE(loaded.IsModified());
  EXPECT_EQ(TempFolder::readFile(path), old);
  EXPECT_FALSE(TempFolder::exists(path + ".tmp"));

  // What a save killed part way leaves behind goes with the next save.
  TempFolder::writeFile(path + ".tmp", Bytes(100, 0xEE));
  EXPECT_EQ(loaded.Save(), 1);
  EXPECT_FALSE(TempFolder::exists(path + ".tmp"));
  const Bytes saved = TempFolder::readFile(path);
  ASSERT_EQ(saved.size(), old.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data()) + 24), "New");
}

TEST_F(JobFileTest, FilesComeAndGoWithTheirJobs) {
  std::string path = job("tarv50.job");
  {
    // A job on a missing path creates an empty file at once, which takes the name. The contents,
    // 254 + 64 = 318 bytes with four two-point lines, follow when the modified job is destroyed.
    CJobFile made(path.c_str());
    EXPECT_TRUE(TempFolder::exists(path));
    EXPECT_EQ(TempFolder::readFile(path).size(), 0u);
    EXPECT_EQ(made.GetSettings()->scannerType, 0xFFFF);
    EXPECT_FALSE(made.IsModified() || made.IsChecked() || made.IsCurrent() || made.IsDeleted());
    made.SetTitle(std::string(80, 't').c_str());
    EXPECT_EQ(std::string(made.GetTitle()), std::string(49, 't'));
  }
  EXPECT_EQ(TempFolder::readFile(path).size(), 254u + 8 * 8);
  {
    CJobFile removed(path.c_str());
    removed.SetDeleted(TRUE);
  }
  EXPECT_FALSE(TempFolder::exists(path));

  // A job whose file went away stays modified.
  CJobFile orphan(job("tarv51.job").c_str());
  DeleteFileA(job("tarv51.job").c_str());
  orphan.SetChecked(TRUE);
  // Save does not create a vanished file anew.
  EXPECT_EQ(orphan.Save(), 0);
  EXPECT_TRUE(orphan.IsModified());
  // Clearing the mark leaves nothing to save when the job is destroyed.
  orphan.SetModified(FALSE);

  CJobFile none;
  EXPECT_STREQ(none.GetPath(), "");
  none.SetTitle("nowhere");
  EXPECT_EQ(none.Save(), 0);
}

}  // namespace
