// One tab of the application bar: the links of one kind of application
// (image, text, advanced) in the order of the profile's list.
#pragma once
#include "ClassLib.h"
#include "DropTarget.h"

class CAppLink;

class CFolder : public CObject {
  DECLARE_DYNCREATE(CFolder)

 public:
  explicit CFolder(int kind = 1);
  ~CFolder() override;

  void LoadLinks();
  void ClearLinks();
  int GetLinkCount() const { return static_cast<int>(links.GetCount()); }
  CString GetName() const { return record.title; }
  // The link's target, or none past the list's end.
  CDropTarget* GetLink(int index) const;
  // Draws count links from first on, slot after slot (step apart); each
  // link's rect becomes its slot moved by the offset into the bar.
  void Draw(HDC dc, const RECT& firstSlot, int step, int offsetX, int offsetY, int first, int count);

  // Fields.
  int kind;
  void* reserved[2];
  CObList links;
  CTipRecord record;
};

// A link's icon centred in its slot.
void DrawLinkIcon(HDC dc, const CDropTarget* link, const RECT& slot);
