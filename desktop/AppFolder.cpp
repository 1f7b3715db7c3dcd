/*
 * Builds one tab's links from the profile's application list and draws them as a row of icons. A
 * load walks the enabled names, keeps those whose Folder value matches the tab's kind and sets up
 * a new link for each, which the list then owns. Loading appends, so the old links have to be
 * cleared first or they would appear twice. Drawing also stores each link's rectangle in the bar's
 * coordinates, where the bar later paints its highlight.
 */
#include "AppFolder.h"

#include "AppLink.h"
#include "AppLinkIds.h"
#include "AppList.h"
#include "KivApp.h"
#include "KivIds.h"

IMPLEMENT_DYNCREATE(CFolder, CObject)

namespace {

const UINT kTabStrings[3][2] = {{IDS_IMAGE_APPLICATIONS, IDS_IMAGE_APPLICATIONS_TIP},
                                {IDS_TEXT_APPLICATIONS, IDS_TEXT_APPLICATIONS_TIP},
                                {IDS_ADVANCED_APPLICATIONS, IDS_ADVANCED_APPLICATIONS_TIP}};

}  // namespace

CFolder::CFolder(int folderKind) : kind(folderKind), reserved{nullptr, nullptr}, links(10) {
  // A kind outside 1 to 3 borrows the third row's strings but is itself kept: kind 5 gets row 2,
  // and LoadLinks then matches nothing, as its tab is 1, 2 or 3.
  const int row = kind >= 1 && kind <= 3 ? kind - 1 : 2;
  record.title.LoadString(kTabStrings[row][0]);
  record.tipText.LoadString(kTabStrings[row][1]);
}

CFolder::~CFolder() { ClearLinks(); }

void CFolder::ClearLinks() {
  while (!links.IsEmpty()) delete static_cast<CAppLink*>(links.RemoveHead());
}

CDropTarget* CFolder::GetLink(int index) const {
  if (index < 0 || index >= GetLinkCount()) return nullptr;
  POSITION pos = links.FindIndex(index);
  // The list holds CObject pointers, and CObject is the second base of CAppLink. Going through
  // CAppLink adjusts the address before it becomes a CDropTarget.
  return pos ? static_cast<CAppLink*>(links.GetAt(pos)) : nullptr;
}

void CFolder::LoadLinks() {
  CKivApp* app = KivApp();
  for (const CString& name : ReadProfileKeyNames("Applications", ProfilePath())) {
    if (app->GetProfileInt("Applications", name, 0) == 0) continue;
    // Anything but 1 or 2 is an advanced application.
    const UINT folder = app->GetProfileInt(name, "Folder", 3);
    const int tab = folder == 1 || folder == 2 ? static_cast<int>(folder) : 3;
    if (tab != kind) continue;
    char program[MAX_PATH] = "";
    if (!ResolveExecutable(app->GetProfileString(name, "Executable", ""), program)) {
      // Only the switch is cleared; the entry's own section stays, and later loads skip the name
      // while it is 0.
      app->WriteProfileInt("Applications", name, 0);
      continue;
    }
    const int format = app->GetFormatId(name);
    auto number = [&](const char* key, int fallback) {
      return static_cast<int>(app->GetProfileInt(name, key, fallback));
    };
    CString tipText = app->GetProfileString(name, "TipText", "");
    CString statusText = app->GetProfileString(name, "StatusText", "");
    if (tipText.IsEmpty()) tipText = GetAppDisplayName(program);
    if (statusText.IsEmpty()) {
      if (format > 0) {
        AfxFormatString2(statusText, IDS_DROP_HINT_FORMAT, GetAppDisplayName(program),
                         CKivApp::GetFormatExtension(format));
      } else {
        AfxFormatString1(statusText, IDS_DROP_HINT, GetAppDisplayName(program));
      }
    }
    auto* link = new CAppLink;
    link->Init(program, format, number("AcceptsGroups", 0), number("MinResolution", -1),
               number("MaxResolution", -1), number("MinBitsPerPixel", -1), number("MaxBitsPerPixel", -1),
               number("SaveAsFirst", 0), number("LaunchFile", 0), tipText, statusText);
    links.AddTail(link);
  }
}

void DrawLinkIcon(HDC dc, const CDropTarget* link, const RECT& slot) {
  if (!link->icon) return;
  ::DrawIcon(dc, slot.left + (slot.right - slot.left - 32) / 2, slot.top + (slot.bottom - slot.top - 32) / 2,
             link->icon);
}

void CFolder::Draw(HDC dc, const RECT& firstSlot, int step, int offsetX, int offsetY, int first, int count) {
  RECT slot = firstSlot;
  for (int i = 0; i < count; ++i) {
    CDropTarget* link = GetLink(first + i);
    if (!link) break;
    link->rect = slot;
    DrawLinkIcon(dc, link, slot);
    ::OffsetRect(&link->rect, offsetX, offsetY);
    ::OffsetRect(&slot, step, 0);
  }
}
