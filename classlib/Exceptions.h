// The class library's exceptions. As in the rest of the library they are
// thrown as pointers to heap objects; the handler that catches one owns it
// and ends it with Delete():
//
//   try { ... } catch (CException* e) { ...; e->Delete(); }
//
// Every exported function, callback and window procedure catches them.
#pragma once
#include "CString.h"
#include "Object.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)

 public:
  // Frees the exception unless it is a preallocated one.
  void Delete();
  // A short text for the user; FALSE when the exception has none.
  virtual BOOL GetErrorMessage(char* buffer, UINT size) const;

 protected:
  explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}

 private:
  BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)

 public:
  explicit CMemoryException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
  BOOL GetErrorMessage(char* buffer, UINT size) const override;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)

 public:
  enum {
    none,
    generic,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };

  explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr);
  BOOL GetErrorMessage(char* buffer, UINT size) const override;

  // The cause that a Win32 error code stands for.
  static int OsErrorToException(LONG osError);
  static void ThrowOsError(LONG osError, const char* fileName = nullptr);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)

 public:
  enum {
    none,
    generic,
    readOnly,
    endOfFile,
    writeOnly,
    badIndex,
    badClass,
    badSchema,
  };

  explicit CArchiveException(int cause = none, const char* fileName = nullptr);
  BOOL GetErrorMessage(char* buffer, UINT size) const override;

  int m_cause;
  CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1,
                                        const char* fileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* fileName = nullptr);
