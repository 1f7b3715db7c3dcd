// An application link: a program on the application bar together with
// what it accepts. A stack dropped on it is checked against its limits,
// written into a hand-over file in its format and given to the program.
#pragma once
#include "ClassLib.h"
#include "DropTarget.h"

class CImageGroup;

// Sent to the application bar (child 59646 of the main window) when the
// application list changed: it loads its links again.
#define WM_KIV_RELOADLINKS (WM_USER + 111)

class CAppLink : public CDropTarget, public CObject {
 public:
  // Kinds of link, from the format.
  enum { kindNone = 0, kindImage = 1, kindText = 2 };

  CAppLink();
  ~CAppLink() override;

  void Init(const char* executable, int formatId, int acceptsGroups, int minResolution, int maxResolution,
            int minBitsPerPixel, int maxBitsPerPixel, int saveAsFirst, int launchFile, const char* title,
            const char* tipText);

  void OnDropStack(CImageGroup* stack) override;
  void OnDoubleClick(UINT flags, int x, int y) override;
  void OnClick(UINT flags, int x, int y) override;

  // Writes the stack into a new file of the link's format in the Temp
  // folder (launchPath), converted to conversionBits when not 0.
  BOOL WriteLaunchFile(CImageGroup* stack, int conversionBits);

  // Fields after the bases, in this order.
  CString executable;
  int formatId;
  int acceptsGroups;
  int minResolution;
  int maxResolution;
  int minBitsPerPixel;
  int maxBitsPerPixel;
  int saveAsFirst;
  int launchFile;
  int kind;
  char launchPath[MAX_PATH];

 private:
  // The depth the pages are saved at (0: as they are), or -1 when the
  // stack does not fit the link (the message has been shown).
  int checkStack(CImageGroup* stack);
  // Runs the Save First dialog; TRUE when the user saved the stack.
  BOOL saveFirst();
  void launch();
};
