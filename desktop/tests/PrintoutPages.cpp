/*
 * Reads back what a test printer left in its port file, either as text or as grey pages. For
 * pages, a shell runs ghostscript into a temporary folder and leaves a marker file when it is
 * finished; the numbered bitmaps are then loaded in order until one can't be read.
 */
#include "PrintoutPages.h"

#include <algorithm>

#include "TempFolder.h"
#include "UnixProcess.h"

int PrintedPage::meanAround(int x, int y, int half) const {
  long sum = 0, count = 0;
  for (int j = std::max(0, y - half); j < std::min(height, y + half); ++j)
    for (int i = std::max(0, x - half); i < std::min(width, x + half); ++i) {
      sum += at(i, j);
      ++count;
    }
  return count ? static_cast<int>(sum / count) : -1;
}

std::string printoutText(const char* file) {
  const std::vector<unsigned char> bytes = TempFolder::readFile(file);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> printoutLines(const char* file, const std::string& prefix) {
  std::vector<std::string> lines;
  const std::string text = printoutText(file);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts; start then passes the end of the text and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void clearPrintout(const char* file) { DeleteFileA(file); }

namespace {

bool readGreyBmp(const std::string& path, PrintedPage& page) {
  const std::vector<unsigned char> bytes = TempFolder::readFile(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  memcpy(&file, bytes.data(), sizeof file);
  memcpy(&info, bytes.data() + sizeof file, sizeof info);
  if (info.biBitCount != 8) return false;
  // The colour table follows the info header in four-byte entries, blue first; the green byte is
  // taken as the grey.
  const unsigned char* palette = bytes.data() + sizeof file + info.biSize;
  page.width = info.biWidth;
  page.height = std::abs(info.biHeight);
  // Bitmap rows are padded to four bytes: a width of 850 gives 852.
  const int stride = (page.width + 3) & ~3;
  if (file.bfOffBits + static_cast<size_t>(stride) * page.height > bytes.size()) return false;
  page.grey.resize(static_cast<size_t>(page.width) * page.height);
  for (int y = 0; y < page.height; ++y) {
    // A positive height means rows stored bottom-up, so of 100 rows the top one is row 99.
    const int row = info.biHeight > 0 ? page.height - 1 - y : y;
    const unsigned char* source = bytes.data() + file.bfOffBits + static_cast<size_t>(row) * stride;
    for (int x = 0; x < page.width; ++x) page.grey[static_cast<size_t>(y) * page.width + x] = palette[source[x] * 4 + 1];
  }
  return true;
}

}  // namespace

std::vector<PrintedPage> renderPrintout(const char* file, int dpi) {
  std::vector<PrintedPage> pages;
  TempFolder out;
  const std::string done = out.file("done");
  // The paths go in as $1 and $2, and the semicolon makes the marker appear even when ghostscript
  // fails.
  const std::string script =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bmpgray -r" + std::to_string(dpi) +
      " -sOutputFile=\"$1/page%d.bmp\" \"$2\" >/dev/null 2>&1; touch \"$1/done\"";
  if (!caldev::startUnixProgram("/bin/sh", {"sh", "-c", script, "sh", caldev::unixPath(out.path()),
                                            caldev::unixPath(file)}))
    return pages;
  for (int waited = 0; waited < 60000 && !TempFolder::exists(done); waited += 50) Sleep(50);
  for (int n = 1;; ++n) {
    PrintedPage page;
    if (!readGreyBmp(out.file("page" + std::to_string(n) + ".bmp"), page)) break;
    pages.push_back(std::move(page));
  }
  return pages;
}
