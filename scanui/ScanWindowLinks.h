// The scanner windows that the foundation's controls act on. Each of them
// is built on this foundation and registers itself while it exists; a null
// link means that window is not open.
#pragma once
#include <windows.h>

// The main scanner dialog.
class MainDialogLink {
 public:
  // Recomputes what depends on the frame, type, resolution or job.
  virtual void UpdateScanInfo() = 0;

 protected:
  ~MainDialogLink() = default;
};

// The Basic settings window: shows (and stores) a resolution.
class ResolutionLink {
 public:
  virtual void ShowResolution(int dpi) = 0;

 protected:
  ~ResolutionLink() = default;
};

// The preview window.
class PreviewLink {
 public:
  // Re-renders the prescanned image with the current tone tables.
  virtual void Refresh() = 0;
  // The counter settled on a new resolution.
  virtual void ResolutionSettled() = 0;

 protected:
  ~PreviewLink() = default;
};

struct ScanWindowLinks {
  MainDialogLink* dialog;
  ResolutionLink* basic;
  PreviewLink* preview;
};

extern ScanWindowLinks scanWindowLinks;

// What a button asks of the window it belongs to (its parent).

// The owner of step buttons: one step of the pressed button. The owner
// repeats it on its timer SPIN_REPEAT_TIMER while a step button is held.
class StepOwner {
 public:
  virtual void StepPressed() = 0;

 protected:
  ~StepOwner() = default;
};
enum : UINT_PTR { SPIN_REPEAT_TIMER = 1500 };

// The owner of a dragged marker: the marker's position in the owner's
// client coordinates.
class MarkerOwner {
 public:
  virtual void MoveMarker(int x, int y) = 0;

 protected:
  ~MarkerOwner() = default;
};

// The owner of the paper-length handle: the bottom edge of its image area
// (client coordinates) and the display of the paper length.
class PaperLengthOwner {
 public:
  virtual int ImageBottom() = 0;
  virtual void ShowPaperLength() = 0;

 protected:
  ~PaperLengthOwner() = default;
};
