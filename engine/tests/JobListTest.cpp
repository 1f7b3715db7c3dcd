/*
 * Checks how CJobList turns the job files of the work folder into a list and back. Building a list
 * loads the usable jobs of the current device type, or makes one untitled job when the folder has
 * none; tearing it down writes the modified ones. Tests therefore place files first, work with the
 * list in a block and read the bytes after it. One job is current, and switching saves the job
 * left behind and rebuilds the curve tables for the new one. The device type, jobListError and
 * theIniSettings are state shared with the list, so a test sets them before building it.
 */
#include <algorithm>
#include <cstdio>
#include <memory>

#include "CurveTables.h"
#include "HandleList.h"
#include "JobList.h"
#include "JobTestSupport.h"

namespace {

class JobListTest : public WorkFolderTest {
 protected:
  ScanSettings defaults() {
    ScanSettings s = {};
    SetDefaultSettings(&s);
    return s;
  }
  // A job file of the given device type with identity curves.
  void writeJob(const std::string& name, const char* title, uint32_t flags = 0, WORD type = 5) {
    ScanSettings s = defaults();
    // SetDefaultSettings puts in the current device type; the override allows files of another
    // device. The index is written as 0 in each file, so it says nothing about order.
    s.scannerType = type;
    TempFolder::writeFile(job(name), JobFileBytes(s, title, flags, 0, {2, 2, 2, 2}, IdentityPoints()));
  }
  std::vector<std::string> titles(const CJobList& list) {
    std::vector<std::string> all;
    for (int i = 0; i < list.GetSize(); ++i) all.push_back(list.GetJob(i)->GetTitle());
    return all;
  }
  static std::string name(const CJobFile* job) {
    std::string path = job->GetPath();
    // Without a backslash rfind gives npos, and npos + 1 is 0, so the whole path is returned.
    return path.substr(path.rfind('\\') + 1);
  }
};

TEST_F(JobListTest, EmptyWorkFolderGivesOneUntitledJobWrittenAtTeardown) {
  {
    CJobList list;
    EXPECT_EQ(jobListError, 0);
    ASSERT_EQ(list.GetSize(), 1);
    CJobFile* job = list.GetJob(0);
    EXPECT_STREQ(job->GetTitle(), "Untitled Job1");
    EXPECT_EQ(list.GetCurrentJob(), job);
    EXPECT_TRUE(job->IsCurrent());
    EXPECT_TRUE(job->IsChecked());
    EXPECT_EQ(name(job), "tarv00.job");
    EXPECT_EQ(TempFolder::readFile(job->GetPath()).size(), 0u);  // created empty, written later
  }
  Bytes bytes = TempFolder::readFile(job("tarv00.job"));
  // 254 bytes up to the points, then four channels of two points at 8 bytes each: 254 + 64 = 318.
  ASSERT_EQ(bytes.size(), 318u);
  // The length 5 makes the comparison include the zero byte after the four letters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0]), 5), std::string("Tarv\0", 5));
  EXPECT_EQ(ReadU16(bytes, 8), 10);
  EXPECT_EQ(ReadU16(bytes, 10), 16);
  EXPECT_EQ(ReadU16(bytes, 12), 242);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[24]), "Untitled Job1");
  EXPECT_EQ(ReadU32(bytes, 74), CJobFile::JobModified | CJobFile::JobChecked | CJobFile::JobCurrent);
  EXPECT_EQ(ReadU32(bytes, 78), 0u);
  // The record: gray, one channel, 8 bits, device type 5, the default frame.
  EXPECT_EQ(ReadU16(bytes, 82 + 0), 2);
  EXPECT_EQ(ReadU16(bytes, 82 + 2), 1);
  EXPECT_EQ(ReadU16(bytes, 82 + 4), 8);
  EXPECT_EQ(ReadU16(bytes, 82 + 6), 5);
  EXPECT_EQ(ReadU16(bytes, 82 + 12), 300);
  EXPECT_EQ(ReadU16(bytes, 82 + 18), 1000);
  EXPECT_EQ(ReadU16(bytes, 82 + 24), 3000);
  EXPECT_EQ(ReadU16(bytes, 82 + 108), 255);
  EXPECT_EQ(ReadU16(bytes, 82 + 138), 128);
  // Each channel takes 16 bytes, so channel 3 starts at 254 + 48 = 302 and holds 0, 0, 255, 255.
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(ReadU16(bytes, 246 + 2 * c), 2) << c;
    EXPECT_EQ(ReadU32(bytes, 254 + 16 * c), 0u);
    EXPECT_EQ(ReadU32(bytes, 254 + 16 * c + 4), 0u);
    EXPECT_EQ(ReadU32(bytes, 254 + 16 * c + 8), 255u);
    EXPECT_EQ(ReadU32(bytes, 254 + 16 * c + 12), 255u);
  }

  // Loaded again, it is the current job once more.
  CJobList again;
  ASSERT_EQ(again.GetSize(), 1);
  EXPECT_EQ(again.GetCurrentJob(), again.GetJob(0));
  EXPECT_TRUE(again.GetJob(0)->IsChecked());
}

