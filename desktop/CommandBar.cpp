/*
 * Runs the left bar in two modes, switched by SetFolderMode: a column of six large buttons, or a
 * folder tree with four push buttons. HitTest finds what lies under the pointer and SetHoverTarget
 * then highlights it; in folder mode the two share hoverItem and folderTarget, so the hit test has
 * to come first. Folder ids live in the tree's item data, with 0 for the root. Selecting an item
 * makes the document's views show that folder, and deletion works the same way: a folder is shown,
 * then emptied.
 */
#include "CommandBar.h"

#include "FolderMgr.h"
#include "IconMenu.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"

// A row's position is the index of its button, counted from the top. The last field says whether a
// dragged stack may be dropped there; with 0, HitTest ignores the button during a drag.
const CommandButtonEntry commandButtons[6] = {
    {ID_FILE_NEW_SCAN, {"SCANU", "SCAND", "SCANF", "SCANX"}, 0},
    {ID_FILE_LOAD_IMAGE, {"OPENU", "OPEND", "OPENF", "OPENX"}, 0},
    {ID_SHOW_FOLDERS, {"DRAWERU", "DRAWERD", "DRAWERF", "DRAWERX"}, 1},
    {ID_FILE_SEND_MAIL, {"MAILU", "MAILD", "MAILF", "MAILX"}, 1},
    {ID_FILE_PRINT, {"PRINTU", "PRINTD", "PRINTF", "PRINTX"}, 1},
    {ID_FILE_FAX, {"FAXU", "FAXD", "FAXF", "FAXX"}, 1},
};

namespace {

const UINT kFolderButtonIds[4] = {ID_EDIT_SEARCH, ID_EDIT_CREATE_FOLDER, ID_EDIT_DELETE_FOLDER, ID_HIDE_FOLDERS};

// Re-sorts a renamed folder's siblings once the tree has taken the new name.
constexpr UINT kSortFoldersMessage = WM_USER + 299;

}  // namespace

// The document's selection is what moves; the stack passed in isn't used. The id stays -1 until a
// hit test has found an item.
void CFolderDropTarget::OnDropStack(CImageGroup*) {
  if (folderId < 0) return;
  if (CKivDoc* doc = KivApp()->GetActiveDoc()) doc->MoveSelectedToFolder(folderId);
}

CCommandBar::CCommandBar()
    : hoverButton(nullptr), folderMode(0), hoverItem(nullptr), dropHighlightItem(nullptr) {}

CCommandBar::~CCommandBar() {
  if (m_hWnd) DestroyWindow();
}

BOOL CCommandBar::Create(CWnd* parent, DWORD style, UINT id) {
  if (!CTipBar::Create(parent, style, id)) return FALSE;
  for (int i = 0; i < 6; ++i) {
    const CommandButtonEntry& row = commandButtons[i];
    if (!buttons[i].Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, this, row.commandId, 0, 1)) return FALSE;
    buttons[i].SetBitmaps(row.bitmapNames[0], row.bitmapNames[1], row.bitmapNames[2], row.bitmapNames[3]);
  }
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  if (!folderTree.CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEWA, nullptr, 0x4080003B & ~WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kFolderTreeId))))
    return FALSE;
  folderImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
  // The order fixes the image indexes, of which CreateFolder uses 0 for a plain folder and 1 for a
  // selected one. The list keeps its own copy of each icon, so the loaded one is destroyed.
  for (UINT icon : {IDI_FOLDER, IDI_FOLDER_OPEN, IDI_FOLDER_ROOT}) {
    const char* name = MAKEINTRESOURCEA(icon);
    HINSTANCE module = AfxFindResourceHandle(name, reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
    HICON loaded = static_cast<HICON>(::LoadImageA(module, name, IMAGE_ICON, 16, 16, 0));
    folderImages.Add(loaded);
    if (loaded) ::DestroyIcon(loaded);
  }
  folderTree.SetImageList(folderImages.GetSafeHandle(), TVSIL_NORMAL);
  font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  for (int i = 0; i < 4; ++i) {
    CString text;
    // The part of the command's string after the line break labels the button, or the whole string
    // when there is no break.
    if (text.LoadString(kFolderButtonIds[i])) text = text.Find('\n') >= 0 ? text.Mid(text.Find('\n') + 1) : text;
    if (!folderButtons[i].Create(text, WS_CHILD | BS_PUSHBUTTON, RECT{0, 0, 0, 0}, this, kFolderButtonIds[i]))
      return FALSE;
    folderButtons[i].SetFont(static_cast<HFONT>(font.GetSafeHandle()));
  }
  return TRUE;
}

