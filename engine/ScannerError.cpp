/*
 * Turns a driver status into message text. A listed status gets its own string followed by the
 * formatted code; for the others the code stands between a general sentence and a hint. The result
 * is cut to the caller's buffer.
 */
#include <cstdio>

#include "CString.h"
#include "EngineStrings.h"
#include "LibraryUtils.h"

namespace {

// The driver statuses that have a text of their own (string 10000 - status).
const int knownStatuses[] = {-200, -201, -202, -203, -204, -205, -206, -302,
                             -309, -400, -401, -1000, -1001, -1002, -4001};

bool isKnown(int status) {
  for (int known : knownStatuses) {
    if (known == status) return true;
  }
  return false;
}

}  // namespace

char* FormatScannerError(char* buffer, size_t size, int status) {
  if (!buffer || size == 0) return buffer;
  CString code;
  code.Format(IDS_ERROR_CODE, status);
  CString text;
  if (isKnown(status)) {
    // Statuses are negative, so subtracting moves up from the base string: -201 picks the one 201
    // places above it.
    text.LoadString(static_cast<UINT>(IDS_ERROR_DOCUMENT_HINT - status));
    text += code;
  } else {
    CString hint;
    text.LoadString(IDS_SCANNER_NOT_REACHED);
    hint.LoadString(IDS_ERROR_DOCUMENT_HINT);
    text += code + hint;
  }
  std::snprintf(buffer, size, "%s", static_cast<const char*>(text));
  return buffer;
}
