// The preview window of the scanner dialog: the prescanned page with its
// rulers, the scan frames of the jobs (the current one marching), zoom and
// scrolling, the mouse tools that draw, move and resize the frame, and the
// black- and white-point picks. It edits the current ScanSettings' frame in
// place.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BubBmpButton.h"
#include "CursorInfo.h"
#include "DriverParams.h"
#include "PLenButton.h"
#include "PreviewPane.h"
#include "PreviewRuler.h"
#include "ScanWindowLinks.h"
#include "Wnd.h"

class CScannerDialog;
struct LayoutAxis;

// Copied whole; the preview keeps a full-page record, always the active
// one, and a backup of the same layout.
struct PreviewImageRecord {
  HGLOBAL image;  // rows of width pixels, 3 bytes (R, G, B) or 1, unpadded
  int16_t pixelType;
  int16_t bytesPerPixel;
  int16_t bitsPerSample;
  uint16_t resolution;
  RECT area;        // thousandths of an inch
  RECT visible;     // zoomed image pixels; left and top are the scroll position
  RECT pixelRect;   // (0, 0, width - 1, height - 1)
  int16_t zoom;
  uint16_t width;
  uint16_t height;
};

enum PreviewTool : int {
  PREVIEW_TOOL_FRAME = 2,
  PREVIEW_TOOL_ZOOM_IN = 3,
  PREVIEW_TOOL_ZOOM_OUT = 4,
  PREVIEW_TOOL_BLACK_POINT = 7,
  PREVIEW_TOOL_WHITE_POINT = 8,
};

enum : UINT {
  IDC_RULER_UNIT = 460,
  IDC_PAPER_LENGTH = 461,
  IDM_RULER_UNITS = 302,
  ID_UNIT_INCH = 2030,
  ID_UNIT_PIXEL = 2034,
  PREVIEW_TIMER = 1,
  PREVIEW_TIMER_MS = 600,
};

// The process-wide preview state the engine and the panels read: the
// current job's imageType - 4 (0 threshold, 1..12 halftone matrix).
extern int32_t halftonePreviewIndex;

class CPreviewWnd : public CWnd, public PreviewPane, public PreviewLink, public PaperLengthOwner {
 public:
  explicit CPreviewWnd(HBRUSH background);
  ~CPreviewWnd() override;

  // PreviewPane
  BOOL Create(CWnd* parent, int left, int top, int right, int bottom) override;
  HWND Window() const override { return m_hWnd; }
  void SetFrameArea(int left, int top, int right, int bottom) override;
  void SetFrameAreaQuiet(int left, int top, int right, int bottom) override;
  void InitPreviewImage() override;
  void SetTool(int tool) override;
  void SetPaperPreset(int index) override;
  BOOL AtFullSize() const override { return zoom <= 1; }
  void PlacePaperLengthHandle() override;
  void SaveRecord() override;
  void SetFullPageArea(const RECT& area) override;
  BOOL Prescan() override;
  void RestoreRecord() override;
  void Refresh() override { Refresh(FALSE); }
  void DrawJobFrames() override;
  void EstimateImageSize() override;
  int JobFrameToPreview(RECT* out, const ScanSettings* settings) override;
  SIZE ImageSize() const override;
  void ReadRegion(int y, int x, int width, BYTE* out) override;
  void ReadShownRegion(int y, int x, int width, BYTE* out) override;
  WORD GetFitResolution() override;

  // PreviewLink
  void ResolutionSettled() override;
  // PaperLengthOwner
  int ImageBottom() override;
  void ShowPaperLength() override;

  void Refresh(BOOL erase);
  void GetArea(RECT* out) const { *out = active->area; }
  void SetArea(const RECT& area) { active->area = area; }
  void SetZoomValue(int z);
  int SetZoom(POINT point, int z);
  void SetImage(HGLOBAL image, const DriverScanParams& scan);
  void SetImagePixelRect(const RECT& rect) { active->pixelRect = rect; }
  void FreeImages();
  void GetFrameOffset(RECT* out) const;
  void CopyImageRecord(PreviewImageRecord* out) const { *out = *active; }
  int GetBitsPerSample() const { return active->bitsPerSample; }
  // w x h pixels at the rectangle's corner (x, y) of the unprocessed
  // prescan, rows packed; only a rectangle inside the image is copied.
  BOOL ReadRegion(int x, int y, int w, int h, BYTE* destination);
  HGLOBAL MakeBlankPreview(WORD dpi);

  // Mapping between thousandths of an inch and client pixels.
  RECT AreaToClient(const RECT& area) const;
  POINT ClientToArea(POINT point) const;
  void StoreFrame();
  void UpdateScrollLayout(BOOL redraw);
  void UpdateRulerOrigins();
  void DrawRulers();
  // Where the labels of the ruler stand as DrawRulers writes them.
  std::vector<RulerLabel> RulerLabelsShown(bool vertical);
  void DetectPaperPreset();
  void GetVerticalRulerRect(RECT* out) const { *out = verticalRuler.rect; }
  void GetFrameSizeInPixels(int* w, int* h) const;
  void FillLoupe(int x, int y, int scale);
  void UpdateCursorInfo(int x, int y);
  int PickPoint(int tool, POINT point);
  void TakeFocus();

  // Process-wide state written here.
  HGLOBAL prescanImage;
  int32_t loupeScale;
  int32_t previousTool;
  int32_t tool;
  std::string className;
  RECT frameClient;
  RECT frameArea;
  RECT imageRect;
  POINT anchor;
  PreviewImageRecord fullPage;
  PreviewImageRecord backup;
  PreviewImageRecord* active;
  PreviewRuler horizontalRuler;
  PreviewRuler verticalRuler;
  int32_t zone;
  int32_t zoom;
  HGLOBAL rawImage;
  BubBmpButton unitButton;
  PLenButton paperLengthHandle;
  HCURSOR frameCursor, arrowCursor, zoomInCursor, zoomOutCursor, blackPointCursor, whitePointCursor,
      newJobCursor;
  BYTE loupe[LOUPE_BYTES];
  uint32_t guideMode;
  uint32_t phase;
  uint32_t jobPicked;
  uint32_t clickOutside;
  uint32_t dragging;
  uint32_t frameDragging;
  int32_t guideX, guideY;
  uint32_t labelShown;

 protected:
  int OnCreate(LPCREATESTRUCTA cs);
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  void OnRulerUnitButton();
  void OnUnit(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  bool hasImage() const { return active && active->image; }
  int imageWidthZoomed() const { return active->width * zoom; }
  int imageHeightZoomed() const { return active->height * zoom; }
  void drawCurrentFrame(HDC dc);
  void drawJobFrames(HDC dc);
  // The job frames drawn over what is on screen, without a repaint.
  void drawJobFramesNow();
  void scrollBy(int dx, int dy);
  void layoutAxis(LayoutAxis axis, int extent, int view, int ruler, int slack, BOOL redraw);
  void scrollRequest(bool vertical, UINT code, UINT position);
  void setClassCursor(HCURSOR cursor);
  void setUnit(int unit);
  RulerScale rulerScale(bool vertical) const;
  // Where the paper-length handle stands at the paper length; false while
  // the zoom hides it.
  bool paperLengthHandlePlace(RECT* out) const;
  void afterFrameEdit();
  CScannerDialog* dialog() const;
  void moveDrag(UINT flags, POINT point, POINT step);
  void RenderPreview();
  BOOL readRows(HGLOBAL source, int x, int y, int w, int h, BYTE* destination) const;

  HBRUSH backgroundBrush;
  POINT labelPlace;
  int labelW, labelH;
};
