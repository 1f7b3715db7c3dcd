// What a desktop stack can be dropped on, clicked or double-clicked on the
// main window's bars: a rectangle with a name and a balloon text, and four
// operations the bars call on the target under the mouse.
#pragma once
#include "ClassLib.h"

class CImageGroup;

class CTipRecord {
 public:
  CTipRecord() : rect{0, 0, 0, 0} {}
  virtual ~CTipRecord() = default;

  // Fields, in this order: the rectangle in the owning bar's client
  // coordinates, the target's name and its balloon text.
  RECT rect;
  CString title;
  CString tipText;
};

class CDropTarget : public CTipRecord {
 public:
  CDropTarget() : icon(nullptr) {}
  ~CDropTarget() override = default;

  // The drag has made stack the document's sole selection. Coordinates
  // are screen coordinates, flags the mouse message's key flags. The base
  // does nothing.
  virtual void OnDropStack(CImageGroup* stack);
  virtual void OnDoubleClick(UINT flags, int x, int y);
  virtual void OnClick(UINT flags, int x, int y);
  virtual void OnRightClick(UINT flags, int x, int y);

  HICON icon;
};

inline void CDropTarget::OnDropStack(CImageGroup*) {}
inline void CDropTarget::OnDoubleClick(UINT, int, int) {}
inline void CDropTarget::OnClick(UINT, int, int) {}
inline void CDropTarget::OnRightClick(UINT, int, int) {}
