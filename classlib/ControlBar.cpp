#include "ControlBar.h"

#include "DocView.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::CControlBar() : m_dwStyle(0), m_dwDockStyle(0) {}

CControlBar::~CControlBar() {
  if (CFrameWnd* frame = GetParentFrame()) frame->RemoveControlBar(this);
}

CFrameWnd* CControlBar::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  return parent && parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : nullptr;
}

BOOL CControlBar::CreateBar(DWORD exStyle, const char* className, DWORD style, DWORD controlStyle, CWnd* parent,
                            UINT id) {
  m_dwStyle = style & CBRS_ALL;
  if (!CreateEx(exStyle, className, nullptr, (style & ~CBRS_ALL) | controlStyle | WS_CHILD, 0, 0, 0, 0,
                parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return FALSE;
  if (CFrameWnd* frame = GetParentFrame()) frame->AddControlBar(this);
  return TRUE;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  RECT r = {};
  if (m_hWnd) GetWindowRect(&r);
  return horizontal ? CSize(32767, r.bottom - r.top) : CSize(r.right - r.left, 32767);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CControlBar::OnDestroy() {
  if (CFrameWnd* frame = GetParentFrame()) frame->RemoveControlBar(this);
  CWnd::OnDestroy();
}

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()
