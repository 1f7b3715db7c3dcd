// The scanner dialog that a TWAIN application sees when it enables the data
// source with its user interface: the skin with the preview, the resolution
// counter, the Preview/Scan/Close button, the preview tools and the eight
// buttons that open the tool windows. It keeps the current job and its
// settings in step with those windows, starts single and batch scans, and
// saves its preferences when it goes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "CheckBitmapButton.h"
#include "Gdi.h"
#include "JobWindowOwner.h"
#include "PreviewPane.h"
#include "RegionButton.h"
#include "ScanWindowLinks.h"
#include "SkinDialog.h"
#include "ToolWindow.h"
#include "WaitCursor.h"

class CJobFile;
class CFunButton;
class CCounter;

enum : UINT {
  IDD_SCANNER = 104,
  IDB_SKIN = 340,
  IDM_PAPER = 303,
  IDM_ABOUT = 2062,
  ID_PAPER_FIRST = 2040,
  ID_PAPER_LAST = 2044,
};

// Preset index: which Auto preset the current settings came from.
enum : int {
  PRESET_COLOUR_PHOTO = 0,
  PRESET_GRAY_PHOTO = 1,
  PRESET_USER = 2,
  PRESET_TEXT = 3,
  PRESET_BUSINESS_CARD = 4,
};
// Preview tools.
enum : int { TOOL_FRAME = 2, TOOL_ZOOM_IN = 3, TOOL_ZOOM_OUT = 4 };

class CScannerDialog : public CSkinDialog, public MainDialogLink, public JobWindowOwner {
 public:
  // Creates the modeless dialog owned by parent.
  explicit CScannerDialog(CWnd* parent);
  ~CScannerDialog() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  int PrepareNextPage();
  void AddJob(const ScanSettings* settings) override;
  int SwitchToJob(CJobFile* job, int reserved, int refreshPreview) override;
  void RemoveJob(CJobFile* job) override;
  void RefreshToolWindows() override;
  void EnableToneButtons();
  void UpdateToneButtonTip();
  void UpdateScanInfo() override;
  void SetJobModified(int modified);
  void DestroyGammaWindow(int destroy);
  void SwitchEnvironment();
  // The preset file of the preset index over the current record and its
  // point lists (nothing for user defined, or when the file fails its check).
  void LoadPreset();
  int ComputeHistogram(uint32_t bins[1024], BYTE* lineBuffer, const ScanSettings* settings);
  int GetPreviewFrame(RECT* out, const ScanSettings* settings) override;
  WORD GetPreviewResolution();
  void GetFrameSizeInUnits(float* width, float* height) override;
  void ToRulerUnits(uint16_t thousandths, float* out);
  int GetShadowChannel();
  void RefreshLevelWindows();
  void SetPaperSizeIndex(int index) { paperSizeIndex = index; }
  // While a scan or prescan starts (the driver may wait for a sheet), while
  // a batch waits for the scanner, while a page is transferred and while the
  // application's end of a transfer prepares and starts the next page (the
  // engine's DialogBusyScope, which the dialog's own waits use too): the
  // wait cursor shows, Scan and Preview are greyed and refused, and a Close
  // is kept until the wait is over, so that nothing dispatched meanwhile
  // starts or ends a scan under it. Nested pairs count; the last end first
  // takes the clicks queued meanwhile, then carries out a kept Close.
  void BeginBusy();
  void EndBusy();
  BOOL IsBusy() const { return busyDepth > 0; }
  // The dialog's mouse input queued while the driver waited (when nothing
  // is dispatched) is handled now, while the dialog is still busy: before
  // the message about a failed start disables the dialog and so throws it
  // away, or before the wait ends and a Scan queued meanwhile would end the
  // scan just started.
  void TakeClicksOfWait();
  void OnPointPicked() {}
  void OnTransferDone() {}

  // What the job manager and the job title dialog ask besides.
  void RefreshPanelButtons() override;
  SIZE PreviewImageSize() override;
  void ReadPreviewRegion(int y, int x, int width, BYTE* out) override;
  HWND MainWindow() override { return m_hWnd; }

  PreviewPane* Preview() const { return preview.get(); }
  // The tool window a command opens, null while it was never opened.
  ToolWindow* ToolWindowFor(UINT command) const;

  int presetIndex;
  int materialFlag;
  CBrush backgroundBrush;
  std::unique_ptr<PreviewPane> preview;
  CRegionButton basicButton, jobButton, gammaButton, shadowButton, bcButton, autoButton, infoButton,
      aboutButton;
  ToolWindow* thresholdWindow;
  ToolWindow* basicWindow;
  ToolWindow* bcWindow;
  ToolWindow* jobWindow;
  ToolWindow* shadowWindow;
  ToolWindow* gammaWindow;
  ToolWindow* autoWindow;
  ToolWindow* infoWindow;
  ToolWindow* aboutWindow;
  BubBmpButton paperButton;
  CCheckBitmapButton frameButton, zoomInButton, zoomOutButton, lockButton, calibrateButton;
  CCheckBitmapButton* currentToolButton;
  int grayPreview;
  CJobFile* currentJob;
  int previewTool;
  int paperSizeIndex;
  int panelOpen;

 protected:
  void OnClose();
  void OnScan();
  void OnPreview();
  LRESULT OnFunButton(WPARAM code, LPARAM);
  void OnToolFrame();
  void OnToolZoomIn();
  void OnToolZoomOut();
  void OnPaperSizeMenu();
  void OnCalibrate();
  void OnToolWindowCommand(UINT id);
  void OnSysCommand(UINT id, LPARAM lParam);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnPaint();
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  int busyDepth = 0;
  BOOL closeRequested = FALSE;
  std::optional<CWaitCursor> waitCursor;

  void LayoutControls();
  void RestorePreviewTool();
  void ShowPanelControls();
  void selectTool(CCheckBitmapButton& button, int tool);
  void openToolWindow(UINT command);
  void showMessage(UINT id);
  ToolWindow* makeToolWindow(UINT templateId);
  CRegionButton* regionButton(int i);
  struct ToolButton {
    BubBmpButton* button;
    int id;
    UINT up, down, tip;
  };
  std::array<ToolButton, 6> toolButtons();
};

// The dialog while it exists (the engine creates and destroys it), and the
// function button and counter it made.
extern CScannerDialog* theScannerDialog;
extern CFunButton* theFunButton;
extern CCounter* theCounter;
// The batch: pages prepared in the current Scan.
extern int batchPageCount;

// Fills the engine's hooks with this dialog's operations.
void InstallScannerDialog();

// Makes the dialog's preview from its background brush; null makes the
// preview window (tests put a recording stand-in here).
extern PreviewPane* (*previewPaneFactory)(HBRUSH background);
