/*
 * Turns a loaded pop-up menu into owner-drawn items that show toolbar images beside their labels.
 * LoadFromResource makes the change once: it copies the labels into texts and packs image number
 * and position into the item's value. MeasureItem and DrawItem unpack that value to find label and
 * picture, and have to agree on font, gaps and margins. FindMnemonic searches the same copied
 * labels for a typed letter, since an owner-drawn item has no text of its own for the system to
 * search.
 */
#include "IconMenu.h"

#include <cctype>

#include "KivApp.h"
#include "ToolBar.h"
#include "TransparentDraw.h"

IMPLEMENT_DYNCREATE(CIconMenu, CMenu)

CIconMenu::CIconMenu() : texts(nullptr), imageWidth(0), imageHeight(0) {}

CIconMenu::~CIconMenu() {
  delete texts;
  texts = nullptr;
  // The menu belongs to whoever loaded it.
  Detach();
}

void CIconMenu::LoadFromResource(UINT toolbarId) {
  // A second call would leak the label array and load the bitmap again, so a filled texts ends it
  // here.
  if (texts || !m_hMenu) return;
  const char* name = MAKEINTRESOURCEA(toolbarId);
  const WORD* words = AfxLoadToolBarResource(toolbarId);
  if (!words) return;
  const int count = static_cast<int>(GetMenuItemCount());
  texts = new CStringArray;
  // One slot for each menu position, so that an item's position also finds its label; a
  // separator's slot stays empty.
  texts->SetSize(count);
  for (int p = 0; p < count; ++p) {
    const UINT id = GetMenuItemID(p);
    if (id == 0) continue;
    CString label;
    // The label has to be read before ModifyMenu, which puts the item value in place of the
    // string.
    GetMenuString(static_cast<UINT>(p), label, MF_BYPOSITION);
    (*texts)[p] = label;
    if (id == static_cast<UINT>(-1)) {
      HMENU sub = ::GetSubMenu(m_hMenu, p);
      // A submenu has no command id to look up in the toolbar, so it is changed by position and
      // gets no image: at position 2 its value is 1000 * 65536 + 2 = 65536002.
      const auto value = static_cast<ULONG_PTR>(kNoMenuImage) * 65536 + static_cast<ULONG_PTR>(p);
      ModifyMenu(static_cast<UINT>(p), MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                 reinterpret_cast<const char*>(value));
      continue;
    }
    int image = kNoMenuImage;
    for (int i = 0, index = 0; i < words[3]; ++i) {
      // The bitmap holds no picture for a separator (id 0), so index counts buttons alone: with
      // ids 10, 0, 20 the item 20 gets image 1, not 2.
      if (words[4 + i] == 0) continue;
      if (words[4 + i] == id) {
        image = index;
        break;
      }
      ++index;
    }
    const auto value = static_cast<ULONG_PTR>(image) * 65536 + static_cast<ULONG_PTR>(p);
    ModifyMenu(id, MF_BYCOMMAND | MF_OWNERDRAW, id, reinterpret_cast<const char*>(value));
  }
  imageWidth = words[1];
  imageHeight = words[2];
  HINSTANCE bitmapModule = AfxFindResourceHandle(name, reinterpret_cast<LPCSTR>(RT_BITMAP));
  images.Attach(::LoadImageA(bitmapModule, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

namespace {

// Between the longest label and the key column, and after the keys.
constexpr int kKeyGap = 16;
constexpr int kKeyMargin = 8;

// A label "text\tkey": the part before the first tab and the key after it.
void splitLabel(const CString& label, CString& text, CString& key) {
  const int tab = label.Find('\t');
  text = tab < 0 ? label : label.Left(tab);
  key = tab < 0 ? CString() : label.Mid(tab + 1);
}

int textWidth(HDC dc, const CString& text, UINT format) {
  if (text.IsEmpty()) return 0;
  RECT r = {0, 0, 0, 0};
  ::DrawTextA(dc, text, -1, &r, format | DT_CALCRECT);
  return r.right - r.left;
}

}  // namespace

void CIconMenu::MeasureItem(LPMEASUREITEMSTRUCT item) {
  const int position = LOWORD(item->itemData), image = HIWORD(item->itemData);
  CString label = texts && position < texts->GetSize() ? (*texts)[position] : CString();
  CString text, key;
  splitLabel(label, text, key);
  CWnd* main = KivApp() ? KivApp()->m_pMainWnd : nullptr;
  HWND wnd = main ? main->m_hWnd : nullptr;
  HDC dc = ::GetDC(wnd);
  // DrawItem selects the same font; with another one the measured width would not fit the drawn
  // text.
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  int width = textWidth(dc, text, DT_SINGLELINE);
  // The key goes into a column of its own at the right; the menu takes
  // the width of its widest item, so every key gets room after every label.
  if (!key.IsEmpty()) width += kKeyGap + textWidth(dc, key, DT_SINGLELINE | DT_NOPREFIX) + kKeyMargin;
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(wnd, dc);
  // With images 16 wide, a text of 60 and a key of 40, this is 16 + (60 + 16 + 40 + 8) + 4 = 144.
  item->itemWidth = static_cast<UINT>(imageWidth + width + 4);
  item->itemHeight = static_cast<UINT>(image == kNoMenuImage ? imageHeight - 4 : imageHeight);
}

void CIconMenu::DrawItem(LPDRAWITEMSTRUCT item) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  const int position = LOWORD(item->itemData), image = HIWORD(item->itemData);
  const bool grey = (item->itemState & ODS_GRAYED) != 0;
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_MENU));
  COLORREF textColour;
  // Grey is tested before selected, so a greyed item gets no highlight band.
  if (grey) {
    textColour = RGB(255, 255, 255);
  } else if (item->itemState & ODS_SELECTED) {
    RECT band = r;
    // Items with an image are 4 higher than those without; 2 off at top and bottom makes both
    // kinds of band equally high.
    if (image != kNoMenuImage) ::InflateRect(&band, 0, -2);
    ::FillRect(dc, &band, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    textColour = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else {
    textColour = ::GetSysColor(COLOR_MENUTEXT);
  }
  // The toolbar's key colour lets the menu show around each image.
  if (image != kNoMenuImage && images.GetSafeHandle())
    DrawTransparentPart(dc, r.left + 2, r.top, static_cast<HBITMAP>(images.GetSafeHandle()), image * imageWidth, 0,
                        imageWidth, imageHeight);
  CString label = texts && position < texts->GetSize() ? (*texts)[position] : CString();
  CString text, key;
  splitLabel(label, text, key);
  RECT textArea = r;
  // The image column is left free even for an item without an image, so that all labels start at
  // the same place.
  textArea.left = r.left + imageWidth + 4;
  // The keys right-aligned in one column, as the system draws its menus.
  RECT keyArea = textArea;
  keyArea.right = r.right - kKeyMargin;
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  const UINT format = DT_SINGLELINE | DT_VCENTER;
  const UINT keyFormat = format | DT_RIGHT | DT_NOPREFIX;
  // A greyed item is drawn twice: white, one pixel right and down, then grey on top, which looks
  // engraved.
  if (grey) {
    RECT engraved = textArea, engravedKey = keyArea;
    ::OffsetRect(&engraved, 1, 1);
    ::OffsetRect(&engravedKey, 1, 1);
    ::SetTextColor(dc, textColour);
    ::DrawTextA(dc, text, -1, &engraved, format);
    if (!key.IsEmpty()) ::DrawTextA(dc, key, -1, &engravedKey, keyFormat);
    textColour = ::GetSysColor(COLOR_GRAYTEXT);
  }
  const COLORREF oldColour = ::SetTextColor(dc, textColour);
  ::DrawTextA(dc, text, -1, &textArea, format);
  if (!key.IsEmpty()) ::DrawTextA(dc, key, -1, &keyArea, keyFormat);
  ::SetTextColor(dc, oldColour);
  ::SelectObject(dc, oldFont);
  ::SetBkMode(dc, oldMode);
}

LRESULT CIconMenu::FindMnemonic(UINT character) const {
  if (!texts) return 0;
  const int count = static_cast<int>(GetMenuItemCount());
  // The second bound keeps the index inside texts if items were added to the menu after the labels
  // were copied.
  for (int p = 0; p < count && p < texts->GetSize(); ++p) {
    const CString& label = (*texts)[p];
    const int amp = label.Find('&');
    if (amp < 0 || amp + 1 >= label.GetLength()) continue;
    const auto mnemonic = static_cast<unsigned char>(label[amp + 1]);
    // The unsigned casts matter: toupper is undefined for the negative values that accented
    // letters have as plain char.
    if (std::toupper(mnemonic) == std::toupper(static_cast<unsigned char>(character)))
      return MAKELRESULT(p, MNC_EXECUTE);
  }
  return 0;
}
