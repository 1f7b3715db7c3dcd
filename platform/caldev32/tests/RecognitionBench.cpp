// The engine's cost of handing a page to the recogniser and waiting for
// it: its time per page over five pages against the recogniser's own run
// time for them, as the script records it.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Caldev32.h"
#include "TempFolder.h"
#include "TextPage.h"

// Only CaldevRecognize lies between the two counter readings; drawing the page and handing over
// its bits are not timed. A failure at any step ends the run with 1, so figures are printed only
// when all five pages succeeded.
int main() {
  TempFolder folder;
  if (startEngine(folder.path(), 0, 1, nullptr) != 0) {
    std::printf("caldev32_bench: the engine does not start\n");
    return 1;
  }
  const std::vector<std::wstring> sentences = {
      L"The quick brown fox jumps over the lazy dog.",
      L"Pack my box with five dozen liquor jugs.",
      L"Sphinx of black quartz, judge my vow.",
      L"How vexingly quick daft zebras jump.",
      L"The five boxing wizards jump quickly.",
  };
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  double adapterSeconds = 0;
  // The engine's figure is a running total, so the value before the first page is subtracted at
  // the end.
  const int64_t recognizerBefore = CaldevRecognizerMicroseconds();
  for (size_t i = 0; i < sentences.size(); ++i) {
    // The width of 1700 is padded to 1712, and the sentence is drawn on two lines.
    const TextPage page = renderTextPage(1700, 2200, {sentences[i], sentences[i]}, 50);
    if (CaldevSetPage(0, 0, page.width, page.height, 0, 48, 300, 300, 0) != 0 ||
        CaldevSetPageBits(page.bits.data(), static_cast<int32_t>(page.bits.size()), 0) != 0)
      return 1;
    QueryPerformanceCounter(&start);
    if (CaldevRecognize(0) != 0) {
      std::printf("caldev32_bench: page %zu failed\n", i + 1);
      return 1;
    }
    QueryPerformanceCounter(&end);
    // Counter ticks divided by ticks per second give seconds.
    adapterSeconds += double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  }
  const double recognizerSeconds = (CaldevRecognizerMicroseconds() - recognizerBefore) / 1e6;
  const double pages = static_cast<double>(sentences.size());
  std::printf("caldev32 recognition, %zu pages of 1700 x 2200 at 300 dpi\n", sentences.size());
  std::printf("  engine call per page:    %.3f s\n", adapterSeconds / pages);
  std::printf("  recogniser run per page: %.3f s\n", recognizerSeconds / pages);
  // A ratio of 1.05 would mean the engine call took 5 percent longer than the recogniser's own
  // run.
  std::printf("  ratio engine / recogniser: %.3f\n", adapterSeconds / recognizerSeconds);
  CaldevStopEngine();
  return 0;
}