CSize CCommandBar::CalcFixedLayout(BOOL stretch, BOOL) { return CSize(133, stretch ? 32767 : 454); }

void CCommandBar::OnSize(UINT type, int cx, int cy) {
  CTipBar::OnSize(type, cx, cy);
  // A size message can arrive before the child windows exist, and a minimized bar has no useful
  // size.
  if (!created || (type != SIZE_RESTORED && type != SIZE_MAXIMIZED)) return;
  RECT first = {};
  buttons[0].GetWindowRect(&first);
  const int w = first.right - first.left, h = first.bottom - first.top;
  // The column is centred using the first button's size for all six: with cy 600 and h 70 it
  // starts at (600 - 420) / 2 = 90 and the second button sits at 160.
  for (int i = 0; i < 6; ++i) buttons[i].MoveTo((cx - w) / 2, (cy - 6 * h) / 2 + i * h);
  // Stacked upwards from the bottom edge, 24 high and 2 apart: with cy 500 the last button ends at
  // 495 and the first begins at 393. The tree then ends at 388, so its 112 must change with the
  // buttons' number or height.
  for (int i = 3; i >= 0; --i) {
    const int bottom = cy - 5 - 26 * (3 - i);
    folderButtons[i].MoveWindow(5, bottom - 24, cx - 10, 24);
  }
  folderTree.MoveWindow(5, 5, cx - 10, cy - 112 - 5);
}

void CCommandBar::SetFolderMode(int mode) {
  folderMode = mode;
  const DWORD tips = CBRS_TOOLTIPS | CBRS_FLYBY;
  // The framework's tool tips are on only in folder mode; the large buttons use the bar's own tip.
  SetBarStyle(mode ? (GetBarStyle() | tips) : (GetBarStyle() & ~tips));
  for (CDropButton& button : buttons) button.ShowWindow(mode ? SW_HIDE : SW_SHOW);
  for (CButton& button : folderButtons) button.ShowWindow(mode ? SW_SHOW : SW_HIDE);
  folderTree.ShowWindow(mode ? SW_SHOW : SW_HIDE);
  Invalidate();
}

void CCommandBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  for (CDropButton& button : buttons) button.UpdateFrom(this, target, disableIfNoHandler);
  UpdateDialogControls(target, disableIfNoHandler);
}

// Takes screen coordinates. Outside a drag a large button is still found, so that it can light up
// and show its tip, but the tree answers only during a drag.
CDropTarget* CCommandBar::HitTest(int x, int y) {
  if (!m_hWnd || !IsWindowVisible()) return nullptr;
  if (!folderMode) {
    POINT p = {x, y};
    ScreenToClient(&p);
    for (int i = 0; i < 6; ++i) {
      if (!::PtInRect(&buttons[i].rect, p)) continue;
      if (commandButtons[i].takesDrops || !KivApp()->draggedStack) return &buttons[i];
      return nullptr;
    }
    return nullptr;
  }
  if (!KivApp()->draggedStack) return nullptr;
  TVHITTESTINFO hit = {};
  hit.pt = POINT{x, y};
  folderTree.ScreenToClient(&hit.pt);
  hoverItem = reinterpret_cast<HTREEITEM>(folderTree.SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (!hoverItem) return nullptr;
  // A drop files into the item the last hit test found.
  folderTarget.folderId = static_cast<int>(folderTree.GetItemData(hoverItem));
  return &folderTarget;
}

void CCommandBar::SetHoverTarget(CDropTarget* target) {
  if (folderMode) {
    if (!target) hoverItem = nullptr;
    // Each tree item answers with the same folderTarget, so a move from one folder to another
    // shows only in hoverItem, not in target.
    if (hoverItem != dropHighlightItem) {
      folderTree.SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(hoverItem));
      // The tree keeps an old highlight when none is selected while it has no selection.
      if (!hoverItem && dropHighlightItem) {
        TVITEMA old = {};
        old.mask = TVIF_STATE;
        old.hItem = dropHighlightItem;
        old.stateMask = TVIS_DROPHILITED;
        folderTree.SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&old));
      }
      if (hoverItem) folderTarget.folderId = static_cast<int>(folderTree.GetItemData(hoverItem));
      dropHighlightItem = hoverItem;
    }
    return;
  }
  CDropTarget* current = hoverButton;
  if (target == current) return;
  if (hoverButton) {
    // A greyed button goes back to its greyed look.
    hoverButton->state = hoverButton->IsWindowEnabled() ? 0 : 3;
    hoverButton->Invalidate(FALSE);
    tip.Hide();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    hoverButton = nullptr;
  }
  idleStatus();
  if (!target) {
    tip.Hide();
    return;
  }
  for (CDropButton& button : buttons) {
    if (static_cast<CDropTarget*>(&button) != target) continue;
    hoverButton = &button;
    button.state = 1;
    button.Invalidate(FALSE);
    button.UpdateWindow();
  }
  showTipOf(target);
}

