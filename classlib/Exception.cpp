/*
 * Frees exceptions on request and gives the default of no message.
 */
#include "Exceptions.h"

IMPLEMENT_DYNAMIC(CException, CObject)

void CException::Delete() {
  if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(char* buffer, UINT size) const {
  if (buffer && size) buffer[0] = '\0';
  return FALSE;
}