TEST_F(JobListTest, DefaultSettingsFollowTheDeviceType) {
  // The frame depends on the device type; the other defaults checked below are the same for these
  // three types.
  struct {
    WORD type;
    uint16_t left, top, right, bottom;
  } cases[] = {{3, 0, 216, 2000, 2000}, {4, 0, 500, 5000, 4000}, {5, 1000, 1000, 3000, 3000}};
  for (const auto& c : cases) {
    SetDeviceType(c.type);
    ScanSettings s;
    // A zeroed record would hide a field that SetDefaultSettings skips; the filler brings it to
    // light.
    std::memset(&s, 0xAB, sizeof s);
    SetDefaultSettings(&s);
    EXPECT_EQ(s.scannerType, c.type);
    EXPECT_EQ(s.frameLeft, c.left);
    EXPECT_EQ(s.frameTop, c.top);
    EXPECT_EQ(s.frameRight, c.right);
    EXPECT_EQ(s.frameBottom, c.bottom);
    // Fields without a default are zero, not what the record held.
    EXPECT_EQ(s.reserved3, 0);
    EXPECT_EQ(s.reserved6, 0);
    EXPECT_EQ(s.material, 1);
    EXPECT_EQ(s.reserved1, 2000);
    EXPECT_EQ(s.gamma[4], 1.0f);
    EXPECT_EQ(s.reserved5[0], 1.0f);
    EXPECT_EQ(s.outHighlight[3], 255);
    // Key 0 names no list, so a job given these defaults makes identity lines of its own.
    EXPECT_EQ(s.curves[2], 0u);
    EXPECT_EQ(s.curveMode, 0);
  }
}

TEST_F(JobListTest, ANewJobOfDefaultsWritesNoBytesItWasNotGiven) {
  {
    CJobList list;
    ScanSettings s;
    std::memset(&s, 0xCD, sizeof s);
    SetDefaultSettings(&s);
    // Position -1 appends, and a null title asks for the next untitled name. The file becomes
    // tarv01.job because the list's first job already has tarv00.job.
    CJobFile* added = list.NewJob(&s, -1, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(name(added), "tarv01.job");
  }
  const Bytes bytes = TempFolder::readFile(job("tarv01.job"));
  ASSERT_EQ(bytes.size(), 318u);
  // The record's fields that nothing sets: reserved3 at 26, reserved6 at 142.
  EXPECT_EQ(ReadU16(bytes, 82 + 26), 0);
  EXPECT_EQ(ReadU16(bytes, 82 + 142), 0);
  // No byte of the head but the curve-list keys (146..161 of the record) is
  // the filler.
  EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 82 + 146, 0xCD), 0);
  // Goes on behind the keys, at 162 of the record, and stops at 254, where the points begin.
  EXPECT_EQ(std::count(bytes.begin() + 82 + 162, bytes.begin() + 254, 0xCD), 0);
}

