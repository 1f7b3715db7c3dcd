// The tool windows of the real scanner dialog acting on its real preview:
// a point tool of the Shadow/Highlight window ends however that window
// goes, the Gamma window leaves the curve tables unlocked when it goes, a
// level dragged in the histogram or picked in the preview shows where it
// ends, and the open windows leave each other's controls in sight.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JobList.h"
#include "JobManagerDlg.h"
#include "ModalDriver.h"
#include "PreviewSessionFixture.h"
#include "ShadowHighlightDlg.h"

namespace {

enum : int { IDC_MASTER = 158, IDC_RED = 159, IDC_BLACK_POINT = 189, IDC_WHITE_POINT = 188, IDC_POINTER = 187,
             IDC_RESET = 151, IDC_SHADOW_VALUE = 140, IDC_HIGHLIGHT_VALUE = 141, IDC_HIGHLIGHT_MARKER = 186 };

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
  // Each visible control of each window shows at its centre: the window
  // found there is the control or its own tool window, not another.
  static void expectReachable(const std::vector<ToolWindow*>& windows) {
    for (ToolWindow* w : windows) {
      for (HWND child = ::GetWindow(w->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child)) continue;
        RECT r;
        ::GetWindowRect(child, &r);
        const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        const HWND hit = ::WindowFromPoint(centre);
        EXPECT_EQ(::GetAncestor(hit, GA_ROOT), w->m_hWnd)
            << "control " << ::GetDlgCtrlID(child) << " of template " << windowText(w->m_hWnd) << " at " << centre.x
            << ", " << centre.y;
      }
    }
  }
  // The dialog and its windows gone, for the next screen.
  void closeSession() {
    TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);
    pump();
  }
  static std::string windowText(HWND window) {
    char text[128] = "";
    ::GetWindowTextA(window, text, sizeof text);
    return text;
  }
  // A job chosen in the job manager's list, as a click on its line.
  static void chooseJob(ToolWindow* jobs, int line) {
    HWND list = ::GetDlgItem(jobs->m_hWnd, IDC_JOB_LIST);
    ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    ::SendMessageA(jobs->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_JOB_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    pump();
  }
  // The tool windows of the commands opened in turn, on a screen whose
  // work area is the one given (the placement reads the primary screen's
  // work area as the system keeps it); two jobs to choose from.
  std::vector<ToolWindow*> openToolWindows(const RECT& work, const std::vector<UINT>& commands, const char* shot) {
    RECT saved;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &saved, 0);
    RECT area = work;
    ::SystemParametersInfoA(SPI_SETWORKAREA, 0, &area, 0);
    std::vector<ToolWindow*> windows;
    // The pointer in the screen's corner, where no window opens: no tip
    // comes up over a control.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    if (HWND dialog = openAndShow()) {
      // Centred on the screen, as the dialog starts.
      RECT d;
      ::GetWindowRect(dialog, &d);
      ::SetWindowPos(dialog, nullptr, (work.left + work.right - (d.right - d.left)) / 2,
                     (work.top + work.bottom - (d.bottom - d.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      colourJob(300, 1000, 1000, 3000, 3000);
      theScannerDialog->AddJob(currentSettings);
      for (UINT command : commands) windows.push_back(open(command));
      pump();
      ::RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      pump();
      saveScreenArea(work, screenshotPath(shot));
    }
    ::SystemParametersInfoA(SPI_SETWORKAREA, 0, &saved, 0);
    return windows;
  }

  // The Shadow/Highlight window on its red channel over a prescan of a
  // sheet of one colour, in a colour job; null when any step failed.
  HWND redShadowOverPrescan(uint8_t r, uint8_t g, uint8_t b) {
    if (!loadTestSheet(8.5, 11.0, r, g, b) || !openAndShow()) return nullptr;
    colourJob(300, 1000, 1000, 4000, 4000);
    if (preview().Prescan() != TRUE) return nullptr;
    ToolWindow* shadow = open(121);
    if (!shadow) return nullptr;
    click(shadow->m_hWnd, IDC_RED);
    return shadow->m_hWnd;
  }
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
  HWND w = redShadowOverPrescan(200, 180, 160);
  ASSERT_NE(w, nullptr);
  CPreviewWnd& p = preview();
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

// The tool windows open at once on the two screen sizes the dialog is made
// for: each lies inside the work area, every control of each shows, and
// choosing a job keeps it so. 1280 x 1024 holds all eight; 1024 x 768 the
// six of the settings and jobs (three columns of two).
TEST_F(ScannerDialogToolsTest, TheOpenToolWindowsShowAllTheirControls) {
  // Basic, Brightness/Contrast, Job manager, Shadow/Highlight, Gamma,
  // Auto, Scan information, About.
  const struct {
    RECT work;
    std::vector<UINT> commands;
    const char* shot;
  } screens[] = {
      {{0, 0, 1280, 1024}, {120, 126, 124, 121, 122, 131, 371, 372}, "tool-windows-1280x1024.bmp"},
      {{0, 0, 1024, 768}, {120, 126, 124, 121, 122, 131}, "tool-windows-1024x768.bmp"},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.shot);
    const std::vector<ToolWindow*> windows = openToolWindows(screen.work, screen.commands, screen.shot);
    ASSERT_EQ(windows.size(), screen.commands.size());
    for (ToolWindow* w : windows) {
      ASSERT_NE(w, nullptr);
      RECT r, common;
      w->GetWindowRect(&r);
      EXPECT_TRUE(::IntersectRect(&common, &r, &screen.work) && ::EqualRect(&common, &r)) << windowText(w->m_hWnd);
    }
    expectReachable(windows);
    chooseJob(theScannerDialog->jobWindow, 0);
    ASSERT_EQ(theJobList->GetCurrentIndex(), 0);
    expectReachable(windows);
    closeSession();
  }
}

// The user brings the job manager over Shadow/Highlight and chooses a job:
// the dialog shows Shadow/Highlight again for the new job, without putting
// it back over the job manager's buttons.
TEST_F(ScannerDialogToolsTest, ChoosingAJobLeavesTheJobManagerOverTheWindowsItCovers) {
  ASSERT_NE(openAndShow(), nullptr);
  colourJob(300, 1000, 1000, 3000, 3000);
  theScannerDialog->AddJob(currentSettings);
  ToolWindow* shadow = open(121);
  ToolWindow* jobs = open(124);
  ASSERT_NE(shadow, nullptr);
  ASSERT_NE(jobs, nullptr);
  RECT s;
  shadow->GetWindowRect(&s);
  // The job manager's buttons over the top of Shadow/Highlight.
  ::SetWindowPos(jobs->m_hWnd, nullptr, s.left, s.top - 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::BringWindowToTop(jobs->m_hWnd);
  pump();
  expectReachable({jobs});
  chooseJob(jobs, 0);
  ASSERT_EQ(theJobList->GetCurrentIndex(), 0);
  EXPECT_TRUE(shadow->IsWindowVisible());
  expectReachable({jobs});
  chooseJob(jobs, 1);
  expectReachable({jobs});
}

// The job manager closed, Shadow/Highlight opened where it was, the job
// manager opened again: it does not come back over Shadow/Highlight.
TEST_F(ScannerDialogToolsTest, AToolWindowOpenedAgainWhereAnotherNowLiesIsPlacedAgain) {
  ASSERT_NE(openAndShow(), nullptr);
  colourJob(300, 1000, 1000, 3000, 3000);
  ToolWindow* jobs = open(124);
  ASSERT_NE(jobs, nullptr);
  ::SendMessageA(jobs->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  pump();
  ASSERT_FALSE(jobs->IsWindowVisible());
  RECT closed, s, common;
  jobs->GetWindowRect(&closed);
  ToolWindow* shadow = open(121);
  ASSERT_NE(shadow, nullptr);
  shadow->SetWindowPos(nullptr, closed.left, closed.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  shadow->GetWindowRect(&s);
  ASSERT_TRUE(::IntersectRect(&common, &closed, &s));
  open(124);
  pump();
  RECT opened;
  jobs->GetWindowRect(&opened);
  EXPECT_FALSE(::IntersectRect(&common, &opened, &s));
  expectReachable({jobs, shadow});
}

// A white point picked in the preview shows in the panel at once: value and
// marker, without switching the channel.
TEST_F(ScannerDialogToolsTest, APickedWhitePointShowsInThePanelAtOnce) {
  // The emulated scanner's red of 140 is 132 in the preview.
  HWND w = redShadowOverPrescan(140, 90, 60);
  ASSERT_NE(w, nullptr);
  CPreviewWnd& p = preview();
  ASSERT_EQ(itemText(w, IDC_HIGHLIGHT_VALUE), "255");
  click(w, IDC_WHITE_POINT);
  RECT before;
  ::GetWindowRect(::GetDlgItem(w, IDC_HIGHLIGHT_MARKER), &before);
  const RECT& image = p.imageRect;
  sendMouse(p.m_hWnd, WM_LBUTTONDOWN, image.left + 60, image.top + 60, MK_LBUTTON);
  sendMouse(p.m_hWnd, WM_LBUTTONUP, image.left + 60, image.top + 60, 0);
  ASSERT_EQ(currentSettings->highlight[1], 132);
  EXPECT_EQ(itemText(w, IDC_HIGHLIGHT_VALUE), "132");
  RECT after;
  ::GetWindowRect(::GetDlgItem(w, IDC_HIGHLIGHT_MARKER), &after);
  EXPECT_LT(after.left, before.left);
  ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  saveWindowShot(w, screenshotPath("shadow-highlight-picked.bmp"));
  click(w, IDC_POINTER);
}

// A pick takes the scan's value at the point, not the value the picks
// before it made of the shown image: white then black and black then white
// give the same levels, on the grey ramp and on one colour channel, and a
// dark point below the highlight is never refused.
TEST_F(ScannerDialogToolsTest, PicksTakeTheScansValueWhateverTheirOrder) {
  ASSERT_NE(openAndShow(), nullptr);
  CPreviewWnd& p = preview();
  const struct {
    const char* name;
    bool colour;
    int channelButton, channel;
    SheetPatch light, dark;
  } cases[] = {
      {"grey ramp", false, IDC_MASTER, 0, {1.0, 1.0, 3.0, 3.0, 119, 119, 119}, {4.0, 1.0, 6.0, 3.0, 35, 35, 35}},
      {"red", true, IDC_RED, 1, {1.0, 1.0, 3.0, 3.0, 70, 200, 90}, {4.0, 1.0, 6.0, 3.0, 52, 30, 220}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(loadTestSheet(8.5, 11.0, 255, 255, 255, {c.light, c.dark})) << KestLastError();
    if (c.colour)
      colourJob(300, 1000, 1000, 4000, 4000);
    else
      greyJob(300, 1000, 1000, 4000, 4000);
    ASSERT_EQ(p.Prescan(), TRUE);
    ToolWindow* shadow = open(121);
    ASSERT_NE(shadow, nullptr);
    const HWND w = shadow->m_hWnd;
    click(w, c.channelButton);
    // The patches' centres in the preview, and the prescan's own values there.
    const int dpi = p.fullPage.resolution, bytes = p.fullPage.bytesPerPixel;
    auto centre = [&](const SheetPatch& patch) {
      return POINT{p.imageRect.left + int((patch.left + patch.right) / 2 * dpi),
                   p.imageRect.top + int((patch.top + patch.bottom) / 2 * dpi)};
    };
    auto scanned = [&](POINT at) {
      BYTE v[3] = {};
      EXPECT_TRUE(p.ReadRegion(at.x - p.imageRect.left, at.y - p.imageRect.top, 1, 1, v));
      return int(v[bytes == 3 ? c.channel - 1 : 0]);
    };
    const POINT light = centre(c.light), dark = centre(c.dark);
    const int white = scanned(light), black = scanned(dark);
    ASSERT_LT(black + 10, white);
    for (bool whiteFirst : {true, false}) {
      SCOPED_TRACE(whiteFirst ? "white, then black" : "black, then white");
      click(w, IDC_RESET);
      boxes.clear();
      for (int tool : whiteFirst ? std::vector<int>{IDC_WHITE_POINT, IDC_BLACK_POINT}
                                 : std::vector<int>{IDC_BLACK_POINT, IDC_WHITE_POINT}) {
        click(w, tool);
        const POINT at = tool == IDC_WHITE_POINT ? light : dark;
        sendMouse(p.m_hWnd, WM_MOUSEMOVE, at.x, at.y, 0);
        sendMouse(p.m_hWnd, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
        sendMouse(p.m_hWnd, WM_LBUTTONUP, at.x, at.y, 0);
        pump();
      }
      EXPECT_TRUE(boxes.empty()) << boxes.front().text;
      EXPECT_EQ(currentSettings->highlight[c.channel], white);
      EXPECT_EQ(currentSettings->shadow[c.channel], black);
      EXPECT_EQ(itemText(w, IDC_HIGHLIGHT_VALUE), std::to_string(white));
      EXPECT_EQ(itemText(w, IDC_SHADOW_VALUE), std::to_string(black));
    }
    ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump();
    saveWindowShot(w, screenshotPath(std::string("shadow-highlight-picks-") + (c.colour ? "red" : "grey") + ".bmp"));
    click(w, IDC_POINTER);
    ::SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
  }
}

}  // namespace
