#include "BasicSettingsDlg.h"

#include "Counter.h"
#include "PanelTestSupport.h"

namespace {

std::vector<UINT> menusShown;  // the checked item of each menu shown

void recordMenu(HMENU popup, int, int, HWND) {
  for (int i = 0; i < ::GetMenuItemCount(popup); ++i)
    if (::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
      menusShown.push_back(::GetMenuItemID(popup, i));
}

class BasicSettingsTest : public PanelTest {
 protected:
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
    for (int i = 0; i < 400 && theCounter->timerId; ++i)
      ::SendMessageA(theCounter->m_hWnd, WM_TIMER, COUNTER_TIMER, 0);
  }
  HWND window = nullptr;
};

TEST_F(BasicSettingsTest, ResolutionStepsStayWithinOneAndTheMaximum) {
  ASSERT_NE(showDialog(), nullptr);
  CBasicSettingsDlg* basic = openBasic();
  ASSERT_NE(basic, nullptr);
  ASSERT_EQ(capabilityRecord.maxResolution, 4800);
  struct Case {
    int from, button, to;
  } cases[] = {{4750, 164, 4800}, {4800, 162, 4800}, {4800, 164, 4800}, {50, 165, 1},
               {1, 163, 1},       {300, 162, 301},   {300, 165, 200},   {1000, 163, 999}};
  for (const Case& c : cases) {
    theCounter->SetValue(c.from);
    theScannerDialog->presetIndex = 0;
    step(window, c.button);
    EXPECT_EQ(currentSettings->resolution, c.to) << c.from << " " << c.button;
    EXPECT_EQ(theScannerDialog->presetIndex, 2);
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
  theScannerDialog->presetIndex = 0;
  ::SendMessageA(window, WM_TIMER, SPIN_REPEAT_TIMER, 0);
  ::SendMessageA(window, WM_TIMER, SPIN_REPEAT_TIMER, 0);
  ::SendMessageA(plus, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(currentSettings->resolution, 303);
  EXPECT_EQ(theScannerDialog->presetIndex, 0);
}

TEST_F(BasicSettingsTest, OneDigitFewerClearsTheThousandsCellBeforeDrawing) {
  ASSERT_NE(showDialog(), nullptr);
  CBasicSettingsDlg* basic = openBasic();
  ASSERT_NE(basic, nullptr);
  pump();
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

TEST_F(BasicSettingsTest, HalftoneKeepsItsScreenUntilOneIsPicked) {
  ASSERT_NE(showDialog(), nullptr);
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
  EXPECT_EQ(currentSettings->imageType, 5);
  EXPECT_EQ(theScannerDialog->presetIndex, 2);
}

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

}  // namespace
