// The object base of the class library: run-time class records for type
// tests, dynamic creation and archiving.
#pragma once
#include <windows.h>

class CObject;
class CArchive;

// Schema flag of a class whose records carry their own version: a reader
// accepts any schema and asks the archive which one it found.
#define VERSIONABLE_SCHEMA 0x80000000u
// Schema of a class that cannot be archived.
#define NOT_SERIALIZABLE_SCHEMA 0xFFFFu

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new object of the class, or null when the class cannot be created
  // dynamically. Throws CMemoryException when memory runs out.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;

  // Archive form: schema word, name length word, name characters.
  void Store(CArchive& ar) const;
  // Reads the stored form and finds the class by name; null when no class of
  // that name is linked in. *schema receives the stored schema.
  static const CRuntimeClass* Load(CArchive& ar, UINT* schema);

  static const CRuntimeClass* FromName(const char* name);
};

// Every class that can be created by name registers here at start-up.
struct ClassRegistration {
  explicit ClassRegistration(const CRuntimeClass* cls);
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  // Archive exchange of the object's own fields; the base has none.
  virtual void Serialize(CArchive& ar);

  BOOL IsKindOf(const CRuntimeClass* cls) const;
  BOOL IsSerializable() const;

  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;

 private:
  // Objects are owned by pointer; copying one is always a mistake.
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                          \
 public:                                               \
  static const CRuntimeClass class##name;              \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name) \
  DECLARE_DYNAMIC(name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(name) \
  DECLARE_DYNCREATE(name)    \
  friend CArchive& operator>>(CArchive& ar, name*& object);

#define CLASSLIB_RUNTIME_CLASS(name, base, schema, create)                                 \
  const CRuntimeClass name::class##name = {#name, sizeof(name), schema, create,           \
                                           RUNTIME_CLASS(base)};                           \
  const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

#define IMPLEMENT_DYNAMIC(name, base) \
  CLASSLIB_RUNTIME_CLASS(name, base, NOT_SERIALIZABLE_SCHEMA, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)                                          \
  CObject* name::CreateObject() { return new name; }                            \
  CLASSLIB_RUNTIME_CLASS(name, base, NOT_SERIALIZABLE_SCHEMA, name::CreateObject) \
  static const ClassRegistration registration##name(RUNTIME_CLASS(name));

#define IMPLEMENT_SERIAL(name, base, schema)                                           \
  CObject* name::CreateObject() { return new name; }                                  \
  CLASSLIB_RUNTIME_CLASS(name, base, schema, name::CreateObject)                      \
  static const ClassRegistration registration##name(RUNTIME_CLASS(name));             \
  CArchive& operator>>(CArchive& ar, name*& object) {                                 \
    object = static_cast<name*>(ar.ReadObject(RUNTIME_CLASS(name)));                  \
    return ar;                                                                         \
  }
