/*
 * Writes small preset files into the work folder, clicks the preset buttons of the auto settings
 * window and checks what reaches the current job. The file bytes are built in memory, so a test
 * can make counts and points disagree, cut the file short or spoil its header. Results are read
 * back from the shared currentSettings record, the curve lists it refers to, theScannerDialog and
 * the recorded message boxes. The dialog has to be shown before the panel is opened, and the panel
 * before a click, since the clicks go to the window handle kept by the fixture.
 */
#include "AutoSettingsDlg.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "BasicSettingsDlg.h"
#include "Counter.h"
#include "HandleList.h"
#include "JobList.h"
#include "PanelTestSupport.h"
#include "PresetFile.h"
#include "PreviewStandIn.h"
#include "ToneTables.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// A preset file's bytes: the header, a record and the channels' points
// (each channel's points as stored; counts as given).
std::vector<uint8_t> presetBytes(const ScanSettings& record, const uint16_t counts[4], const Points points[4]) {
  // Lays out the fixed head first and then the points, channel after channel, as pairs of 16-bit
  // values. The counts go into the head untouched and are not compared with the points, so a test
  // can store two points under a count of 0.
  PresetFileHead head = {};
  head.header = MakeTaggedFileHeader(TAGGED_FILE_JOB, TAGGED_FILE_JOB_MARK);
  std::strcpy(head.title, "Test");
  head.settings = record;
  std::memcpy(head.pointCounts, counts, sizeof head.pointCounts);
  std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(&head), reinterpret_cast<const uint8_t*>(&head + 1));
  for (int c = 0; c < 4; ++c)
    for (auto [x, y] : points[c]) {
      const int16_t pair[2] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(pair), reinterpret_cast<const uint8_t*>(pair + 2));
    }
  return bytes;
}

// Reads a channel's curve as the job holds it now. A missing list comes back empty, so a
// comparison fails instead of crashing.
Points listOf(int channel) {
  Points out;
  const CHandleList* list = GetCurveList(*currentSettings, channel);
  for (int i = 0; list && i < list->GetCount(); ++i) out.push_back({list->GetHandle(i)->x, list->GetHandle(i)->y});
  return out;
}

const Points kIdentity = {{0, 0}, {255, 255}};

