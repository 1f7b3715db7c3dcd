// The scan information window: six live lines about the preview (zoom,
// cursor position, colour under the cursor, image size, free memory) drawn
// over the tool windows' background.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Gdi.h"
#include "ToolWindow.h"

// value in unit 0 bytes, 1 K, 2 M, 3 G, as "5,000", "20K", "3,072G"; out
// holds FORMAT_SIZE_LENGTH characters.
const size_t FORMAT_SIZE_LENGTH = 32;
void FormatSize(char* out, uint32_t value, int unit);

class CScanInfoDlg : public ToolWindow {
 public:
  explicit CScanInfoDlg(CWnd* parent);

  // Bits 0..5 redraw the values of lines 1..6; nothing before the first
  // paint has laid the lines out.
  void InvalidateValues(int mask) override;

  // Line i's text as the window draws it now (i from 0).
  void FormatLine(int line, char* out, size_t size);
  int GetLineHeight() const { return lineHeight; }
  const RECT& GetValueRect(int line) const { return valueRects[line]; }

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  int lineHeight;
  RECT valueRects[6];
};
