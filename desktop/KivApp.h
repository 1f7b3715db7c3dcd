// The desktop program's application object: start-up and end, and the
// services every part of the program reaches through the one instance
// (folders, free file names, bitmaps, progress, formats, help).
#pragma once
#include "ClassLib.h"
#include "DocView.h"
#include "ProgressRange.h"

class CImageGroup;
class CKivDoc;
class CKivView;
class CMainFrame;

// A row of the image-format table.
struct ImageFormatEntry {
  int formatId;
  UINT filterStringId;
  char extension[4];
  int libraryFormat;
  int multiPage;
};
extern const ImageFormatEntry imageFormatTable[4];

// The window message a second copy sends with a file to load.
#define WM_KIV_LOADFILE (WM_USER + 110)

class CKivApp : public CWinApp {
 public:
  CKivApp();

  BOOL InitInstance() override;
  int ExitInstance() override;
  void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT) override;

  // 1 when no other copy runs; 0 when this copy handed its command line
  // to the running one (and so ends).
  BOOL HandOffToRunningInstance();

  CKivDoc* GetActiveDoc();
  CKivView* GetActiveView();
  CMainFrame* GetMainFrame();

  void BeginProgress(int lo, int hi, UINT stringId);
  void PushProgressRange(int x0, int x1, int y0, int y1);
  void SetProgress(int x);
  void PopProgressRange();
  void EndProgress();

  // The first free name into a buffer of at least MAX_PATH characters;
  // FALSE when the name would not fit.
  BOOL MakeTempFileName(char* path, const char* extension);
  BOOL MakeTextFileName(char* path);
  // Never a name that a page of a live document still holds, even when
  // its file is missing, nor that of a file in the folder.
  BOOL MakeImageFileName(char* path);
  // Paths compared and placed by their full (and long) forms, ignoring case.
  static BOOL SamePath(const char* a, const char* b);
  // The full form of a path, long where it exists: how a message shows it.
  static CString LongPathOf(const char* path);
  static BOOL IsInFolder(const char* path, const char* folder);
  // The name of the file a path names: the last part of its full form, in
  // its long form where the file exists and the name is a short one.
  static CString FileNameOf(const char* path);
  // "img*.xxx": the names the program gives its page files.
  static BOOL IsPageFileName(const char* name);
  // What a path opens: the volume and the file's index on it. FALSE when
  // the path opens nothing.
  struct FileIdentity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    bool operator==(const FileIdentity& other) const {
      return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
  };
  static BOOL IdentifyFile(const char* path, FileIdentity& identity);
  // A page path outside the Desktop folder whose folder no longer exists
  // and whose page file name the Desktop folder holds: the page of a
  // program folder that was moved, whose file is that one. "" otherwise.
  CString MovedPageFile(const char* path) const;
  // Start-up: the temporary files a save killed half way left in the
  // program's folders.
  void DeleteLeftoverTemporaryFiles();

  void ClearTempFolder();
  static void DeleteFiles(const char* folder, const char* pattern);

  HBITMAP LoadBitmapResource(const char* name, CPalette* palette);
  HBITMAP LoadBitmapFile(const char* path);

  void SetFrameTitle(const char* folderName);
  int GetFormatId(const char* section);
  static CString GetFormatExtension(int formatId);

  // Fields, in this order.
  HINSTANCE localLibrary;
  CString programFolder;
  CString tempFolder;
  CString dataFolder;
  CString desktopFolder;
  CString archivePath;
  int olderSchemaSeen;
  int ocrAvailable;
  CImageGroup* draggedStack;
  HINSTANCE bitmapLibrary;
  int deepColor;
  CBitmap background;
  CPalette palette;
  CObList progressStack;

  // Start-up steps that tests run on their own.
  static BOOL RegisterMainWndClass(HINSTANCE instance);
  void SetProgramFolder(const char* folder);

 protected:
  void OnAppAbout();
  void OnToggleLanguage();
  void OnOnlineDocs();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL makeFreeName(char* path, const char* format, const char* folder, const char* extension,
                    BOOL (*taken)(const char*) = nullptr);
  void buildPaletteFromColours(const RGBQUAD* colours, int count, bool keepWhite);
};

CKivApp* KivApp();

// Every message of the program: a string (or text) through the class
// library's box, caption "Tessory"; helpId -1 is the default.
int ShowMessageBox(UINT stringId, UINT flags = MB_OK, UINT helpId = static_cast<UINT>(-1));
int ShowMessageBoxText(const char* text, UINT flags = MB_OK, UINT helpId = static_cast<UINT>(-1));
// An image that could not be saved, by the image library's error: format
// unsuitable, disk full, or the general message.
void ShowSaveError(int error);
