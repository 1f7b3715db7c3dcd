// What the main scanner dialog asks of its preview window. The preview
// window implements it; until it exists, PreviewStandIn does.
#pragma once
#include <windows.h>

#include "ScanSettings.h"

class CWnd;

class PreviewPane {
 public:
  virtual ~PreviewPane() = default;

  // The window over the rectangle (parent's client coordinates); FALSE when
  // it could not be made.
  virtual BOOL Create(CWnd* parent, int left, int top, int right, int bottom) = 0;
  virtual HWND Window() const = 0;
  virtual void SetFrameArea(int left, int top, int right, int bottom) = 0;
  // The same without drawing.
  virtual void SetFrameAreaQuiet(int left, int top, int right, int bottom) = 0;
  virtual void InitPreviewImage() = 0;
  virtual void SetTool(int tool) = 0;
  virtual void SetPaperPreset(int index) = 0;
  // Whether the image shows at 100 %.
  virtual BOOL AtFullSize() const = 0;
  virtual void PlacePaperLengthHandle() = 0;
  virtual void SaveRecord() = 0;
  virtual void SetFullPageArea(const RECT& area) = 0;
  virtual BOOL Prescan() = 0;
  virtual void RestoreRecord() = 0;
  virtual void Refresh() = 0;
  virtual void DrawJobFrames() = 0;
  virtual void EstimateImageSize() = 0;
  // The record's frame in preview-image pixels; the preview image's pixel
  // type (0: no preview image).
  virtual int JobFrameToPreview(RECT* out, const ScanSettings* settings) = 0;
  // The preview image's size in pixels (0 x 0 without one).
  virtual SIZE ImageSize() const = 0;
  // Copies width pixels of line y of the unprocessed prescan, from pixel x
  // on, into out.
  virtual void ReadRegion(int y, int x, int width, BYTE* out) = 0;
  // The same from the image as it is shown: rendered with the current
  // settings' tone tables, threshold or halftone.
  virtual void ReadShownRegion(int y, int x, int width, BYTE* out) = 0;
  // The resolution at which the whole scan area fits the window.
  virtual WORD GetFitResolution() = 0;
};
