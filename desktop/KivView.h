// The desktop view: the background picture under the stacks.
#pragma once
#include "ClassLib.h"
#include "DocView.h"

class CKivDoc;

class CKivView : public CScrollView {
  DECLARE_DYNCREATE(CKivView)

 public:
  CKivView();
  CKivDoc* GetDocument() const;
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;

  // The folder shown: a folder id, or -1 for the search results.
  int folderId = 0;

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};
