// The desktop document: every stack of every folder, the recycle bin and
// the folder tree, kept in the archive "_DESKTOP.KDT" of the Desktop
// folder. It keeps the selection and runs the commands on it.
#pragma once
#include <functional>

#include "ClassLib.h"
#include "DocView.h"
#include "FolderMgr.h"
#include "PageFileClaims.h"

class CPrintDialog;

class CImage;
class CImageGroup;
class CMapiMail;

// View hints.
constexpr LPARAM kHintRelayout = 2;
constexpr LPARAM kHintRepaintChanged = 4;
constexpr LPARAM kHintStackAdded = 5;

// Condition flags of CanPerform.
enum : UINT {
  kHasStacks = 0x0001,
  kSomeSelected = 0x0002,
  kSeveralSelected = 0x0004,
  kOneSelected = 0x0008,
  kSomeMultiPage = 0x0010,
  kNoMultiPage = 0x0020,
  kNoReadOnly = 0x0040,
  kNoLarge = 0x0080,
  kOcrAvailable = 0x0200,
  kMailAvailable = 0x0400,
  kBinNotEmpty = 0x0800,
  kNotSearchResults = 0x1000,
};

class CKivDoc : public CDocument {
  DECLARE_DYNCREATE(CKivDoc)

 public:
  CKivDoc();
  ~CKivDoc() override;

  // Selection.
  void SelectOnly(CImageGroup* stack);
  void AddToSelection(CImageGroup* stack);
  void SelectPair(CImageGroup* first, CImageGroup* second);
  void SelectRange(CImageGroup* stack);
  void SelectAllInFolder();
  void SelectList(const CObList& list);
  void Deselect(CImageGroup* stack);
  void DeselectAll();
  CImageGroup* GetFirstSelected() const;
  void ClearRedrawFlags();
  BOOL CanPerform(UINT flags) const;

  // Desktop operations.
  void AddStack(CImageGroup* stack);
  void MoveSelectedToFolder(int folderId);
  void StackSelected(BOOL keepPlace);
  void UnstackSelected();
  void RetrieveLast();
  void RetrieveAll();
  // FALSE when the archive without the bin's stacks could not be saved:
  // the bin and its files stay then.
  BOOL EmptyRecycleBin();
  BOOL IsRecycleBinEmpty() const { return recycleBin.IsEmpty(); }
  BOOL ImportImageFile(const char* path, const char* title, int readOnly);
  BOOL ImportImagePage(const char* path, const char* title, int readOnly, CString& pageTitle, CString& pagePath,
                       int& linked, int& readOnlyFlag, int& large, int& handle, int index);
  BOOL CheckLoadedImage(int handle, int pagesAdded);

  BOOL DoScan();
  // Scanning through TWAIN: a scan for another program's window, which
  // gets WM_USER+5002 when it is over; one transferred file as a page.
  void ScanForRequester(HWND requester);
  void AddScannedImage(const char* file, int firstImageDone);
  BOOL DoSaveImage();
  BOOL DoSaveText();
  BOOL DoFax();
  BOOL DoMail();
  BOOL DoCopyMachine();

  // Faxing (KivDocFax.cpp).
  int ChooseFaxDriver(int pages, CDC* dc);
  void LoadFaxSettings();
  void SaveFaxSettings();
  // The print dialog on the fax driver, shown again with its defaults when
  // the kept driver is unknown; the document takes the dialog's choice.
  INT_PTR RunFaxDialog(CPrintDialog& dialog);
  void DoRemove() { OnRemove(); }
  void DoRemoveAll() { OnRemoveAll(); }
  void DoProperties() { OnProperties(); }

  void Serialize(CArchive& ar) override;
  void DeleteContents() override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(const char* path) override;
  void ReportSaveLoadException(const char* path, CException* e, BOOL saving, UINT defaultPromptId) override;
  BOOL SaveModified() override;

  // Search marks: cleared, and set on the stacks that own a text file.
  void ClearSearchMarks();
  BOOL MarkStacksWithText(const char* path);

  // The Save OCR Text As filter: the formats the engine offers.
  static CString TextSaveFilter();

  // The pages of every live document, desktop and bin, as claims on files
  // (PageFileClaims.h); whether one of them stands for the file at path.
  static CPageFileClaims LivePageClaims();
  static BOOL AnyPageNames(const char* path);

  // The folder the view shows (-1: the search results).
  int CurrentFolderId() const;

  // Fields, in this order.
  CObList desktop;
  CFolderMgr folderManager;
  CMapiMail* mail;
  int untitledCounter;
  int selectedCount;
  HGLOBAL faxNames;
  HGLOBAL faxMode;
  int faxDirect;
  int lastActionCompleted;
  CObList recycleBin;
  HWND scanRequester;

