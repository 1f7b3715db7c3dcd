/*
 * Moves values, counts, classes and object graphs between memory and a CFile through one buffer,
 * in a single direction per archive. The typed operators all end in Write or readExact, which
 * fixes the byte layout here. When storing, m_storeMap gives each class and object a number; when
 * loading, the same numbers are positions in m_loadArray. The two sides agree only because they
 * register entries in the same order, so any change to one side's order needs the same change on
 * the other.
 */
#include "Archive.h"

#include <cstring>

namespace {

const WORD nullTag = 0;
const WORD newClassTag = 0xFFFF;
const WORD classTag = 0x8000;
const DWORD bigClassTag = 0x80000000;
// Short tags stop at index 0x7FFE: 0x8000 | 0x7FFF would be 0xFFFF, the mark of a new class.
const WORD bigObjectTag = 0x7FFF;
// Keeps every index clear of bit 31, which marks a class in the long form.
const DWORD maxMapCount = 0x3FFFFFFE;

}  // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_pFile(file), m_nMode(mode), m_buffer(bufferSize > 0 ? bufferSize : 4096) {
  // Slot 0 stands for the null object, so that an entry's position equals the index nextIndex
  // handed out for it.
  m_loadArray.push_back({nullptr, false, 0});
}

CArchive::~CArchive() {
  if (m_pFile && IsStoring() && !(m_nMode & bNoFlushOnDelete)) {
    try {
      flushBuffer();
    } catch (CException* e) {
      // A destructor must not throw, so the failure ends here.
      e->Delete();
    }
  }
}

void CArchive::Close() {
  if (m_pFile && IsStoring()) flushBuffer();
  m_pFile = nullptr;
}

void CArchive::Abort() { m_pFile = nullptr; }

void CArchive::Flush() {
  if (IsStoring()) {
    flushBuffer();
  } else if (m_pFile && m_bufferPos < m_bufferEnd) {
    // Hand the unread bytes back so the file position is where the reader is.
    m_pFile->Seek(-static_cast<LONG>(m_bufferEnd - m_bufferPos), CFile::current);
    // An empty buffer makes the next Read start again from the file's position.
    m_bufferPos = m_bufferEnd = 0;
  }
}

void CArchive::flushBuffer() {
  if (!m_pFile) AfxThrowArchiveException(CArchiveException::generic);
  if (m_bufferPos) {
    UINT count = m_bufferPos;
    // Reset before writing: if Write throws, the destructor's flush finds nothing left and does
    // not repeat the failed write.
    m_bufferPos = 0;
    m_pFile->Write(m_buffer.data(), count);
  }
}

void CArchive::fillBuffer() {
  if (!m_pFile) AfxThrowArchiveException(CArchiveException::generic);
  // Overwrites the buffer, so it may be called only when everything in it has been read.
  // Afterwards an m_bufferEnd of 0 means the end of the file.
  m_bufferPos = 0;
  m_bufferEnd = m_pFile->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
}

UINT CArchive::Read(void* buffer, UINT count) {
  if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
  BYTE* out = static_cast<BYTE*>(buffer);
  UINT done = 0;
  while (done < count) {
    if (m_bufferPos == m_bufferEnd) {
      fillBuffer();
      if (m_bufferEnd == 0) break;
    }
    UINT part = count - done;
    if (part > m_bufferEnd - m_bufferPos) part = m_bufferEnd - m_bufferPos;
    std::memcpy(out + done, m_buffer.data() + m_bufferPos, part);
    m_bufferPos += part;
    done += part;
  }
  return done;
}

void CArchive::Write(const void* buffer, UINT count) {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly);
  const BYTE* in = static_cast<const BYTE*>(buffer);
  while (count) {
    // A buffer that is exactly full stays unwritten until more bytes come or the archive is
    // flushed.
    if (m_bufferPos == m_buffer.size()) flushBuffer();
    UINT part = static_cast<UINT>(m_buffer.size()) - m_bufferPos;
    if (part > count) part = count;
    std::memcpy(m_buffer.data() + m_bufferPos, in, part);
    m_bufferPos += part;
    in += part;
    count -= part;
  }
}

void CArchive::readExact(void* buffer, UINT count) {
  if (Read(buffer, count) != count) AfxThrowArchiveException(CArchiveException::endOfFile);
}

// Values go out least significant byte first whatever the host.
CArchive& CArchive::operator<<(BYTE value) {
  Write(&value, 1);
  return *this;
}

CArchive& CArchive::operator<<(WORD value) {
  // 0x1234 goes out as the bytes 34 12.
  BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
  Write(bytes, 2);
  return *this;
}

CArchive& CArchive::operator<<(DWORD value) {
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                   static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
  Write(bytes, 4);
  return *this;
}

CArchive& CArchive::operator<<(LONG value) { return *this << static_cast<DWORD>(value); }

