/*
 * Keeps a list of runtime classes and uses it to turn a class name read from an archive back into
 * its class description. ClassRegistration objects add the entries; Store writes schema, name
 * length and name, and Load must read them in that same order before asking FromName.
 */
#include <cstring>
#include <string>
#include <vector>

#include "Archive.h"
#include "Exceptions.h"
#include "Object.h"

namespace {

// Filled during static initialisation; a function-local list avoids any
// dependence on the order in which files are initialised.
std::vector<const CRuntimeClass*>& registeredClasses() {
  static std::vector<const CRuntimeClass*> classes;
  return classes;
}

}  // namespace

ClassRegistration::ClassRegistration(const CRuntimeClass* cls) {
  registeredClasses().push_back(cls);
}

CObject* CRuntimeClass::CreateObject() const {
  // A class without a creation function yields null, while running out of memory raises a memory
  // exception.
  if (!m_pfnCreateObject) return nullptr;
  try {
    return m_pfnCreateObject();
  } catch (const std::bad_alloc&) {
    AfxThrowMemoryException();
  }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass) {
    if (cls == base) return TRUE;
  }
  return FALSE;
}

void CRuntimeClass::Store(CArchive& ar) const {
  WORD length = static_cast<WORD>(std::strlen(m_lpszClassName));
  // The VERSIONABLE_SCHEMA flag is stripped, so Load hands back the bare schema number.
  ar << static_cast<WORD>(m_wSchema & ~VERSIONABLE_SCHEMA) << length;
  ar.Write(m_lpszClassName, length);
}

const CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* schema) {
  WORD storedSchema = 0;
  WORD length = 0;
  ar >> storedSchema >> length;
  std::string name(length, '\0');
  if (length && ar.Read(&name[0], length) != length) {
    AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  *schema = storedSchema;
  // An unregistered name gives null, but the schema has been set by then.
  return FromName(name.c_str());
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name) {
  if (std::strcmp(name, CObject::classCObject.m_lpszClassName) == 0) {
    return &CObject::classCObject;
  }
  for (const CRuntimeClass* cls : registeredClasses()) {
    if (std::strcmp(cls->m_lpszClassName, name) == 0) return cls;
  }
  return nullptr;
}
