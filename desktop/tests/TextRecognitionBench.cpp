// The adapter's cost per page: a five-page stack recognised through the
// program's own path (page bits taken, handed over, the recogniser polled
// for, the text exported), against the time the recogniser itself ran for
// those pages.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "Caldev32.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "TempFolder.h"
#include "TextPage.h"

// Builds one stack of five identical 1-bit pages in memory and recognises it through RecognizeText
// in repeated runs. Each run yields the elapsed time per page, while the difference in the
// recogniser's own microsecond counter goes to a shared variable. The two figures are then printed
// side by side with their ratio. The document must be built before ocrAvailable is read, because
// building it starts the engine.
int main() {
  TempFolder folder;
  CKivApp app;
  const std::string profile = folder.file("KIV.INI");
  app.m_pszProfileName = profile.c_str();
  app.SetProgramFolder((folder.path() + "\\").c_str());
  for (const CString& sub : {app.tempFolder, app.desktopFolder, app.dataFolder}) CreateDirectoryA(sub, nullptr);
  auto doc = std::make_unique<CKivDoc>();
  if (!app.ocrAvailable) {
    std::printf("text recognition: the engine did not start\n");
    return 1;
  }
  constexpr int kPages = 5, kWidth = 1700, kHeight = 600;
  const std::vector<uint8_t> rows = drawTextDib(kWidth, kHeight, 1, false, RGB(255, 255, 255), 0,
                                                {L"The quick brown fox jumps over the lazy dog.", L"Invoice 4711 totals 98.60."},
                                                50, NONANTIALIASED_QUALITY);
  // 48 is the 40-byte header plus a two-entry palette of 4 bytes each.
  std::vector<uint8_t> dib(48 + rows.size(), 0);
  BITMAPINFOHEADER h = {40, kWidth, kHeight, 1, 1, BI_RGB, 0, 300, 300, 0, 0};
  memcpy(dib.data(), &h, 40);
  // Entry 0 stays black from the zero fill; entry 1, at byte 44, becomes white.
  memset(&dib[44], 0xFF, 3);
  memcpy(&dib[48], rows.data(), rows.size());
  CImageGroup* stack = nullptr;
  for (int i = 0; i < kPages; ++i) {
    auto* page = new CImage("page", "C:\\none\\a.xxx", 0, 0, 0, IMG_import_dib(dib.data()));
    if (!stack) stack = new CImageGroup("Five pages", page, 0);
    else stack->AddPage(page);
  }
  doc->desktop.AddTail(stack);

  double recogniserMs = 0;
  const BenchFigure adapter = benchRuns(3, [&] {
    // Pages that already have text are only exported, so without this the later runs would time no
    // recognition.
    stack->DeleteTextFiles();
    const int64_t before = CaldevRecognizerMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    if (!stack->RecognizeText(-1, nullptr)) std::printf("  recognition failed\n");
    const double ms = benchMsSince(start) / kPages;
    // Overwritten by each run, so the value printed is the last run's.
    recogniserMs = static_cast<double>(CaldevRecognizerMicroseconds() - before) / 1000.0 / kPages;
    return ms;
  });
  const BenchFigure recogniser = {recogniserMs, recogniserMs};
  std::printf("text recognition, %d pages of %d x %d at 300 dpi, per page:\n", kPages, kWidth, kHeight);
  printFigure("adapter (program's path, hand-over and polling)", adapter);
  printFigure("recogniser's own run (last run)", recogniser);
  printRatio("adapter / recogniser", adapter, recogniser, 1.3);
  return 0;
}
