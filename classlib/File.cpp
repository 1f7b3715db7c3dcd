#include "File.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE) {}

CFile::CFile(const char* fileName, UINT openFlags) : m_hFile(INVALID_HANDLE_VALUE) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) {
    AfxThrowFileException(error.m_cause, error.m_lOsError, fileName);
  }
}

CFile::~CFile() {
  if (IsOpen()) Abort();
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
  if (IsOpen()) Abort();
  m_strFileName = fileName ? fileName : "";

  DWORD access = 0;
  switch (openFlags & 3) {
    case modeRead:
      access = GENERIC_READ;
      break;
    case modeWrite:
      access = GENERIC_WRITE;
      break;
    case modeReadWrite:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      if (error) {
        error->m_cause = CFileException::generic;
        error->m_lOsError = ERROR_INVALID_PARAMETER;
        error->m_strFileName = m_strFileName;
      }
      return FALSE;
  }
  DWORD share = 0;
  switch (openFlags & 0x70) {
    case shareCompat:
    case shareDenyNone:
      share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    case shareDenyWrite:
      share = FILE_SHARE_READ;
      break;
    case shareDenyRead:
      share = FILE_SHARE_WRITE;
      break;
    default:  // exclusive
      break;
  }
  DWORD disposition = OPEN_EXISTING;
  if (openFlags & modeCreate) {
    disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  }
  SECURITY_ATTRIBUTES security = {sizeof security, nullptr, (openFlags & modeNoInherit) ? FALSE : TRUE};

  HANDLE file = fileName ? CreateFileA(fileName, access, share, &security, disposition,
                                       FILE_ATTRIBUTE_NORMAL, nullptr)
                         : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    if (error) {
      LONG osError = fileName ? static_cast<LONG>(GetLastError()) : ERROR_INVALID_PARAMETER;
      error->m_cause = CFileException::OsErrorToException(osError);
      error->m_lOsError = osError;
      error->m_strFileName = m_strFileName;
    }
    return FALSE;
  }
  m_hFile = file;
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  if (count == 0) return 0;
  DWORD done = 0;
  if (!ReadFile(m_hFile, buffer, count, &done, nullptr)) throwLastError();
  return done;
}

void CFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  DWORD done = 0;
  if (!WriteFile(m_hFile, buffer, count, &done, nullptr)) throwLastError();
  // A short write means the medium is full.
  if (done < count) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

LONG CFile::Seek(LONG offset, UINT from) {
  DWORD method = from == current ? FILE_CURRENT : from == end ? FILE_END : FILE_BEGIN;
  DWORD position = SetFilePointer(m_hFile, offset, nullptr, method);
  if (position == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) throwLastError();
  return static_cast<LONG>(position);
}

DWORD CFile::GetPosition() const {
  DWORD position = SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT);
  if (position == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) throwLastError();
  return position;
}

DWORD CFile::GetLength() const {
  DWORD length = GetFileSize(m_hFile, nullptr);
  if (length == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) throwLastError();
  return length;
}

void CFile::SetLength(DWORD length) {
  DWORD position = GetPosition();
  Seek(static_cast<LONG>(length), begin);
  if (!SetEndOfFile(m_hFile)) throwLastError();
  // The position stays where it was unless it now lies past the end.
  Seek(static_cast<LONG>(position < length ? position : length), begin);
}

void CFile::Flush() {
  if (IsOpen() && !FlushFileBuffers(m_hFile)) throwLastError();
}

void CFile::Close() {
  if (!IsOpen()) return;
  HANDLE file = m_hFile;
  m_hFile = INVALID_HANDLE_VALUE;
  if (!CloseHandle(file)) throwLastError();
}

