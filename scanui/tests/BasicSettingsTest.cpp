/*
 * Drives the basic settings window by button and menu messages and checks the job record, the
 * preset index, the resolution counter and the stored preferences. Popup menus are replaced by a
 * recorder, so nothing waits for a user. The later helpers compare curves and tone tables across
 * sample depths, because a type button can take a 12-bit job down to 8 bits or 1. Much of the
 * state is global, so the tests set their starting values themselves before each action.
 */
#include "BasicSettingsDlg.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "Counter.h"
#include "CurveTables.h"
#include "HandleList.h"
#include "JobList.h"
#include "PanelTestSupport.h"
#include "ToneCurves.h"
#include "ToneTables.h"

namespace {

// Filled by recordMenu() and emptied in SetUp(), since a global outlives each test's fixture.
std::vector<UINT> menusShown;  // the checked item of each menu shown

// Stands in for the call that would display the popup, and returns at once. It adds one entry per
// checked item, so a size of 1 means one menu with one check mark.
void recordMenu(HMENU popup, int, int, HWND) {
  for (int i = 0; i < ::GetMenuItemCount(popup); ++i)
    if (::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
      menusShown.push_back(::GetMenuItemID(popup, i));
}

class BasicSettingsTest : public PanelTest {
 protected:
  // The base class goes first, then the recorder is hooked in, before a test can open the panel.
  void SetUp() override {
    PanelTest::SetUp();
    menusShown.clear();
    CBasicSettingsDlg::trackMenu = recordMenu;
  }
  CBasicSettingsDlg* openBasic() {
    CBasicSettingsDlg* basic = openPanel<CBasicSettingsDlg>(120);
    if (basic) window = basic->m_hWnd;
    return basic;
  }
  // Lets the counter's wheels roll to rest.
  static void settleCounter() {
    // Sends the timer messages directly instead of waiting for them. The limit of 400 ends the
    // loop even if the counter's timer never stops.
    for (int i = 0; i < 400 && theCounter->timerId; ++i)
      ::SendMessageA(theCounter->m_hWnd, WM_TIMER, COUNTER_TIMER, 0);
  }
  HWND window = nullptr;
};

// Buttons 162 and 163 step by 1 up and down, 164 and 165 by 100. Results are held to the range:
// 4750 + 100 gives 4800, and 50 - 100 gives 1.
TEST_F(BasicSettingsTest, ResolutionStepsStayWithinOneAndTheMaximum) {
  ASSERT_NE(showDialog(), nullptr);
  CBasicSettingsDlg* basic = openBasic();
  ASSERT_NE(basic, nullptr);
  // The expected values below are written for this maximum.
  ASSERT_EQ(capabilityRecord.maxResolution, 4800);
  struct Case {
    int from, button, to;
  } cases[] = {{4750, 164, 4800}, {4800, 162, 4800}, {4800, 164, 4800}, {50, 165, 1},
               {1, 163, 1},       {300, 162, 301},   {300, 165, 200},   {1000, 163, 999}};
  for (const Case& c : cases) {
    theCounter->SetValue(c.from);
    // Starts from another preset, so that the 2 expected below is a real change.
    theScannerDialog->presetIndex = 0;
    step(window, c.button);
    EXPECT_EQ(currentSettings->resolution, c.to) << c.from << " " << c.button;
    EXPECT_EQ(theScannerDialog->presetIndex, 2);
    // The record is checked before and after the wheels come to rest: it takes the new value at
    // once, and the rolling must not write a different one back.
    settleCounter();
    EXPECT_EQ(theCounter->CurrentValue(), c.to) << c.from << " " << c.button;
    EXPECT_EQ(currentSettings->resolution, c.to) << c.from << " " << c.button;
  }
}

TEST_F(BasicSettingsTest, TheRepeatTimerStepsWithoutTouchingThePreset) {
  ASSERT_NE(showDialog(), nullptr);
  ASSERT_NE(openBasic(), nullptr);
  theCounter->SetValue(300);
  HWND plus = ::GetDlgItem(window, 162);
  ::SendMessageA(plus, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  // Set after the press, which moves the index itself, so the check at the end sees the repeats
  // alone. The press and two timer messages take 300 to 303.
  theScannerDialog->presetIndex = 0;
  ::SendMessageA(window, WM_TIMER, SPIN_REPEAT_TIMER, 0);
  ::SendMessageA(window, WM_TIMER, SPIN_REPEAT_TIMER, 0);
  ::SendMessageA(plus, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(currentSettings->resolution, 303);
  EXPECT_EQ(theScannerDialog->presetIndex, 0);
}

// Going from 1000 to 999 leaves the thousands cell without a digit, and the old 1 must not stay on
// screen.
TEST_F(BasicSettingsTest, OneDigitFewerClearsTheThousandsCellBeforeDrawing) {
  ASSERT_NE(showDialog(), nullptr);
  CBasicSettingsDlg* basic = openBasic();
  ASSERT_NE(basic, nullptr);
  // Lets pending paint messages run, because the checks read pixels from the window.
  pump();
  // Two pixels are left out on each side, so the cell's edges do not count.
  const RECT thousands = {basic->digitX[0] + 2, basic->digitBox.top + 2, basic->digitX[1] - 2,
                          basic->digitBox.bottom - 2};
  theCounter->SetValue(1000);
  pump();
  EXPECT_FALSE(allBlack(window, thousands));  // the 1 shows
  step(window, 163);
  EXPECT_EQ(currentSettings->resolution, 999);
  EXPECT_TRUE(allBlack(window, thousands));
  // A step without a change of length draws over the digits only.
  step(window, 163);
  EXPECT_EQ(currentSettings->resolution, 998);
}

// A type button keeps a preset index that fits its type and otherwise sets 2. Colour keeps 0, gray
// keeps 1 and line art keeps 3 and 4; gray clicked at index 0 gives 2.
TEST_F(BasicSettingsTest, ImageTypesWriteTheRecordAndThePresetIndex) {
  ASSERT_NE(showDialog(), nullptr);
  ASSERT_NE(openBasic(), nullptr);
  struct Case {
    int button, presetBefore;
    uint16_t type, pixelType, bits;
    int presetAfter;
  } cases[] = {{153, 0, 0, 14, 8, 0}, {153, 1, 0, 14, 8, 2}, {154, 1, 2, 1, 8, 1}, {154, 0, 2, 1, 8, 2},
               {155, 0, 4, 1, 1, 2}, {155, 3, 4, 1, 1, 3},  {155, 4, 4, 1, 1, 4}};
  for (const Case& c : cases) {
    theScannerDialog->presetIndex = c.presetBefore;
    click(window, c.button);
    EXPECT_EQ(currentSettings->imageType, c.type) << c.button;
    EXPECT_EQ(currentSettings->pixelType, c.pixelType) << c.button;
    EXPECT_EQ(currentSettings->bitsPerSample, c.bits) << c.button;
    EXPECT_EQ(theScannerDialog->presetIndex, c.presetAfter) << c.button << " " << c.presetBefore;
  }
}

// The halftone index, image type and menu item run in step: index 2 is type 7 and item 2052, and
// index 11 is type 16 and item 2061.
TEST_F(BasicSettingsTest, HalftoneKeepsItsScreenUntilOneIsPicked) {
  ASSERT_NE(showDialog(), nullptr);
  // Written before the panel opens, because the panel takes its halftone index from the record at
  // that point.
  currentSettings->imageType = 7;
  CBasicSettingsDlg* basic = openBasic();
  ASSERT_NE(basic, nullptr);
  EXPECT_EQ(basic->halftoneIndex, 2);
  EXPECT_TRUE(basic->halftoneButton.GetCheck());
  click(window, 156);
  ASSERT_EQ(menusShown.size(), 1u);
  EXPECT_EQ(menusShown[0], 2052u);
  EXPECT_EQ(currentSettings->imageType, 7);
  EXPECT_EQ(currentSettings->bitsPerSample, 1);
  ::SendMessageA(window, WM_COMMAND, 2061, 0);
  EXPECT_EQ(currentSettings->imageType, 16);
  EXPECT_EQ(basic->halftoneIndex, 11);

  click(window, 154);
  click(window, 156);
  // After a change to gray the earlier pick of type 16 is gone, and halftone begins again with
  // index 0, type 5.
  EXPECT_EQ(currentSettings->imageType, 5);
  EXPECT_EQ(theScannerDialog->presetIndex, 2);
}

// Gray leaves the gamma window open; only the change to line art closes it.
TEST_F(BasicSettingsTest, LineArtClosesTheGammaWindow) {
  ASSERT_NE(showDialog(), nullptr);
  ::SendMessageA(dialog, WM_COMMAND, 122, 0);
  ASSERT_NE(theScannerDialog->gammaWindow, nullptr);
  ASSERT_NE(openBasic(), nullptr);
  click(window, 154);
  EXPECT_NE(theScannerDialog->gammaWindow, nullptr);
  click(window, 155);
  EXPECT_EQ(theScannerDialog->gammaWindow, nullptr);
}

// The record is given its values before the window opens, so the check marks show that they were
// read from it. The clicks then have to turn both values round.
TEST_F(BasicSettingsTest, FlipAndInvertToggleAndShowingReadsTheRecord) {
  ASSERT_NE(showDialog(), nullptr);
  currentSettings->flip = 1;
  currentSettings->invert = 0;
  CBasicSettingsDlg* basic = openBasic();
  ASSERT_NE(basic, nullptr);
  EXPECT_TRUE(visible(window, 363));
  EXPECT_FALSE(visible(window, 129));
  EXPECT_EQ(basic->flipButton.GetCheck(), 1);
  EXPECT_EQ(basic->invertButton.GetCheck(), 0);
  click(window, 363);
  click(window, 364);
  EXPECT_EQ(currentSettings->flip, 0);
  EXPECT_EQ(currentSettings->invert, 1);
  EXPECT_EQ(basic->invertButton.GetCheck(), 1);
}

// With the adapter reported missing, a click on negative film must end in a warning, with no menu
// and with the reflective choice still in the record, the buttons and the ini file.
TEST_F(BasicSettingsTest, NegativeFilmWithoutAnAdapterWarnsAndStaysReflective) {
  ASSERT_NE(showDialog(3, 0), nullptr);
  CBasicSettingsDlg* basic = openBasic();
  ASSERT_NE(basic, nullptr);
  EXPECT_TRUE(visible(window, 361));
  EXPECT_FALSE(visible(window, 363));
  EXPECT_EQ(ini("Preference", "Material"), "0");
  ::WritePrivateProfileStringA("Preference", "Material", "0", theIniSettings.GetPath());
  environmentPair[1] = 0;
  boxes.clear();
  click(window, 361);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Warring");
  EXPECT_EQ(boxes[0].text,
            "This Function is not available, please check if your transparency media adopter is connected.");
  EXPECT_EQ(boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_TRUE(menusShown.empty());
  EXPECT_EQ(theScannerDialog->materialFlag, 0);
  EXPECT_EQ(basic->reflectiveSelected, 1);
  EXPECT_EQ(basic->negativeSelected, 0);
  EXPECT_EQ(basic->reflectiveButton.GetCheck(), 1);
  EXPECT_EQ(ini("Preference", "Material"), "0");
}

// Menu items count up from 2503, so item 2505 is brand 2. Both the pick and the way back to
// reflective are written to the ini file at once.
TEST_F(BasicSettingsTest, NegativeFilmWithAnAdapterOffersTheBrands) {
  ASSERT_NE(showDialog(3, 0x20), nullptr);
  CBasicSettingsDlg* basic = openBasic();
  ASSERT_NE(basic, nullptr);
  environmentPair[1] = 1;
  click(window, 361);
  ASSERT_EQ(menusShown.size(), 1u);
  EXPECT_EQ(menusShown[0], 2503u);
  ::SendMessageA(window, WM_COMMAND, 2505, 0);
  EXPECT_EQ(basic->filmBrand, 2);
  EXPECT_EQ(theScannerDialog->materialFlag, 4);
  EXPECT_EQ(ini("Preference", "Material"), "4");
  click(window, 129);
  EXPECT_EQ(theScannerDialog->materialFlag, 0);
  EXPECT_EQ(ini("Preference", "Material"), "0");
}

// A job of 9 bits or more keeps its curve points on the 4096 scale and its
// curve tables at 4096 entries; the type buttons set 8 or 1 bits, so the
// job's curves come onto the 256 scale with it and keep their shape.
using Points = std::vector<std::pair<long, long>>;

Points curvePoints(int c) {
  Points out;
  const CHandleList* list = GetCurveList(*currentSettings, c);
  for (int i = 0; list && i < list->GetCount(); ++i) out.emplace_back(list->GetHandle(i)->x, list->GetHandle(i)->y);
  return out;
}

// Uses the program's own level scaling, so the expected points round just as the job's do.
Points scaled(const Points& points, int from, int to) {
  Points out;
  for (const auto& p : points) out.emplace_back(ScaleCurveLevel(p.first, from, to), ScaleCurveLevel(p.second, from, to));
  return out;
}

// Builds 256 entries for one channel with all tone steps, whatever the job's depth, so that tables
// taken at 12 and at 8 bits can be compared entry by entry.
std::vector<int> toneTable() {
  BYTE table[256];
  BuildToneTable(currentSettings, table, theJobList->GetCurveTables(), ToneStepsAll, 1, 0, 256);
  return std::vector<int>(table, table + 256);
}

// A failed assertion leaves only this helper and the test runs on. One level is allowed for
// rounding.
void expectClose(const std::vector<int>& a, const std::vector<int>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ASSERT_LE(std::abs(a[i] - b[i]), 1) << "tone table at " << i;
}

// Runs both curve modes against the three type buttons, six passes in all, each starting from a
// fresh 12-bit curve.
TEST_F(BasicSettingsTest, TypeButtonsBringADeepJobsCurvesToItsNewDepth) {
  ASSERT_NE(showDialog(), nullptr);
  ASSERT_NE(openBasic(), nullptr);
  const Points deep = {{0, 120}, {1600, 2600}, {4095, 3900}};
  for (int mode : {CURVE_MODE_SEGMENTS, CURVE_MODE_SPLINE}) {
    for (int button : {153, 154, 155}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " button " << button);
      currentSettings->bitsPerSample = 12;
      currentSettings->curveMode = static_cast<int16_t>(mode);
      // The depth was written straight into the record, so the curves are reset to match it before
      // the test's points go in.
      ResetSettingsCurves(currentSettings);
      CHandleList* master = GetCurveList(*currentSettings, 0);
      ASSERT_NE(master, nullptr);
      master->DeleteAll();
      for (const auto& p : deep) master->AddHandle(p.first, p.second);
      // The points were put into the list by hand; the tables are rebuilt from them before the
      // first tone table is taken.
      RebuildCurveTables(currentSettings);
      const std::vector<int> before = toneTable();

      click(window, button);
      ASSERT_LE(currentSettings->bitsPerSample, 8);
      const Points small = scaled(deep, 4096, 256);
      EXPECT_EQ(curvePoints(0), small);
      for (int c = 1; c < 4; ++c) EXPECT_EQ(curvePoints(c), (Points{{0, 0}, {255, 255}})) << c;
      // The 256-entry table goes through the job's points.
      HGLOBAL block = theJobList->GetCurveTables();
      const BYTE* table = static_cast<const BYTE*>(::GlobalLock(block));
      EXPECT_EQ(table[small[1].first], small[1].second);
      EXPECT_EQ(table[255], small[2].second);
      ::GlobalUnlock(block);
      // Line art's tone table is not compared at 1 bit, only after the return to 12 bits.
      if (button != 155) expectClose(toneTable(), before);

      // And back to 12 bits (a preset's record or a job of that depth):
      // the points return to the 4096 scale, the tables to 4096 entries.
      SetSampleDepth(currentSettings, 12);
      // The points come back from the rounded 256-level ones and not from the first deep ones, so
      // the fine part lost on the way down stays lost.
      EXPECT_EQ(curvePoints(0), scaled(small, 256, 4096));
      EXPECT_EQ(curvePoints(1), (Points{{0, 0}, {4095, 4095}}));
      // At 12 bits the entries are 16-bit words; at 8 bits or fewer the same block was read as
      // bytes.
      const WORD* large = static_cast<const WORD*>(::GlobalLock(block));
      EXPECT_EQ(large[4095], ScaleCurveLevel(small[2].second, 256, 4096));
      ::GlobalUnlock(block);
      expectClose(toneTable(), before);
    }
  }
}

}  // namespace