class AutoSettingsTest : public PanelTest {
 protected:
  CAutoSettingsDlg* openAuto() {
    CAutoSettingsDlg* panel = openPanel<CAutoSettingsDlg>(131);
    if (panel) window = panel->m_hWnd;
    return panel;
  }
  // As the work folder setting names it.
  std::string presetPath(const char* name) {
    // The name is appended with no separator added, so the folder text has to bring its own.
    char folder[MAX_PATH] = "";
    theIniSettings.GetWorkPath(folder, 0);
    return std::string(folder) + name;
  }
  void writePreset(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(presetPath(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
  }
  // A colour record the file brings.
  static ScanSettings fileRecord(uint16_t bits = 8) {
    ScanSettings s = {};
    SetDefaultSettings(&s);
    s.imageType = IMAGE_TYPE_COLOUR;
    s.pixelType = PIXEL_TYPE_RGB;
    s.bitsPerSample = bits;
    s.resolution = 600;
    s.brightness[1] = 12;
    s.curves[0] = 0xDEADBEEF;  // a key from a file means nothing
    return s;
  }
  // The cast is unchecked: it holds only while the dialog's preview really is a PreviewStandIn.
  PreviewStandIn& preview() { return *static_cast<PreviewStandIn*>(theScannerDialog->Preview()); }
  // Set by openAuto() once the panel exists; null until then.
  HWND window = nullptr;
};

// A channel's place in the file depends on the points stored before it, not just on the counts.
// Here blue starts after 3 + 2 + 5 = 10 points, or 40 bytes, though the counts before it add up to
// 8.
TEST_F(AutoSettingsTest, EachChannelStartsAtItsOwnPlaceWhateverThePointsBeforeIt) {
  ASSERT_NE(showDialog(), nullptr);
  ASSERT_NE(openAuto(), nullptr);
  const Points master = {{0, 0}, {128, 100}, {255, 255}};
  const Points red = {{0, 10}, {255, 245}};  // count 0: two points stored all the same
  // The x values run 0, 300, 100, 200, 255, so one is beyond 255 and the order breaks. The job is
  // expected to get the straight line instead, and blue must still be found behind these five
  // points.
  const Points green = {{0, 0}, {300, 40}, {100, 90}, {200, 210}, {255, 255}};
  const Points blue = {{0, 5}, {60, 70}, {255, 250}};
  const Points points[4] = {master, red, green, blue};
  const uint16_t counts[4] = {3, 0, 5, 3};
  for (uint16_t bits : {uint16_t(8), uint16_t(12)}) {
    writePreset("photo.set", presetBytes(fileRecord(bits), counts, points));
    // Taken before the load and compared after it: the job keeps its own curve keys, and the
    // file's key must not replace them.
    const uint32_t keys[4] = {currentSettings->curves[0], currentSettings->curves[1], currentSettings->curves[2],
                              currentSettings->curves[3]};
    boxes.clear();
    click(window, 243);
    EXPECT_TRUE(boxes.empty());
    const bool deep = bits > 8;
    // A deep job holds the file's 256-level points on its 4096 scale.
    EXPECT_EQ(listOf(0), deep ? Points({{0, 0}, {2056, 1606}, {4095, 4095}}) : master);
    const int top = deep ? 4095 : 255;
    const Points identity = {{0, 0}, {top, top}};
    // Red's count of 0 gives the straight line, although the file holds other points for it.
    EXPECT_EQ(listOf(1), identity);
    EXPECT_EQ(listOf(2), identity);
    EXPECT_EQ(listOf(3), deep ? Points({{0, 80}, {964, 1124}, {4095, 4015}}) : blue);
    EXPECT_EQ(currentSettings->resolution, 600);
    EXPECT_EQ(currentSettings->brightness[1], 12);
    EXPECT_EQ(currentSettings->bitsPerSample, bits);
    EXPECT_EQ(std::memcmp(currentSettings->curves, keys, sizeof keys), 0);
    EXPECT_EQ(theScannerDialog->presetIndex, 0);
    EXPECT_EQ(preview().paperPreset, 5);
    EXPECT_TRUE(theScannerDialog->currentJob->IsModified());
  }
}

// A preset keeps its curve's shape at every depth: a 12-bit job maps its
// lines through the same tone curves as an 8-bit one.
TEST_F(AutoSettingsTest, APresetGivesTheSameCurvesAtEveryDepth) {
  ASSERT_NE(showDialog(), nullptr);
  ASSERT_NE(openAuto(), nullptr);
  const Points points[4] = {{{0, 0}, {64, 40}, {192, 220}, {255, 255}},
                            {{0, 10}, {128, 140}, {255, 245}},
                            {{0, 0}, {255, 255}},
                            {{0, 0}, {100, 60}, {255, 200}}};
  const uint16_t counts[4] = {4, 3, 0, 3};
  std::vector<int> tables[2];
  for (int i = 0; i < 2; ++i) {
    const uint16_t bits = i == 0 ? 8 : 12;
    writePreset("photo.set", presetBytes(fileRecord(bits), counts, points));
    click(window, 243);
    ASSERT_EQ(currentSettings->bitsPerSample, bits);
    const int top = bits > 8 ? 4095 : 255;
    // Makes sure the points sit on the scale of the job's depth; otherwise the table comparison
    // would say little.
    EXPECT_EQ(listOf(0).back(), std::make_pair(top, top));
    // Only x is checked, because blue ends at level 200 and not at the top.
    EXPECT_EQ(listOf(3).back().first, top);
    BYTE built[4 * 256];
    for (int e = 0; e < 4 * 256; ++e) built[e] = static_cast<BYTE>(e % 256);  // the curve acts on identities
    // Only the curve step is asked for, so brightness, contrast and gamma have no part in the
    // difference.
    BuildToneTable(currentSettings, built, theJobList->GetCurveTables(), ToneStepCurve, 4, 0, 256);
    tables[i].assign(built, built + sizeof built);
  }
  // One level of difference is allowed, since points rounded onto the 4096 scale need not come
  // back to exactly the same output.
  for (size_t i = 0; i < tables[0].size(); ++i)
    ASSERT_LE(std::abs(tables[0][i] - tables[1][i]), 1) << "channel " << i / 256 << " input " << i % 256;
}

// Each spoiled file must give one message and leave both the record and the curve points as they
// were.
TEST_F(AutoSettingsTest, AFileCutShortOrForeignLoadsNothingAndSaysWhere) {
  ASSERT_NE(showDialog(), nullptr);
  ASSERT_NE(openAuto(), nullptr);
  const Points points[4] = {{{0, 0}, {90, 120}, {255, 255}}, kIdentity, kIdentity, kIdentity};
  const uint16_t counts[4] = {3, 2, 2, 2};
  const std::vector<uint8_t> whole = presetBytes(fileRecord(), counts, points);
  std::vector<std::vector<uint8_t>> bad;
  // The cuts run from 10 bytes up to a file that lacks only the last byte of its final point.
  for (size_t cut : {size_t(10), size_t(25), size_t(100), size_t(249), size_t(250), size_t(260), whole.size() - 1})
    bad.emplace_back(whole.begin(), whole.begin() + static_cast<long>(cut));
  bad.push_back(whole);
  bad.back()[0] = 'X';  // not ours
  bad.push_back(whole);
  bad.back()[8] = 62;  // another type
  for (size_t i = 0; i < bad.size(); ++i) {
    writePreset("gphoto.set", bad[i]);
    const ScanSettings before = *currentSettings;
    // The record holds only keys to the curves, so comparing its bytes would not show changed
    // points. The lists are therefore saved as well.
    const Points lists[4] = {listOf(0), listOf(1), listOf(2), listOf(3)};
    boxes.clear();
    click(window, 244);
    // Stops the test here if no box came up, because the lines below read boxes[0].
    ASSERT_EQ(boxes.size(), 1u) << i;
    EXPECT_EQ(boxes[0].text, "File doesn't exist or filename is invalid:\n'" + presetPath("gphoto.set") + "'.");
    EXPECT_EQ(boxes[0].caption, "Lintra Twain Module 32-bit(Epp Mode)");
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(boxes[0].sound, static_cast<int>(MB_ICONHAND));
    EXPECT_EQ(std::memcmp(&before, currentSettings, sizeof before), 0) << i;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(listOf(c), lists[c]) << i;
    // The preset still counts as chosen.
    EXPECT_EQ(theScannerDialog->presetIndex, 1);
  }
  ::DeleteFileA(presetPath("gphoto.set").c_str());
  boxes.clear();
  click(window, 244);
  EXPECT_EQ(boxes.size(), 1u);
}

// The same file is loaded twice. Without the gamma window its curve and its gamma of 2.0 stay;
// with that window they are replaced by straight lines and 1.0.
TEST_F(AutoSettingsTest, AnOpenGammaWindowResetsThePhotoCurves) {
  ASSERT_NE(showDialog(), nullptr);
  const Points curve = {{0, 0}, {90, 120}, {255, 255}};
  const Points points[4] = {curve, curve, kIdentity, kIdentity};
  const uint16_t counts[4] = {3, 3, 2, 2};
  ScanSettings record = fileRecord();
  record.gamma[0] = 2.0f;
  writePreset("photo.set", presetBytes(record, counts, points));
  ASSERT_NE(openAuto(), nullptr);
  click(window, 243);
  EXPECT_EQ(listOf(0), curve);
  EXPECT_EQ(currentSettings->gamma[0], 2.0f);

  ::SendMessageA(dialog, WM_COMMAND, 122, 0);
  ASSERT_NE(theScannerDialog->gammaWindow, nullptr);
  // Hidden but not destroyed: the reset depends on the window existing, not on its being visible.
  theScannerDialog->gammaWindow->ShowWindow(SW_HIDE);
  click(window, 243);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(listOf(c), kIdentity) << c;
    EXPECT_EQ(currentSettings->gamma[c], 1.0f) << c;
  }
}

// The file describes an 8-bit colour job, yet with the basic window present the text button ends
// in 1-bit line art. The file's 600 dpi survives and also reaches the counter.
TEST_F(AutoSettingsTest, TextWithTheBasicWindowMakesLineArtAndClosesGamma) {
  ASSERT_NE(showDialog(), nullptr);
  const Points points[4] = {kIdentity, kIdentity, kIdentity, kIdentity};
  const uint16_t counts[4] = {2, 2, 2, 2};
  writePreset("text.set", presetBytes(fileRecord(), counts, points));
  ::SendMessageA(dialog, WM_COMMAND, 122, 0);
  ASSERT_NE(openPanel<CBasicSettingsDlg>(120), nullptr);
  ASSERT_NE(openAuto(), nullptr);
  click(window, 246);
  EXPECT_EQ(currentSettings->imageType, IMAGE_TYPE_LINE_ART);
  EXPECT_EQ(currentSettings->pixelType, 1);
  EXPECT_EQ(currentSettings->bitsPerSample, 1);
  EXPECT_EQ(currentSettings->resolution, 600);
  EXPECT_EQ(theScannerDialog->gammaWindow, nullptr);
  EXPECT_EQ(theScannerDialog->presetIndex, 3);
  EXPECT_EQ(preview().paperPreset, 3);
  EXPECT_EQ(theCounter->CurrentValue(), 600);

  // Business card keeps the file's frame.
  ScanSettings card = fileRecord();
  card.frameRight = 3500;
  card.frameBottom = 2000;
  writePreset("bscard.set", presetBytes(card, counts, points));
  // A marker that no load should overwrite: if the card preset chose a paper size, the -1 would be
  // gone.
  preview().paperPreset = -1;
  click(window, 247);
  EXPECT_EQ(preview().paperPreset, -1);
  EXPECT_EQ(currentSettings->frameRight, 3500);
}

// The check mark is brought up to date when the window is shown, so the test hides and shows it
// again after each change of presetIndex.
TEST_F(AutoSettingsTest, ShowingTheWindowChecksThePresetOfTheSettings) {
  ASSERT_NE(showDialog(), nullptr);
  CAutoSettingsDlg* panel = openAuto();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->currentPresetButton, &panel->presetButtons[2]);
  EXPECT_EQ(panel->presetButtons[2].GetCheck(), 1);
  theScannerDialog->presetIndex = 4;
  panel->ShowWindow(SW_HIDE);
  panel->ShowWindow(SW_SHOW);
  EXPECT_EQ(panel->presetButtons[4].GetCheck(), 1);
  EXPECT_EQ(panel->presetButtons[2].GetCheck(), 0);

