// The "Gamma Curve Settings" tool window: the current job's tone curve of
// one channel at a time (master, red, green, blue; master alone for gray
// jobs), as a smooth curve through control points, as straight segments
// between them, or as one gamma value set with a marker. Points are added,
// dragged and dragged off with the mouse; every edit goes straight into the
// job list's curve tables, so the preview and the scan use it at once. The
// window undoes the last drag, resets the curves, and loads and saves the
// four curves with their gamma values as curve files.
#pragma once
#include "CString.h"
#include "CheckBitmapButton.h"
#include "Gdi.h"
#include "HandleList.h"
#include "ToneCurves.h"
#include "ToolWindow.h"

class CGammaCurveDlg : public ToolWindow {
 public:
  explicit CGammaCurveDlg(CWnd* owner);
  ~CGammaCurveDlg() override;

  BOOL OnInitDialog() override;
  // The channel buttons; every other command goes to the message map.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // Sets or clears CHANNEL_GRAY_MODE; whether the channel state changed.
  BOOL SetGrayMode(BOOL gray) override;
  // Applies a channel state (-1 keeps the current one) to the buttons.
  void SetChannel(int state) override;
  // Selects the record's curve mode and runs that mode's command.
  void RedrawForMode() override;
  void InvalidateGraph(int erase) override;
  // Every curve the identity line, every gamma 1.0.
  void ResetCurves() override;

  // A client point as curve coordinates over the graph, rounded and
  // limited to x0..x1 and y0..y1.
  POINT ClientToCurve(POINT point, int x0, int x1, int y0, int y1) const;
  // The current curve table as a natural cubic spline through at most 11
  // of the current list's points, the points then put on it.
  void BuildSmoothTable();
  // The current curve table in straight segments from the start point to
  // the end point (null: the first and the last point).
  void BuildSegmentTable(POSITION start, POSITION end);
  // Every point's y becomes the current table's entry at its x.
  void SnapPoints();
  // The marker's x for the current channel's gamma over lo..hi, and back.
  int GammaToMarkerX(int lo, int hi) const;
  float MarkerXToGamma(int x) const;

  // The working channel: 0 in gray mode, else the channel state.
  int Channel() const { return (channelState & CHANNEL_GRAY_MODE) ? 0 : channelState; }
  // The current record's point list of the working channel, or null.
  CHandleList* CurrentList() const;
  // The working channel's 256 entries in the curve-table block, or null
  // when the block is not locked.
  BYTE* CurrentCurveTable() const;
  BYTE* DisplayTable() const;

  CCheckBitmapButton redButton, greenButton, blueButton, masterButton;
  CCheckBitmapButton* currentChannelButton;
  int channelState;
  BubBmpButton undoButton, resetButton, saveButton, loadButton;
  CCheckBitmapButton segmentButton, gammaButton, smoothButton;
  CCheckBitmapButton* currentModeButton;
  // The dragged point is out of its list.
  BOOL removalFlag;
  BOOL draggingFlag;
  HGLOBAL undoTableHandle;
  HGLOBAL displayTablesHandle;
  BYTE* undoTable;
  BYTE* displayTables;
  RECT graph;
  CHandleList undoList;
  POINT marker;
  CRgn markerRegion;
  // The dragged point, where it sits in the list while in it, and its
  // neighbours (null for none).
  TWHandle* draggedPoint;
  POSITION draggedPosition;
  POSITION previousPoint;
  POSITION nextPoint;
  // The mode the window shows.
  int mode;
  // The text the gamma value place shows.
  char gammaText[48];

 protected:
  void OnPaint();
  void OnShowWindow(BOOL show, UINT status);
  // A hidden window keeps no lock on the curve tables.
  void OnHidden() override;
  void OnDestroy();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnCaptureChanged(CWnd* wnd);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnSmoothCurve();
  void OnSegmentalLine();
  void OnGammaValue();
  void OnUndo();
  void OnReset();
  void OnLoad();
  void OnSave();
  DECLARE_MESSAGE_MAP()

 private:
  friend class CurveBlockUse;
  bool lockCurveBlock();
  void unlockCurveBlock();
  void applyMode(int newMode);
  void rebuildLoadedTables();
  void selectModeButton(int newMode);
  void selectChannel(int state);
  void showGammaTexts(BOOL show);
  void disableUndo();
  void endDrag();
  void dragPoint(CPoint point);
  void dragMarker(int x);
  void placeMarker();
  BOOL inGraph(POINT point) const;
  void buildDisplayCurve();
  // The current table from the whole list by the mode, the points on it.
  void rebuildCurveTable();
  COLORREF channelColour() const;
  // Drawing, in curve coordinates through the graph's map unless said.
  void clearGraph(CDC* dc);
  void drawCurve(CDC* dc, const BYTE* table, COLORREF colour);
  void drawPoints(CDC* dc, COLORREF colour);
  void drawGrid(CDC* dc);
  // Grid, curve and points of modes 0 and 1.
  void drawCurveGraph(CDC* dc);
  void eraseCurveGraph(CDC* dc);
  // Client coordinates.
  void drawMarker(CDC* dc, BOOL erase);
  void drawGammaValue(CDC* dc);
  // Marker and curve of the gamma value mode, the marker placed anew.
  void drawGammaCurve(CDC* dc);
  void drawText(CDC* dc, int placeId, const char* text);
  BOOL askCurveFile(BOOL open, CString* path);
  void drawGammaLabel(CDC* dc);
  // Clears the graph and draws what the mode shows.
  void redrawGraph(CDC* dc);

  HGLOBAL lockedBlock;
  BYTE* curveBlock;
  // What the window edits for a job of 4096-entry curve tables.
  mutable CurveEditView deepView;
  void storeDeepCurve();
};
