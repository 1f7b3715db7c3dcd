/*
 * Shows the system wait cursor and puts back the handle SetCursor returned.
 */
#include "WaitCursor.h"

CWaitCursor::CWaitCursor() : previous_(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor() { ::SetCursor(previous_); }

void CWaitCursor::Restore() { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }
