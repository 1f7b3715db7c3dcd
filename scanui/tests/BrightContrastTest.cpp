#include "BrightContrastDlg.h"

#include "PanelTestSupport.h"
#include "PreviewStandIn.h"

namespace {

enum : int { BRIGHT_PLUS1 = 175, BRIGHT_MINUS1 = 176, BRIGHT_PLUS10 = 177, BRIGHT_MINUS10 = 178,
             CONTRAST_PLUS1 = 179, CONTRAST_MINUS10 = 182 };
// The digit bitmaps are numbered in order, so IDB_DIGIT + 7 is the picture of a 7 and the minus
// sign comes right after the 9.
enum : UINT { IDB_MINUS_SIGN = 360, IDB_DIGIT = 350 };

class BrightContrastTest : public PanelTest {
 protected:
  CBrightContrastDlg* openBC() {
    CBrightContrastDlg* bc = openPanel<CBrightContrastDlg>(126);
    if (bc) window = bc->m_hWnd;
    // Lets the window paint, because showsBitmap() looks at what is drawn in it.
    pump();
    return bc;
  }
  PreviewStandIn& preview() { return *static_cast<PreviewStandIn*>(theScannerDialog->Preview()); }
  HWND window = nullptr;
};

// A step that would pass the limit stops on it: 95 + 10 gives 100, not 105. The master entry must
// stay 0 while green is edited.
TEST_F(BrightContrastTest, StepsStayWithinPlusMinusHundredOnTheSelectedChannel) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  CBrightContrastDlg* bc = openBC();
  ASSERT_NE(bc, nullptr);
  EXPECT_EQ(bc->GetChannelMode(), 0);
  EXPECT_EQ(bc->masterButton.GetCheck(), 1);
  click(window, 160);  // green
  EXPECT_EQ(bc->GetChannelMode(), 2);
  EXPECT_EQ(bc->greenButton.GetCheck(), 1);
  EXPECT_EQ(bc->masterButton.GetCheck(), 0);
  struct Case {
    int from, button, to;
  } cases[] = {{95, BRIGHT_PLUS10, 100}, {100, BRIGHT_PLUS1, 100}, {-100, BRIGHT_MINUS1, -100},
               {-95, BRIGHT_MINUS10, -100}, {5, BRIGHT_MINUS10, -5}, {0, BRIGHT_MINUS1, -1}};
  for (const Case& c : cases) {
    currentSettings->brightness[2] = static_cast<int16_t>(c.from);
    theScannerDialog->presetIndex = 0;
    // A step may make several preview calls, so the test asks only that there are more than before
    // and that the last is a refresh.
    const size_t refreshes = preview().calls.size();
    step(window, c.button);
    EXPECT_EQ(currentSettings->brightness[2], c.to) << c.from << " " << c.button;
    EXPECT_EQ(currentSettings->brightness[0], 0);
    EXPECT_EQ(theScannerDialog->presetIndex, 2);
    EXPECT_GT(preview().calls.size(), refreshes);
    EXPECT_EQ(preview().calls.back(), "Refresh");
  }
  // -5 shows with its minus sign, the ones digit in the last place.
  EXPECT_TRUE(showsBitmap(window, IDB_MINUS_SIGN, bc->digitX[0], bc->brightnessBox.top));
  // The last case stepped from 0 to -1, so the digit looked for is a 1.
  EXPECT_TRUE(showsBitmap(window, IDB_DIGIT + 1, bc->digitX[3], bc->brightnessBox.top));
  currentSettings->contrast[2] = 5;
  step(window, CONTRAST_MINUS10);
  EXPECT_EQ(currentSettings->contrast[2], -5);
  EXPECT_TRUE(showsBitmap(window, IDB_MINUS_SIGN, bc->digitX[0], bc->contrastBox.top));
  EXPECT_TRUE(showsBitmap(window, IDB_DIGIT + 5, bc->digitX[3], bc->contrastBox.top));
}