TEST_F(JobListTest, JobFileNamesRunOutAfterNinetyNine) {
  CJobList list;
  for (int i = 1; i < 100; ++i) {
    char file[16];
    std::snprintf(file, sizeof file, "tarv%02d.job", i);
    // The files appear after the list was built, so they are not among its jobs; NewJob has to
    // look at the disk to see that the names are taken.
    TempFolder::writeFile(job(file), {});
  }
  ScanSettings s = defaults();
  // With the list's own tarv00.job all hundred names are in use. The failure must leave the list
  // as it was.
  EXPECT_EQ(list.NewJob(&s, -1, nullptr), nullptr);
  EXPECT_EQ(list.GetSize(), 1);

  DeleteFileA(job("tarv57.job").c_str());
  CJobFile* made = list.NewJob(&s, 0, "Fifty-seven");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(name(made), "tarv57.job");
  EXPECT_EQ(list.GetJob(0), made);  // inserted where asked
  // Taking position 0 gives the new job neither mark.
  EXPECT_FALSE(made->IsCurrent());
  EXPECT_FALSE(made->IsChecked());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(JobListTest, LoadAllKeepsOnlyReadableJobsOfTheDevice) {
  writeJob("tarv03.job", "mine");
  // Type 4 against the current type 5: the file is well formed but belongs to another device.
  writeJob("tarv04.job", "other device", 0, 4);
  Bytes cut = JobFileBytes(defaults(), "cut short", 0, 0, {2, 2, 2, 2}, IdentityPoints());
  // 100 bytes reach just 18 bytes into the record, so the load fails behind an intact head.
  cut.resize(100);
  TempFolder::writeFile(job("tarv05.job"), cut);
  Bytes foreign(300, 'x');
  // A matching name is not enough: without the Tarv head the file is neither listed nor deleted.
  TempFolder::writeFile(job("tarv06.job"), foreign);
  TempFolder::writeFile(job("notes.txt"), foreign);

  CJobList list;
  EXPECT_EQ(titles(list), std::vector<std::string>({"mine"}));
  // Checked while the list is still alive: the removal happens during loading, not at teardown.
  EXPECT_FALSE(TempFolder::exists(job("tarv04.job")));
  EXPECT_FALSE(TempFolder::exists(job("tarv05.job")));
  EXPECT_TRUE(TempFolder::exists(job("tarv06.job")));  // not ours: left alone
  EXPECT_TRUE(TempFolder::exists(job("notes.txt")));
  // No job was marked current: job 0 becomes current when asked.
  EXPECT_EQ(list.GetCurrentJob(), list.GetJob(0));
}

TEST_F(JobListTest, JobMarkedCurrentBecomesCurrentAndTheOthersAreRenumberedAtTeardown) {
  writeJob("tarv00.job", "first", CJobFile::JobChecked);
  writeJob("tarv01.job", "second", CJobFile::JobCurrent);
  writeJob("tarv02.job", "third", CJobFile::JobChecked);
  {
    CJobList list;
    ASSERT_EQ(list.GetSize(), 3);
    // The folder may hand out its files in a different order, so the job is found by title and not
    // by position.
    int second = list.FindTitle("SECOND");
    ASSERT_GE(second, 0);
    EXPECT_EQ(list.GetCurrentJob(), list.GetJob(second));
    EXPECT_EQ(list.GetCurrentIndex(), second);
  }
  // Each file now records its position; whatever order the folder gave,
  // positions 0..2 are used once each.
  std::vector<uint32_t> indexes;
  for (const char* file : {"tarv00.job", "tarv01.job", "tarv02.job"}) {
    Bytes bytes = TempFolder::readFile(job(file));
    ASSERT_EQ(bytes.size(), 318u) << file;
    indexes.push_back(ReadU32(bytes, 78));
  }
  // All three files started with index 0, so 0, 1 and 2 can come just from the renumbering.
  // Sorting takes the folder's order out of the check.
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, std::vector<uint32_t>({0, 1, 2}));
}

TEST_F(JobListTest, MissingWorkFolderIsReported) {
  TempFolder::writeFile(job("file"), {});
  // The path runs through a plain file, so no folder can be created there.
  theIniSettings.SetWorkPath((job("file") + "\\work").c_str());
  // Cleared so that the code read below must come from this list.
  jobListError = 0;
  CJobList list;
  EXPECT_EQ(jobListError, JOB_LIST_NO_WORK_FOLDER);
  EXPECT_EQ(list.GetSize(), 0);
  // An empty list has no job 0 to stand in, so the current job and the batch both give null.
  EXPECT_EQ(list.GetCurrentJob(), nullptr);
  EXPECT_EQ(list.NextCheckedJob(TRUE), nullptr);
}

