// The OCR engine interface CALDEV32.dll as its callers bind it: by ordinal,
// every entry with the C calling convention (the caller removes the
// arguments), 32-bit numbers, pointer-sized where an address passes.
#pragma once
#include <windows.h>

#include <cstdint>

// The engine reports to this while it works: message 12 carries the percent
// done of the current page; the answer is ignored.
typedef int32_t(__cdecl* CaldevCallback)(int32_t message, int32_t* value);

// Message of the engine callback: percent of the current page done.
constexpr int32_t kCaldevProgressMessage = 12;

extern "C" {

// Starting and stopping the engine.
int32_t __cdecl CaldevSetEngineFolder(const char* folder);            // 61
int32_t __cdecl CaldevStartEngine(const char* commandLine);           // 3
int32_t __cdecl CaldevSetInstance(HINSTANCE instance);                // 100
int32_t __cdecl CaldevSetDictionaryMode(int32_t mode);                // 11
int32_t __cdecl CaldevSetLanguage(int32_t language, int32_t country); // 35
int32_t __cdecl CaldevSetCallback(CaldevCallback callback);           // 32
int32_t __cdecl CaldevStopEngine(void);                               // 5

// Set-up calls with constant arguments; the stand-in records them and
// accepts them once the engine runs.
int32_t __cdecl CaldevSetting9(void);
int32_t __cdecl CaldevSetting8(void);
int32_t __cdecl CaldevSetting24(void);
int32_t __cdecl CaldevSetting13(int32_t value);
int32_t __cdecl CaldevSetting86(int32_t value);
int32_t __cdecl CaldevSetting91(int32_t value);
int32_t __cdecl CaldevSetting63(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                int32_t f, int32_t g, int32_t h, int32_t i);
int32_t __cdecl CaldevSetting16(int32_t a, int32_t b);
int32_t __cdecl CaldevSetting22(int32_t value);
int32_t __cdecl CaldevSetting60(int32_t value);
int32_t __cdecl CaldevSetting21(int32_t value);
int32_t __cdecl CaldevSetting18(int32_t value);
int32_t __cdecl CaldevSetting14(int32_t value);
int32_t __cdecl CaldevSetting25(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
int32_t __cdecl CaldevSetting12(int32_t value);

// Converters: 50(0) rewinds, 50(1) gives the next handle until 0; 51 gives a
// converter's name (what 1) as a string address or its id (what 0).
int32_t __cdecl CaldevNextConverter(int32_t next);                    // 50
intptr_t __cdecl CaldevConverterInfo(int32_t converter, int32_t what, int32_t reserved);  // 51

// One page: geometry, bits (PBM P4 rows: top first, width / 8 bytes per row,
// ink 1), recognition, page file.
int32_t __cdecl CaldevSetPage(int32_t left, int32_t top, int32_t width, int32_t height,
                              int32_t orientation, int32_t kind, int32_t xDpi, int32_t yDpi,
                              int32_t reserved);                      // 42
int32_t __cdecl CaldevSetPageBits(const void* bits, int32_t byteCount, int32_t reserved);  // 43
int32_t __cdecl CaldevRecognize(int32_t reserved);                    // 44
int32_t __cdecl CaldevSavePage(int32_t kind, const char* pagePath);   // 27

// Export of the page files stem-01.pda, stem-02.pda, ... (last -1: all).
int32_t __cdecl CaldevExport(int32_t reserved, const char* stem, int32_t firstPage,
                             int32_t lastPage, const char* outputPath, int32_t converterId,
                             int32_t bufferSize, int32_t flags);      // 40

// Not part of the engine's interface: microseconds that the recogniser
// itself ran in this process so far, for measuring the hand-over cost.
int64_t __cdecl CaldevRecognizerMicroseconds(void);
}
