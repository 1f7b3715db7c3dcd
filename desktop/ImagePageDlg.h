// What the Image Cropping and Fax Enhancement dialogs share: the first page
// of one stack in an image view with zoom buttons, the dialog's own images
// (the current one and the one before the last change, for Undo), and OK
// giving the current image to the page or Cancel dropping every one made.
#pragma once
#include <initializer_list>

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

class CImagePageDlg : public CDialog {
 public:
  CImagePageDlg(UINT templateId, UINT helpContext, CImageGroup* stack, CWnd* parent);

  void OnOK() override;
  void OnCancel() override;

  // Fields, in this order.
  CButton zoomOutButton, zoomInButton, fitButton;
  CString zoomText;
  CImageWnd view;
  CImageGroup* stack;
  CImage* page;
  int largestZoom;
  int current;
  int previous;
  RECT frame;

 protected:
  // OnInitDialog's first steps: the page's image current, the view in its frame.
  void openPage(COverlayWnd* overlay);
  // The view fitted to the current image and showing it; the zoom back to 100.
  void showInView(int& width, int& height);
  void updateZoomButtons();
  // When no control has the focus: the first enabled of controls.
  void focusFallback(std::initializer_list<CWnd*> controls);
  // Where the focus goes after the zoom buttons when neither is enabled.
  virtual CWnd* zoomFocusFallback() { return nullptr; }
  virtual void showCurrentImage() = 0;
  // image becomes current; the one before it is kept for Undo.
  void replaceCurrent(int image);
  int pageImage() const;

  void OnZoomIn();
  void OnZoomOut();
  void OnFit();
  void OnUndo();
  void OnHelp();
  BOOL OnQueryNewPalette();
  DECLARE_MESSAGE_MAP()

 private:
  void freeDialogImage(int& handle);
  UINT helpContext;
};
