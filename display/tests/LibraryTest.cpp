// The deployed VISPA32.dll, reached by ordinal as the engine reaches it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DisplayExports.h"
#include "MemoryCanvas.h"
#include "ProcessMemory.h"

namespace {

// GetProcAddress hands out a generic entry; void (*)() converts to any other.
template <typename Proc>
Proc entryAs(FARPROC entry) {
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(entry));
}

// Loads the library for the lifetime of the object. The three entry pointers lead into the loaded
// module, so they must not be called after the object is gone.
class Vispa32 {
 public:
  Vispa32() {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    path_ = std::string(windows) + "\\twain_32\\kest\\VISPA32.dll";
    module_ = LoadLibraryA(path_.c_str());
    // The entries stay null when the library is not found; loaded() then reports false, and each
    // test checks it before calling anything.
    if (!module_) return;
    prepare = entryAs<WinADisplayImgProc>(ordinal(DISPLAY_ORDINAL_PREPARE));
    draw = entryAs<WinBDisplayImgProc>(ordinal(DISPLAY_ORDINAL_DRAW));
    finish = entryAs<WinCDisplayImgProc>(ordinal(DISPLAY_ORDINAL_FINISH));
  }
  ~Vispa32() {
    if (module_) FreeLibrary(module_);
  }
  bool loaded() const { return module_ && prepare && draw && finish; }
  HMODULE module() const { return module_; }
  const std::string& path() const { return path_; }

  WinADisplayImgProc prepare = nullptr;
  WinBDisplayImgProc draw = nullptr;
  WinCDisplayImgProc finish = nullptr;

 private:
  // MAKEINTRESOURCEA puts the number in the low word of the name pointer, which is how
  // GetProcAddress tells an ordinal from a name.
  FARPROC ordinal(WORD n) const { return GetProcAddress(module_, MAKEINTRESOURCEA(n)); }
  std::string path_;
  HMODULE module_ = nullptr;
};

const COLORREF kBars[8] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 255),
                           RGB(0, 255, 0),     RGB(255, 0, 255), RGB(255, 0, 0),
                           RGB(0, 0, 255),     RGB(0, 0, 0)};

// A 64 by 48 chart: eight colour bars over a grey ramp, one black pixel frame.
constexpr int kChartWidth = 64, kChartHeight = 48;
// The frame is decided first and wins over bars and ramp. Rows 1 to 23 show the bars, each 8
// pixels wide, and rows 24 to 46 the ramp.
COLORREF chartPixel(int x, int y) {
  if (x == 0 || y == 0 || x == kChartWidth - 1 || y == kChartHeight - 1) return RGB(0, 0, 0);
  if (y < kChartHeight / 2) return kBars[x / 8];
  // The frame takes the ends of the ramp, so the levels shown run from 255 / 63 = 4 at x = 1 to 62
  // * 255 / 63 = 250 at x = 62.
  int level = x * 255 / (kChartWidth - 1);
  return RGB(level, level, level);
}

