/*
 * Lets an archive store and load a CDWordArray through serializeElements.
 */
#include "CollectionArchive.h"

IMPLEMENT_SERIAL(CDWordArray, CObject, 0)

void CDWordArray::Serialize(CArchive& ar) { serializeElements(ar, *this); }
