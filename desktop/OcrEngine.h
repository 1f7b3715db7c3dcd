// The adapter to the OCR engine CALDEV32.dll: one engine per process,
// started in one of thirteen languages, fed one bilevel page at a time and
// asked to export the recognised pages in one of its converters' formats.
#pragma once
#include <windows.h>

#include <cstdint>

// A row of the text-format table; only engineId changes (at engine start).
struct TextFormatEntry {
  int code;
  const char* converterName;
  const char* extension;
  const char* filter;
  int engineId;
};
constexpr int kTextFormatCount = 44;
extern TextFormatEntry textFormatTable[kTextFormatCount];

// Export codes the program itself uses.
constexpr int kTextFormatAscii = 1;
constexpr int kTextFormatRtf = 2;

// A row of the language table, in the OCR Setup's radio order.
struct OcrLanguage {
  int engineLanguage;
  int country;
  const char* dictionaryCode;
};
constexpr int kOcrLanguageCount = 13;
extern const OcrLanguage ocrLanguages[kOcrLanguageCount];

// Error numbers of the adapter.
enum : int {
  kOcrEngineNotStarted = 14,
  kOcrPageNotBilevel = 21,
  kOcrBitsRefused = 25,
  kOcrPageRefused = 26,
  kOcrExportFailed = 31,
};

int StartOcrEngine(int languageIndex);
void StopOcrEngine();
// Stops the engine and starts it in another language. When that fails the
// result is its error, and the engine runs again in the language it had;
// should that fail too, the application's OCR is off.
int RestartOcrEngine(int languageIndex);
BOOL GetDictionaryPath(int languageIndex);
int SetOcrPageCount(int pages);
int RecognizePage(int image, const char* stem);
int ExportRecognizedText(const char* stem, const char* path, int exportCode);

// The row of an export code, or null.
const TextFormatEntry* FindTextFormat(int code);
// The rows the running engine writes (a converter it reported), in table
// order: every list of text formats offers these and no others. Returns
// how many were put into rows.
int WritableTextFormats(const TextFormatEntry* rows[kTextFormatCount]);

// The engine's report while it works, and the progress it becomes.
int32_t __cdecl OcrEngineCallback(int32_t message, int32_t* value);
void OcrProgressCallback(int percent);