CArchive& CArchive::operator<<(float value) {
  DWORD bits;
  static_assert(sizeof bits == sizeof value, "float is 32 bits");
  std::memcpy(&bits, &value, sizeof bits);
  return *this << bits;
}

CArchive& CArchive::operator<<(double value) {
  unsigned long long bits;
  static_assert(sizeof bits == sizeof value, "double is 64 bits");
  std::memcpy(&bits, &value, sizeof bits);
  // The low half goes first; the reading operator expects the same order.
  return *this << static_cast<DWORD>(bits) << static_cast<DWORD>(bits >> 32);
}

CArchive& CArchive::operator>>(BYTE& value) {
  readExact(&value, 1);
  return *this;
}

CArchive& CArchive::operator>>(WORD& value) {
  BYTE bytes[2];
  readExact(bytes, 2);
  value = static_cast<WORD>(bytes[0] | bytes[1] << 8);
  return *this;
}

CArchive& CArchive::operator>>(DWORD& value) {
  BYTE bytes[4];
  readExact(bytes, 4);
  value = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
          static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
  return *this;
}

CArchive& CArchive::operator>>(LONG& value) {
  DWORD bits;
  *this >> bits;
  value = static_cast<LONG>(bits);
  return *this;
}

CArchive& CArchive::operator>>(float& value) {
  DWORD bits;
  *this >> bits;
  std::memcpy(&value, &bits, sizeof value);
  return *this;
}

CArchive& CArchive::operator>>(double& value) {
  DWORD low, high;
  *this >> low >> high;
  unsigned long long bits = static_cast<unsigned long long>(high) << 32 | low;
  std::memcpy(&value, &bits, sizeof value);
  return *this;
}

CArchive& CArchive::operator>>(int& value) {
  LONG v;
  *this >> v;
  value = v;
  return *this;
}

CArchive& CArchive::operator>>(unsigned& value) {
  DWORD v;
  *this >> v;
  value = v;
  return *this;
}

CArchive& CArchive::operator>>(short& value) {
  WORD v;
  *this >> v;
  value = static_cast<short>(v);
  return *this;
}

CArchive& CArchive::operator>>(char& value) {
  BYTE v;
  *this >> v;
  value = static_cast<char>(v);
  return *this;
}

void CArchive::WriteCount(DWORD count) {
  // 0xFFFF itself needs the long form because the word is the escape mark: 65534 takes 2 bytes,
  // 65535 takes 6.
  if (count < 0xFFFF) {
    *this << static_cast<WORD>(count);
  } else {
    *this << static_cast<WORD>(0xFFFF) << count;
  }
}

DWORD CArchive::ReadCount() {
  WORD count;
  *this >> count;
  if (count != 0xFFFF) return count;
  DWORD bigCount;
  *this >> bigCount;
  return bigCount;
}

// Hands out the next index for a class or an object. Loading calls it together with each push to
// m_loadArray, which keeps the count and the array's size equal.
DWORD CArchive::nextIndex() {
  if (m_nMapCount >= maxMapCount) AfxThrowArchiveException(CArchiveException::badIndex);
  return m_nMapCount++;
}

void CArchive::WriteClass(const CRuntimeClass* cls) {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly);
  if (!cls || cls->m_wSchema == NOT_SERIALIZABLE_SCHEMA) {
    AfxThrowArchiveException(CArchiveException::badClass);
  }
  auto known = m_storeMap.find(cls);
  if (known != m_storeMap.end()) {
    DWORD index = known->second;
    // Index 5 becomes the word 0x8005; index 0x7FFF becomes the word 0x7FFF followed by
    // 0x80007FFF.
    if (index < bigObjectTag) {
      *this << static_cast<WORD>(classTag | index);
    } else {
      *this << bigObjectTag << (bigClassTag | index);
    }
    return;
  }
  *this << newClassTag;
  cls->Store(*this);
  // The class is numbered before its first object: in a fresh archive the first object written has
  // class index 1 and object index 2.
  m_storeMap[cls] = nextIndex();
}

void CArchive::WriteObject(const CObject* object) {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly);
  if (!object) {
    *this << nullTag;
    return;
  }
  // Objects are known by address alone. One that is destroyed while the archive is still storing
  // could have its address reused, and the new object would be written as a reference to the old.
  auto known = m_storeMap.find(object);
  if (known != m_storeMap.end()) {
    DWORD index = known->second;
    if (index < bigObjectTag) {
      *this << static_cast<WORD>(index);
    } else {
      *this << bigObjectTag << index;
    }
    return;
  }
  WriteClass(object->GetRuntimeClass());
  // Numbered before Serialize, so an object that leads back to itself is written as a reference
  // instead of recursing without end. ReadObject registers at the same point.
  m_storeMap[object] = nextIndex();
  // The record is written through a non-const object, as the exchange
  // function serves both directions; storing does not change the object.
  const_cast<CObject*>(object)->Serialize(*this);
}

