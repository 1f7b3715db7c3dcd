// Print preview: a window of its own that shows the printed pages one at a
// time, each page drawn by the view's printing into a metafile made on the
// printer's DC (so it is laid out as on paper) and scaled to the window.
// The frame that owns it is disabled while it is open, so nothing the
// pages rely on changes under it.
#pragma once
#include "Wnd.h"

class CPrintInfo;
class CView;

class CPreviewFrame : public CWnd {
 public:
  // Takes over info (with its printer DC) and shows the first page.
  static CPreviewFrame* Open(CView* view, CPrintInfo* info);
  // The preview that is open, or null.
  static CPreviewFrame* GetOpen();

  // Control ids of the preview's buttons.
  enum { IdPrint = 0xE300, IdNext = 0xE301, IdPrevious = 0xE302, IdClose = 0xE303 };

  UINT GetCurrentPage() const;
  UINT GetPageCount() const;
  void ShowPage(UINT page);
  // Where the page lies in the client area.
  RECT GetPageRect() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  CPreviewFrame(CView* view, CPrintInfo* info);
  ~CPreviewFrame() override;
  void layout();
  void paint();
  void updateButtons();
  void close(bool thenPrint);

  CView* m_view;
  CPrintInfo* m_info;
  HWND m_owner;
  HENHMETAFILE m_page;
  UINT m_shownPage;
  HWND m_buttons[4];
};
