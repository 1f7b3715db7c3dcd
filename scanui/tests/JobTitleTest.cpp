/*
 * These tests open the job title dialog by a double click in the job manager and judge it by its
 * pixels, its control texts and what OK or Cancel leaves in the job. Each dialog runs modally, so
 * the checks are handed over as a function that runs inside its loop and ends by closing it. The
 * settings are changed between dialogs, and each new dialog must reflect them. The thumbnail
 * drawing and its placement arithmetic are tested without any dialog, on memory canvases.
 */
#include "JobManagerDlg.h"
#include "JobThumbnail.h"
#include "JobTitleDlg.h"
#include "JobWindowsTestSupport.h"

namespace {

enum Hue { NONE, DARK, RED, GREEN, BLUE };

// Sorts a colour into coarse classes with gaps between them, so that blended text edges and
// backgrounds fall to NONE. For example (200, 30, 30) is RED, while light gray (192, 192, 192)
// fits no class.
Hue hueOf(COLORREF c) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (r < 60 && g < 60 && b < 60) return DARK;
  if (r > 150 && g < 90 && b < 90) return RED;
  if (g > 100 && r < 90 && b < 90) return GREEN;
  if (b > 150 && r < 90 && g < 90) return BLUE;
  return NONE;
}

// The hues drawn at a value place of the dialog.
std::vector<Hue> huesAt(HWND dialog, int id) {
  // GetWindowRect answers in screen coordinates, while GetPixel on the dialog's device context
  // needs client ones, hence the mapping of both corners.
  RECT r;
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // One flag per Hue value, indexed by the enum, so the result has no duplicates and comes in enum
  // order whatever the order of the pixels. A pixel that cannot be read gives CLR_INVALID, whose
  // three components are 255, and so counts as NONE.
  bool seen[5] = {};
  HDC dc = ::GetDC(dialog);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) seen[hueOf(::GetPixel(dc, x, y))] = true;
  ::ReleaseDC(dialog, dc);
  std::vector<Hue> hues;
  // Starting at DARK leaves NONE out, so an empty result means that no text was found there.
  for (int h = DARK; h <= BLUE; ++h)
    if (seen[h]) hues.push_back(static_cast<Hue>(h));
  return hues;
}