TEST_F(JobListTest, WorkFolderNeedNotBeShort) {
  // With their backslashes the two folder names bring 152 characters and the job file 11 more: 163
  // even before the work folder's own path.
  std::string deep = work.path() + "\\" + std::string(90, 'd') + "\\" + std::string(60, 'e');
  theIniSettings.SetWorkPath(deep.c_str());
  std::string path;
  {
    CJobList list;
    ASSERT_EQ(list.GetSize(), 1);
    path = list.GetJob(0)->GetPath();
    EXPECT_GT(path.size(), 160u);
  }
  EXPECT_EQ(TempFolder::readFile(path).size(), 318u);
  CJobList again;
  ASSERT_EQ(again.GetSize(), 1);
  EXPECT_STREQ(again.GetJob(0)->GetTitle(), "Untitled Job1");
}

TEST_F(JobListTest, NewTitlesTakeTheNextFreeNumberIgnoringCase) {
  CJobList list;
  ScanSettings s = defaults();
  ASSERT_NE(list.NewJob(&s, -1, nullptr), nullptr);
  EXPECT_EQ(titles(list), std::vector<std::string>({"Untitled Job1", "Untitled Job2"}));

  // A duplicate of the current job gets its settings and curves and a new title.
  CJobFile* current = list.GetCurrentJob();
  current->GetSettings()->resolution = 600;
  // Moves the last red point away from 255, 255, so that a copied curve can be told from a fresh
  // identity line.
  GetCurveList(*current->GetSettings(), CHANNEL_RED)->GetHandle(1)->Set(255, 128);
  CJobFile* copy = list.NewJob(current->GetSettings(), -1, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetTitle(), "Untitled Job3");
  EXPECT_EQ(copy->GetSettings()->resolution, 600);
  CHandleList* red = GetCurveList(*copy->GetSettings(), CHANNEL_RED);
  ASSERT_NE(red, nullptr);
  EXPECT_NE(red, GetCurveList(*current->GetSettings(), CHANNEL_RED));  // a list of its own
  EXPECT_EQ(red->GetHandle(1)->y, 128);

  list.GetJob(0)->SetTitle("untitled job4");
  EXPECT_EQ(list.FindTitle("UNTITLED JOB4"), 0);
  // The whole title has to match; a common beginning is not enough.
  EXPECT_EQ(list.FindTitle("Untitled Job"), -1);
  char title[JOB_TITLE_SIZE];
  // The titles are now untitled job4, Untitled Job2 and Untitled Job3, so 1 is the lowest free
  // number. Once Untitled Job1 is back in place of the first, 4 is.
  list.MakeTitle(title);
  EXPECT_STREQ(title, "Untitled Job1");
  list.GetJob(0)->SetTitle("Untitled Job1");
  list.MakeTitle(title);
  EXPECT_STREQ(title, "Untitled Job4");
}

TEST_F(JobListTest, SwitchingJobsSavesThePreviousOneAndRebuildsTheCurveTables) {
  CJobList list;
  CJobFile* first = list.GetCurrentJob();
  ScanSettings deep = defaults();
  deep.bitsPerSample = 12;
  CJobFile* second = list.NewJob(&deep, -1, "deep");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetCurveList(*second->GetSettings(), CHANNEL_BLUE)->GetHandle(1)->x, 4095);

  list.SetCurrentJob(second);
  EXPECT_EQ(list.GetCurrentJob(), second);
  EXPECT_FALSE(first->IsCurrent());
  EXPECT_TRUE(first->IsModified());  // written again when it goes
  // The file was empty until now: the switch itself saved the job, and losing the current mark
  // then left it modified.
  EXPECT_EQ(TempFolder::readFile(first->GetPath()).size(), 318u);
  const BYTE* block = static_cast<const BYTE*>(GlobalLock(list.GetCurveTables()));
  for (int c = 0; c < 4; ++c) {
    // 4096 entries of 2 bytes make 8192 bytes per channel.
    const WORD* table = reinterpret_cast<const WORD*>(block + 8192 * c);
    // Steps of 15 check 274 entries and land exactly on the last, as 273 * 15 = 4095.
    for (int i = 0; i < 4096; i += 15) ASSERT_EQ(table[i], i) << c;
    EXPECT_EQ(table[4095], 4095);
  }
  GlobalUnlock(list.GetCurveTables());

  // Segment mode: every channel's table is made of straight lines.
  CHandleList* green = GetCurveList(*first->GetSettings(), CHANNEL_GREEN);
  green->DeleteAll();
  green->AddHandle(0, 255);
  green->AddHandle(255, 0);
  // The mode and the points are set before the switch, because the tables are built from them at
  // that moment.
  first->GetSettings()->curveMode = CURVE_MODE_SEGMENTS;
  list.SetCurrentJob(first);
  block = static_cast<const BYTE*>(GlobalLock(list.GetCurveTables()));
  // At 8 bits an entry is one byte and a channel 256 bytes, so green starts at 512. Its falling
  // line gives 255 - 100 = 155, while red's identity gives 100.
  EXPECT_EQ(block[2 * 256 + 0], 255);
  EXPECT_EQ(block[2 * 256 + 100], 155);
  EXPECT_EQ(block[1 * 256 + 100], 100);
  GlobalUnlock(list.GetCurveTables());
  list.SetCurrentJob(first);  // already current: nothing happens
  EXPECT_FALSE(second->IsCurrent());
}

