// Unbuffered binary file over a Win32 file handle. Failures throw
// CFileException, except Open, which reports through its result.
#pragma once
#include "CString.h"
#include "Exceptions.h"
#include "Object.h"

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)

 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

  CFile();
  // Throws CFileException when the file cannot be opened.
  CFile(const char* fileName, UINT openFlags);
  // Closes the file when it is open, reporting nothing.
  ~CFile() override;

  // FALSE when the file cannot be opened; the cause goes into *error.
  virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
  // Bytes read; fewer than asked only at the end of the file.
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual LONG Seek(LONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
  virtual DWORD GetPosition() const;
  virtual DWORD GetLength() const;
  virtual void SetLength(DWORD length);
  virtual void Flush();
  virtual void Close();
  // Closes without reporting failures.
  virtual void Abort();

  BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
  const CString& GetFilePath() const { return m_strFileName; }

  static void Remove(const char* fileName);
  static void Rename(const char* oldName, const char* newName);
  // Writes the data of a file that others wrote and closed through to the
  // disk; FALSE (with the system's last error) when it cannot. Readers that
  // share the file (a virus scanner, an indexer) do not stand in the way.
  static BOOL FlushToDisk(const char* fileName);
  // Puts a finished temporary file in the place of target: its data is
  // flushed to the disk first and the rename is written through, so that
  // target holds either the old or the whole new contents. A read-only
  // target is not replaced. FALSE (with the system's last error) when
  // either step fails; source then stays.
  static BOOL ReplaceFlushed(const char* source, const char* target);
  // A new empty file with a free name beginning with prefix in target's
  // folder (the current one when target has none), for ReplaceFlushed;
  // FALSE with the system's reason when none can be made.
  static BOOL MakeTemporaryBeside(const char* target, const char* prefix, char (&temporary)[MAX_PATH]);
  // Copies source into a new file beside target ("sav" + hex + ".tmp"),
  // written and flushed through one handle, which then takes target's place
  // as in ReplaceFlushed. FALSE with the system's last error of the step
  // that failed; target then stays as it was and no temporary file is left.
  static BOOL CopyReplacing(const char* source, const char* target);

  HANDLE m_hFile;

 protected:
  CString m_strFileName;

 private:
  [[noreturn]] void throwLastError() const;
};
