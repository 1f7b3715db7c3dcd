// "Image Cropping": the first page of one stack shown in an image view, a
// rectangle marked on it or typed, cut as often as wanted with one undo.
#pragma once
#include "ClassLib.h"
#include "DataExchange.h"
#include "ImageWnd.h"

class CImage;
class CImageGroup;

// The largest zoom of a page: half its smaller side in percent, at most 10000.
int LargestZoom(int width, int height);
// Places view inside frame (dialog client pixels) with the page's aspect,
// leaving room for its border and scroll bars.
void FitImageView(CWnd& view, const RECT& frame, int width, int height);

class CCropDlg : public CDialog {
 public:
  CCropDlg(CImageGroup* stack, CWnd* parent = nullptr);
  ~CCropDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;

  // Fields, in this order.
  CButton undoButton, applyButton, zoomOutButton, zoomInButton, fitButton;
  CString zoomText, fullImageText, heightText, leftText, topText, widthText;
  CImageWnd view;
  CImageGroup* stack;
  CImage* page;
  int largestZoom;
  int current;
  int previous;
  int fullWidth, fullHeight;
  RECT frame;

 protected:
  void OnZoomIn();
  void OnZoomOut();
  void OnFit();
  void OnApply();
  void OnUndo();
  void OnSelect();
  void OnHelp();
  BOOL OnQueryNewPalette();
  LRESULT OnSelectionChanged(WPARAM, LPARAM);
  LRESULT OnDragEnded(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void showCurrentImage();
  void updateZoomButtons();
  void updateApplyUndo();
  void refreshFields();
  void freeDialogImage(int& handle);
  int pageImage() const;
};