void CFile::Abort() {
  if (!IsOpen()) return;
  CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

void CFile::Remove(const char* fileName) {
  if (!DeleteFileA(fileName)) CFileException::ThrowOsError(GetLastError(), fileName);
}

void CFile::Rename(const char* oldName, const char* newName) {
  if (!MoveFileA(oldName, newName)) CFileException::ThrowOsError(GetLastError(), oldName);
}

namespace {

// Programs that open every new file at once (virus scanners, indexers, sync
// agents) share it fully; so do we, or their handle makes our open fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Closes a handle when it goes; the system's last error stays as it was.
struct OwnedHandle {
  HANDLE handle;
  explicit OwnedHandle(HANDLE h) : handle(h) {}
  ~OwnedHandle() {
    if (handle == INVALID_HANDLE_VALUE) return;
    const DWORD error = GetLastError();
    CloseHandle(handle);
    SetLastError(error);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  bool valid() const { return handle != INVALID_HANDLE_VALUE; }
};

// Copies the rest of from into to through a 65000-byte buffer.
BOOL copyData(HANDLE from, HANDLE to) {
  constexpr DWORD kBlock = 65000;
  HGLOBAL buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBlock);
  void* bytes = buffer ? GlobalLock(buffer) : nullptr;
  BOOL ok = bytes != nullptr;
  for (DWORD read = 0; ok; ) {
    ok = ReadFile(from, bytes, kBlock, &read, nullptr);
    if (!ok || read == 0) break;
    DWORD written = 0;
    ok = WriteFile(to, bytes, read, &written, nullptr);
    if (ok && written < read) {
      SetLastError(ERROR_DISK_FULL);
      ok = FALSE;
    }
  }
  const DWORD error = GetLastError();
  if (bytes) GlobalUnlock(buffer);
  if (buffer) GlobalFree(buffer);
  SetLastError(error);
  return ok;
}

// Renames source to target, through the cache, replacing it. A read-only
// target is refused on every system (some would replace it). A target that
// another program holds open is refused as "access denied", as a folder
// that may not be written is: the failure says which.
BOOL moveReplacing(const char* source, const char* target) {
  const DWORD attributes = GetFileAttributesA(target);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return TRUE;
  DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES) {
    // Shared with nobody, the open fails while any other handle is open.
    HANDLE probe = CreateFileA(target, DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_SHARING_VIOLATION) error = ERROR_SHARING_VIOLATION;
    } else {
      CloseHandle(probe);
    }
  }
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL CFile::FlushToDisk(const char* fileName) {
  HANDLE file = CreateFileA(fileName, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  const BOOL flushed = FlushFileBuffers(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return flushed;
}

BOOL CFile::MakeTemporaryBeside(const char* target, const char* prefix, char (&temporary)[MAX_PATH]) {
  const CString path(target);
  const int slash = path.ReverseFind('\\');
  const CString folder = slash < 0 ? CString(".") : path.Left(slash + 1);
  temporary[0] = '\0';
  if (!GetTempFileNameA(folder, prefix, 0, temporary)) return FALSE;
  if (GetFileAttributesA(temporary) != INVALID_FILE_ATTRIBUTES) return TRUE;
  // Some systems hand back a number without a file where the folder refused
  // the file's creation: made here, the file gives the system's own reason.
  HANDLE made = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made != INVALID_HANDLE_VALUE) {
    CloseHandle(made);
    return TRUE;
  }
  const DWORD error = GetLastError();
  // There after all: the name is ours, its attributes only unreadable.
  if (error == ERROR_FILE_EXISTS) return TRUE;
  temporary[0] = '\0';
  SetLastError(error);
  return FALSE;
}

BOOL CFile::ReplaceFlushed(const char* source, const char* target) {
  return FlushToDisk(source) && moveReplacing(source, target);
}

BOOL CFile::CopyReplacing(const char* source, const char* target) {
  char temporary[MAX_PATH];
  if (!MakeTemporaryBeside(target, "sav", temporary)) return FALSE;
  BOOL ok = FALSE;
  {
    OwnedHandle from(CreateFileA(source, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                 nullptr));
    // Written through a handle of our own, the copy never takes a
    // read-only attribute of the source.
    OwnedHandle to(from.valid() ? CreateFileA(temporary, GENERIC_WRITE, kShareAll, nullptr, TRUNCATE_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr)
                                : INVALID_HANDLE_VALUE);
    ok = to.valid() && copyData(from.handle, to.handle) && FlushFileBuffers(to.handle);
  }
  ok = ok && moveReplacing(temporary, target);
  if (!ok) {
    const DWORD error = GetLastError();
    DeleteFileA(temporary);
    SetLastError(error);
  }
  return ok;
}

void CFile::throwLastError() const {
  LONG osError = static_cast<LONG>(GetLastError());
  AfxThrowFileException(CFileException::OsErrorToException(osError), osError, m_strFileName);
}
