/*
 * Makes CObArray creatable by name and archives it through serializeElements.
 */
#include "CollectionArchive.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)

void CObArray::Serialize(CArchive& ar) { serializeElements(ar, *this); }
