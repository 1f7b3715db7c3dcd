/*
 * Turns Win32 error codes into causes and causes into text, and throws the result. ThrowOsError
 * maps a code with OsErrorToException and passes both to AfxThrowFileException, which puts the
 * exception on the heap. The raw code stays in m_lOsError, since several codes can share one
 * cause.
 */
#include <cstdio>

#include "Exceptions.h"

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG osError, const char* fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : "") {}

BOOL CFileException::GetErrorMessage(char* buffer, UINT size) const {
  if (!buffer || !size) return FALSE;
  // The order must follow the enum, since m_cause is the index: sharingViolation is 11 and finds
  // the twelfth text.
  static const char* const causes[] = {
      "No error",           "Unspecified error",     "File not found",
      "Bad path",           "Too many open files",   "Access denied",
      "Invalid file",       "Cannot remove the current directory",
      "Directory full",     "Seek failed",           "Hardware I/O error",
      "Sharing violation",  "Lock violation",        "Disk full",
      "End of file",
  };
  // m_cause is public and may hold any number, so one outside 0 to 14 gets the unspecified text.
  const char* text = (m_cause >= 0 && m_cause <= endOfFile) ? causes[m_cause] : causes[generic];
  // snprintf cuts a long name to fit and still ends the text with a zero.
  std::snprintf(buffer, size, "%s: '%s'.", text, static_cast<const char*>(m_strFileName));
  return TRUE;
}

int CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
    case NO_ERROR:
      return none;
    case ERROR_FILE_NOT_FOUND:
      return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return tooManyOpenFiles;
    // Write protection and a name already taken share this cause; m_lOsError still tells them
    // apart.
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return accessDenied;
    case ERROR_INVALID_HANDLE:
      return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
      return removeCurrentDir;
    case ERROR_CANNOT_MAKE:
      return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
      return badSeek;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      return hardIO;
    case ERROR_SHARING_VIOLATION:
      return sharingViolation;
    case ERROR_LOCK_VIOLATION:
      return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return diskFull;
    case ERROR_HANDLE_EOF:
      return endOfFile;
    default:
      return generic;
  }
}

void CFileException::ThrowOsError(LONG osError, const char* fileName) {
  // Returns normally for NO_ERROR, so code after a call can still run.
  if (osError != NO_ERROR) AfxThrowFileException(OsErrorToException(osError), osError, fileName);
}

void AfxThrowFileException(int cause, LONG osError, const char* fileName) {
  throw new CFileException(cause, osError, fileName);
}
