// The tool windows of the real scanner dialog acting on its real preview:
// a point tool of the Shadow/Highlight window ends however that window
// goes, the Gamma window leaves the curve tables unlocked when it goes, and
// a level dragged in the histogram shows in the preview where the drag ends.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "JobList.h"
#include "PreviewSessionFixture.h"
#include "ShadowHighlightDlg.h"

namespace {

enum : int { IDC_RED = 159, IDC_BLACK_POINT = 189, IDC_POINTER = 187 };
enum : int { PREVIEW_TOOL_BLACK = 7 };

class ScannerDialogToolsTest : public PreviewSessionTest {
 protected:
  ToolWindow* open(UINT command) {
    ::SendMessageA(theScannerDialog->m_hWnd, WM_COMMAND, command, 0);
    return theScannerDialog->ToolWindowFor(command);
  }
  static void click(HWND window, int id) {
    ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
  }
  static void pump() { pumpUntil([] { return false; }, 30); }
  static UINT lockCount(HGLOBAL block) { return ::GlobalFlags(block) & GMEM_LOCKCOUNT; }
  // The preview's rendered pixels.
  std::vector<BYTE> rendered() {
    const PreviewImageRecord& r = preview().fullPage;
    const size_t bytes = size_t(r.width) * r.height * r.bytesPerPixel;
    const BYTE* p = static_cast<const BYTE*>(::GlobalLock(r.image));
    std::vector<BYTE> out(p, p + bytes);
    ::GlobalUnlock(r.image);
    return out;
  }
};

// The close box, Escape, Enter and a plain hide all give the preview back
// its frame tool: the next drag over the preview draws a frame and leaves
// the black point alone.
TEST_F(ScannerDialogToolsTest, APointToolEndsHoweverTheShadowWindowGoes) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  const struct {
    const char* name;
    std::function<void(HWND)> close;
  } ways[] = {
      {"close box", [](HWND w) { ::SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Escape", [](HWND w) { ::SendMessageA(w, WM_COMMAND, IDCANCEL, 0); }},
      {"Enter", [](HWND w) { ::SendMessageA(w, WM_COMMAND, IDOK, 0); }},
      {"hidden", [](HWND w) {
         ::SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    colourJob(300, 1000, 1000, 3000, 3000);
    p.SetFrameArea(1000, 1000, 3000, 3000);
    ToolWindow* shadow = open(121);
    ASSERT_NE(shadow, nullptr);
    click(shadow->m_hWnd, IDC_RED);
    click(shadow->m_hWnd, IDC_BLACK_POINT);
    ASSERT_EQ(p.tool, PREVIEW_TOOL_BLACK);
    way.close(shadow->m_hWnd);
    pump();
    EXPECT_FALSE(shadow->IsWindowVisible());
    EXPECT_EQ(p.tool, TOOL_FRAME);

    const RECT before = settingsFrame();
    const int16_t shadowBefore = currentSettings->shadow[1];
    const RECT& image = p.imageRect;
    drag(POINT{image.left + 100, image.top + 150}, POINT{image.left + 150, image.top + 220});
    EXPECT_EQ(currentSettings->shadow[1], shadowBefore);
    const RECT after = settingsFrame();
    EXPECT_FALSE(::EqualRect(&before, &after));
  }
}

TEST_F(ScannerDialogToolsTest, TheGammaWindowClosedByItsCloseBoxUnlocksTheCurveTables) {
  ASSERT_NE(openAndShow(), nullptr);
  colourJob(300, 1000, 1000, 3000, 3000);
  HGLOBAL block = theJobList->GetCurveTables();
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(lockCount(block), 0u);
  ToolWindow* gamma = open(122);
  ASSERT_NE(gamma, nullptr);
  EXPECT_GT(lockCount(block), 0u);
  ::SendMessageA(gamma->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  pump();
  EXPECT_FALSE(gamma->IsWindowVisible());
  EXPECT_EQ(lockCount(block), 0u);
  open(122);
  EXPECT_GT(lockCount(block), 0u);
}

// The black point dragged along the histogram: the preview is rendered
// with the level where the drag ends, as a fresh rendering shows it.
TEST_F(ScannerDialogToolsTest, AHistogramDragShowsItsEndInThePreview) {
  loadSheet(8.5, 11.0, 200, 180, 160);
  ASSERT_NE(openAndShow(), nullptr);
  colourJob(300, 1000, 1000, 4000, 4000);
  CPreviewWnd& p = preview();
  ASSERT_EQ(p.Prescan(), TRUE);
  ToolWindow* shadow = open(121);
  ASSERT_NE(shadow, nullptr);
  HWND w = shadow->m_hWnd;
  click(w, IDC_RED);
  click(w, IDC_BLACK_POINT);
  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(26 + 30, 120));
  const int pressed = currentSettings->shadow[1];
  ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(26 + 80, 120));
  ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(26 + 120, 120));
  ::SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(26 + 120, 120));
  ASSERT_GT(currentSettings->shadow[1], pressed);
  const std::vector<BYTE> shown = rendered();
  p.Refresh(0);
  EXPECT_EQ(shown, rendered());
  click(w, IDC_POINTER);
}

}  // namespace
