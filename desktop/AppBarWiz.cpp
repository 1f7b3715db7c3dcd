/*
 * Runs a four-page wizard that adds, changes or removes a link on the application bar. The sheet
 * holds the link being edited: page 2 loads it from the profile, page 3 sets its program and kind,
 * and page 4 its name, format and hint. Pages 3 and 4 refill their controls from the sheet
 * whenever they become active, so going back and forth carries the values along. The profile is
 * written only by page 4's finish or page 3's removal, and both end with ID_WIZFINISH, on which
 * the frame reloads its bar.
 */
#include "AppBarWiz.h"

#include <cstring>

#include "AppLink.h"
#include "AppLinkIds.h"
#include "AppList.h"
#include "FileDialog.h"
#include "KivApp.h"
#include "KivIds.h"
#include "MainFrame.h"
#include "OcrEngine.h"

IMPLEMENT_DYNAMIC(CAppBarWizPage1, CPropertyPage)
IMPLEMENT_DYNAMIC(CAppBarWizPage2, CPropertyPage)
IMPLEMENT_DYNAMIC(CAppBarWizPage3, CPropertyPage)
IMPLEMENT_DYNAMIC(CAppBarWizPage4, CPropertyPage)
IMPLEMENT_DYNAMIC(CAppBarWiz, CPropertySheet)

