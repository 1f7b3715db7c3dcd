/*
 * Supplies the runtime class data for CPtrArray, with CObject as its base.
 */
#include "Collections.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
