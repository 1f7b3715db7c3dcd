/*
 * Makes CWordArray serializable and hands its archiving to the shared element template.
 */
#include "CollectionArchive.h"

IMPLEMENT_SERIAL(CWordArray, CObject, 0)

void CWordArray::Serialize(CArchive& ar) { serializeElements(ar, *this); }
