// The few places where the engine reaches into the scanner dialog: the
// counter, the end of a transfer, the batch of checked jobs, the preview
// resolution, its busy state, and the dialog's creation for an enable with
// the user interface. The dialog fills scannerDialogHooks when it exists;
// until then every call below does nothing (or answers "no dialog").
#pragma once
#include <windows.h>

struct ScannerDialogHooks {
  // The modeless dialog owned by parent; its window handle, or 0.
  HWND (*create)(HWND parent);
  void (*show)();
  void (*hide)();
  void (*destroy)();
  void (*showPercent)(int percent);        // the counter shows a percentage
  void (*setCounterValue)(int value);      // the counter shows a number again
  void (*transferDone)();                  // the dialog takes the focus back
  void (*giveFocus)();
  BOOL (*prepareNextPage)();               // the batch found another job to scan
  WORD (*previewResolution)();
  // A scan start failed and its message is about to show; the dialog was
  // blind to input while the driver waited (for a sheet, up to its paper
  // time-out) and may take what was queued meanwhile.
  void (*scanStartFailed)();
  // The dialog shows itself busy from begin to end (nested pairs count):
  // the wait cursor, Scan and Preview greyed and refused, and a Close kept
  // until the last end. Begin answers the dialog it made busy (null: none);
  // end is given that answer and ends only that dialog, and only while it
  // is still the dialog.
  void* (*beginBusy)();
  void (*endBusy)(void* dialog);
  BOOL (*isBusy)();
};

extern ScannerDialogHooks scannerDialogHooks;

// The preview's process-wide state that a scan reads: set while the
// preview scans, and the paper length it scans down to.
extern BOOL prescanFlag;
extern WORD prescanPaperLength;

HWND DialogCreate(HWND parent);
void DialogShow();
void DialogHide();
void DialogDestroy();
void DialogShowPercent(int percent);
void DialogSetCounterValue(int value);
void DialogTransferDone();
void DialogGiveFocus();
BOOL DialogPrepareNextPage();
WORD DialogPreviewResolution();
void DialogScanStartFailed();
BOOL DialogIsBusy();

// The dialog, when there is one, busy for the life of the object: the
// engine's waits and transfers and the dialog's own waits all use it.
class DialogBusyScope {
 public:
  DialogBusyScope();
  ~DialogBusyScope();
  DialogBusyScope(const DialogBusyScope&) = delete;
  DialogBusyScope& operator=(const DialogBusyScope&) = delete;

 private:
  void* dialog;
};