void CCommandBar::showFolder(int folderId) {
  CKivDoc* doc = KivApp()->GetActiveDoc();
  if (!doc) return;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
    CView* view = doc->GetNextView(pos);
    if (view->IsKindOf(RUNTIME_CLASS(CKivView))) static_cast<CKivView*>(view)->SelectFolder(folderId);
  }
}

BOOL CCommandBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header || header->idFrom != kFolderTreeId) return CTipBar::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case TVN_BEGINLABELEDITA:
    case TVN_BEGINLABELEDITW: {
      HTREEITEM item = reinterpret_cast<NMTVDISPINFOA*>(header)->item.hItem;
      // The root keeps its name.
      *result = folderTree.GetItemData(item) == 0 ? TRUE : FALSE;
      return TRUE;
    }
    case TVN_ENDLABELEDITA:
    case TVN_ENDLABELEDITW: {
      CString text;
      if (header->code == TVN_ENDLABELEDITA) {
        const char* given = reinterpret_cast<NMTVDISPINFOA*>(header)->item.pszText;
        if (given) text = given;
      } else if (const wchar_t* given = reinterpret_cast<NMTVDISPINFOW*>(header)->item.pszText) {
        char narrow[260] = "";
        ::WideCharToMultiByte(CP_ACP, 0, given, -1, narrow, sizeof narrow, nullptr, nullptr);
        text = narrow;
      }
      // A cancelled edit gives a null text, so it ends here like an empty name, and the old name
      // stays.
      if (text.IsEmpty()) {
        *result = FALSE;
        return TRUE;
      }
      HTREEITEM item = reinterpret_cast<NMTVDISPINFOA*>(header)->item.hItem;
      KivApp()->SetFrameTitle(text);
      PostMessage(kSortFoldersMessage, reinterpret_cast<WPARAM>(folderTree.GetParentItem(item)));
      *result = TRUE;
      return TRUE;
    }
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW: {
      HTREEITEM item = reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.hItem;
      if (item) showFolder(static_cast<int>(folderTree.GetItemData(item)));
      break;
    }
    default:
      break;
  }
  return CTipBar::OnNotify(wParam, lParam, result);
}

LRESULT CCommandBar::OnSortFolders(WPARAM parentItem, LPARAM) {
  if (folderTree.m_hWnd) folderTree.SortChildren(reinterpret_cast<HTREEITEM>(parentItem));
  return 0;
}

// Enter arrives as IDOK. Giving the focus back to the tree takes it from the label's edit box,
// which ends the edit; with no edit open nothing happens.
void CCommandBar::OnEndEditKey() {
  if (folderTree.SendMessage(TVM_GETEDITCONTROL)) folderTree.SetFocus();
}

void CCommandBar::OnFolderButton(UINT id) {
  if (CWnd* main = DropCommandWindow()) main->SendMessage(WM_COMMAND, id, 0);
}

