/*
 * Turns an archive failure's cause into readable text, and throws such failures as heap objects
 * that the catcher must Delete.
 */
#include <cstdio>

#include "Exceptions.h"

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, const char* fileName)
    : m_cause(cause), m_strFileName(fileName ? fileName : "") {}

BOOL CArchiveException::GetErrorMessage(char* buffer, UINT size) const {
  if (!buffer || !size) return FALSE;
  // Indexed by cause, so the order must follow the cause codes; a number outside the range gets
  // the generic text.
  static const char* const causes[] = {
      "No error",           "Unexpected archive error", "Archive is read-only",
      "Unexpected end of archive", "Archive is write-only", "Bad object index in archive",
      "Unknown class in archive",  "Archive of an unsupported version",
  };
  const char* text = (m_cause >= 0 && m_cause <= badSchema) ? causes[m_cause] : causes[generic];
  // Longer text is cut to fit but still terminated.
  std::snprintf(buffer, size, "%s: '%s'.", text, static_cast<const char*>(m_strFileName));
  return TRUE;
}

void AfxThrowArchiveException(int cause, const char* fileName) {
  throw new CArchiveException(cause, fileName);
}
