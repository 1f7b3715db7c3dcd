// A stack of pages: the unit that lies on the desktop, is selected,
// filed in a folder, removed to the recycle bin and handed on.
#pragma once
#include "ClassLib.h"
#include "Image.h"

class CPageFileClaims;

class CImageGroup : public CObject {
  DECLARE_SERIAL(CImageGroup)

 public:
  CImageGroup();
  CImageGroup(const char* title, CImage* firstPage, int folderId);
  ~CImageGroup() override;
  void Serialize(CArchive& ar) override;

  int GetPageCount() const { return static_cast<int>(pages.GetCount()); }
  CImage* GetPage(int number) const;
  CImage* GetFirstPage() const { return GetPage(1); }
  CImage* RemoveFirstPage();
  void AddPage(CImage* page) { pages.AddTail(page); }
  BOOL IsEmpty() const { return pages.IsEmpty(); }
  void AppendStack(CImageGroup* other);

  BOOL HasReadOnlyPage() const;
  BOOL HasLargePage() const;
  int CheckLimits(int minDpi, int maxDpi, int minBits, int maxBits) const;
  BOOL LoadAllPages();

  BOOL RotateRight();
  BOOL RotateLeft();
  BOOL FlipHorizontal();
  BOOL FlipVertical();
  BOOL InvertColors();

  BOOL SaveToFile(const char* path, int format, int conversion);
  BOOL RenderPage(HDC dc, int number, int percent, int brightness, int contrast);
  BOOL CopyImage();

  // Text: recognised once (page files and the plain text file textPath),
  // then exported as asked; exportCode -1 only recognises.
  BOOL RecognizeText(int exportCode, const char* exportPath);
  HGLOBAL ReadText(int exportCode);
  BOOL CopyText();

  void DeleteTextFiles();
  void ForgetTextFile() { textPath[0] = '\0'; }
  // The files of the pages that are not linked, unless a page of a live
  // document (or of claims) stands for them.
  void DeleteOwnedFiles();
  void DeleteOwnedFiles(const CPageFileClaims& claims);

  // The desktop icon: card, caption, thumbnail and marks; partial draws
  // only the parts redrawFlags name.
  void DrawThumbnail(HDC dc, const RECT& cell, BOOL partial);

  void ShowInfo();
  void SaveTitles();
  void RestoreTitles();

  // Fields, in this order.
  CString title;
  int lastError;
  int selectionOrder;
  int redrawFlags;
  int removalMark;
  int savedOrder;
  int inBand;
  int folderId;
  int searchMark;
  char textPath[MAX_PATH];
  CObList pages;
  int captionHeight;

 private:
  BOOL eachPage(BOOL (CImage::*operation)());
};

// The smallest whole factor from 2 that brings an image under 8 MiB, or 0
// when even 99 does not.
int ReductionFactor(int width, int height, int bitsPerPixel);
// Loads image index of the file, reduced by the smallest whole factor
// that fits when the library cannot hold it; reduced says so. -2 when the
// file cannot be opened, with the open's error as the system's last error.
int LoadImageFile(const char* path, int* reduced, int index, BOOL progress);
// The image library's progress function: the share done to the progress line.
int WINAPI ImageProgressCallback(int32_t* counter, int32_t total);

// While a desktop archive is read, the objects already read: a second
// reference to one of them is refused rather than owned twice.
class ArchiveLoadScope {
 public:
  ArchiveLoadScope();
  ~ArchiveLoadScope();
  // Throws the archive exception badIndex for an object seen before.
  static void claim(const CObject* object);
};