// Reads one tag and sorts it into three cases: a reference to an object, a new class whose record
// follows, or a class already met.
const CRuntimeClass* CArchive::readTag(UINT* schema, DWORD* objectIndex) {
  WORD tag;
  *this >> tag;
  DWORD fullTag;
  if (tag == bigObjectTag) {
    *this >> fullTag;
  } else {
    // Widens a short tag to the long form by moving the class bit from 15 to 31: 0x8005 becomes
    // 0x80000005, while 0x0005 stays 5.
    fullTag = static_cast<DWORD>(tag & classTag) << 16 | (tag & ~classTag);
  }
  if (tag != newClassTag && !(fullTag & bigClassTag)) {
    *objectIndex = fullTag;
    return nullptr;
  }

  const CRuntimeClass* cls;
  if (tag == newClassTag) {
    UINT stored = 0;
    cls = CRuntimeClass::Load(*this, &stored);
    if (!cls) AfxThrowArchiveException(CArchiveException::badClass);
    // A fixed-schema class must match exactly. A versionable one accepts another number, which its
    // Serialize can ask for through GetObjectSchema.
    if (!(cls->m_wSchema & VERSIONABLE_SCHEMA) && stored != cls->m_wSchema) {
      AfxThrowArchiveException(CArchiveException::badSchema);
    }
    nextIndex();
    m_loadArray.push_back({const_cast<CRuntimeClass*>(cls), true, stored});
    *schema = stored;
  } else {
    DWORD index = fullTag & ~bigClassTag;
    // The index comes from the file, so it must name an existing slot that holds a class;
    // otherwise the cast below would treat an object as a class.
    if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].isClass) {
      AfxThrowArchiveException(CArchiveException::badIndex);
    }
    cls = static_cast<const CRuntimeClass*>(m_loadArray[index].pointer);
    *schema = m_loadArray[index].schema;
  }
  return cls;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schema) {
  if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
  UINT storedSchema = 0;
  DWORD objectIndex = 0;
  const CRuntimeClass* cls = readTag(&storedSchema, &objectIndex);
  // An object reference, or the null tag, stands where a class was expected.
  if (!cls) AfxThrowArchiveException(CArchiveException::badIndex);
  if (requested && !cls->IsDerivedFrom(requested)) {
    AfxThrowArchiveException(CArchiveException::badClass);
  }
  if (schema) *schema = storedSchema;
  return cls;
}

// Returns null, an object already loaded, or a new one. The archive does not delete what it
// returns, and repeated references yield the same pointer, so the caller must take care to delete
// each object once.
CObject* CArchive::ReadObject(const CRuntimeClass* requested) {
  if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
  UINT schema = 0;
  DWORD objectIndex = 0;
  const CRuntimeClass* cls = readTag(&schema, &objectIndex);

  if (!cls) {
    if (objectIndex == 0) return nullptr;
    // The slot must hold an object; its pointer is null if reading that object failed earlier.
    if (objectIndex >= m_loadArray.size() || m_loadArray[objectIndex].isClass ||
        !m_loadArray[objectIndex].pointer) {
      AfxThrowArchiveException(CArchiveException::badIndex);
    }
    CObject* object = static_cast<CObject*>(m_loadArray[objectIndex].pointer);
    if (requested && !object->IsKindOf(requested)) {
      AfxThrowArchiveException(CArchiveException::badClass);
    }
    return object;
  }

  // Checked before CreateObject, so an unwanted class never gets an instance built.
  if (requested && !cls->IsDerivedFrom(requested)) {
    AfxThrowArchiveException(CArchiveException::badClass);
  }
  CObject* object = cls->CreateObject();
  if (!object) AfxThrowArchiveException(CArchiveException::badClass);
  // Registered before its record is read, so that the record may refer
  // back to it.
  nextIndex();
  m_loadArray.push_back({object, false, schema});
  // Serialize may read nested objects, each with its own schema, so the outer value is put back on
  // both ways out.
  UINT outerSchema = m_nObjectSchema;
  m_nObjectSchema = schema;
  try {
    object->Serialize(*this);
  } catch (...) {
    // A later reference to the half-read object must not reach freed memory.
    for (LoadedEntry& entry : m_loadArray) {
      if (entry.pointer == object) entry.pointer = nullptr;
    }
    delete object;
    m_nObjectSchema = outerSchema;
    throw;
  }
  m_nObjectSchema = outerSchema;
  return object;
}

UINT CArchive::GetObjectSchema() {
  UINT schema = m_nObjectSchema;
  m_nObjectSchema = static_cast<UINT>(-1);
  return schema;
}

CArchive& operator<<(CArchive& ar, const CObject* object) {
  ar.WriteObject(object);
  return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& object) {
  // Any class is accepted here; a caller that needs a certain one must check the result or call
  // ReadObject with it.
  object = ar.ReadObject(nullptr);
  return ar;
}
