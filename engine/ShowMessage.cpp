/*
 * Builds a message from a string resource and its arguments and shows it through the message-box
 * seam, returning the answer. The kind chooses buttons, icon and sound from a table. Without an
 * owner, the box stands on the scanner dialog's window if one is set.
 */
#include <cstdarg>
#include <cstdio>

#include "CString.h"
#include "EngineStrings.h"
#include "LibraryUtils.h"
#include "MessageBoxSeam.h"
#include "ScannerDialogWindow.h"

namespace {

struct KindStyle {
  UINT style;
  bool beep;
};

const KindStyle kindStyles[] = {
    {MB_OK | MB_ICONINFORMATION, false},      // 0
    {MB_OK | MB_ICONEXCLAMATION, true},       // 1
    {MB_OKCANCEL | MB_ICONQUESTION, true},    // 2
    {MB_OK | MB_ICONSTOP, true},              // 3
    {MB_YESNOCANCEL | MB_ICONQUESTION, true}, // 4
    {MB_RETRYCANCEL, false},                  // 5
    {MB_YESNO | MB_ICONQUESTION, true},       // 6
};

}  // namespace

int ShowMessage(HWND owner, UINT id, int kind, ...) {
  char text[1024] = "";
  va_list args;
  va_start(args, kind);
  // This message takes one int, the driver status, in place of format arguments; its callers must
  // pass exactly that type.
  if (id == IDS_SCANNER_NOT_REACHED) {
    FormatScannerError(text, va_arg(args, int));
  } else {
    CString format;
    format.LoadString(id);
    std::vsnprintf(text, sizeof text, format, args);
  }
  va_end(args);

  // A kind outside the table is used directly as a message-box style, without a beep.
  KindStyle box = {static_cast<UINT>(kind), false};
  if (kind >= 0 && kind <= MSG_YES_NO) box = kindStyles[kind];
  // The out-of-memory message must get through whatever else is going on.
  if (id == IDS_NOT_ENOUGH_MEMORY) box.style = (box.style & ~MB_ICONMASK) | MB_SYSTEMMODAL;

  CString caption;
  caption.LoadString(IDS_MODULE_TITLE);
  MessageBoxRequest request = {owner ? owner : GetScannerDialogWindow(), text, caption, box.style,
                               box.beep ? static_cast<int>(box.style & MB_ICONMASK) : -1};
  return ShowMessageBox(request);
}
