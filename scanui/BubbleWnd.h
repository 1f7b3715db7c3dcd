// A help bubble: one line of text from the string table on light yellow,
// shown below a point of the screen and kept inside it.
#pragma once
#include "CString.h"
#include "Wnd.h"

enum : UINT {
  IDS_TIP_SCAN_MATERIAL = 21164,
  IDS_TIP_TRANSPARENCY_MATERIAL = 21165,  // the same button when the material is 4
};

class BubbleWnd : public CWnd {
 public:
  // Creates the (empty, 10 x 10) bubble at the screen's top-left corner.
  explicit BubbleWnd(CWnd* parent);
  ~BubbleWnd() override;

  // Shows string id centred below (x, y); nothing when the string is missing.
  void ShowTip(UINT id, int x, int y);
  UINT GetTipId() const { return tipId; }

  UINT tipId;
  CString text;

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// Destroys the bubble a slot holds and clears the slot.
void DestroyBubble(BubbleWnd*& bubble);
