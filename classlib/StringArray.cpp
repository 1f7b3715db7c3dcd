/*
 * Makes CStringArray serializable under schema 0, leaving the elements to serializeElements.
 */
#include "CollectionArchive.h"

IMPLEMENT_SERIAL(CStringArray, CObject, 0)

void CStringArray::Serialize(CArchive& ar) { serializeElements(ar, *this); }
