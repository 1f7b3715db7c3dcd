/*
 * Runs the OCR engine through its Caldev calls and keeps the state shared by the whole process:
 * engine folder, running language, page count and page index. A successful StartOcrEngine comes
 * first, since it also gives the format rows the converter ids that exports need. SetOcrPageCount
 * then opens a job, RecognizePage handles one page per call and saves it under a numbered name,
 * and ExportRecognizedText writes the result for the same stem. Meanwhile the engine's callback
 * turns page percentages into progress for the whole job.
 */
#include "OcrEngine.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Caldev32.h"
#include "ImageLibrary.h"
#include "KivApp.h"

// Adjacent literals join into the file dialog filter: the DCA/RFT row gets "DCA/RFT
// (*.rft)|*.rft|". The id stays -1 until an engine start finds a converter of that name.
#define TEXT_ROW(code, name, ext) {code, name, ext, name " (*." ext ")|*." ext "|", -1}
// For rows whose filter shows another title than the converter name, which has to stay as the
// engine spells it.
#define TEXT_ROW_TITLED(code, name, ext, title) {code, name, ext, title " (*." ext ")|*." ext "|", -1}

// The code identifies a row; extensions do not, as many rows share "doc". StartOcrEngine matches
// the converter names against the engine's own, so a changed spelling cuts a row off from its
// converter. The row count must equal kTextFormatCount: with a larger constant the surplus rows
// would have null names and an id of 0, which counts as writable.
TextFormatEntry textFormatTable[kTextFormatCount] = {
    TEXT_ROW(10, "Ami Professional 2.0,3.0", "sam"),
    TEXT_ROW(13, "DCA/RFT", "rft"),
    TEXT_ROW(15, "EBCDIC", "ebc"),
    TEXT_ROW(17, "FrameMaker", "mif"),
    TEXT_ROW_TITLED(18, "Interleaf (RTF)", "doc", "Interleaf"),
    TEXT_ROW(19, "Lotus 1-2-3 (.WK1)", "wk1"),
    TEXT_ROW_TITLED(20, "Lotus 1-2-3 (.WK3)", "wk2", "Lotus 1-2-3"),
    TEXT_ROW_TITLED(21, "Lotus 1-2-3 (.WK4)", "wk3", "Lotus 1-2-3"),
    TEXT_ROW(22, "Lotus Manuscript 2.x", "doc"),
    TEXT_ROW_TITLED(16, "Excel", "xls", "Microsoft Excel Sheet"),
    TEXT_ROW(23, "Microsoft Word 4.0", "doc"),
    TEXT_ROW(24, "Microsoft Word 5.x", "doc"),
    TEXT_ROW(25, "Microsoft Word 6.0", "doc"),
    TEXT_ROW_TITLED(38, "WordForWindows 1.x", "doc", "Microsoft Word For Windows 1.x"),
    TEXT_ROW_TITLED(39, "WordForWindows 2.x", "doc", "Microsoft Word For Windows 2.x"),
    TEXT_ROW_TITLED(40, "WordForWindows 6.0", "doc", "Microsoft Word For Windows 6.0"),
    TEXT_ROW_TITLED(41, "WordForWindows 7.0", "doc", "Microsoft Word For Windows 7.0"),
    TEXT_ROW(26, "MultiMate 3.3", "doc"),
    TEXT_ROW(27, "MultiMate Adv. 3.6", "doc"),
    TEXT_ROW(28, "MultiMate Adv. II 3.7", "doc"),
    TEXT_ROW(29, "OfficeWriter 6.x", "doc"),
    TEXT_ROW_TITLED(30, "PageMaker (MS Word)", "doc", "PageMaker"),
    TEXT_ROW(31, "PFS:First Choice 2.0", "doc"),
    TEXT_ROW(32, "PFS:First Choice 3.0", "doc"),
    TEXT_ROW(33, "PFS:Professional Write 2.x", "doc"),
    TEXT_ROW(34, "Quattro (.WK1)", "wk1"),
    TEXT_ROW_TITLED(2, "Rich Text Format (RTF)", "rtf", "Rich Text Format"),
    TEXT_ROW(35, "Samna Word IV Plus", "doc"),
    TEXT_ROW_TITLED(1, "ASCII", "txt", "Text"),
    TEXT_ROW_TITLED(11, "ANSI", "txt", "Text [ANSI]"),
    TEXT_ROW_TITLED(12, "Database ASCII", "txt", "Text [database]"),
    TEXT_ROW_TITLED(14, "Decolumnized ASCII", "txt", "Text [decolumnized]"),
    TEXT_ROW_TITLED(36, "Ventura (MS Word)", "doc", "Ventura"),
    TEXT_ROW(37, "Windows Write 3.x", "wri"),
    TEXT_ROW(42, "WordPerfect 4.2", "doc"),
    TEXT_ROW(43, "WordPerfect 5.0", "doc"),
    TEXT_ROW(44, "WordPerfect 5.1,5.2", "doc"),
    TEXT_ROW(45, "WordPerfect 6.0", "wpd"),
    TEXT_ROW(46, "WordStar 5.0", "doc"),
    TEXT_ROW(47, "WordStar 5.5", "doc"),
    TEXT_ROW(48, "WordStar 6.0", "doc"),
    TEXT_ROW(49, "WordStar 7.0", "doc"),
    TEXT_ROW(50, "WordStar for Windows 1.x", "wsd"),
    TEXT_ROW(51, "XyWrite III Plus", "doc"),
};

