// The hourglass for the life of the object; the previous cursor after.
#pragma once
#include <windows.h>

class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  // Shows the hourglass again (after a box replaced it).
  void Restore();

 private:
  HCURSOR previous_;
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};
