// "Properties": the pages of one stack in turn, each in an image view with
// its size, resolution, colours, location and folder; the pages and the
// stack are renamed here, and Cancel gives every page its title back.
#pragma once
#include "ImagePageDlg.h"

class CKivDoc;

class CPropertiesDlg : public CImagePageDlg {
 public:
  CPropertiesDlg(CImageGroup* stack, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;

  // Fields besides the shared ones, in this order.
  CButton prevButton, nextButton, lastButton, firstButton;
  CString coloursText, dimensionsText, imageTitle, resolutionText, stackTitle, locationText, folderText;
  int pageCount;
  int pageNumber;
  // Whose folder names are shown; the active document unless set.
  CKivDoc* document;

 protected:
  void showCurrentImage() override;
  CWnd* zoomFocusFallback() override;
  void OnFirst();
  void OnPrev();
  void OnNext();
  void OnLast();
  DECLARE_MESSAGE_MAP()

 private:
  // Keeps the typed page title, then shows page number.
  void goTo(int number);
  void updateNavigation();
};

// The string of a page's colours by its bits per pixel.
UINT ColourStringId(int bitsPerPixel);
// "%1 x %2 pixels".
CString DimensionsText(int width, int height);
