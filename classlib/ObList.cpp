/*
 * Makes CObList creatable by name and archives it through serializeElements.
 */
#include "CollectionArchive.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)

void CObList::Serialize(CArchive& ar) { serializeElements(ar, *this); }
