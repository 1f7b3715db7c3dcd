#include <new>

#include "Exceptions.h"

IMPLEMENT_DYNAMIC(CMemoryException, CException)

namespace {

// Thrown when not even the exception object can be had.
CMemoryException outOfMemory(FALSE);

}  // namespace

BOOL CMemoryException::GetErrorMessage(char* buffer, UINT size) const {
  if (!buffer || !size) return FALSE;
  lstrcpynA(buffer, "Out of memory.", static_cast<int>(size));
  return TRUE;
}

void AfxThrowMemoryException() {
  CMemoryException* e = new (std::nothrow) CMemoryException;
  throw e ? e : &outOfMemory;
}
