// "Image Cropping": the first page of one stack shown in an image view, a
// rectangle marked on it or typed, cut as often as wanted with one undo.
#pragma once
#include "ImagePageDlg.h"

class CCropDlg : public CImagePageDlg {
 public:
  CCropDlg(CImageGroup* stack, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Fields besides the shared ones, in this order.
  CButton undoButton, applyButton;
  CString fullImageText, heightText, leftText, topText, widthText;
  int fullWidth, fullHeight;

 protected:
  void showCurrentImage() override;
  void OnApply();
  void OnSelect();
  LRESULT OnSelectionChanged(WPARAM, LPARAM);
  LRESULT OnDragEnded(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void updateApplyUndo();
  void refreshFields();
};