// Functions here take the index into this table, not the engine's number: index 1 is the row with
// engine language 3 and country 44. Reordering the rows therefore changes what a stored index
// means.
const OcrLanguage ocrLanguages[kOcrLanguageCount] = {
    {0, 1, "eng"},   {3, 44, "brt"},  {10, 45, "dan"}, {6, 31, "dut"}, {1, 33, "frn"},
    {13, 358, "fin"}, {2, 49, "grm"},  {5, 39, "itl"}, {9, 47, "nrw"}, {12, 351, "prt"},
    {15, 55, "brz"}, {4, 34, "spn"},  {8, 46, "swd"},
};

namespace {

// Set by StartOcrEngine in short form and read by GetDictionaryPath, which therefore needs a start
// attempt before it.
char engineFolder[261];
int pageCount = 0;
// Pages finished in the current job; also the base of the page file numbers and of the overall
// progress.
int pageIndex = 0;
// The language the running engine was started in, for a restart that fails.
bool engineRunning = false;
int runningLanguage = 0;

}  // namespace

const TextFormatEntry* FindTextFormat(int code) {
  for (const TextFormatEntry& row : textFormatTable)
    if (row.code == code) return &row;
  return nullptr;
}

// The caller's array needs room for kTextFormatCount pointers, as every row may qualify. Entries
// past the returned count are left untouched.
int WritableTextFormats(const TextFormatEntry* rows[kTextFormatCount]) {
  int count = 0;
  for (const TextFormatEntry& row : textFormatTable)
    if (row.engineId != -1) rows[count++] = &row;
  return count;
}

int StartOcrEngine(int languageIndex) {
  CString folder = KivApp()->programFolder;
  // Turns "C:\APP\" into "C:\APP" but leaves a root such as "C:\" alone, because "C:" would mean
  // the current folder of that drive.
  if (folder.GetLength() > 3 && folder[folder.GetLength() - 1] == '\\') folder = folder.Left(folder.GetLength() - 1);
  const DWORD length = ::GetShortPathNameA(folder, engineFolder, sizeof engineFolder);
  // GetShortPathName returns 0 on failure and the size it needs when the buffer is too small, so
  // both cases count as failure.
  if (length == 0 || length >= sizeof engineFolder) {
    engineFolder[0] = '\0';
    return kOcrEngineNotStarted;
  }
  CaldevSetEngineFolder(engineFolder);
  // The second command line is tried only when the first one fails; either success is enough.
  if (CaldevStartEngine("win32mmf -eocr32.exe") != 0 && CaldevStartEngine("win32mmf -eocr32ex.exe") != 0)
    return kOcrEngineNotStarted;
  CaldevSetInstance(AfxGetInstanceHandle());
  CaldevSetting9();
  CaldevSetting8();
  CaldevSetting24();
  CaldevSetting13(0);
  CaldevSetting86(0);
  CaldevSetting91(1);
  CaldevSetting63(0, 0, 0, 0, 0, 0, 0, 0, 0);
  // An index outside the table, such as -1, is no error: the engine then starts with dictionary
  // mode 0, language 0 and country 1.
  if (languageIndex >= 0 && languageIndex < kOcrLanguageCount) {
    CaldevSetDictionaryMode(2);
    CaldevSetLanguage(ocrLanguages[languageIndex].engineLanguage, ocrLanguages[languageIndex].country);
  } else {
    CaldevSetDictionaryMode(0);
    CaldevSetLanguage(0, 1);
  }
  CaldevSetting16(0, 0);
  CaldevSetting22(2);
  CaldevSetting60(0);
  CaldevSetting21(0);
  CaldevSetting18(0);
  CaldevSetting14(51);
  CaldevSetting25(51, 0, 0, 0, 0);
  CaldevSetting12(1);
  CaldevSetCallback(OcrEngineCallback);

  // The call with 0 comes before the walk and its result is dropped; each call with 1 then yields
  // a converter until 0 ends the loop.
  CaldevNextConverter(0);
  while (const int32_t converter = CaldevNextConverter(1)) {
    const char* name = reinterpret_cast<const char*>(CaldevConverterInfo(converter, 1, 0));
    if (!name) continue;
    for (TextFormatEntry& row : textFormatTable)
      if (lstrcmpiA(row.converterName, name) == 0)
        row.engineId = static_cast<int>(CaldevConverterInfo(converter, 0, 0));
  }
  // Set only once everything above has succeeded. After a stop, a failed start thus leaves
  // engineRunning false and runningLanguage at its old value.
  engineRunning = true;
  runningLanguage = languageIndex;
  return 0;
}

