// The engine's one TwainParamBlock.
#pragma once
#include "TwainParamBlock.h"

extern TwainParamBlock twainParamBlock;
