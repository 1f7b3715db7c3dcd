// A pop-up menu whose items are drawn with the toolbar's images beside
// their labels. It is attached to a pop-up that someone else loaded and
// gives it back (without destroying it) when it goes.
#pragma once
#include "ClassLib.h"

class CIconMenu : public CMenu {
  DECLARE_DYNCREATE(CIconMenu)

 public:
  CIconMenu();
  ~CIconMenu() override;

  // Makes this pop-up's items owner-drawn with the images of the toolbar
  // resource (once; a missing toolbar leaves the menu plain).
  void LoadFromResource(UINT toolbarId);
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // The WM_MENUCHAR answer for a character: execute the item whose label
  // has it after its "&", else 0 (the default handling).
  LRESULT FindMnemonic(UINT character) const;

  // Fields.
  CStringArray* texts;
  int imageWidth;
  int imageHeight;
  CBitmap images;
};

// Item values: the position in the low word, the image in the high word.
constexpr int kNoMenuImage = 1000;
