// Binary archive over a CFile: little-endian values, length-prefixed
// strings, counts, and object graphs with run-time class records.
//
// Object tags (one 16-bit word, optionally followed by a 32-bit tag):
//   0x0000            no object
//   0xFFFF            a class not seen before: schema word, name length
//                     word, name, then the object's record
//   0x8000 | i        an object of the class that received index i
//   i (below 0x7FFF)  the object that received index i, again
//   0x7FFF + DWORD    the same for indexes of 0x7FFF and above (classes
//                     with bit 31 of the DWORD set)
// Classes and objects share one index sequence counted from 1 in the order
// of first appearance.
#pragma once
#include <unordered_map>
#include <vector>

#include "Exceptions.h"
#include "File.h"
#include "Object.h"

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

  CArchive(CFile* file, UINT mode, int bufferSize = 4096);
  // Flushes a storing archive that was not closed, reporting nothing; call
  // Close to learn about write failures.
  ~CArchive();

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  CFile* GetFile() const { return m_pFile; }

  // Writes what is buffered and detaches from the file (the file stays open).
  void Close();
  // Detaches without writing.
  void Abort();
  void Flush();

  // Bytes read; fewer than asked only at the end of the file.
  UINT Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);

  CArchive& operator<<(BYTE value);
  CArchive& operator<<(WORD value);
  CArchive& operator<<(LONG value);
  CArchive& operator<<(DWORD value);
  CArchive& operator<<(float value);
  CArchive& operator<<(double value);
  CArchive& operator<<(int value) { return *this << static_cast<LONG>(value); }
  CArchive& operator<<(unsigned value) { return *this << static_cast<DWORD>(value); }
  CArchive& operator<<(short value) { return *this << static_cast<WORD>(value); }
  CArchive& operator<<(char value) { return *this << static_cast<BYTE>(value); }

  CArchive& operator>>(BYTE& value);
  CArchive& operator>>(WORD& value);
  CArchive& operator>>(LONG& value);
  CArchive& operator>>(DWORD& value);
  CArchive& operator>>(float& value);
  CArchive& operator>>(double& value);
  CArchive& operator>>(int& value);
  CArchive& operator>>(unsigned& value);
  CArchive& operator>>(short& value);
  CArchive& operator>>(char& value);

  // A count: a word below 0xFFFF, else 0xFFFF and a double word.
  void WriteCount(DWORD count);
  DWORD ReadCount();

  void WriteObject(const CObject* object);
  // Reads an object written by WriteObject. Throws CArchiveException
  // badClass when it is not of the requested class (null: any), badIndex for
  // a reference to nothing, badSchema for a fixed-schema class stored under
  // another schema.
  CObject* ReadObject(const CRuntimeClass* requested);

  void WriteClass(const CRuntimeClass* cls);
  const CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, UINT* schema = nullptr);

  // The schema stored for the object being read; (UINT)-1 when asked a
  // second time for the same object, as the answer is handed out once.
  UINT GetObjectSchema();

 private:
  struct LoadedEntry {
    void* pointer;  // CObject* or const CRuntimeClass*
    bool isClass;
    UINT schema;
  };

  void fillBuffer();
  void flushBuffer();
  void readExact(void* buffer, UINT count);
  DWORD nextIndex();
  // Reads a tag; returns the class for class tags, null for object tags
  // (whose index goes to *objectIndex).
  const CRuntimeClass* readTag(UINT* schema, DWORD* objectIndex);

  CFile* m_pFile;
  UINT m_nMode;
  std::vector<BYTE> m_buffer;
  UINT m_bufferPos = 0;   // next byte to read or write
  UINT m_bufferEnd = 0;   // bytes held when loading
  UINT m_nObjectSchema = static_cast<UINT>(-1);
  DWORD m_nMapCount = 1;  // index 0 stands for "no object"
  std::unordered_map<const void*, DWORD> m_storeMap;
  std::vector<LoadedEntry> m_loadArray;
};

CArchive& operator<<(CArchive& ar, const CObject* object);
CArchive& operator>>(CArchive& ar, CObject*& object);