 protected:
  void OnNewScan();
  void OnSelectSource();
  void OnRemove();
  void OnRemoveAll();
  void OnSelectAll();
  void OnProperties();
  void OnRotateRight();
  void OnRotateLeft();
  void OnFlipHorizontal();
  void OnFlipVertical();
  void OnInvertColors();
  void OnCopyImage();
  void OnStack();
  void OnUnstack();
  void OnBitmapInfo();
  void OnAcquireSamples();
  void OnLoadImage();
  void OnEmptyRecycleBin();
  void OnRetrieveAll();
  void OnRetrieveLast();
  void OnHelpContents();
  void OnHelpSearch();
  void OnSendToLofrey();
  void OnSaveTextAs();
  void OnSaveImageAs();
  void OnCopyText();
  void OnOcrSetup();
  void OnSearchInFolders();
  void OnCrop();
  void OnFaxEnhancement();
  void OnChangeBackground();
  void OnSendMail();
  void OnFax();
  void OnFaxNow();
  void OnFaxSetup();
  void OnCopyMachine();
  void OnUpdateCommand(CCmdUI* ui);
  void OnUpdateChangeBackground(CCmdUI* ui);
  void OnWebLink();
  void OnUpdateAlwaysEnabled(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  // Orders: first gets firstOrder, second (when given) 2, the others 0.
  void selectExactly(CImageGroup* first, int firstOrder, CImageGroup* second);
  void imageOperation(BOOL (CImageGroup::*operation)(), UINT progressText, UINT failureText);
  void refreshBinButton();
  void deleteStacks();
  void startOcrEngine();
  void stopOcrEngine();
  // Loads every page; on failure says so and redraws the stack.
  BOOL loadSelectedStack(CImageGroup* stack);
  friend class CKivView;
  BOOL saveArchive();
  enum class CopyResult { kept, namesTaken, failed };
  CopyResult copyArchive(const char* archive, CString& copy, DWORD& error);
  // Keeps the archive as it was read; the sentence that says where, or why
  // it could not be kept and what the user must do.
  CString keepArchiveAsRead(const char* archive);
  void checkLoadedPages(const char* archive);
  int pagesOnDesktopAndInBin() const;
  // The message that refuses a loaded image as a page (too small, too many
  // images), or 0.
  UINT loadedImageRefusal(int handle, int pagesAdded);
  void readStackList(CArchive& ar, CObList& list);
  // A load that failed, or that found pages in doubt (a page file of the
  // program's own missing, a path taken for somebody else's file, two
  // pages naming one page file), keeps the archive as it was read in a
  // copy before it is overwritten. No copy could be kept: the archive is
  // not overwritten in this run.
  bool archiveKept = false;
};

// A row of the Load Image dialog's filter list.
struct LoadFilterEntry {
  int filterId;
  UINT filterStringId;
  char extension[4];
};
extern const LoadFilterEntry loadFilterTable[8];

// Copies a file into a new file beside the target, which takes the
// target's place only once whole and on the disk (CFile::CopyReplacing): a
// failure leaves the target as it was, with the system's last error.
BOOL CopyFileData(const char* from, const char* to);

// The system's text for an error, without its line end and full stop, to
// stand inside a sentence; the number when there is none.
CString systemErrorText(DWORD error);

// Why a file could not be written or deleted: the system's text for
// osError, the error of the call that failed; without one (0), the image
// library's own failure, libraryError.
CString fileFailureReason(DWORD osError, int libraryError = 0);

// Message id with %1 the file, %2 the reason (fileFailureReason) and %3
// what the user can do about that reason: a full disk, a read-only file or
// folder, a file that another program holds (nothing for other reasons).
CString fileFailureMessage(UINT id, const char* file, DWORD osError, int libraryError = 0);

// A save dialog over filter, opened at row index (1-based) of count rows
// whose extensions extensionOf gives; the chosen row (1-based) and the path
// with the row's extension, or 0 when cancelled. The dialog appends the
// chosen row's extension itself; a name that only got its extension after
// the dialog's own overwrite question and names an existing file is asked
// about again, and No brings the dialog back.
DWORD askSavePath(const CString& filter, UINT titleId, DWORD index, DWORD count,
                  const std::function<const char*(DWORD)>& extensionOf, CString& path);

// A loaded image saved as a new page file of the Desktop folder, in the
// format of the file it came from (saveImageReplacing), under the first
// free page name, which goes into target. The image library's error (-4
// when no file could be made) on failure, with the failing call's system
// error in osError (0 when the library failed on its own), and nothing is
// left behind.
int saveNewPageFile(int image, const char* source, char (&target)[MAX_PATH], DWORD* osError = nullptr);
