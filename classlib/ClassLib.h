// The whole class library in one include.
#pragma once
#include "Archive.h"
#include "CString.h"
#include "Collections.h"
#include "Exceptions.h"
#include "File.h"
#include "MessageBoxSeam.h"
#include "Object.h"
#include "WinApp.h"
