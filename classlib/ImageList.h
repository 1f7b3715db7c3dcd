// Image lists: equally sized images (with masks) that controls draw by
// index. A CImageList owns its list and destroys it when it goes.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "Object.h"

class CImageList : public CObject {
 public:
  CImageList() : m_hImageList(nullptr) {}
  ~CImageList() override { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  HIMAGELIST m_hImageList;
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }

  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL DeleteImageList();
  int Add(HICON icon);
  int GetImageCount() const;
};
