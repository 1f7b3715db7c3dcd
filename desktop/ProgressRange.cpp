/*
 * Keeps a stack of linear ranges so that nested work can report progress in its own units. The
 * output ends of a pushed range are run through the range on top at that moment, so a single Map
 * call on the innermost one gives the value to draw. EndProgress pops one range, so pushed ranges
 * have to be popped before it.
 */
#include "ProgressRange.h"

#include "KivApp.h"
#include "MainFrame.h"

int CProgressRange::Map(int x) const {
  if (x1 == x0) return y0;
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

namespace {

CProgressRange* head(CObList& stack) {
  return stack.IsEmpty() ? nullptr : static_cast<CProgressRange*>(stack.GetHead());
}

}  // namespace

void CKivApp::BeginProgress(int lo, int hi, UINT stringId) {
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  if (CMainFrame* frame = GetMainFrame()) frame->BeginStatusProgress(stringId);
  progressStack.AddHead(new CProgressRange(lo, hi, 0, 100));
}

void CKivApp::PushProgressRange(int x0, int x1, int y0, int y1) {
  CProgressRange* outer = head(progressStack);
  // Inside a 0..100 range, pushing 0..4 onto 50..100 stores 50..100, and SetProgress(1) then draws
  // 50 + 50 * 1 / 4 = 62.
  const int from = outer ? outer->Map(y0) : y0;
  const int to = outer ? outer->Map(y1) : y1;
  progressStack.AddHead(new CProgressRange(x0, x1, from, to));
}

void CKivApp::SetProgress(int x) {
  CProgressRange* range = head(progressStack);
  if (!range) return;
  if (CMainFrame* frame = GetMainFrame()) frame->DrawStatusProgress(range->Map(x));
}

void CKivApp::PopProgressRange() {
  if (!progressStack.IsEmpty()) delete static_cast<CProgressRange*>(progressStack.RemoveHead());
}

void CKivApp::EndProgress() {
  PopProgressRange();
  if (CMainFrame* frame = GetMainFrame()) frame->EndStatusProgress();
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
}
