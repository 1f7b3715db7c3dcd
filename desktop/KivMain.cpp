// The program's one application object.
#include "KivApp.h"

CKivApp theApp;
