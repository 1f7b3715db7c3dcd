/*
 * Draws known text into bitmaps with GDI, turns them into the packed one-bit pages the engine
 * takes, and runs the engine on them. drawTextDib yields raw DIB rows, which renderTextPage
 * repacks and inverts into a TextPage. startEngine has to succeed before recognizeTextPage is
 * given such a page; that call leaves a page file on disk for a later export.
 */
#include "TextPage.h"

std::vector<uint8_t> drawTextDib(int width, int height, int bitsPerPixel, bool topDown,
                                 COLORREF paper, COLORREF ink,
                                 const std::vector<std::wstring>& lines, int fontPixels,
                                 DWORD quality) {
  // The two colours sit directly behind the header, where GDI expects a palette. The first stays
  // zero, which is black, and the second is set to white.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height makes GDI store the top row first.
  info.header.biHeight = topDown ? -height : height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
  info.colours[1] = {255, 255, 255, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HBRUSH paperBrush = CreateSolidBrush(paper);
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, paperBrush);
  // A negative height asks for the height of the characters; a positive one would mean the cell
  // including its internal leading.
  HFONT font = CreateFontW(-fontPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH, L"Tahoma");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetTextColor(dc, ink);
  SetBkMode(dc, TRANSPARENT);
  // The margin and the line spacing are both twice the font size: at 50 pixels the lines start at
  // 100, 200, 300.
  int y = fontPixels * 2;
  for (const std::wstring& line : lines) {
    TextOutW(dc, fontPixels * 2, y, line.c_str(), static_cast<int>(line.size()));
    y += fontPixels * 2;
  }
  // GDI may hold back drawing calls in a batch, so they are flushed before the bitmap's memory is
  // read directly.
  GdiFlush();
  // DIB rows are rounded up to whole 32-bit units: 1712 pixels at 1 bit give (1712 + 31) / 32 = 54
  // units, or 216 bytes.
  const size_t stride = (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4;
  const auto* first = static_cast<const uint8_t*>(bits);
  // The rows are copied here because deleting the bitmap below frees the memory that bits points
  // to.
  std::vector<uint8_t> rows(first, first + stride * height);

  // The font and the bitmap must be out of the device context before they are deleted, so the old
  // objects are selected back first.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteObject(paperBrush);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return rows;
}

TextPage renderTextPage(int width, int height, const std::vector<std::wstring>& lines,
                        int fontPixels) {
  TextPage page;
  // Rounds up to a multiple of 16, so that a row fills whole bytes: 1700 becomes 1712, while 1712
  // stays as it is.
  page.width = (width + 15) / 16 * 16;
  page.height = height;
  const std::vector<uint8_t> dib = drawTextDib(page.width, height, 1, true, RGB(255, 255, 255),
                                               RGB(0, 0, 0), lines, fontPixels,
                                               NONANTIALIASED_QUALITY);
  // DIB rows are DWORD-aligned with 0 for black; the engine wants packed
  // rows with ink 1.
  const size_t stride = (static_cast<size_t>(page.width) + 31) / 32 * 4;
  // For 1712 pixels this is 214 bytes against a stride of 216, so the loop leaves out two filler
  // bytes at the end of each row.
  const size_t rowBytes = static_cast<size_t>(page.width) / 8;
  page.bits.resize(rowBytes * height);
  for (size_t row = 0; row < static_cast<size_t>(height); ++row)
    for (size_t i = 0; i < rowBytes; ++i)
      page.bits[row * rowBytes + i] = static_cast<uint8_t>(~dib[row * stride + i]);
  return page;
}

// Every call is made even after one has failed, and the results are merged with OR. A value other
// than 0 therefore says that something failed, not which call. EngineCallsTest compares this
// sequence call by call.
int32_t startEngine(const std::string& folder, int32_t engineLanguage, int32_t country,
                    CaldevCallback callback) {
  int32_t failures = 0;
  failures |= CaldevSetEngineFolder(folder.c_str());
  failures |= CaldevStartEngine("win32mmf -eocr32.exe");
  failures |= CaldevSetInstance(GetModuleHandleA(nullptr));
  failures |= CaldevSetting9();
  failures |= CaldevSetting8();
  failures |= CaldevSetting24();
  failures |= CaldevSetting13(0);
  failures |= CaldevSetting86(0);
  failures |= CaldevSetting91(1);
  failures |= CaldevSetting63(0, 0, 0, 0, 0, 0, 0, 0, 0);
  failures |= CaldevSetDictionaryMode(2);
  failures |= CaldevSetLanguage(engineLanguage, country);
  failures |= CaldevSetting16(0, 0);
  failures |= CaldevSetting22(2);
  failures |= CaldevSetting60(0);
  failures |= CaldevSetting21(0);
  failures |= CaldevSetting18(0);
  failures |= CaldevSetting14(51);
  failures |= CaldevSetting25(51, 0, 0, 0, 0);
  failures |= CaldevSetting12(1);
  failures |= CaldevSetCallback(callback);
  return failures;
}

// The result names the step that failed; 42, 43 and 27 are the numbers under which the log shows
// the page, bits and save calls. Each step relies on the one before, so the first failure ends the
// sequence.
int32_t recognizeTextPage(const TextPage& page, int32_t dpi, const std::string& pageFile) {
  if (CaldevSetPage(0, 0, page.width, page.height, 0, 48, dpi, dpi, 0) != 0) return 42;
  if (CaldevSetPageBits(page.bits.data(), static_cast<int32_t>(page.bits.size()), 0) != 0)
    return 43;
  if (CaldevRecognize(0) != 0) return 44;
  if (CaldevSavePage(2, pageFile.c_str()) != 0) return 27;
  return 0;
}
