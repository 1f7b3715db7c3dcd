// Pictures of the settings panels as a user sees them, for a person to
// look at.
#include "AutoSettingsDlg.h"
#include "BasicSettingsDlg.h"
#include "BrightContrastDlg.h"
#include "GammaCurveDlg.h"
#include "HandleList.h"
#include "MemoryCanvas.h"
#include "PanelTestSupport.h"
#include "PreviewStandIn.h"
#include "ScreenShot.h"
#include "ShadowHighlightDlg.h"
#include "ThresholdDlg.h"
#include "ToneCurves.h"

namespace {

class PanelScreenshotTest : public PanelTest {
 protected:
  // The window's client area, drawn as it is now.
  static void shoot(HWND window, const char* name) {
    // Wholly on the screen, where every part is drawn.
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump();
    RECT client;
    ::GetClientRect(window, &client);
    MemoryCanvas canvas(client.right, client.bottom);
    HDC dc = ::GetDC(window);
    ::BitBlt(canvas.dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::ReleaseDC(window, dc);
    EXPECT_FALSE(canvas.untouched());
    EXPECT_TRUE(canvas.saveBmp(screenshotPath(name).c_str()));
  }
};

TEST_F(PanelScreenshotTest, SettingsPanels) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(1200, 0, 0, 1000, 1000);
  currentSettings->brightness[0] = -35;
  currentSettings->contrast[0] = 20;
  shoot(openPanel<CBasicSettingsDlg>(120)->m_hWnd, "panel-basic.bmp");
  shoot(openPanel<CBrightContrastDlg>(126)->m_hWnd, "panel-bright-contrast.bmp");
  shoot(openPanel<CAutoSettingsDlg>(131)->m_hWnd, "panel-auto.bmp");
  // Shadow/Highlight over a colour preview: three overlapping histograms.
  {
    std::vector<BYTE> rgb(256 * 64 * 3);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 256; ++x) {
        BYTE* p = &rgb[static_cast<size_t>((y * 256 + x) * 3)];
        // Sums of scattered terms: smooth humps at different levels.
        const int a = (x * 37 + y * 11) % 61, b = (x * 13 + y * 29) % 67, c = (x * y + 7 * x) % 59;
        p[0] = static_cast<BYTE>(20 + a + b);
        p[1] = static_cast<BYTE>(60 + a + c);
        p[2] = static_cast<BYTE>(110 + b + c);
      }
    auto* preview = static_cast<PreviewStandIn*>(theScannerDialog->Preview());
    preview->SetImage(256, 64, PIXEL_TYPE_RGB, rgb);
    preview->mappedFrame = {0, 0, 256, 64};
    currentSettings->shadow[0] = 20;
    currentSettings->highlight[0] = 230;
    shoot(openPanel<CShadowHighlightDlg>(121)->m_hWnd, "panel-shadow-highlight.bmp");
  }
  // Threshold over a gray preview with a smooth spread of levels.
  greyJob(300, 0, 0, 1000, 1000, 1, IMAGE_TYPE_LINE_ART);
  std::vector<BYTE> pixels(256 * 64);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int x = static_cast<int>(i % 256), y = static_cast<int>(i / 256);
    pixels[i] = static_cast<BYTE>((x * 3 + y * 5 + (x * y) % 37) % 256 * (x + 64) / 320);
  }
  auto* preview = static_cast<PreviewStandIn*>(theScannerDialog->Preview());
  preview->SetImage(256, 64, PIXEL_TYPE_ONE_CHANNEL, pixels);
  preview->mappedFrame = {0, 0, 256, 64};
  shoot(openPanel<CThresholdDlg>(126)->m_hWnd, "panel-threshold.bmp");
  TW_IdentityMsg(nullptr, MSG_CLOSEDS, nullptr);
  // The transparency model's materials.
  ASSERT_NE(showDialog(3, 0x20), nullptr);
  shoot(openPanel<CBasicSettingsDlg>(120)->m_hWnd, "panel-basic-materials.bmp");
}

// The Gamma window with a smooth red curve through four points, and with
// the master gamma set by its marker.
TEST_F(PanelScreenshotTest, GammaCurveWindow) {
  ASSERT_NE(showDialog(), nullptr);
  colourJob(300, 0, 0, 1000, 1000);
  currentSettings->curveMode = CURVE_MODE_SPLINE;
  CHandleList* red = GetCurveList(*currentSettings, 1);
  red->DeleteAll();
  for (const POINT& p : {POINT{0, 20}, POINT{70, 110}, POINT{170, 200}, POINT{255, 240}}) red->AddHandle(p.x, p.y);
  RebuildCurveTables(currentSettings);
  CGammaCurveDlg* gamma = openPanel<CGammaCurveDlg>(122);
  ASSERT_NE(gamma, nullptr);
  HWND window = gamma->m_hWnd;
  click(window, 159);
  shoot(window, "panel-gamma-curve.bmp");
  click(window, 158);
  click(window, 122);
  sendMouse(window, WM_LBUTTONDOWN, 118, 141, MK_LBUTTON);
  sendMouse(window, WM_MOUSEMOVE, 95, 141, MK_LBUTTON);
  sendMouse(window, WM_LBUTTONUP, 95, 141);
  shoot(window, "panel-gamma-value.bmp");
}

}  // namespace
