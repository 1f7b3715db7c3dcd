// What the scanner windows' tests share: the engine library's resources,
// a host window that plays the owner of the controls under test, and
// comparisons of drawn pixels with the library's bitmaps.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "MemoryCanvas.h"
#include "ScanMessages.h"
#include "ScanWindowLinks.h"
#include "Wnd.h"

// A top-level window that owns the controls of a test: it records the
// function button's codes, the steps, marker moves and paper-length
// displays asked of it.
class HostWindow : public CWnd, public StepOwner, public MarkerOwner, public PaperLengthOwner {
 public:
  HostWindow() {
    CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE)),
             "Scanner windows test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10, nullptr,
             nullptr);
  }

  void StepPressed() override { ++steps; }
  void MoveMarker(int x, int y) override { markerMoves.push_back({x, y}); }
  int ImageBottom() override { return imageBottom; }
  void ShowPaperLength() override { ++paperLengthShown; }

  std::vector<WPARAM> funCodes;
  int steps = 0;
  std::vector<POINT> markerMoves;
  int imageBottom = 0;
  int paperLengthShown = 0;

 protected:
  LRESULT OnFunButton(WPARAM code, LPARAM) {
    funCodes.push_back(code);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// Links to stand-ins of the windows built later, recording what they are
// asked; registered for the fixture's lifetime.
struct RecordingLinks : MainDialogLink, ResolutionLink, PreviewLink {
  void UpdateScanInfo() override { ++scanInfoUpdates; }
  void ShowResolution(int dpi) override { shownResolutions.push_back(dpi); }
  void Refresh() override { ++previewRefreshes; }
  void ResolutionSettled() override { ++settledResolutions; }

  int scanInfoUpdates = 0;
  std::vector<int> shownResolutions;
  int previewRefreshes = 0;
  int settledResolutions = 0;
};

class ScanUiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scanWindowLinks = {};
  }
  void TearDown() override {
    scanWindowLinks = {};
    EngineTest::TearDown();
  }

  // Draws bitmap id into a fresh canvas of its own size.
  static bool loadPicture(UINT id, std::unique_ptr<MemoryCanvas>& out);
  // Whether the pixels at (x, y) of dc equal bitmap id's.
  static bool showsBitmap(HDC dc, UINT id, int x, int y);
  static SIZE bitmapSize(UINT id);
};

// The host of every test, made once: hiding or destroying a top-level
// window makes Wine wait up to 2 seconds for a window manager, which the
// test display does not run. Placed, active and with empty records.
HostWindow* sharedHost(int x, int y, int width, int height);

// A child window's id, text and client size.
inline void expectChild(HWND window, int id, const char* text, int width, int height) {
  EXPECT_EQ(::GetDlgCtrlID(window), id);
  char actual[64] = "";
  ::GetWindowTextA(window, actual, sizeof actual);
  EXPECT_STREQ(actual, text);
  RECT r;
  ::GetClientRect(window, &r);
  EXPECT_EQ(r.right, width);
  EXPECT_EQ(r.bottom, height);
}

// Sends a mouse message with client coordinates.
inline LRESULT sendMouse(HWND window, UINT message, int x, int y, WPARAM keys = 0) {
  return ::SendMessageA(window, message, keys, MAKELPARAM(x, y));
}

// Puts the cursor on a client point of window.
inline POINT cursorTo(HWND window, int x, int y) {
  POINT p = {x, y};
  ::ClientToScreen(window, &p);
  ::SetCursorPos(p.x, p.y);
  return p;
}