// The press and two repeats raise the contrast to 3. The index is zeroed after the press, so only
// a repeat could change it again.
TEST_F(BrightContrastTest, RepeatsStepAndRenderWithoutTouchingThePreset) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  ASSERT_NE(openBC(), nullptr);
  HWND plus = ::GetDlgItem(window, CONTRAST_PLUS1);
  ::SendMessageA(plus, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  theScannerDialog->presetIndex = 0;
  ::SendMessageA(window, WM_TIMER, SPIN_REPEAT_TIMER, 0);
  ::SendMessageA(window, WM_TIMER, SPIN_REPEAT_TIMER, 0);
  ::SendMessageA(plus, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(currentSettings->contrast[0], 3);
  EXPECT_EQ(theScannerDialog->presetIndex, 0);
}

// The arrays have a fifth entry that the reset must leave alone; it holds 14 and -24 here.
TEST_F(BrightContrastTest, ResetClearsTheFourChannelsOnly) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  for (int c = 0; c < 5; ++c) {
    currentSettings->brightness[c] = static_cast<int16_t>(10 + c);
    currentSettings->contrast[c] = static_cast<int16_t>(-20 - c);
  }
  CBrightContrastDlg* bc = openBC();
  ASSERT_NE(bc, nullptr);
  // With red selected, the check over four channels shows that the reset does not stop at the
  // current one.
  click(window, 159);  // red
  theScannerDialog->presetIndex = 3;
  click(window, 151);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(currentSettings->brightness[c], 0);
    EXPECT_EQ(currentSettings->contrast[c], 0);
  }
  EXPECT_EQ(currentSettings->brightness[4], 14);
  EXPECT_EQ(currentSettings->contrast[4], -24);
  EXPECT_EQ(theScannerDialog->presetIndex, 3);
  EXPECT_EQ(preview().calls.back(), "Refresh");
  EXPECT_TRUE(showsBitmap(window, IDB_DIGIT, bc->digitX[3], bc->brightnessBox.top));
  EXPECT_TRUE(showsBitmap(window, IDB_DIGIT, bc->digitX[3], bc->contrastBox.top));
}

// A gray job edits the master entry, yet the master button shows no check mark and the mode reads
// 0x80 instead of a channel number.
TEST_F(BrightContrastTest, AGrayJobShowsTheMasterWithTheChannelButtonsDisabled) {
  ASSERT_NE(showDialog(), nullptr);
  greyJob(300, 0, 0, 1000, 1000);
  currentSettings->brightness[0] = 7;
  // A different value in the red entry would reveal a step or a display that used the wrong
  // channel.
  currentSettings->brightness[1] = 9;
  CBrightContrastDlg* bc = openBC();
  ASSERT_NE(bc, nullptr);
  EXPECT_EQ(bc->GetChannelMode(), 0x80);
  EXPECT_EQ(bc->currentChannelButton, &bc->masterButton);
  EXPECT_EQ(bc->masterButton.GetCheck(), 0);
  for (int id = 158; id <= 161; ++id) EXPECT_FALSE(enabled(window, id)) << id;
  EXPECT_TRUE(showsBitmap(window, IDB_DIGIT + 7, bc->digitX[3], bc->brightnessBox.top));
  step(window, BRIGHT_PLUS1);
  EXPECT_EQ(currentSettings->brightness[0], 8);
  EXPECT_EQ(currentSettings->brightness[1], 9);

  // Colour again, through the Basic panel's path: the channel buttons come back.
  currentSettings->imageType = IMAGE_TYPE_COLOUR;
  currentSettings->pixelType = PIXEL_TYPE_RGB;
  // Tells the open window about the type, which was written straight into the record.
  theScannerDialog->RefreshToolWindows();
  EXPECT_EQ(bc->GetChannelMode(), 0);
  for (int id = 158; id <= 161; ++id) EXPECT_TRUE(enabled(window, id)) << id;
  EXPECT_EQ(bc->masterButton.GetCheck(), 1);
}

// The image type changed in the Basic settings window while this window
// was closed: showing it again fits it to the type, and a gray job's steps
// edit the master, whatever channel colour had.
TEST_F(BrightContrastTest, ShowingAgainFollowsATypeChangedWhileHidden) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  CBrightContrastDlg* bc = openBC();
  ASSERT_NE(bc, nullptr);
  click(window, 159);  // red
  ::SendMessageA(window, WM_CLOSE, 0, 0);
  pump();
  ASSERT_FALSE(::IsWindowVisible(window));
  // Only the handle is needed for the clicks, so the plain ToolWindow type will do.
  HWND basic = openPanel<ToolWindow>(120)->m_hWnd;
  click(basic, 154);  // gray
  ASSERT_EQ(currentSettings->imageType, IMAGE_TYPE_GRAY);
  // Closing only hides the window. The same object comes back and still knows that red was
  // selected.
  ASSERT_EQ(openBC(), bc);
  for (int id = 158; id <= 161; ++id) EXPECT_FALSE(enabled(window, id)) << id;
  step(window, BRIGHT_PLUS1);
  EXPECT_EQ(currentSettings->brightness[0], 1);
  EXPECT_EQ(currentSettings->brightness[1], 0);

  ::SendMessageA(window, WM_CLOSE, 0, 0);
  pump();
  click(basic, 153);  // colour
  ASSERT_EQ(openBC(), bc);
  for (int id = 158; id <= 161; ++id) EXPECT_TRUE(enabled(window, id)) << id;
  step(window, BRIGHT_PLUS1);
  // Back in colour, the step goes to red again, the channel chosen before the job turned gray.
  EXPECT_EQ(currentSettings->brightness[1], 1);
  EXPECT_EQ(bc->redButton.GetCheck(), 1);
}

}  // namespace
