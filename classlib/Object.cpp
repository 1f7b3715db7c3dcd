/*
 * Holds the root class record and the type tests, which go through the virtual GetRuntimeClass and
 * so answer for the object's actual class.
 */
#include "Object.h"

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), NOT_SERIALIZABLE_SCHEMA,
                                             nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

BOOL CObject::IsSerializable() const {
  return GetRuntimeClass()->m_wSchema != NOT_SERIALIZABLE_SCHEMA;
}