void CCommandBar::CreateFolder() {
  if (!folderMode) SetFolderMode(1);
  CKivDoc* doc = KivApp()->GetActiveDoc();
  HTREEITEM parent = folderTree.GetSelectedItem();
  if (!parent) parent = folderTree.GetRootItem();
  CString name;
  name.LoadString(IDS_NEW_FOLDER);
  HTREEITEM item = folderTree.InsertItem(name, 0, 1, parent ? parent : TVI_ROOT, TVI_SORT);
  if (!item) return;
  // The id has to be in place before SelectItem, whose change notification reads it to show the
  // folder.
  folderTree.SetItemData(item, static_cast<DWORD_PTR>(doc ? doc->folderManager.NewFolderId() : 0));
  folderTree.SelectItem(item);
  // The tree needs the focus before it accepts a label edit.
  folderTree.SetFocus();
  folderTree.SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item));
}

// Empties the item, its later siblings and everything below them, so callers pass a folder's first
// child and not the folder itself. For A holding B and D, with C inside B, the order is B, C, D,
// and A is left to DeleteFolder.
void CCommandBar::DeleteFolderStacks(HTREEITEM item) {
  CKivDoc* doc = KivApp()->GetActiveDoc();
  for (; item && doc; item = folderTree.GetNextSiblingItem(item)) {
    showFolder(static_cast<int>(folderTree.GetItemData(item)));
    doc->DoRemoveAll();
    if (HTREEITEM child = folderTree.GetChildItem(item)) DeleteFolderStacks(child);
  }
}

void CCommandBar::DeleteFolder() {
  if (!folderMode) SetFolderMode(1);
  HTREEITEM item = folderTree.GetSelectedItem();
  CKivDoc* doc = KivApp()->GetActiveDoc();
  if (!item || !doc) return;
  CString question, format;
  format.LoadString(IDP_DELETE_FOLDER);
  question.Format(format, static_cast<const char*>(folderTree.GetItemText(item)));
  if (ShowMessageBoxText(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The stacks go before the tree item, since the ids are read from the tree and deleting the item
  // takes its whole branch along.
  DeleteFolderStacks(folderTree.GetChildItem(item));
  showFolder(static_cast<int>(folderTree.GetItemData(item)));
  doc->DoRemoveAll();
  folderTree.DeleteItem(item);
  folderTree.Invalidate();
}

void CCommandBar::OnUpdateCreateFolder(CCmdUI* ui) { ui->Enable(TRUE); }

void CCommandBar::OnUpdateDeleteFolder(CCmdUI* ui) {
  HTREEITEM item = folderTree.m_hWnd ? folderTree.GetSelectedItem() : nullptr;
  ui->Enable(item && folderTree.GetItemData(item) != 0);
}

void CCommandBar::OnContextMenu(CWnd*, CPoint point) {
  if (!folderMode) return;
  POINT inTree = point;
  folderTree.ScreenToClient(&inTree);
  RECT client;
  folderTree.GetClientRect(&client);
  if (!::PtInRect(&client, inTree)) return;
  TVHITTESTINFO hit = {};
  hit.pt = inTree;
  auto item = reinterpret_cast<HTREEITEM>(folderTree.SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // Selected before the menu opens, so that its commands act on the item under the pointer; a
  // click on empty space clears the selection, and CreateFolder then falls back to the root.
  folderTree.SelectItem(item);
  CMenu menu;
  if (!menu.LoadMenu(IDR_FOLDER_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  CWnd* main = DropCommandWindow();
  if (!popup || !main) return;
  CIconMenu icons;
  icons.Attach(popup->m_hMenu);
  icons.LoadFromResource(IDR_MAINFRAME);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, main);
}

// ON_COMMAND_RANGE catches each id between its two ends, so the Create and Delete ids must lie
// between those of Search and Go Back.
BEGIN_MESSAGE_MAP(CCommandBar, CTipBar)
  ON_WM_SIZE()
  ON_WM_CONTEXTMENU()
  ON_COMMAND(IDOK, OnEndEditKey)
  ON_COMMAND_RANGE(ID_EDIT_SEARCH, ID_HIDE_FOLDERS, OnFolderButton)
  ON_MESSAGE(kSortFoldersMessage, OnSortFolders)
END_MESSAGE_MAP()