class JobTitleTest : public JobWindowsTest {
 protected:
  // Opens the title dialog by a double click on the current line.
  void doubleClick(std::function<void(HWND)> body) {
    // The driver must exist before the message is sent: SendMessage does not return until the
    // modal dialog has ended, and only the driver's timer can run body in the meantime.
    ModalDriver driver("Job Title", std::move(body));
    HWND list = ::GetDlgItem(*manager, IDC_JOB_LIST);
    ::SendMessageA(*manager, WM_COMMAND, MAKEWPARAM(IDC_JOB_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    EXPECT_TRUE(driver.ran());
  }
  std::string line(int i) {
    char text[64] = "";
    manager->JobList().GetText(i, text);
    return text;
  }
  // RDW_UPDATENOW paints before the call returns, so the pixels can be read straight afterwards.
  static void redraw(HWND dialog) { ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

};

TEST_F(JobTitleTest, ValuesFollowTheImageTypeAndChannels) {
  makeJobs(1);
  openManager();
  // A reference to the live settings of the current job, so the assignments between the dialogs
  // below are seen by the next one opened.
  ScanSettings& s = *currentSettings;
  s.imageType = IMAGE_TYPE_GRAY;
  s.pixelType = PIXEL_TYPE_ONE_CHANNEL;
  s.bitsPerSample = 8;
  doubleClick([&](HWND dialog) {
    redraw(dialog);
    for (int id : {224, 228, 232, 236}) EXPECT_EQ(huesAt(dialog, id), std::vector<Hue>({DARK})) << id;
    // The value places run in rows of four from 224: the first of a row is the single value, the
    // next three are the red, green and blue ones. A one-channel gray job fills only 224, 228, 232
    // and 236.
    for (int id = 225; id <= 239; ++id) {
      if (id != 228 && id != 232 && id != 236) {
        EXPECT_TRUE(huesAt(dialog, id).empty()) << id;
      }
    }
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });

  s.imageType = IMAGE_TYPE_COLOUR;
  s.pixelType = PIXEL_TYPE_RGB;
  doubleClick([&](HWND dialog) {
    redraw(dialog);
    EXPECT_TRUE(huesAt(dialog, 224).empty());
    EXPECT_TRUE(huesAt(dialog, 228).empty());
    EXPECT_EQ(huesAt(dialog, 232), std::vector<Hue>({DARK}));
    EXPECT_EQ(huesAt(dialog, 236), std::vector<Hue>({DARK}));
    // The id is 224 + 4 * row + channel, so green in row 2 is 226 + 8 = 234. In the first two rows
    // the single value stays empty for a colour job; in the last two it is drawn beside the
    // channels.
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(huesAt(dialog, 225 + 4 * row), std::vector<Hue>({RED})) << row;
      EXPECT_EQ(huesAt(dialog, 226 + 4 * row), std::vector<Hue>({GREEN})) << row;
      EXPECT_EQ(huesAt(dialog, 227 + 4 * row), std::vector<Hue>({BLUE})) << row;
    }
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });

  s.imageType = IMAGE_TYPE_LINE_ART;
  s.pixelType = PIXEL_TYPE_ONE_CHANNEL;
  s.bitsPerSample = 1;
  doubleClick([&](HWND dialog) {
    redraw(dialog);
    EXPECT_EQ(itemText(dialog, IDC_JOB_BRIGHTNESS_LABEL), "Threshold:");
    EXPECT_TRUE(shown(dialog, IDC_JOB_BRIGHTNESS_LABEL));
    for (int id : {IDC_JOB_CONTRAST_LABEL, IDC_JOB_SHADOW_LABEL, IDC_JOB_HIGHLIGHT_LABEL})
      EXPECT_FALSE(shown(dialog, id)) << id;
    EXPECT_EQ(huesAt(dialog, 224), std::vector<Hue>({DARK}));
    for (int id = 225; id <= 239; ++id) EXPECT_TRUE(huesAt(dialog, id).empty()) << id;
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });

  // The pixel type and the single bit per sample carry over from the line art case, so the image
  // type alone brings the contrast label back.
  s.imageType = 7;  // a halftone
  doubleClick([&](HWND dialog) {
    EXPECT_TRUE(shown(dialog, IDC_JOB_CONTRAST_LABEL));
    EXPECT_FALSE(shown(dialog, IDC_JOB_SHADOW_LABEL));
    EXPECT_FALSE(shown(dialog, IDC_JOB_HIGHLIGHT_LABEL));
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(JobTitleTest, SizeResolutionAndTheDisabledScannerDialog) {
  makeJobs(2);
  openManager();
  // The frame is in thousandths of an inch: 2500 - 500 = 2000 gives 2000 * 2.54 / 1000 = 5.08 cm,
  // and 1000 gives 2.54 cm. A left edge other than zero shows that the width is a difference and
  // not just the right edge.
  currentSettings->frameLeft = 500;
  currentSettings->frameRight = 2500;
  currentSettings->frameTop = 0;
  currentSettings->frameBottom = 1000;
  currentSettings->resolution = 300;
  // Starts as true so that the check after the dialog fails if body never ran.
  bool mainEnabled = true;
  doubleClick([&](HWND dialog) {
    EXPECT_EQ(itemText(dialog, IDC_JOB_WIDTH), "5.08");
    EXPECT_EQ(itemText(dialog, IDC_JOB_HEIGHT), "2.54");
    EXPECT_EQ(itemText(dialog, IDC_JOB_RESOLUTION), "300");
    EXPECT_EQ(itemText(dialog, IDC_JOB_TITLE_EDIT), "Untitled Job2");
    EXPECT_EQ(::SendDlgItemMessageA(dialog, IDC_JOB_TITLE_EDIT, EM_GETLIMITTEXT, 0, 0), 48);
    mainEnabled = ::IsWindowEnabled(*host);
    ::SetDlgItemTextA(dialog, IDC_JOB_TITLE_EDIT, "Never kept");
    ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(mainEnabled);
  EXPECT_TRUE(::IsWindowEnabled(*host));
  EXPECT_STREQ(jobs->GetCurrentJob()->GetTitle(), "Untitled Job2");
  EXPECT_EQ(line(1), "Untitled Job2");
}

TEST_F(JobTitleTest, OkRenamesTheJobItsLineAndItsFile) {
  makeJobs(3);
  openManager();
  // Setting the selection sends no notification, so the message below is what makes the job
  // current. The middle job is used so that a rename landing on a neighbouring line would be
  // noticed.
  manager->JobList().SetCurSel(1);
  ::SendMessageA(*manager, WM_COMMAND, MAKEWPARAM(IDC_JOB_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(::GetDlgItem(*manager, IDC_JOB_LIST)));
  ASSERT_EQ(jobs->GetCurrentIndex(), 1);
  doubleClick([&](HWND dialog) {
    ::SetDlgItemTextA(dialog, IDC_JOB_TITLE_EDIT, "Receipts");
    ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(::IsWindowEnabled(*host));
  EXPECT_EQ(line(0), "Untitled Job1");
  EXPECT_EQ(line(1), "Receipts");
  EXPECT_EQ(line(2), "Untitled Job3");
  EXPECT_EQ(manager->JobList().GetCount(), 3);
  EXPECT_EQ(manager->JobList().GetCurSel(), 1);
  CJobFile* job = jobs->GetJob(1);
  EXPECT_TRUE(job->IsModified());
  ASSERT_EQ(job->Save(), 1);
  const Bytes bytes = TempFolder::readFile(job->GetPath());
  // Has to stop the test on a short file, because the next check reads a terminated string from
  // offset 24.
  ASSERT_GT(bytes.size(), 74u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[24]), "Receipts");
}

// A preview with a colour per quadrant.
std::vector<BYTE> quadrants(int size) {
  const BYTE colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  std::vector<BYTE> pixels(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The two comparisons count as 0 or 1 and form the index: bottom half adds 2, right half
      // adds 1. At size 200, (150, 10) gives 0 * 2 + 1 = 1, green, and (10, 150) gives 2, blue.
      const BYTE* c = colours[(y >= size / 2) * 2 + (x >= size / 2)];
      std::copy(c, c + 3, &pixels[(static_cast<size_t>(y) * size + x) * 3]);
    }
  return pixels;
}

TEST_F(JobTitleTest, ThumbnailFitsTheFrameCentredBetweenGrayBands) {
  makeJobs(1);
  currentSettings->pixelType = PIXEL_TYPE_RGB;
  owner.SetImage(200, 200, PIXEL_TYPE_RGB, quadrants(200));
  // The frame is 100 by 50 and the target 100 by 100, so the scale is 1 and 50 rows stay free.
  // Half of them go above, which puts the picture in rows 45 to 94.
  owner.mappedFrame = {100, 0, 200, 50};  // in the green quadrant, twice as wide as high
  MemoryCanvas canvas(140, 140);
  const RECT target = {20, 20, 120, 120};
  ASSERT_TRUE(DrawJobThumbnail(canvas.dc(), target, owner, *currentSettings));
  const COLORREF gray = RGB(192, 192, 192), green = RGB(0, 255, 0);
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 140; ++x) {
      const COLORREF c = canvas.pixel(x, y);
      const bool inside = x >= 20 && x < 120 && y >= 20 && y < 120;
      if (!inside)
        ASSERT_EQ(c, MemoryCanvas::kUntouched) << x << "," << y;
      else if (y < 45 || y >= 95)
        ASSERT_EQ(c, gray) << x << "," << y;
      else
        ASSERT_EQ(c, green) << x << "," << y;
    }

  // A tall frame over two quadrants: side bands, red above blue.
  owner.mappedFrame = {0, 0, 50, 200};
  MemoryCanvas tall(140, 140);
  ASSERT_TRUE(DrawJobThumbnail(tall.dc(), target, owner, *currentSettings));
  // The frame of 50 by 200 is scaled by 0.5 to 25 by 100 and centred: 20 + 75 / 2 = 57, so it
  // covers columns 57 to 81. Columns 50 and 95 are therefore bands, column 70 is picture, and
  // column 10 lies outside the target.
  EXPECT_EQ(tall.pixel(50, 70), gray);
  EXPECT_EQ(tall.pixel(70, 30), RGB(255, 0, 0));
  EXPECT_EQ(tall.pixel(70, 110), RGB(0, 0, 255));
  EXPECT_EQ(tall.pixel(95, 70), gray);
  EXPECT_EQ(tall.pixel(10, 70), MemoryCanvas::kUntouched);

  // Another pixel type than the settings': nothing is drawn.
  currentSettings->pixelType = PIXEL_TYPE_ONE_CHANNEL;
  MemoryCanvas none(140, 140);
  EXPECT_FALSE(DrawJobThumbnail(none.dc(), target, owner, *currentSettings));
  EXPECT_TRUE(none.untouched());
}

TEST(ThumbnailPlace, ScaleIsTheSmallerRatioAndTheSizeTruncated) {
  // In 100 by 300 the scale is 1/3, the width 33.3 becomes 33 and the left edge (100 - 33) / 2 =
  // 33. In 1000 by 999 the height 99.9 becomes 99, not 100. The 3 by 3 case shows that small
  // frames are enlarged.
  struct Case {
    int frameWidth, frameHeight;
    RECT place;
  } cases[] = {{200, 100, {0, 25, 100, 75}}, {100, 300, {33, 0, 66, 100}}, {3, 3, {0, 0, 100, 100}},
               {1000, 999, {0, 0, 100, 99}}};
  for (const Case& c : cases) {
    const RECT r = ThumbnailPlace(RECT{0, 0, 100, 100}, c.frameWidth, c.frameHeight);
    EXPECT_EQ(r.left, c.place.left) << c.frameWidth << "x" << c.frameHeight;
    EXPECT_EQ(r.top, c.place.top) << c.frameWidth << "x" << c.frameHeight;
    EXPECT_EQ(r.right, c.place.right) << c.frameWidth << "x" << c.frameHeight;
    EXPECT_EQ(r.bottom, c.place.bottom) << c.frameWidth << "x" << c.frameHeight;
  }
}

}  // namespace
