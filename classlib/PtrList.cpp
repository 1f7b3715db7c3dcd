/*
 * Supplies the runtime class data for CPtrList, with CObject as its base.
 */
#include "Collections.h"

IMPLEMENT_DYNAMIC(CPtrList, CObject)
