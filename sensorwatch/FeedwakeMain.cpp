// The program's one application object.
#include "WatchApp.h"

CWatchApp theApp;