TEST_F(JobListTest, DeletingAJobRemovesItsFile) {
  CJobList list;
  ScanSettings s = defaults();
  CJobFile* other = list.NewJob(&s, -1, "other");
  ASSERT_NE(other, nullptr);
  // Copied while the job still exists, since the path is needed after the delete.
  std::string path = other->GetPath();
  // Made current so that the delete also takes away the list's current job.
  list.SetCurrentJob(other);
  list.DeleteJob(other);
  EXPECT_FALSE(TempFolder::exists(path));
  EXPECT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list.GetCurrentJob(), list.GetJob(0));  // job 0 stands in
}

TEST_F(JobListTest, JobAtPointAndBatchOrder) {
  CJobList list;
  ScanSettings s = defaults();
  s.frameLeft = 3000;
  s.frameRight = 3500;
  CJobFile* b = list.NewJob(&s, -1, "b");
  // The earlier job has its own copy of the record, so s can be changed and used again for the
  // next one.
  s.frameLeft = 0;
  s.frameRight = 1500;
  CJobFile* c = list.NewJob(&s, -1, "c");
  CJobFile* d = list.NewJob(&s, -1, "d");
  CJobFile* a = list.GetJob(0);
  ASSERT_TRUE(b && c && d);

  // Frames include their left and top edges but not the right and bottom ones. Both a and b span
  // 1000 to 3000 in y, so 3500, 1500 misses b by its right edge and 999, 3000 misses c by its
  // bottom. Where frames overlap, the earlier job in the list wins: a before c at 1000, 1000, and
  // c before d, which has the same frame, at 500, 1000.
  struct {
    int x, y;
    CJobFile* job;
  } points[] = {
      {1000, 1000, a}, {2999, 2999, a}, {3500, 1500, nullptr}, {3200, 1000, b}, {2100, 1000, a},
      {500, 1000, c},  {999, 3000, nullptr}, {2000, 999, nullptr},
  };
  for (const auto& p : points) EXPECT_EQ(list.JobAtPoint(p.x, p.y), p.job) << p.x << "," << p.y;

  // The batch: the current job first, then the other checked ones in order.
  b->SetChecked(TRUE);
  d->SetChecked(TRUE);
  list.SetCurrentJob(d);
  // TRUE starts a round with the current job, d. The rest follow in list order: a, checked since
  // it was made, then b; c is skipped as unchecked and d is not given twice.
  EXPECT_EQ(list.NextCheckedJob(TRUE), d);
  EXPECT_EQ(list.NextCheckedJob(FALSE), a);
  EXPECT_EQ(list.NextCheckedJob(FALSE), b);
  EXPECT_EQ(list.NextCheckedJob(FALSE), nullptr);
  // The end holds: null comes back again until TRUE starts a new round.
  EXPECT_EQ(list.NextCheckedJob(FALSE), nullptr);
  EXPECT_EQ(list.NextCheckedJob(TRUE), d);
  EXPECT_EQ(list.NextCheckedJob(FALSE), a);
}

}  // namespace
