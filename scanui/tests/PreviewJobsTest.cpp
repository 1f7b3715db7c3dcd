// The job manager and the job title dialog opened by the real scanner
// dialog over its real preview: what a change to the jobs leaves on the
// preview, and what the title dialog's thumbnail shows of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <vector>

#include "JobList.h"
#include "JobManagerDlg.h"
#include "JobTitleDlg.h"
#include "ModalDriver.h"
#include "PreviewSessionFixture.h"
#include "TestSheets.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

class PreviewJobsTest : public PreviewSessionTest {
 protected:
  CJobManagerDlg* openJobManager(HWND dialog) {
    ::SendMessageA(dialog, WM_COMMAND, 124, 0);
    return dynamic_cast<CJobManagerDlg*>(theScannerDialog->ToolWindowFor(124));
  }
  static void listCommand(CJobManagerDlg& manager, UINT code) {
    ::SendMessageA(manager, WM_COMMAND, MAKEWPARAM(IDC_JOB_LIST, code),
                   reinterpret_cast<LPARAM>(::GetDlgItem(manager, IDC_JOB_LIST)));
  }
  void setFrame(const RECT& area) {
    currentSettings->frameLeft = static_cast<uint16_t>(area.left);
    currentSettings->frameTop = static_cast<uint16_t>(area.top);
    currentSettings->frameRight = static_cast<uint16_t>(area.right);
    currentSettings->frameBottom = static_cast<uint16_t>(area.bottom);
    preview().SetFrameAreaQuiet(area.left, area.top, area.right, area.bottom);
  }
  // The first dash of each edge that a non-current frame shows: black.
  std::vector<POINT> dashes(const RECT& area) {
    const RECT f = preview().AreaToClient(area);
    return {{f.left + 2, f.top}, {f.left + 12, f.top}, {f.right - 1, f.top + 2}, {f.left, f.bottom - 3}};
  }
};

TEST_F(PreviewJobsTest, DeletingAJobTakesItsFrameOffThePreviewAndLeavesTheOthers) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  const RECT first = {500, 500, 2500, 3000}, second = {3000, 3500, 5500, 6000}, third = {4000, 7000, 7500, 9500};
  setFrame(first);
  theScannerDialog->AddJob(currentSettings);
  setFrame(second);
  theScannerDialog->AddJob(currentSettings);
  setFrame(third);
  ASSERT_EQ(theJobList->GetSize(), 3);
  CJobManagerDlg* manager = openJobManager(dialog);
  ASSERT_NE(manager, nullptr);
  ::RedrawWindow(preview().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  for (const POINT& at : dashes(second)) EXPECT_EQ(shown(at.x, at.y), kBlack) << at.x << "," << at.y;

  // The third (current, last) goes: the first becomes current, the second's
  // frame stays in black dashes and nothing is left of the third's.
  ::SendMessageA(*manager, WM_COMMAND, IDC_JOB_DELETE, 0);
  ASSERT_EQ(theJobList->GetSize(), 2);
  EXPECT_EQ(theJobList->GetCurrentIndex(), 0);
  for (const POINT& at : dashes(third)) EXPECT_EQ(shown(at.x, at.y), kWhite) << at.x << "," << at.y;
  for (const POINT& at : dashes(second)) EXPECT_EQ(shown(at.x, at.y), kBlack) << at.x << "," << at.y;
}

// A sheet of gray patches on white.
const SheetPatch kPatches[] = {{0.5, 0.5, 3.5, 3.0, 40, 40, 40}, {4.5, 0.5, 8.0, 3.0, 120, 120, 120}};

TEST_F(PreviewJobsTest, TheTitleThumbnailShowsThePreviewAsRenderedForTheJob) {
  HWND dialog = openAndShow();
  ASSERT_NE(dialog, nullptr);
  CPreviewWnd& p = preview();
  // The frame lies inside the 120 patch.
  const RECT frame = {5000, 1000, 7500, 2500};
  const struct {
    const char* name;
    int imageType, bits, brightness, threshold;
  } cases[] = {{"line art", IMAGE_TYPE_LINE_ART, 1, 0, 128}, {"brighter gray", IMAGE_TYPE_GRAY, 8, 60, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScanSettings& s = *currentSettings;
    s.imageType = static_cast<uint16_t>(c.imageType);
    s.pixelType = PIXEL_TYPE_ONE_CHANNEL;
    s.bitsPerSample = static_cast<uint16_t>(c.bits);
    s.brightness[0] = static_cast<int16_t>(c.brightness);
    s.threshold = static_cast<int16_t>(c.threshold);
    setFrame(frame);
    // Each prescan feeds the sheet through.
    ASSERT_TRUE(loadTestSheet(8.5, 11.0, 255, 255, 255, std::vector<SheetPatch>(std::begin(kPatches),
                                                                               std::end(kPatches))))
        << KestLastError();
    ASSERT_EQ(p.Prescan(), TRUE);
    // The frame's middle: unprocessed, and as the preview shows it.
    RECT mapped;
    ASSERT_EQ(p.JobFrameToPreview(&mapped, currentSettings), PIXEL_TYPE_ONE_CHANNEL);
    const int x = (mapped.left + mapped.right) / 2, y = (mapped.top + mapped.bottom) / 2;
    BYTE raw = 0;
    ASSERT_TRUE(p.ReadRegion(x, y, 1, 1, &raw));
    EXPECT_NEAR(raw, 120, 16);
    const BYTE* image = static_cast<const BYTE*>(::GlobalLock(p.fullPage.image));
    ASSERT_NE(image, nullptr);
    const BYTE rendered = image[size_t(y) * p.fullPage.width + x];
    ::GlobalUnlock(p.fullPage.image);
    ASSERT_GT(std::abs(int(rendered) - int(raw)), 20);

    CJobManagerDlg* manager = openJobManager(dialog);
    ASSERT_NE(manager, nullptr);
    COLORREF middle = CLR_INVALID;
    ModalDriver driver("Job Title", [&](HWND title) {
      ::UpdateWindow(title);
      RECT r;
      ::GetWindowRect(::GetDlgItem(title, IDC_JOB_THUMBNAIL), &r);
      ::MapWindowPoints(nullptr, title, reinterpret_cast<POINT*>(&r), 2);
      middle = windowPixel(title, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
      ::SendMessageA(title, WM_COMMAND, IDCANCEL, 0);
    });
    listCommand(*manager, LBN_DBLCLK);
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(middle, RGB(rendered, rendered, rendered)) << std::hex << middle;
  }
}

}  // namespace
