// One step of a curve drag in the Gamma window (the mouse moves: the curve
// and points are erased, the table is rebuilt, grid, curve and points are
// drawn again) on a curve of 64 points against the same step on a curve of
// 2 points, for the smooth and the segmented curve. Prints the ratios.
#include <cstdio>
#include <string>

#include "BenchFigures.h"
#include "GammaCurveDlg.h"
#include "IniSettings.h"
#include "JobList.h"
#include "ToneCurves.h"
#include "WinApp.h"

namespace {

const int kSteps = 50;

// A client x whose curve x lies strictly between lo and hi.
int clientXBetween(const CGammaCurveDlg& window, LONG lo, LONG hi) {
  for (int x = window.graph.left; x <= window.graph.right; ++x) {
    const LONG cx = window.ClientToCurve(POINT{x, window.graph.top}, 0, 255, 0, 255).x;
    if (cx > lo && cx < hi) return x;
  }
  return window.graph.left;
}

// Milliseconds of one move step while a point of an n-point curve is
// dragged up and down in its column (so it never leaves the curve). The
// list's hit test adds no point to 64, so the 64th is the one the press
// adds: 62 points 3 apart, the last at 255, and the press in the gap.
BenchFigure dragStep(CGammaCurveDlg& window, int mode, int n) {
  currentSettings->curveMode = static_cast<int16_t>(mode);
  CHandleList* list = GetCurveList(*currentSettings, 0);
  list->DeleteAll();
  if (n > 2)
    for (int i = 0; i < n - 2; ++i) list->AddHandle(i * 3, i * 3);
  else
    list->AddHandle(0, 0);
  list->AddHandle(255, 255);
  RebuildCurveTables(currentSettings);
  window.RedrawForMode();
  HWND w = window.m_hWnd;
  const RECT& g = window.graph;
  // The end point of 2, a new point in the gap of 63.
  const int x = n > 2 ? clientXBetween(window, 3 * (n - 3) + 12, 255 - 12) : g.right;
  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, (g.top + g.bottom) / 2));
  if (!window.draggedPoint || window.CurrentList()->GetCount() != n)
    std::fprintf(stderr, "bench: the press did not pick up a point of %d\n", n);
  int step = 0;
  const BenchFigure figure = benchRuns(7, [&] {
    const auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i, ++step)
      ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, g.top + 10 + (step * 7) % (g.bottom - g.top - 20)));
    return benchMsSince(t) / kSteps;
  });
  if (window.CurrentList()->GetCount() != n) std::fprintf(stderr, "bench: the dragged point left the curve\n");
  ::SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, g.top + 10));
  return figure;
}

}  // namespace

int main() {
  char windows[MAX_PATH], temp[MAX_PATH];
  ::GetWindowsDirectoryA(windows, MAX_PATH);
  // The window's template and pictures, without the library's start-up.
  HMODULE engine = ::LoadLibraryExA((std::string(windows) + "\\twain_32\\kest\\VEMOEZ32.dll").c_str(), nullptr,
                                    DONT_RESOLVE_DLL_REFERENCES);
  if (!engine) {
    std::fprintf(stderr, "bench: no engine library installed\n");
    return 1;
  }
  AfxSetResourceHandle(engine);
  ::GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "gamma_bench";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  theIniSettings = CIniSettings((folder + "\\kest32.ini").c_str());
  theIniSettings.SetWorkPath((folder + "\\").c_str());
  theJobList = new CJobList;
  if (!theJobList->GetCurrentJob()) {
    std::fprintf(stderr, "bench: no job\n");
    return 1;
  }
  currentSettings = theJobList->GetCurrentJob()->GetSettings();
  currentSettings->imageType = IMAGE_TYPE_COLOUR;
  currentSettings->pixelType = PIXEL_TYPE_RGB;
  currentSettings->bitsPerSample = 8;

  CGammaCurveDlg* window = new CGammaCurveDlg(nullptr);
  if (!window->Exists()) {
    std::fprintf(stderr, "bench: no window\n");
    return 1;
  }
  window->MoveTo(0, 0, FALSE);
  window->ShowWindow(SW_SHOWNA);
  std::printf("Gamma window: one move step of a curve drag\n");
  const struct {
    int mode;
    const char* name;
  } modes[] = {{CURVE_MODE_SPLINE, "smooth"}, {CURVE_MODE_SEGMENTS, "segmented"}};
  for (const auto& m : modes) {
    const BenchFigure many = dragStep(*window, m.mode, 64);
    const BenchFigure two = dragStep(*window, m.mode, 2);
    char what[96];
    std::snprintf(what, sizeof what, "%s curve, 64 points", m.name);
    printFigure(what, many);
    std::snprintf(what, sizeof what, "%s curve, 2 points", m.name);
    printFigure(what, two);
    std::snprintf(what, sizeof what, "%s: 64 points / 2 points", m.name);
    // Goal: the step's cost does not grow with the points by more than
    // the drawing of their squares; the curve's 255 lines dominate.
    printRatio(what, many, two, 3.0);
  }
  delete window;
  delete theJobList;
  theJobList = nullptr;
  currentSettings = nullptr;
  return 0;
}
