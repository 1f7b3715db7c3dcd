/*
 * Defines the single parameter block, value-initialised by its empty braces.
 */
#include "TwainParams.h"

TwainParamBlock twainParamBlock{};