namespace {

// The cast is unchecked, so these pages can only be used inside a CAppBarWiz.
CAppBarWiz* wizardOf(const CPropertyPage* page) { return static_cast<CAppBarWiz*>(page->GetSheet()); }

// An empty path and a directory both count as no file. The path is taken as it stands, without a
// search along PATH.
bool fileExists(const char* path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  return *path && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Shows icon (or none) in a static control; the old icon goes.
void showIcon(CStatic& view, HICON& shown, HICON icon) {
  // The control gets the new icon before the old one is destroyed, so it never holds a dead
  // handle. The page owns the icon in shown and frees the last one in its destructor.
  view.SetIcon(icon);
  if (shown) ::DestroyIcon(shown);
  shown = icon;
}

// The sections the program keeps for itself in its profile.
const char* const ownSections[] = {"General",  "MainFrame",   "Applications", "SaveAsFirst", "OCRSetup",
                                   "CopyMachine", "SaveImageAs", "SaveTextAs", "LoadImage", "SendMail",
                                   "Fax",      "Search",      "SpeedBar"};
// Compared as a prefix and without regard to case: "toolbar-1" is refused as a link name,
// "Toolbar" is not.
constexpr char kBarStatePrefix[] = "Toolbar-";

}  // namespace

// Page 1: the greeting.

CAppBarWizPage1::CAppBarWizPage1() : CPropertyPage(IDD_APPBAR_WIZ1) {}

BOOL CAppBarWizPage1::OnSetActive() {
  GetSheet()->SetWizardButtons(PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

// Page 2: add one of the known programs (or a new one), or change a link.

CAppBarWizPage2::CAppBarWizPage2() : CPropertyPage(IDD_APPBAR_WIZ2), choice(-1) {}

BOOL CAppBarWizPage2::OnInitDialog() {
  availableList.SubclassDlgItem(IDC_WIZ_AVAILABLE, this);
  barList.SubclassDlgItem(IDC_WIZ_BAR_LIST, this);
  return CPropertyPage::OnInitDialog();
}

BOOL CAppBarWizPage2::OnSetActive() {
  // A choice of -1 marks the first visit. Later visits skip the filling, which would lose the
  // user's selection.
  if (choice == -1) {
    availableList.ResetContent();
    barList.ResetContent();
    CWinApp* app = AfxGetApp();
    // Each key is a link's name; a nonzero value means it is on the bar. A removed link keeps its
    // key with 0 and so turns up among the available ones.
    for (const CString& name : ReadProfileKeyNames("Applications", ProfilePath()))
      (app->GetProfileInt("Applications", name, 0) != 0 ? barList : availableList).AddString(name);
    CString userDefined;
    userDefined.LoadString(IDS_USER_DEFINED);
    // Must stay the last entry, since OnWizardNext knows it by its position; the list therefore
    // must not sort.
    availableList.AddString(userDefined);
  }
  GetSheet()->SetWizardButtons(PSWIZB_BACK | (choice >= 0 ? PSWIZB_NEXT : 0));
  return CPropertyPage::OnSetActive();
}

// Choice 0 is the available list (add), 1 the bar's list (modify). Both the radio buttons and the
// lists come through here, so picking an entry also sets the matching button. Clearing the other
// list by SetCurSel sends no change notice, so this does not call itself.
void CAppBarWizPage2::setChoice(int value) {
  choice = value;
  ::CheckRadioButton(m_hWnd, IDC_WIZ_ADD, IDC_WIZ_MODIFY, choice == 0 ? IDC_WIZ_ADD : IDC_WIZ_MODIFY);
  // Only the chosen list keeps a selection.
  CListBox& chosen = choice == 0 ? availableList : barList;
  (choice == 0 ? barList : availableList).SetCurSel(-1);
  // Clicking a radio button alone is not enough: Next stays off until the chosen list has a
  // selection.
  GetSheet()->SetWizardButtons(PSWIZB_BACK | (chosen.GetCurSel() >= 0 ? PSWIZB_NEXT : 0));
}

void CAppBarWizPage2::OnAdd() { setChoice(0); }
void CAppBarWizPage2::OnModify() { setChoice(1); }
void CAppBarWizPage2::OnAvailableChange() { setChoice(0); }
void CAppBarWizPage2::OnBarChange() { setChoice(1); }

LRESULT CAppBarWizPage2::OnWizardNext() {
  CAppBarWiz* wizard = wizardOf(this);
  wizard->adding = choice == 0;
  CListBox& chosen = wizard->adding ? availableList : barList;
  const int selection = chosen.GetCurSel();
  // With three known programs the list has four entries, and index 3 is the user-defined one.
  wizard->userDefined = wizard->adding && selection == availableList.GetCount() - 1;
  if (selection < 0) return CPropertyPage::OnWizardNext();
  chosen.GetText(selection, wizard->name);
  // The empty name is also a signal to page 4, which opens its name field only then.
  if (wizard->userDefined) {
    wizard->name.Empty();
    wizard->executable.Empty();
    wizard->statusText.Empty();
    wizard->formatId = -1;
    wizard->kind = 1;
  } else {
    CKivApp* app = KivApp();
    wizard->executable = app->GetProfileString(wizard->name, "Executable", "");
    wizard->formatId = app->GetFormatId(wizard->name);
    wizard->statusText = app->GetProfileString(wizard->name, "StatusText", "");
    // The kind is derived from the format number: 1000 and up is an image link (1), 1 to 999 a
    // text link (2), and 0 or less a link without a format (3).
    wizard->kind = wizard->formatId >= 1000 ? 1 : wizard->formatId < 1 ? 3 : 2;
  }
  return CPropertyPage::OnWizardNext();
}

BEGIN_MESSAGE_MAP(CAppBarWizPage2, CPropertyPage)
  ON_BN_CLICKED(IDC_WIZ_ADD, OnAdd)
  ON_BN_CLICKED(IDC_WIZ_MODIFY, OnModify)
  ON_LBN_SELCHANGE(IDC_WIZ_AVAILABLE, OnAvailableChange)
  ON_LBN_SELCHANGE(IDC_WIZ_BAR_LIST, OnBarChange)
END_MESSAGE_MAP()

// Page 3: the kind of link and its program.

CAppBarWizPage3::CAppBarWizPage3() : CPropertyPage(IDD_APPBAR_WIZ3), kindChoice(-1) {}

CAppBarWizPage3::~CAppBarWizPage3() {
  if (shownIcon) ::DestroyIcon(shownIcon);
}

BOOL CAppBarWizPage3::OnInitDialog() {
  removeButton.SubclassDlgItem(IDC_WIZ_REMOVE, this);
  iconView.SubclassDlgItem(IDC_WIZ_ICON3, this);
  return CPropertyPage::OnInitDialog();
}

void CAppBarWizPage3::DoDataExchange(CDataExchange* dx) {
  DDX_Radio(dx, IDC_WIZ_KIND_IMAGE, kindChoice);
  DDX_Text(dx, IDC_WIZ_EXECUTABLE, executable);
}

BOOL CAppBarWizPage3::OnSetActive() {
  CAppBarWiz* wizard = wizardOf(this);
  GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // Only a link taken from the bar's list can be removed; one being added is not there yet.
  removeButton.EnableWindow(!wizard->adding);
  executable = wizard->executable;
  // Kinds count from 1 and radio buttons from 0; OnWizardNext maps them back.
  kindChoice = wizard->kind == 1 ? 0 : wizard->kind == 2 ? 1 : 2;
  UpdateData(FALSE);
  updateIcon();
  return CPropertyPage::OnSetActive();
}

// Next depends on the program file existing, so this has to run after every change of the path. It
// overrides the buttons OnSetActive has just set.
void CAppBarWizPage3::updateIcon() {
  const bool exists = fileExists(executable);
  showIcon(iconView, shownIcon, exists ? ExtractProgramIcon(executable) : nullptr);
  GetSheet()->SetWizardButtons(PSWIZB_BACK | (exists ? PSWIZB_NEXT : 0));
}

void CAppBarWizPage3::OnExecutableChange() {
  // The edit control can report a change while the sheet has no window yet, and then there are no
  // buttons to set.
  if (!GetSheet()->m_hWnd) return;
  GetDlgItemText(IDC_WIZ_EXECUTABLE, executable);
  updateIcon();
}

void CAppBarWizPage3::OnBrowse() {
  CString filter, all, title;
  filter.LoadString(IDS_PROGRAM_FILTER);
  all.LoadString(IDS_FILTER_ALL);
  title.LoadString(IDS_BROWSE_TITLE);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter + all + "|",
                     AfxGetApp()->m_pMainWnd);
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return;
  executable = dialog.GetPathName();
  SetDlgItemText(IDC_WIZ_EXECUTABLE, executable);
  updateIcon();
}

void CAppBarWizPage3::OnRemove() {
  CAppBarWiz* wizard = wizardOf(this);
  CString format, question;
  format.LoadString(IDP_REMOVE_APPLICATION);
  question.Format(format, static_cast<const char*>(wizard->name));
  if (ShowMessageBoxText(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Writing 0 takes the link off the bar but leaves its own section, so its program, format and
  // hint are offered again when it is added later.
  AfxGetApp()->WriteProfileInt("Applications", wizard->name, 0);
  // Ends as a finish, not a cancel, because the frame reloads the bar only for ID_WIZFINISH. Page
  // 4 is skipped and writes nothing.
  GetSheet()->EndDialog(ID_WIZFINISH);
}

LRESULT CAppBarWizPage3::OnWizardNext() {
  // Returning -1 keeps the wizard on this page.
  if (!UpdateData(TRUE)) return -1;
  CAppBarWiz* wizard = wizardOf(this);
  wizard->executable = executable;
  // The format number is left alone even if the kind changed; page 4 then finds no match for it in
  // the new list and selects the first entry.
  wizard->kind = kindChoice == 0 ? 1 : kindChoice == 1 ? 2 : 3;
  return CPropertyPage::OnWizardNext();
}

BEGIN_MESSAGE_MAP(CAppBarWizPage3, CPropertyPage)
  ON_EN_CHANGE(IDC_WIZ_EXECUTABLE, OnExecutableChange)
  ON_BN_CLICKED(IDC_WIZ_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_WIZ_REMOVE, OnRemove)
END_MESSAGE_MAP()

// Page 4: the link's name, format and hint.

CAppBarWizPage4::CAppBarWizPage4() : CPropertyPage(IDD_APPBAR_WIZ4) {}

CAppBarWizPage4::~CAppBarWizPage4() {
  if (shownIcon) ::DestroyIcon(shownIcon);
}

BOOL CAppBarWizPage4::OnInitDialog() {
  nameEdit.SubclassDlgItem(IDC_WIZ_NAME, this);
  iconView.SubclassDlgItem(IDC_WIZ_ICON4, this);
  formatList.SubclassDlgItem(IDC_WIZ_FORMATS, this);
  return CPropertyPage::OnInitDialog();
}

void CAppBarWizPage4::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_WIZ_NAME, appName);
  DDX_Text(dx, IDC_WIZ_HINT, hint);
}

BOOL CAppBarWizPage4::OnSetActive() {
  CAppBarWiz* wizard = wizardOf(this);
  GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  showIcon(iconView, shownIcon, ExtractProgramIcon(wizard->executable));
  // The name is the link's key and section in the profile, so a known link keeps it; changing it
  // would write a second link.
  nameEdit.EnableWindow(wizard->name.IsEmpty());
  const CString displayName = GetAppDisplayName(wizard->executable);
  appName = wizard->name.IsEmpty() ? displayName : wizard->name;
  if (wizard->statusText.IsEmpty())
    AfxFormatString1(hint, IDS_DROP_HINT, displayName);
  else
    hint = wizard->statusText;
  fillFormats();
  UpdateData(FALSE);
  return CPropertyPage::OnSetActive();
}

// Lists the formats that suit the link's kind and selects its present one, or the first if that is
// not listed. Kind 3 has no formats, so its list stays empty and disabled.
void CAppBarWizPage4::fillFormats() {
  CAppBarWiz* wizard = wizardOf(this);
  formatList.EnableWindow(wizard->kind != 3);
  formatList.ResetContent();
  // The label is the text before the first bar: "Text|*.txt" is listed as "Text". A filter with no
  // bar, or with nothing before it, is left out.
  auto add = [this](const CString& filter, int value) {
    const int bar = filter.Find('|');
    if (bar < 1) return;
    const int index = formatList.AddString(filter.Left(bar));
    // The format number travels with the entry, so reading it back does not depend on the entry's
    // position.
    formatList.SetItemData(index, static_cast<DWORD_PTR>(static_cast<UINT>(value)));
  };
  if (wizard->kind == 1) {
    for (const ImageFormatEntry& row : imageFormatTable) {
      CString filter;
      filter.LoadString(row.filterStringId);
      add(filter, row.formatId);
    }
  } else if (wizard->kind == 2) {
    // Only what the engine writes: a link in another format could never
    // be handed its text.
    const TextFormatEntry* rows[kTextFormatCount];
    const int count = WritableTextFormats(rows);
    for (int i = 0; i < count; ++i) add(rows[i]->filter, rows[i]->code);
  }
  int selected = 0;
  for (int i = 0; i < formatList.GetCount(); ++i)
    if (static_cast<int>(formatList.GetItemData(i)) == wizard->formatId) selected = i;
  formatList.SetCurSel(formatList.GetCount() > 0 ? selected : -1);
}

// Every check comes before the first profile write, so a refused name leaves the profile as it
// was. Returning FALSE keeps the wizard open.
BOOL CAppBarWizPage4::OnWizardFinish() {
  if (!UpdateData(TRUE)) return FALSE;
  CAppBarWiz* wizard = wizardOf(this);
  // The profile drops blanks around a key name.
  appName.TrimLeft();
  appName.TrimRight();
  wizard->name = appName;
  wizard->statusText = hint;
  const int selection = formatList.GetCurSel();
  // Without a running engine no text format is listed; a text link then
  // keeps the format it has rather than losing it.
  const bool keepTextFormat = wizard->kind == 2 && formatList.GetCount() == 0 && wizard->formatId >= 1;
  // A kind 3 link has no selection and gets -1, which page 2 later reads back as kind 3.
  if (!keepTextFormat) wizard->formatId = selection >= 0 ? static_cast<int>(formatList.GetItemData(selection)) : -1;
  if (wizard->name.IsEmpty()) {
    ShowMessageBox(IDP_NAME_EMPTY, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  CKivApp* app = KivApp();
  // A profile value cannot hold a line break, so getting the "\n" default back means the key is
  // absent. A removed link still answers "0", so its name counts as taken. Known links skip this
  // test because their key is bound to exist.
  if (wizard->userDefined &&
      (app->GetProfileString("Applications", wizard->name, "\n") != "\n" || !CAppBarWiz::IsUsableName(wizard->name))) {
    ShowMessageBox(IDP_NAME_EXISTS, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  const char* name = wizard->name;
  // Text links and links without a format accept groups; an image link does so only if its format
  // can hold several pages.
  int acceptsGroups = 1;
  if (wizard->kind == 1) {
    acceptsGroups = 0;
    for (const ImageFormatEntry& row : imageFormatTable)
      if (row.formatId == wizard->formatId) acceptsGroups = row.multiPage;
  }
  // The 1 puts the link on the bar, and it also brings back one that was removed earlier.
  app->WriteProfileInt("Applications", name, 1);
  app->WriteProfileString(name, "Executable", wizard->executable);
  app->WriteProfileInt(name, "FormatID", wizard->formatId);
  app->WriteProfileString(name, "StatusText", wizard->statusText);
  app->WriteProfileString(name, "TipText", name);
  app->WriteProfileInt(name, "Folder", wizard->kind);
  app->WriteProfileInt(name, "AcceptsGroups", acceptsGroups);
  app->WriteProfileInt(name, "SaveAsFirst", wizard->kind == 3 ? 1 : 0);
  app->WriteProfileInt(name, "Modified", 1);
  return TRUE;
}

// The wizard.

CAppBarWiz::CAppBarWiz(CWnd* parent)
    : CPropertySheet(IDS_WIZARD_CAPTION, parent), adding(0), userDefined(0), kind(1), formatId(-1) {
  // The sheet keeps pointers to the pages, which are its own members and so live as long as it
  // does. The order here is the order of the steps.
  AddPage(&page1);
  AddPage(&page2);
  AddPage(&page3);
  AddPage(&page4);
  SetWizardMode();
}

// An empty name passes, so callers have to refuse it themselves, as page 4 does. Names are
// compared without case, as the profile does with its sections.
BOOL CAppBarWiz::IsUsableName(const char* name) {
  // A link in one of these sections would be purged with the section, or
  // would purge it; these characters would not read back as one key.
  for (const char* section : ownSections)
    if (lstrcmpiA(name, section) == 0) return FALSE;
  if (_strnicmp(name, kBarStatePrefix, std::strlen(kBarStatePrefix)) == 0) return FALSE;
  // "A=B", for instance, would read back as key "A", and a line starting with ';' is a comment.
  return !std::strpbrk(name, "=[]") && name[0] != ';';
}

// The frame's command: the wizard, then the bar shows the list it wrote.
void CMainFrame::OnApplicationBarSetup() {
  CAppBarWiz wizard(this);
  // A cancelled wizard has written nothing, so there is nothing to reload.
  if (wizard.DoModal() != ID_WIZFINISH) return;
  if (CWnd* bar = GetDlgItem(ID_VIEW_APPBAR)) {
    bar->SendMessage(WM_KIV_RELOADLINKS);
    bar->Invalidate();
  }
  // Comes after the reload, so that the frame is laid out around the bar with its new links.
  RecalcLayout();
}
