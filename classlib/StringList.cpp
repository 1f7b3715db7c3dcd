/*
 * Makes CStringList serializable under schema 0, leaving the elements to serializeElements.
 */
#include "CollectionArchive.h"

IMPLEMENT_SERIAL(CStringList, CObject, 0)

void CStringList::Serialize(CArchive& ar) { serializeElements(ar, *this); }