void StopOcrEngine() {
  CaldevStopEngine();
  engineRunning = false;
}

int RestartOcrEngine(int languageIndex) {
  // Both values are saved first: StopOcrEngine clears the flag, and a successful start overwrites
  // the language.
  const bool wasRunning = engineRunning;
  const int previous = runningLanguage;
  StopOcrEngine();
  const int result = StartOcrEngine(languageIndex);
  if (result == 0) return 0;
  // The old engine is gone: bring it back in its language, or OCR is off
  // and its commands grey out instead of failing one by one.
  if (!wasRunning || StartOcrEngine(previous) != 0) {
    if (CKivApp* app = KivApp()) app->ocrAvailable = 0;
  }
  // Still the error of the language asked for, even when the old one came back. Example: a change
  // from 3 to 5 that fails restarts 3 and reports the failure of 5.
  return result;
}

// Tells whether the dictionary file exists; the path itself is not returned. Index 0 looks for
// xiengb.bin in the engine folder.
BOOL GetDictionaryPath(int languageIndex) {
  const char* code = languageIndex >= 0 && languageIndex < kOcrLanguageCount ? ocrLanguages[languageIndex].dictionaryCode : "";
  char path[MAX_PATH + 32];
  std::snprintf(path, sizeof path, "%s\\xi%sb.bin", engineFolder, code);
  return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Call it before the first page of each job: it sets the index back to 0, so page files start at
// 01 and progress at the first page.
int SetOcrPageCount(int pages) {
  pageCount = pages;
  pageIndex = 0;
  return 0;
}

namespace {

// The page's bits as the engine takes them: rows top first, ink 1. The
// image is inverted while its bitmap is taken (a monochrome bitmap's set
// bits are white) and always turned back, whatever fails.
bool takePageBits(int image, int width, int height, int paddedWidth, std::vector<uint8_t>& bits) {
  // The padded width is a multiple of 16, so the division is exact: 1712 pixels make 214 bytes.
  const int bytesPerRow = paddedWidth / 8;
  // The library may refuse a rectangle wider than the image; the bitmap of
  // the image's own width has the same word-padded rows then.
  const bool padded = IMG_set_rect(image, 0, 0, paddedWidth, height) == 0;
  if (IMG_invert(image) != 0) {
    // The inversion did not take place, so only the rectangle is put back; inverting here would
    // leave the image changed.
    IMG_set_rect(image, 0, 0, width, height);
    return false;
  }
  bool ok = false;
  const INT_PTR ddb = IMG_get_ddb(image, padded ? paddedWidth : width, height);
  if (ddb > 0) {
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(ddb);
    BITMAP info = {};
    const LONG count = static_cast<LONG>(bytesPerRow) * height;
    // The row size must be exactly one bit per pixel at the padded width. A bitmap of another
    // depth or width is refused, because its bytes would not fit the layout given to
    // CaldevSetPage.
    if (::GetObjectA(bitmap, sizeof info, &info) && info.bmWidthBytes == bytesPerRow) {
      bits.assign(static_cast<size_t>(count), 0);
      ok = ::GetBitmapBits(bitmap, count, bits.data()) == count;
    }
    ::DeleteObject(bitmap);
  }
  IMG_invert(image);
  IMG_set_rect(image, 0, 0, width, height);
  return ok;
}

}  // namespace

int RecognizePage(int image, const char* stem) {
  HGLOBAL dib = IMG_get_dib(image, nullptr, nullptr, nullptr);
  const auto* header = dib ? static_cast<const BITMAPINFOHEADER*>(::GlobalLock(dib)) : nullptr;
  if (!header) return kOcrPageRefused;
  const int width = header->biWidth;
  // A negative height marks a DIB stored top row first; only the size matters here.
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  const int bitsPerPixel = header->biBitCount;
  int dpi = static_cast<int16_t>(header->biXPelsPerMeter);
  ::GlobalUnlock(dib);
  // Values below 200, zero and negative ones included, are replaced by 300; 200 and above go to
  // the engine unchanged.
  if (dpi < 200) dpi = 300;
  if (bitsPerPixel > 1) return kOcrPageNotBilevel;

  // Rounds up to whole 16-bit words, the row unit of a device-dependent bitmap: 1700 becomes 1712,
  // while 1712 stays as it is.
  const int paddedWidth = (width + 15) / 16 * 16;
  std::vector<uint8_t> bits;
  if (!takePageBits(image, width, height, paddedWidth, bits)) return kOcrBitsRefused;

  if (CaldevSetPage(0, 0, paddedWidth, height, 0, 48, dpi, dpi, 0) != 0) return kOcrPageRefused;
  // The page size goes to the engine before the bits. The buffer belongs to this function and
  // lives until it returns, so it outlasts the recognition below.
  if (CaldevSetPageBits(bits.data(), static_cast<int32_t>(bits.size()), 0) != 0) return kOcrBitsRefused;
  if (CaldevRecognize(0) != 0) return kOcrPageRefused;
  char pageFile[MAX_PATH + 16];
  // With the stem "doc" the first page is saved as "doc-01.pda". The index rises only after a
  // successful save, so a page that fails leaves its number to the next one.
  std::snprintf(pageFile, sizeof pageFile, "%s-%02d.pda", stem, pageIndex + 1);
  if (CaldevSavePage(2, pageFile) != 0) return kOcrPageRefused;
  ++pageIndex;
  return 0;
}

int ExportRecognizedText(const char* stem, const char* path, int exportCode) {
  const TextFormatEntry* row = FindTextFormat(exportCode);
  // Refused before any file is made: the code is unknown, or the engine reported no converter for
  // it.
  if (!row || row->engineId == -1) return kOcrExportFailed;
  // The export goes into a new file beside the target, which takes the
  // target's place only when the export succeeded: a failure leaves the
  // old file as it was. The engine takes a short path, which exists only
  // for an existing file; the new file is one.
  char temporary[MAX_PATH];
  if (!CFile::MakeTemporaryBeside(path, "ocr", temporary)) return kOcrExportFailed;
  char shortPath[261];
  const DWORD length = ::GetShortPathNameA(temporary, shortPath, sizeof shortPath);
  // The chain stops at the first failure, so the order matters: the replacement is reached only
  // after a usable short path and an export that returned 0.
  const bool ok = length > 0 && length < sizeof shortPath &&
                  CaldevExport(0, stem, 1, -1, shortPath, row->engineId, 4096, 0) == 0 &&
                  CFile::ReplaceFlushed(temporary, path);
  if (!ok) ::DeleteFileA(temporary);
  return ok ? 0 : kOcrExportFailed;
}

// Only progress messages that carry a value are passed on; the answer to the engine is 0 in every
// case.
int32_t __cdecl OcrEngineCallback(int32_t message, int32_t* value) {
  if (message == kCaldevProgressMessage && value) OcrProgressCallback(*value);
  return 0;
}

void OcrProgressCallback(int percent) {
  CKivApp* app = KivApp();
  if (!app) return;
  // Finished pages count 100 each: on the second of four pages at 50 percent this gives (100 + 50)
  // / 4 = 37. Without a page count the page's own percentage is used, which also avoids a division
  // by zero.
  app->SetProgress(pageCount > 0 ? (pageIndex * 100 + percent) / pageCount : percent);
}
