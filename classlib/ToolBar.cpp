/*
 * Builds a Windows toolbar from a toolbar resource and a bitmap, and keeps its buttons in step
 * with their commands. AfxLoadToolBarResource checks the resource, LoadToolBar turns it into an
 * image list and buttons, and OnUpdateCmdUI runs the commands through ToolButtonCmdUI, which
 * passes the outcome to the control. Create must come before LoadToolBar, which sends its messages
 * to the window.
 */
#include "ToolBar.h"

#include <vector>

#include "DocView.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// The state of one toolbar button while its command's update handler runs.
class ToolButtonCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    ::SendMessageA(m_pOther->m_hWnd, TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? TRUE : FALSE, 0));
  }
  // A button is either pressed or not, so any nonzero check, 2 included, shows as pressed.
  void SetCheck(int check) override {
    ::SendMessageA(m_pOther->m_hWnd, TB_CHECKBUTTON, m_nID, MAKELPARAM(check ? TRUE : FALSE, 0));
  }
  // The buttons show pictures only, so a text set by a handler is dropped.
  void SetText(const char*) override {}
};

}  // namespace

const WORD* AfxLoadToolBarResource(UINT id) {
  const char* name = MAKEINTRESOURCEA(id);
  HINSTANCE module = AfxFindResourceHandle(name, RT_TOOLBAR);
  HRSRC found = ::FindResourceA(module, name, RT_TOOLBAR);
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const auto* words = loaded ? static_cast<const WORD*>(::LockResource(loaded)) : nullptr;
  const DWORD size = found ? ::SizeofResource(module, found) : 0;
  // The four header words take 8 bytes and each id 2, so a count of 10 needs 28. The plain 8-byte
  // test comes first because words[3] cannot be read without it.
  if (!words || size < 8 || size < 8u + 2u * words[3]) return nullptr;
  return words;
}

CToolBar::CToolBar() : images(nullptr) {}

CToolBar::~CToolBar() {
  // The window goes first, as it still uses the image list; the control does not destroy that list
  // itself.
  if (m_hWnd) DestroyWindow();
  if (images) ImageList_Destroy(images);
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  // Tips always: the bar style may ask for them after creation.
  const DWORD controlStyle = TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
  if (!CreateBar(0, TOOLBARCLASSNAMEA, style, controlStyle, parent, id)) return FALSE;
  // The control must know the size of TBBUTTON before any button is added.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
  const char* name = MAKEINTRESOURCEA(id);
  const WORD* words = AfxLoadToolBarResource(id);
  if (!words || words[0] != 1) return FALSE;
  const int width = words[1], height = words[2], count = words[3];
  HINSTANCE bitmapModule = AfxFindResourceHandle(name, reinterpret_cast<LPCSTR>(RT_BITMAP));
  auto strip = static_cast<HBITMAP>(::LoadImageA(bitmapModule, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!strip) return FALSE;
  // The old images are dropped only after the new strip has loaded, so the failures above leave
  // them in use.
  if (images) ImageList_Destroy(images);
  images = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, count, 0);
  ImageList_AddMasked(images, strip, kTransparent);
  ::DeleteObject(strip);
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height));
  SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  std::vector<TBBUTTON> buttons;
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b = {};
    b.idCommand = words[4 + i];
    if (b.idCommand == ID_SEPARATOR) {
      b.fsStyle = BTNS_SEP;
      // For a separator this field is the gap's width in pixels, not a picture index.
      b.iBitmap = 6;
    } else {
      // Only real buttons use up a picture: for a button, a gap and a button, the pictures are 0
      // and 1.
      b.iBitmap = image++;
      b.fsState = TBSTATE_ENABLED;
      b.fsStyle = BTNS_BUTTON;
    }
    buttons.push_back(b);
  }
  SendMessage(TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  SendMessage(TB_AUTOSIZE);
  return TRUE;
}

int CToolBar::GetCount() const { return static_cast<int>(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0)); }

// If the control rejects the index, the zeroed structure makes the result 0.
UINT CToolBar::GetItemID(int index) const {
  TBBUTTON b = {};
  ::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
  return static_cast<UINT>(b.idCommand);
}

void CToolBar::GetItemRect(int index, RECT* rect) const {
  ::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  const DWORD buttons = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
  // The size packs the width in the low word and the height in the high one. Buttons 24 wide and
  // 22 high make a horizontal bar 26 thick and a vertical one 28.
  const int thickness = (horizontal ? HIWORD(buttons) : LOWORD(buttons)) + 4;
  return horizontal ? CSize(32767, thickness) : CSize(thickness, 32767);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const UINT id = GetItemID(i);
    if (id == ID_SEPARATOR) continue;
    ToolButtonCmdUI state;
    state.m_nID = id;
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nIndexMax = static_cast<UINT>(count);
    // The overrides above send to m_pOther and m_nID, so both must be set before DoUpdate.
    state.m_pOther = this;
    state.DoUpdate(target, disableIfNoHandler);
  }
}
