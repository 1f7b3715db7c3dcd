/*
 * Checks how job settings become the four 256-entry tone tables (master, red, green, blue) and how
 * image lines are mapped through them. A test edits a settings record, points currentSettings at
 * it and calls BuildToneTables, which fills the shared toneTables block; built() then copies one
 * table out under the lock for comparison. Curve tests also point theJobList at a local job list
 * whose curve tables the build uses. The block must be allocated before a build. Both globals
 * refer to objects owned by the test or its fixture, so they are reset when those are done with.
 * The FillToneSegment test works on plain arrays and needs none of this.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "CurveTables.h"
#include "EntryPoints.h"
#include "HandleList.h"
#include "JobList.h"
#include "JobTestSupport.h"
#include "ToneTables.h"
#include "TwainParams.h"

namespace {

// Entries are int, so expected values can be computed without narrowing and a mismatch prints as
// numbers.
typedef std::vector<int> Table;

// The tone block for the session and a gray job's settings as the current
// record; no job list unless a test makes one.
class ToneTablesTest : public WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    ASSERT_EQ(AllocToneTables(), 1);
    SetDefaultSettings(&settings);
    currentSettings = &settings;
  }
  void TearDown() override {
    // The globals are cleared here as well as in the tests, because a failed ASSERT returns from a
    // test before its own reset. currentSettings must not outlive the settings member it points
    // to.
    currentSettings = nullptr;
    theJobList = nullptr;
    FreeToneTables();
    WorkFolderTest::TearDown();
  }

  // Table t (0 master, 1 red, 2 green, 3 blue) after a build.
  Table built(int t) {
    // If the lock fails the result stays empty, which cannot equal a 256-entry expectation, so the
    // comparison fails instead of reading a missing block. The values are copied because the table
    // pointers are used only between lock and unlock. t must be 0 to 3.
    Table values;
    if (!LockToneTables()) return values;
    const BYTE* tables[] = {toneTables.master, toneTables.red, toneTables.green, toneTables.blue};
    values.assign(tables[t], tables[t] + 256);
    UnlockToneTables();
    return values;
  }
  Table buildMaster() {
    EXPECT_EQ(BuildToneTables(2), 1);
    return built(0);
  }

  ScanSettings settings = {};
};

Table identity() {
  Table values;
  for (int i = 0; i < 256; ++i) values.push_back(i);
  return values;
}

// The results of f are stored as they come; a formula that can leave 0 to 255 has to call clamp
// itself.
Table mapped(const std::function<int(int)>& f) {
  Table values;
  for (int i = 0; i < 256; ++i) values.push_back(f(i));
  return values;
}

int clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Brightness shifts by 1.28 levels a unit, so 100 adds 128 and -50 subtracts 64. Contrast turns
// the line around 128: at 100 the slope is 2, so input 64 gives 0 and input 192 gives 256, cut to
// 255; at -100 the line is flat at 128.
TEST_F(ToneTablesTest, GrayJobSettingsGiveTheStatedTables) {
  struct {
    const char* what;
    std::function<void(ScanSettings&)> edit;
    Table expected;
  } cases[] = {
      {"defaults", [](ScanSettings&) {}, identity()},
      {"contrast -100", [](ScanSettings& s) { s.contrast[0] = -100; }, mapped([](int) { return 128; })},
      {"contrast 100", [](ScanSettings& s) { s.contrast[0] = 100; },
       mapped([](int i) { return clamp((i - 128) * 2 + 128); })},
      {"brightness 100", [](ScanSettings& s) { s.brightness[0] = 100; },
       mapped([](int i) { return clamp(i + 128); })},
      {"brightness -50", [](ScanSettings& s) { s.brightness[0] = -50; },
       mapped([](int i) { return clamp(i - 64); })},
      {"falling ramp",
       [](ScanSettings& s) {
         // With output levels that fall, the ramp becomes a step at the shadow: entry 9 is still
         // 255 and entry 10 is already 0.
         s.shadow[0] = 10;
         s.highlight[0] = 200;
         s.outShadow[0] = 255;
         s.outHighlight[0] = 0;
       },
       mapped([](int i) { return i < 10 ? 255 : 0; })},
      {"line art", [](ScanSettings& s) {
         // Line art keeps the identity table although brightness and contrast are both set.
         s.imageType = IMAGE_TYPE_LINE_ART;
         s.bitsPerSample = 1;
         s.brightness[0] = 50;
         s.contrast[0] = 50;
       },
       identity()},
      {"halftone", [](ScanSettings& s) {
         // Unlike line art, a 1-bit halftone still takes the brightness: -50 subtracts 64, while
         // the shadow of 100 has no effect.
         s.imageType = 9;
         s.bitsPerSample = 1;
         s.shadow[0] = 100;  // no shadow step below 8 bits
         s.brightness[0] = -50;
       },
       mapped([](int i) { return clamp(i - 64); })},
      {"curve mode 2 with gamma 1", [](ScanSettings& s) { s.curveMode = CURVE_MODE_GAMMA; }, identity()},
  };
  for (const auto& c : cases) {
    // Each edit changes only a few fields, so the record goes back to defaults first; otherwise
    // the levels of one case would leak into the next.
    SetDefaultSettings(&settings);
    c.edit(settings);
    EXPECT_EQ(buildMaster(), c.expected) << c.what;
  }
}

TEST_F(ToneTablesTest, ShadowHighlightRampAccumulatesInSinglePrecision) {
  settings.shadow[0] = 50;
  settings.highlight[0] = 200;
  Table table = buildMaster();
  for (int i = 0; i <= 50; ++i) EXPECT_EQ(table[i], 0) << i;
  // The step is 255 / 150 = 1.7, and 1.7 rounds to 2.
  EXPECT_EQ(table[51], 2);
  // This entry is the sensitive one. Exact arithmetic gives 75 * 1.7 = 127.5, which would round up
  // to 128; adding the step 75 times in single precision ends just below the half, so 127 is
  // expected. Multiplying instead of adding, or using double, can change it.
  EXPECT_EQ(table[125], 127);
  EXPECT_EQ(table[199], 253);
  for (int i = 200; i < 256; ++i) EXPECT_EQ(table[i], 255) << i;

  // Output levels are written as the low byte of the stored words.
  settings.outShadow[0] = 0x1FF;
  settings.outHighlight[0] = 0x17F;
  table = buildMaster();
  EXPECT_EQ(table[0], 0xFF);
  EXPECT_EQ(table[255], 0x7F);
}

TEST_F(ToneTablesTest, GammaRaisesEveryEntryToItsPower) {
  settings.curveMode = CURVE_MODE_GAMMA;
  settings.gamma[0] = 2.0f;
  Table table = buildMaster();
  // The exponent is 1 / gamma, and the result is truncated, not rounded: sqrt(64 / 255) * 255 is
  // about 127.7 and gives 127.
  EXPECT_EQ(table[64], 127);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255], 255);
  for (int i = 1; i < 256; ++i) EXPECT_EQ(table[i], static_cast<int>(std::pow(i / 255.0, 0.5) * 255)) << i;
}

TEST_F(ToneTablesTest, LevelsFromACorruptJobNeverLeaveTheTable) {
  struct {
    const char* what;
    std::function<void(ScanSettings&)> edit;
    Table expected;
  } cases[] = {
      {"shadow and highlight beyond both ends", [](ScanSettings& s) {
         // Levels are limited to the table's ends, 0 and 255, which leaves the plain identity
         // ramp.
         s.shadow[0] = -300;
         s.highlight[0] = 30000;
       },
       identity()},
      {"shadow above the table", [](ScanSettings& s) {
         // The shadow is cut to the last index, so entries 0 to 254 take the shadow level 7 and
         // entry 255 takes the highlight level 9.
         s.shadow[0] = 4000;
         s.outShadow[0] = 7;
         s.outHighlight[0] = 9;
       },
       mapped([](int i) { return i < 255 ? 7 : 9; })},
      {"highlight below shadow", [](ScanSettings& s) {
         // The highlight is cut to 0 and wins over the shadow, so the whole table takes the
         // highlight level.
         s.shadow[0] = 200;
         s.highlight[0] = -20;
         s.outShadow[0] = 1;
         s.outHighlight[0] = 2;
       },
       mapped([](int) { return 2; })},
      {"gamma 0", [](ScanSettings& s) {
         // A gamma of 0 has no usable reciprocal for the exponent; the expected result is that the
         // gamma step changes nothing.
         s.curveMode = CURVE_MODE_GAMMA;
         s.gamma[0] = 0.0f;
       },
       identity()},
      {"negative gamma", [](ScanSettings& s) {
         s.curveMode = CURVE_MODE_GAMMA;
         s.gamma[0] = -2.0f;
       },
       identity()},
      {"gamma no number", [](ScanSettings& s) {
         s.curveMode = CURVE_MODE_GAMMA;
         // NaN makes every ordered comparison false, so a test such as gamma <= 0 alone would let
         // it through.
         s.gamma[0] = std::numeric_limits<float>::quiet_NaN();
       },
       identity()},
  };
  for (const auto& c : cases) {
    SetDefaultSettings(&settings);
    c.edit(settings);
    EXPECT_EQ(buildMaster(), c.expected) << c.what;
  }
}

// Index 0 of a setting is the master and 1 to 3 are red, green and blue. The channel's own step
// runs first and is clamped before the master is applied: red input 10 goes to 0 and then to 64,
// not back to 10. Blue is flat at 128 from its contrast, and the master's 64 makes it 192.
TEST_F(ToneTablesTest, ColourFoldsTheMasterTableIntoEachChannel) {
  settings.imageType = IMAGE_TYPE_COLOUR;
  settings.pixelType = PIXEL_TYPE_RGB;
  settings.brightness[0] = 50;
  settings.brightness[1] = -50;
  settings.contrast[3] = -100;
  ASSERT_EQ(BuildToneTables(2), 1);
  EXPECT_EQ(built(0), mapped([](int i) { return clamp(i + 64); }));
  EXPECT_EQ(built(1), mapped([](int i) { return clamp(clamp(i - 64) + 64); }));
  EXPECT_EQ(built(2), mapped([](int i) { return clamp(i + 64); }));
  EXPECT_EQ(built(3), mapped([](int) { return 192; }));

  // Gamma acts per channel in its own table.
  SetDefaultSettings(&settings);
  settings.pixelType = PIXEL_TYPE_RGB;
  settings.imageType = IMAGE_TYPE_COLOUR;
  settings.curveMode = CURVE_MODE_GAMMA;
  settings.gamma[2] = 2.0f;
  ASSERT_EQ(BuildToneTables(2), 1);
  EXPECT_EQ(built(1), identity());
  EXPECT_EQ(built(2)[64], 127);
  EXPECT_EQ(built(3), identity());

  // Mode 0 only resets.
  ASSERT_EQ(BuildToneTables(0), 1);
  // The gamma of 2 is still in the settings, so an identity green table shows that mode 0 does not
  // read it.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(built(t), identity()) << t;
}

TEST_F(ToneTablesTest, CurvesActOnTheInputSide) {
  // The job list's curve tables: an inverting master curve, identity red.
  CJobList list;
  theJobList = &list;
  CJobFile* job = list.GetCurrentJob();
  ASSERT_NE(job, nullptr);
  ScanSettings& s = *job->GetSettings();
  s.imageType = IMAGE_TYPE_COLOUR;
  s.pixelType = PIXEL_TYPE_RGB;
  s.brightness[2] = 20;  // green: tone(curve(input))
  CHandleList* master = GetCurveList(s, CHANNEL_MASTER);
  master->DeleteAll();
  master->AddHandle(0, 255);
  master->AddHandle(255, 0);
  // The points are only the description of the curve; this call turns them into the 256 table
  // entries.
  CJobList::BuildSegmentTable(list.GetCurveTables(), CHANNEL_MASTER, master, 256);
  currentSettings = &s;

  ASSERT_EQ(BuildToneTables(2), 1);
  EXPECT_EQ(built(1), mapped([](int i) { return 255 - i; }));
  // Brightness 20 is 25.6 levels, truncated to 25. The inverting master comes after green's own
  // step: input 0 goes to 25 and then to 230. In the reverse order it would be 255.
  EXPECT_EQ(built(2), mapped([](int i) { return 255 - clamp(i + 25); }));

  // Gamma mode does not look at the curves.
  s.curveMode = CURVE_MODE_GAMMA;
  ASSERT_EQ(BuildToneTables(2), 1);
  EXPECT_EQ(built(1), identity());
  theJobList = nullptr;
}

// A job of 12 bits holds 4096-entry curves; its 8-bit tables sample them.
TEST_F(ToneTablesTest, TwelveBitCurvesAreSampledForTheEightBitTables) {
  CJobList list;
  theJobList = &list;
  CJobFile* job = list.GetCurrentJob();
  ASSERT_NE(job, nullptr);
  ScanSettings& s = *job->GetSettings();
  s.bitsPerSample = 12;
  s.curveMode = CURVE_MODE_SEGMENTS;
  CHandleList* master = GetCurveList(s, CHANNEL_MASTER);
  master->DeleteAll();
  master->AddHandle(0, 4095);
  master->AddHandle(4095, 0);
  CJobList::BuildSegmentTable(list.GetCurveTables(), CHANNEL_MASTER, master, 4096);
  currentSettings = &s;
  // The falling 4096-entry line has to come out as the falling 256-entry line, for example input
  // 64 as 191.
  EXPECT_EQ(buildMaster(), mapped([](int i) { return 255 - i; }));
  theJobList = nullptr;
}

// An application that sets the pixel type of a 12-bit job brings it to 8
// bits; its curves come along to the 256 scale and the delivered image
// still follows them.
TEST_F(ToneTablesTest, PixelTypeFromTheApplicationKeepsADeepJobsCurves) {
  struct Case {
    TW_UINT16 pixelType;
    WORD curveMode;
  };
  const Case cases[] = {{TWPT_RGB, CURVE_MODE_SPLINE},
                        {TWPT_RGB, CURVE_MODE_SEGMENTS},
                        {TWPT_GRAY, CURVE_MODE_SPLINE},
                        {TWPT_GRAY, CURVE_MODE_SEGMENTS}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel type " << c.pixelType << ", curve mode " << c.curveMode);
    CJobList list;
    theJobList = &list;
    CJobFile* job = list.GetCurrentJob();
    ASSERT_NE(job, nullptr);
    ScanSettings& s = *job->GetSettings();
    const bool colour = c.pixelType == TWPT_RGB;
    s.imageType = colour ? IMAGE_TYPE_COLOUR : IMAGE_TYPE_GRAY;
    s.pixelType = colour ? PIXEL_TYPE_RGB : PIXEL_TYPE_ONE_CHANNEL;
    s.bitsPerSample = 12;
    s.curveMode = c.curveMode;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
      GetCurveList(s, ch)->DeleteAll();
      GetCurveList(s, ch)->AddEndPoints(4096);
    }
    // A bent master curve whose inner point lies on both grids.
    CHandleList* master = GetCurveList(s, CHANNEL_MASTER);
    master->DeleteAll();
    master->AddHandle(0, 0);
    // The grids differ by 4095 / 255 = 273 / 17. 1092 is 4 * 273 and 2730 is 10 * 273, so the
    // point becomes exactly (68, 170) and rescaling adds no rounding error of its own.
    master->AddHandle(1092, 2730);
    master->AddHandle(4095, 4095);
    RebuildCurveTables(&s);
    currentSettings = &s;
    // A gray job is compared by its master table alone, a colour job by all four.
    const int tables = colour ? 4 : 1;
    ASSERT_EQ(BuildToneTables(2), 1);
    std::vector<Table> before;
    for (int t = 0; t < tables; ++t) before.push_back(built(t));
    // A straight curve would give 68 here, and the comparison below would then pass even if the
    // curve were lost.
    ASSERT_GT(before[0][68], 150);  // the curve is bent

    TwainParamBlock block = {};
    block.pixelType = c.pixelType;
    TwainParamBlock* blockPtr = &block;
    TW_SetParameter(&blockPtr, ICAP_PIXELTYPE);
    EXPECT_EQ(s.bitsPerSample, 8);

    // The lists of all channels are checked, for gray jobs too. A point left on the 4096 scale
    // would lie outside the new grid, and a last point short of 255 would leave the curve's end
    // undefined.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
      const CHandleList* points = GetCurveList(s, ch);
      ASSERT_GE(points->GetCount(), 2);
      for (int i = 0; i < points->GetCount(); ++i) {
        const TWHandle* p = points->GetHandle(i);
        EXPECT_TRUE(p->x >= 0 && p->x <= 255 && p->y >= 0 && p->y <= 255) << ch << ": " << p->x << "," << p->y;
      }
      EXPECT_EQ(points->GetHandle(points->GetCount() - 1)->x, 255) << ch;
    }
    EXPECT_EQ(master->GetHandle(1)->x, 68);
    EXPECT_EQ(master->GetHandle(1)->y, 170);

    ASSERT_EQ(BuildToneTables(2), 1);
    for (int t = 0; t < tables; ++t) {
      const Table after = built(t);
      int worst = 0;
      // Finds the entry with the largest change, so a failure reports one position per table.
      // Entry 0 is the starting candidate. A difference of 1 is allowed, since the two tables come
      // from curves on different grids.
      for (int i = 1; i < 256; ++i)
        if (std::abs(after[i] - before[t][i]) > std::abs(after[worst] - before[t][worst])) worst = i;
      EXPECT_LE(std::abs(after[worst] - before[t][worst]), 1)
          << "table " << t << " at " << worst << ": " << after[worst] << " was " << before[t][worst];
    }
    // s belongs to the local job list, which is destroyed at the end of this pass, so
    // currentSettings returns to the fixture's record first.
    currentSettings = &settings;
    theJobList = nullptr;
  }
}

TEST_F(ToneTablesTest, CurveDialogBuildsOneChannelWithTheCurveStepAlone) {
  settings.curveMode = CURVE_MODE_GAMMA;
  settings.gamma[3] = 0.5f;
  settings.brightness[0] = 100;  // not a step the dialog asks for
  BYTE table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(i);
  // The table is changed in place, starting from identity. Channel 3's gamma of 0.5 gives exponent
  // 2, so entry 128 becomes 64.25, truncated to 64. Had the master brightness been applied, entry
  // 0 would not stay 0.
  BuildToneTable(&settings, table, nullptr, ToneStepCurve, 1, 3, 256);
  EXPECT_EQ(table[128], static_cast<int>(static_cast<float>(std::pow(128 / 255.0, 2.0) * 255)));
  EXPECT_EQ(table[255], 255);
  EXPECT_EQ(table[0], 0);
}

TEST_F(ToneTablesTest, LinesMapThroughTheTables) {
  settings.imageType = IMAGE_TYPE_COLOUR;
  settings.pixelType = PIXEL_TYPE_RGB;
  settings.brightness[1] = 100;
  settings.brightness[3] = -100;
  ASSERT_EQ(BuildToneTables(2), 1);
  BYTE rgb[] = {10, 20, 200, 100, 110, 120, 7};
  // The count is in pixels: 2 pixels cover 6 bytes, and the trailing 7 must survive. Red gains 128
  // (10 to 138), green stays, and blue loses 128 (200 to 72, and 120 to 0 by clamping).
  ApplyToneTables(rgb, 2, PIXEL_TYPE_RGB);
  EXPECT_EQ(std::vector<int>(rgb, rgb + 7), std::vector<int>({138, 20, 72, 228, 110, 0, 7}));

  SetDefaultSettings(&settings);
  settings.brightness[0] = -50;
  ASSERT_EQ(BuildToneTables(2), 1);
  BYTE gray[] = {0, 64, 65, 255, 9};
  // Four one-byte pixels are mapped; the 9 after them guards against writing past the count.
  ApplyToneTables(gray, 4, PIXEL_TYPE_ONE_CHANNEL);
  EXPECT_EQ(std::vector<int>(gray, gray + 5), std::vector<int>({0, 0, 1, 191, 9}));
}

TEST_F(ToneTablesTest, MissingBlockLeavesEverythingAlone) {
  // TearDown frees the block again, so FreeToneTables has to accept a second call.
  FreeToneTables();
  EXPECT_EQ(LockToneTables(), 0);
  EXPECT_EQ(BuildToneTables(2), 0);
  BYTE line[] = {1, 2, 3};
  ApplyToneTables(line, 3, PIXEL_TYPE_ONE_CHANNEL);
  EXPECT_EQ(line[2], 3);
}

TEST(FillToneSegment, RampsRoundAndStopAtTheirEndLevel) {
  BYTE bytes[8] = {};
  FillToneSegment(2, 2, 0, 100, bytes, 256);
  EXPECT_EQ(bytes[2], 0);  // nothing for an empty range
  FillToneSegment(5, 1, 0, 100, bytes, 256);
  EXPECT_EQ(bytes[3], 0);
  // Both ends are included and the step is 10 / 4 = 2.5, so 12.5 rounds to 13 and 17.5 to 18.
  // Entries 0 and 6 lie outside the range and stay 0.
  FillToneSegment(1, 5, 10, 20, bytes, 256);
  EXPECT_EQ(std::vector<int>(bytes, bytes + 7), std::vector<int>({0, 10, 13, 15, 18, 20, 0}));

  WORD words[4096] = {};
  FillToneSegment(0, 4095, 0, 4095, words, 4096);
  // With a step of exactly 1, each entry must equal its index over the full 12-bit range. ASSERT
  // stops at the first mismatch instead of reporting thousands.
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(words[i], i);

  BYTE master[] = {3, 2, 1, 0};
  BYTE red[] = {0, 1, 2, 3}, green[] = {3, 3, 0, 0}, blue[] = {1, 1, 1, 1};
  // Each channel entry is used as an index into the master table: green's 3 becomes master[3] = 0,
  // and blue's 1 becomes master[1] = 2.
  ApplyMasterTable(master, red, green, blue, 4);
  EXPECT_EQ(std::vector<int>(red, red + 4), std::vector<int>({3, 2, 1, 0}));
  EXPECT_EQ(std::vector<int>(green, green + 4), std::vector<int>({0, 0, 3, 3}));
  EXPECT_EQ(std::vector<int>(blue, blue + 4), std::vector<int>({2, 2, 2, 2}));
}

}  // namespace