// Gives the chart as the prepare call takes it: top row first, red, green and blue for each pixel,
// no padding, 64 * 48 * 3 = 9216 bytes.
std::vector<uint8_t> chartLines() {
  std::vector<uint8_t> lines;
  for (int y = 0; y < kChartHeight; ++y)
    for (int x = 0; x < kChartWidth; ++x) {
      COLORREF c = chartPixel(x, y);
      lines.insert(lines.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  return lines;
}

}  // namespace

// Resolves each entry a second time by name and expects the same address, so neither an ordinal
// nor a name can move without a failure.
TEST(Vispa32, ExportsItsThreeEntriesByOrdinalUnderPlainNames) {
  Vispa32 library;
  ASSERT_TRUE(library.loaded()) << library.path();
  EXPECT_EQ(library.prepare,
            entryAs<WinADisplayImgProc>(GetProcAddress(library.module(), "WinADisplayImg")));
  EXPECT_EQ(library.draw,
            entryAs<WinBDisplayImgProc>(GetProcAddress(library.module(), "WinBDisplayImg")));
  EXPECT_EQ(library.finish,
            entryAs<WinCDisplayImgProc>(GetProcAddress(library.module(), "WinCDisplayImg")));
}

TEST(Vispa32, DrawReleasesThePreparedBitmap) {
  Vispa32 library;
  ASSERT_TRUE(library.loaded()) << library.path();
  MemoryCanvas canvas(16, 16);
  POINT origin{0, 0}, scroll{0, 0};
  RECT destination{0, 0, 16, 16};

  // One large image: its 12 MB are held from the prepare to the draw.
  {
    const int side = 2048;
    std::vector<uint8_t> lines(static_cast<size_t>(side) * side * 3, 0x5A);
    // Read after the source lines are allocated, so their own 12 MB do not count as growth. The
    // limits of 10 MB and 2 MB leave room for other allocations of the process.
    const SIZE_T idle = committedBytes();
    ASSERT_EQ(library.prepare(24, side, side, lines.data()), 1);
    EXPECT_GT(committedBytes(), idle + 10 * 1024 * 1024);
    library.draw(canvas.dc(), &origin, &scroll, &destination, 1);
    library.finish();
    EXPECT_LT(committedBytes(), idle + 2 * 1024 * 1024);
  }

  // A thousand paints of 192 KB each: a bitmap kept per paint would add 190 MB.
  const int width = 256, height = 256;
  std::vector<uint8_t> lines(static_cast<size_t>(width) * height * 3, 0x5A);
  auto cycle = [&] {
    // A failed assertion here returns from the lambda only; the loops below go on with the next
    // cycle.
    ASSERT_EQ(library.prepare(24, width, height, lines.data()), 1);
    EXPECT_EQ(library.draw(canvas.dc(), &origin, &scroll, &destination, 1), 0);
    library.finish();
  };
  // A few cycles first, so that memory allocated once on first use is already part of the
  // baseline.
  for (int i = 0; i < 10; ++i) cycle();
  const SIZE_T before = committedBytes();
  // Zero would mean that the counter was not filled in, and the comparison below would prove
  // nothing.
  ASSERT_GT(before, 0u);
  for (int i = 0; i < 1000; ++i) cycle();
  const SIZE_T after = committedBytes();
  EXPECT_LT(after, before + 8 * 1024 * 1024) << "grew by " << (after - before) << " bytes";
}

// A real window paints the chart through the exports in its WM_PAINT: once
// fitted at three times its size, once magnified twice from a scroll position.
namespace {

// A window procedure has a fixed signature, so the test hands the library and the chart over
// through these variables and reads the paint count back.
Vispa32* paintingLibrary = nullptr;
std::vector<uint8_t> chart;
int paints = 0;

// The fitted image covers x 8 to 199 and y 8 to 151, the magnified one x 212 to 307 and y 8 to 71.
// They do not overlap, and the client area leaves background visible around both.
constexpr POINT kFitOrigin{8, 8};
constexpr RECT kFitDestination{0, 0, 3 * kChartWidth, 3 * kChartHeight};
constexpr POINT kZoomOrigin{212, 8};
constexpr POINT kZoomScroll{32, 16};
constexpr RECT kZoomDestination{0, 0, 96, 64};
constexpr int kClientWidth = 316, kClientHeight = 160;

LRESULT CALLBACK chartWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  // BeginPaint marks the window as painted. Without it Windows would keep producing WM_PAINT and
  // pumpMessages would not run out of messages.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  Vispa32& v = *paintingLibrary;
  POINT noScroll{0, 0};
  if (v.prepare(24, kChartWidth, kChartHeight, chart.data())) {
    v.draw(dc, &kFitOrigin, &noScroll, &kFitDestination, 1);
    v.finish();
  }
  // Prepared a second time because the draw above released the bitmap.
  if (v.prepare(24, kChartWidth, kChartHeight, chart.data())) {
    v.draw(dc, &kZoomOrigin, &kZoomScroll, &kZoomDestination, 2);
    v.finish();
  }
  ++paints;
  EndPaint(window, &ps);
  return 0;
}

// Handles what is waiting and returns instead of blocking, so the caller can limit the time it
// spends.
void pumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

TEST(Vispa32, WindowPaintsTheChartThroughTheExports) {
  Vispa32 library;
  ASSERT_TRUE(library.loaded()) << library.path();
  // The window procedure uses the library and the chart on the first paint, so both must be set
  // before the window is shown.
  paintingLibrary = &library;
  chart = chartLines();
  paints = 0;

  WNDCLASSA wc{};
  wc.lpfnWndProc = chartWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "VispaChartWindow";
  ASSERT_TRUE(RegisterClassA(&wc));
  RECT frame{0, 0, kClientWidth, kClientHeight};
  // Grows the rectangle by border and caption so that the client area gets the wanted size. Left
  // and top become negative, which is why the width below is right minus left.
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowA("VispaChartWindow", "VISPA32 test chart", WS_OVERLAPPEDWINDOW, 40, 40,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr,
                              nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(window);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  // Gives the window 20 * 25 ms, half a second, to finish its paints before the pixels are read.
  for (int i = 0; i < 20; ++i) {
    pumpMessages();
    Sleep(25);
  }
  EXPECT_GE(paints, 1);

  MemoryCanvas client(kClientWidth, kClientHeight);
  HDC windowDc = GetDC(window);
  BitBlt(client.dc(), 0, 0, kClientWidth, kClientHeight, windowDc, 0, 0, SRCCOPY);
  ReleaseDC(window, windowDc);

  // Fitted: chart pixel (x, y) covers a 3 by 3 block at the fit origin.
  for (int bar = 0; bar < 8; ++bar)
    EXPECT_EQ(client.pixel(kFitOrigin.x + 3 * (8 * bar + 4) + 1, kFitOrigin.y + 3 * 10 + 1),
              kBars[bar])
        << "bar " << bar;
  // Chart column 63 is the black frame and column 62 the last of the ramp, at level 250; the added
  // 1 picks the middle of each 3 by 3 block.
  EXPECT_EQ(client.pixel(kFitOrigin.x + 3 * 63 + 1, kFitOrigin.y + 3 * 30 + 1), RGB(0, 0, 0));
  EXPECT_EQ(client.pixel(kFitOrigin.x + 3 * 62 + 1, kFitOrigin.y + 3 * 30 + 1), chartPixel(62, 30));
  // Magnified: scroll (32, 16) at zoom 2 starts at chart pixel (16, 8).
  for (int dy : {0, 10, 31})
    for (int dx : {0, 7, 8, 47}) {
      // Offsets 7 and 8 are chart columns 23 and 24, on both sides of a bar edge, and 47 is column
      // 63, the frame. Rows 8 and 18 lie in the bars, row 39 in the ramp.
      SCOPED_TRACE(testing::Message() << dx << "," << dy);
      EXPECT_EQ(client.pixel(kZoomOrigin.x + 2 * dx + 1, kZoomOrigin.y + 2 * dy + 1),
                chartPixel(16 + dx, 8 + dy));
    }
  // Outside the two images the window's own background stays.
  EXPECT_EQ(client.pixel(2, 2), RGB(192, 192, 192));
  EXPECT_EQ(client.pixel(kClientWidth - 2, kClientHeight - 2), RGB(192, 192, 192));

  // A picture of the client area as the screen shows it, for a person to look at.
  POINT corner{0, 0};
  ClientToScreen(window, &corner);
  MemoryCanvas screenshot(kClientWidth, kClientHeight);
  HDC screen = GetDC(nullptr);
  BitBlt(screenshot.dc(), 0, 0, kClientWidth, kClientHeight, screen, corner.x, corner.y, SRCCOPY);
  ReleaseDC(nullptr, screen);
  EXPECT_TRUE(screenshot.saveBmp("display_window.bmp"));

  // The window goes first, since a class cannot be unregistered while a window of it exists. The
  // library pointer is cleared last because the window procedure uses it as long as the window
  // lives.
  DestroyWindow(window);
  UnregisterClassA("VispaChartWindow", wc.hInstance);
  paintingLibrary = nullptr;
}
