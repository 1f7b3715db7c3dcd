// What the job manager and the job title dialog ask of the scanner dialog,
// which keeps the job list, the preview and the other tool windows in step
// with every change to the jobs.
#pragma once
#include <windows.h>

#include "ScanSettings.h"

class CJobFile;

class JobWindowOwner {
 public:
  // A new checked job from the record, made current.
  virtual void AddJob(const ScanSettings* settings) = 0;
  // 0 when the job is current already, else 1.
  virtual int SwitchToJob(CJobFile* job, int reserved, int refreshPreview) = 0;
  virtual void RemoveJob(CJobFile* job) = 0;
  virtual void RefreshToolWindows() = 0;
  // The tone buttons' states and tip for the current image type.
  virtual void RefreshPanelButtons() = 0;
  // The current frame's size in the rulers' unit.
  virtual void GetFrameSizeInUnits(float* width, float* height) = 0;
  // The record's frame in preview pixels; the preview's pixel type (0: none).
  virtual int GetPreviewFrame(RECT* out, const ScanSettings* settings) = 0;
  // The preview image's size, 0 x 0 without one.
  virtual SIZE PreviewImageSize() = 0;
  // width pixels of preview line y from pixel x on, into out, as the
  // preview shows them (rendered with the current settings).
  virtual void ReadPreviewRegion(int y, int x, int width, BYTE* out) = 0;
  // The scanner dialog's window.
  virtual HWND MainWindow() = 0;

 protected:
  ~JobWindowOwner() = default;
};
