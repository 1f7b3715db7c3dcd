/*
 * Runs the common open or save dialog over buffers that the object owns. The constructor fills
 * m_ofn with pointers into those buffers and strings, so they must keep their storage as long as
 * m_ofn is in use. DoModal lets the handler or the system write the chosen names into
 * m_fileBuffer, and the path methods read them back from there.
 */
#include "FileDialog.h"

#include <cstring>

#include "MessageBoxSeam.h"

namespace {

FileDialogHandler& currentHandler() {
  // Built on first use, so a handler can be installed even from another file's static initialiser.
  static FileDialogHandler handler;
  return handler;
}

// Start of the names in a multiple-selection answer: after the folder and
// its terminator, or 0 for a single full path.
size_t namesStart(const std::vector<char>& buffer) {
  // For "C:\pics", a zero and "a.bmp" the folder has 7 characters and the names start at 8. A
  // second zero straight after the text means a single path.
  const size_t folderEnd = std::strlen(buffer.data());
  return buffer.size() > folderEnd + 1 && buffer[folderEnd + 1] ? folderEnd + 1 : 0;
}

}  // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  FileDialogHandler previous = currentHandler();
  currentHandler() = std::move(handler);
  return previous;
}

CFileDialog::CFileDialog(BOOL openDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_ofn(), m_bOpenFileDialog(openDialog), m_strFilter(filter), m_strDefaultExtension(defaultExtension),
      m_fileBuffer(64 * 1024, '\0') {
  if (fileName) lstrcpynA(m_fileBuffer.data(), fileName, static_cast<int>(m_fileBuffer.size()));
  // "a|b|c|d|" becomes "a\0b\0c\0d\0\0".
  m_filterBuffer.assign(static_cast<const char*>(m_strFilter), static_cast<const char*>(m_strFilter) + m_strFilter.GetLength());
  for (char& c : m_filterBuffer)
    if (c == '|') c = '\0';
  // Two zeros end the list even when the filter lacks its last bar: "a|b" becomes a, b and an
  // empty string.
  m_filterBuffer.push_back('\0');
  m_filterBuffer.push_back('\0');
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_ofn.lpstrFilter = m_strFilter.IsEmpty() ? nullptr : m_filterBuffer.data();
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = m_fileBuffer.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_fileBuffer.size());
  m_ofn.lpstrDefExt = m_strDefaultExtension.IsEmpty() ? nullptr : static_cast<const char*>(m_strDefaultExtension);
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal() {
  ModalWindowScope modal;
  if (!m_ofn.hwndOwner) m_ofn.hwndOwner = DefaultModalOwner();
  if (currentHandler()) return currentHandler()(m_ofn) ? IDOK : IDCANCEL;
  const BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
  POSITION pos = GetStartPosition();
  return pos ? GetNextPathName(pos) : CString();
}

POSITION CFileDialog::GetStartPosition() const {
  // A position is the address of a name in the buffer, so it holds only while the buffer is
  // unchanged.
  return m_fileBuffer[0] ? reinterpret_cast<POSITION>(const_cast<char*>(m_fileBuffer.data())) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const char* at = reinterpret_cast<const char*>(pos);
  const size_t start = namesStart(m_fileBuffer);
  if (start == 0) {
    pos = nullptr;
    return CString(at);
  }
  // With several names the position walks the names after the folder.
  if (at == m_fileBuffer.data()) at += start;
  CString folder(m_fileBuffer.data());
  // A root such as "C:\" already ends in a backslash.
  CString path = folder + (folder.Right(1) == "\\" ? "" : "\\") + at;
  const char* next = at + std::strlen(at) + 1;
  // An empty string after this name ends the walk.
  pos = *next ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
  return path;
}