  CBasicSettingsDlg* basic = openPanel<CBasicSettingsDlg>(120);
  ASSERT_NE(basic, nullptr);
  // A resolution step makes the settings the user's own, which moves the index from 4 back to 2.
  step(basic->m_hWnd, 162);
  panel->ShowWindow(SW_HIDE);
  panel->ShowWindow(SW_SHOW);
  EXPECT_EQ(panel->presetButtons[2].GetCheck(), 1);
  EXPECT_EQ(panel->presetButtons[4].GetCheck(), 0);

  theScannerDialog->presetIndex = 0;
  click(window, 245);
  EXPECT_EQ(theScannerDialog->presetIndex, 2);
  EXPECT_EQ(::SendMessageA(window, 0x11F0, 0, 0), 0);
}

// Needs the presets installed below the Windows directory; the test stops at the first one it
// cannot copy.
TEST_F(AutoSettingsTest, TheInstalledPresetsLoadWithoutAMessage) {
  ASSERT_NE(showDialog(), nullptr);
  ASSERT_NE(openAuto(), nullptr);
  char windows[MAX_PATH];
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  const struct {
    const char* name;
    int button;
    uint16_t type;
  } presets[] = {{"photo.set", 243, 0}, {"gphoto.set", 244, 2}, {"text.set", 246, 4}, {"bscard.set", 247, 4}};
  for (const auto& p : presets) {
    const std::string installed = std::string(windows) + "\\twain_32\\kest\\data\\" + p.name;
    // FALSE lets the copy replace a file of the same name that an earlier test left in the work
    // folder.
    ASSERT_TRUE(::CopyFileA(installed.c_str(), presetPath(p.name).c_str(), FALSE)) << installed;
    boxes.clear();
    click(window, p.button);
    EXPECT_TRUE(boxes.empty()) << p.name;
    EXPECT_EQ(currentSettings->imageType, p.type) << p.name;
    // A usable curve has at least its two end points.
    EXPECT_GE(listOf(0).size(), 2u);
  }
}

}  // namespace
