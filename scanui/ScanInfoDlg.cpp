/*
 * Formats six status lines from the shared cursorInfo and the system's memory figures, and paints
 * them. The first paint measures the font and fixes the line height and the value rectangles that
 * InvalidateValues relies on. Each paint formats the lines afresh, so no text is stored.
 */
#include "ScanInfoDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CursorInfo.h"
#include "WinApp.h"

namespace {

enum : UINT { IDS_INFO_ZOOM = 30006 };  // 30006..30011, one per line

const char* const unitLetters[] = {"", "K", "M", "G"};

// What lies left of each line's value, in average character widths.
const int valueColumns[6] = {6, 8, 5, 2, 15, 16};

// FormatSize takes 32 bits while the memory figures can be 64-bit; a larger one is shown as the
// maximum, which reads "4,095M" from unit 0.
uint32_t clampToWord(uint64_t value) { return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value); }

}  // namespace

void FormatSize(char* out, uint32_t value, int unit) {
  // Values below 10240 stay exact in their unit: 5000 in unit 0 gives "5,000", while 20480 is
  // shifted to 20 in the next unit, "20K".
  if (value < 10240) {
  } else if (value < 10u * 1048576u) {
    value >>= 10;
    unit += 1;
  } else {
    value >>= 20;
    unit += 2;
  }
  if (unit > 3) {
    // A value below 1024 in unit 4 is brought back to G: 20971520 in unit 2 becomes 20 in unit 4,
    // then "20,480G". This also keeps unit inside unitLetters.
    if (unit == 4 && value * 1024ull < 1048576ull) {
      value *= 1024;
      unit = 3;
    } else {
      std::snprintf(out, FORMAT_SIZE_LENGTH, "> 65,536G");
      return;
    }
  }
  if (value >= 1000)
    std::snprintf(out, FORMAT_SIZE_LENGTH, "%u,%03u%s", value / 1000, value % 1000, unitLetters[unit]);
  else
    std::snprintf(out, FORMAT_SIZE_LENGTH, "%d%s", static_cast<int>(value), unitLetters[unit]);
}

BEGIN_MESSAGE_MAP(CScanInfoDlg, ToolWindow)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CScanInfoDlg::CScanInfoDlg(CWnd* parent) : ToolWindow(IDD_SCAN_INFO, parent, Panel{}), lineHeight(0), valueRects() {}

void CScanInfoDlg::InvalidateValues(int mask) {
  if (!lineHeight || !m_hWnd) return;
  for (int i = 0; i < 6; ++i)
    if (mask & (1 << i)) InvalidateRect(&valueRects[i], FALSE);
}

void CScanInfoDlg::FormatLine(int line, char* out, size_t size) {
  char label[64] = "";
  ::LoadStringA(AfxGetResourceHandle(), IDS_INFO_ZOOM + static_cast<UINT>(line), label, sizeof label);
  char sizeText[FORMAT_SIZE_LENGTH] = "";
  MEMORYSTATUS memory = {};
  memory.dwLength = sizeof memory;
  switch (line) {
    case 0:
      std::snprintf(out, size, "%s: %d%%", label, static_cast<int>(cursorInfo.zoomPercent));
      break;
    case 1:
      // A position left of or above the bed reads as its edge, for the
      // preview's next readers too.
      if (cursorInfo.x < 0) cursorInfo.x = 0;
      if (cursorInfo.y < 0) cursorInfo.y = 0;
      std::snprintf(out, size, "%s: %6.3f, %6.3f", label, cursorInfo.x, cursorInfo.y);
      break;
    case 2:
      std::snprintf(out, size, "%s: %3d, %3d, %3d", label, static_cast<int>(cursorInfo.red),
                    static_cast<int>(cursorInfo.green), static_cast<int>(cursorInfo.blue));
      break;
    case 3:
      if (cursorInfo.tooLarge)
        std::snprintf(sizeText, sizeof sizeText, "> 4G");
      else
        FormatSize(sizeText, cursorInfo.sizeKB, 1);
      std::snprintf(out, size, "%s: %sB", label, sizeText);
      break;
    case 4:
      ::GlobalMemoryStatus(&memory);
      FormatSize(sizeText, clampToWord(memory.dwAvailPhys), 0);
      std::snprintf(out, size, "%s: %sB", label, sizeText);
      break;
    default:
      ::GlobalMemoryStatus(&memory);
      FormatSize(sizeText, clampToWord(memory.dwAvailVirtual), 0);
      std::snprintf(out, size, "%s: %sB", label, sizeText);
      break;
  }
}

void CScanInfoDlg::OnPaint() {
  CPaintDC dc(this);
  PaintBackground(&dc, IDB_TOOL_BACKGROUND);
  // The lines are plain ASCII: an ANSI face, since asking for a double-byte
  // character set can pick a face without Latin letters.
  CFont font;
  font.CreateFont(20, 0, 0, 0, 700, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, 48, "Courier New");
  CFont* oldFont = dc.SelectObject(&font);
  TEXTMETRICA metrics = {};
  dc.GetTextMetrics(&metrics);
  int tops[6];
  const int height = lineHeight ? lineHeight : static_cast<int>(metrics.tmHeight);
  // Spreads the lines over 214 pixels: a height of 20 leaves 94, so the gap is 18 and the tops are
  // 26, 64, 102 and so on.
  const int gap = std::max(0, (214 - 6 * height) / 5);
  for (int i = 0, top = 26; i < 6; ++i, top += height + gap) tops[i] = top;
  if (!lineHeight) {
    lineHeight = height;
    for (int i = 0; i < 6; ++i)
      valueRects[i] = RECT{22 + valueColumns[i] * static_cast<int>(metrics.tmAveCharWidth), tops[i], 290,
                           tops[i] + lineHeight};
  }
  dc.SetBkMode(TRANSPARENT);
  for (int i = 0; i < 6; ++i) {
    char text[128];
    FormatLine(i, text, sizeof text);
    const int length = static_cast<int>(std::strlen(text));
    // A dark copy one pixel right and down goes first, so that the light text over it gets a
    // shadow.
    dc.SetTextColor(0x303030);
    dc.TextOut(23, tops[i] + 1, text, length);
    dc.SetTextColor(0x40ECEC);
    dc.TextOut(22, tops[i], text, length);
  }
  // The font must leave the DC before its destructor runs, since GDI does not delete a selected
  // font.
  dc.SelectObject(oldFont);
}
