/*
 * Steps the parent window on a press and runs a repeat timer on that parent until release. The
 * static repeatingOwner is shared by all spin buttons, so a new press first stops the timer left
 * by another.
 */
#include "UISpinButton.h"

#include "ScanWindowLinks.h"

HWND UISpinButton::repeatingOwner = nullptr;

BEGIN_MESSAGE_MAP(UISpinButton, BubBmpButton)
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

UISpinButton::UISpinButton() : spinPressed(FALSE), ownerKind(OWNER_BASIC) {}

void UISpinButton::OnPress(UINT flags, CPoint point) {
  spinPressed = TRUE;
  CWnd* owner = GetParent();
  // The remembered window may have been destroyed since, hence the IsWindow test.
  if (repeatingOwner && ::IsWindow(repeatingOwner)) ::KillTimer(repeatingOwner, SPIN_REPEAT_TIMER);
  repeatingOwner = nullptr;
  if (owner) {
    if (auto* stepper = dynamic_cast<StepOwner*>(owner)) stepper->StepPressed();
    owner->SetTimer(SPIN_REPEAT_TIMER, 300);
    repeatingOwner = owner->m_hWnd;
  }
  BubBmpButton::OnPress(flags, point);
}

void UISpinButton::OnLButtonUp(UINT flags, CPoint point) {
  BubBmpButton::OnLButtonUp(flags, point);
  if (CWnd* owner = GetParent()) owner->KillTimer(SPIN_REPEAT_TIMER);
  repeatingOwner = nullptr;
  if (ownerKind == OWNER_BRIGHT_CONTRAST && scanWindowLinks.preview) scanWindowLinks.preview->Refresh();
  spinPressed = FALSE;
}
