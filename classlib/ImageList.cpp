/*
 * Keeps one Win32 image list per object: Create destroys the old list before making the new one,
 * so a failed Create leaves none, and Add then returns -1 and GetImageCount 0.
 */
#include "ImageList.h"

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  DeleteImageList();
  m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
  return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  const BOOL done = ImageList_Destroy(m_hImageList);
  m_hImageList = nullptr;
  return done;
}

int CImageList::Add(HICON icon) { return m_hImageList && icon ? ImageList_AddIcon(m_hImageList, icon) : -1; }

int CImageList::GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }
