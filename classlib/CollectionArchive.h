// Archive form shared by the collection classes: a count, then every
// element in order through its own archive operators.
#pragma once
#include "Archive.h"
#include "Collections.h"

template <class T>
void serializeElements(CArchive& ar, ListOf<T>& list) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos;) ar << list.GetNext(pos);
  } else {
    for (DWORD n = ar.ReadCount(); n > 0; --n) {
      T value = T();
      ar >> value;
      list.AddTail(value);
    }
  }
}

template <class T>
void serializeElements(CArchive& ar, ArrayOf<T>& array) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(array.GetSize()));
    for (int i = 0; i < array.GetSize(); ++i) ar << array[i];
  } else {
    array.RemoveAll();
    for (DWORD n = ar.ReadCount(); n > 0; --n) {
      T value = T();
      ar >> value;
      array.Add(value);
    }
  }
}
