/*
 * Wraps the system's animation control: once Create has made the window, every other method sends
 * it one message and hands back the reply.
 */
#include "AnimateCtrl.h"

#include "WinApp.h"

IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)

BOOL CAnimateCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The window class must be registered first, or creating the window fails.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_ANIMATE_CLASS};
  ::InitCommonControlsEx(&controls);
  return CWnd::Create(ANIMATE_CLASSA, nullptr, style, rect, parent, id);
}

BOOL CAnimateCtrl::Open(const char* fileName) {
  return static_cast<BOOL>(SendMessage(ACM_OPENA, 0, reinterpret_cast<LPARAM>(fileName)));
}

BOOL CAnimateCtrl::Open(UINT resourceId) {
  return static_cast<BOOL>(SendMessage(ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                                       reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(resourceId))));
}

BOOL CAnimateCtrl::Play(UINT from, UINT to, UINT repeat) {
  // The first frame travels in the low word and the last in the high word, so a -1 arrives as
  // 0xFFFF.
  return static_cast<BOOL>(SendMessage(ACM_PLAY, static_cast<WPARAM>(repeat), MAKELPARAM(from, to)));
}

BOOL CAnimateCtrl::Stop() { return static_cast<BOOL>(SendMessage(ACM_STOP)); }

BOOL CAnimateCtrl::Close() { return static_cast<BOOL>(SendMessage(ACM_OPENA)); }
