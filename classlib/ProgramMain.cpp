// The entry point of a program built on the class library; linked into
// each such program as an object of its own.
#include "WinApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int cmdShow) {
  return AfxWinMain(instance, previous, commandLine, cmdShow);
}
