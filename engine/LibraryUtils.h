// Routines both halves of the engine library share: message boxes, driver
// error texts, guarded global memory, folders and file names, decimal text
// and message pumping. None of them throws.
#pragma once
#include <windows.h>

#include <cstddef>

// Message kinds of ShowMessage (box and sound); above 6 the kind is the
// box style itself.
enum MessageKind {
  MSG_INFORMATION = 0,
  MSG_WARNING = 1,
  MSG_OK_CANCEL = 2,
  MSG_ERROR = 3,
  MSG_YES_NO_CANCEL = 4,
  MSG_RETRY_CANCEL = 5,
  MSG_YES_NO = 6,
};

// Shows string id formatted with the arguments after kind, captioned with
// the module's title; for id 1100 the first argument is a driver status
// and the text is its FormatScannerError text. No owner means the scanner
// dialog's window. Returns the button pressed.
int ShowMessage(HWND owner, UINT id, int kind, ...);

// The text of a driver status; writes at most size characters with the
// terminator and returns buffer.
const size_t SCANNER_ERROR_TEXT_SIZE = 512;
char* FormatScannerError(char* buffer, size_t size, int status);
template <size_t N>
char* FormatScannerError(char (&buffer)[N], int status) {
  return FormatScannerError(buffer, N, status);
}

// GlobalAlloc, or null after message 1000.
HGLOBAL GlobalAllocOrWarn(HWND owner, UINT flags, SIZE_T size);
// Unlocks once and frees; nothing for null.
void FreeGlobal(HGLOBAL memory);

// A run-time library file handle above 0, or 0. Mode 0 opens for reading
// and writing, creating the file; 1 opens an existing file for reading and
// writing; any other mode read-only. Always binary. With report set a
// failure shows message 1021.
int OpenFileOrWarn(const char* name, int mode, int report);

// 1 when the folder exists and can be written to (or was made), else 0.
// Mode bit 0 reports an unwritable folder; for a missing one mode 0 makes
// it silently, mode 2 answers 0, any other mode asks first.
int EnsureDirectory(HWND owner, const char* path, int mode);
// Makes the folder and every missing folder above it: 1 or 0.
int MakeDirectories(const char* path);
// The drive number of the path's first letter (A = 1).
int DriveNumber(const char* path);
// 1 when the name exists, else 0.
int FileExists(const char* path);

// One run of bytes of a file's new contents.
struct FilePiece {
  const void* data;
  DWORD size;
};
// Makes path hold exactly the pieces, one after the other: they go into the
// temporary file path + ".tmp" beside it, which is flushed and then moved
// over path. A target that cannot be written in place (read-only, or held
// open against writers) keeps its bytes. On any failure the temporary file
// is removed and path is left as it was; a save cut short by a kill leaves
// at most that one temporary file, which the next save replaces.
bool ReplaceFileContents(const char* path, const FilePiece* pieces, size_t count);

// File types of ChangeExtension and MakeNumberedFileName.
enum FileType {
  FILE_TYPE_TIF = 0,
  FILE_TYPE_JPG = 1,
  FILE_TYPE_PCX = 2,
  FILE_TYPE_BMP = 3,
  FILE_TYPE_TGA = 4,
  FILE_TYPE_GIF = 5,
  FILE_TYPE_EPS = 6,
  FILE_TYPE_JOB = 10,
  FILE_TYPE_TJB = 11,
};
// Replaces the extension of the file name in path (a buffer of size
// characters) with the type's. Returns path, or null with path unchanged
// when the type is unknown or the result would not fit.
char* ChangeExtension(char* path, int type, size_t size = MAX_PATH);

// Leaves in buffer (MAX_PATH characters) the first free name folder\prefix
// NN.ext, lower case, trying the numbers from first on and wrapping from 99
// to 0. Returns the number after the one used (0 after 99), or -1 when all
// hundred exist or the name would be too long.
int MakeNumberedFileName(char* buffer, const char* folder, const char* prefix, int type,
                         int first);

// The value with the given decimals (0 to 3), rounded: 2 decimals always
// give two digits after the point ("1.50"). buffer holds FORMAT_DECIMAL_SIZE.
const size_t FORMAT_DECIMAL_SIZE = 48;
char* FormatDecimal(float value, char* buffer, int decimals);

// Dispatches every queued message of the thread and returns when the queue
// is empty. A quit request stays queued for the thread's own loop.
void PumpMessages();

// Always 1: the scan session's temporary files are not checked for space.
int HasDiskSpace(DWORD bytes, int drive);
