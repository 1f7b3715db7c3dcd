// The one engine of a process: what the set-up calls chose and the page in
// work. Every entry runs on the caller's thread, one at a time.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "Caldev32.h"
#include "Recognizer.h"

namespace caldev {

struct EngineState {
  std::string folder;
  bool running = false;
  HINSTANCE instance = nullptr;
  int32_t dictionaryMode = 2;
  std::string language = "eng";  // tesseract's code
  CaldevCallback callback = nullptr;
  size_t nextConverter = 0;

  bool pageSet = false;
  bool bitsSet = false;
  bool recognized = false;
  PageImage page;
  std::string pageText;  // UTF-8

  int64_t recognizerMicros = 0;

  void clearPage() {
    pageSet = bitsSet = recognized = false;
    page = PageImage();
    pageText.clear();
  }
};

EngineState& engine();

// Tesseract's code for an engine language number; null when there is none.
const char* recognizerLanguage(int32_t engineLanguage);

}  // namespace caldev
