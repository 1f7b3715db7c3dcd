/*
 * Works directly on the pixel bits of 1-bit pages, where a 0 bit is ink. DetectSkew reduces the
 * page to horizontal strokes and tries shears until the ink gathers in the fewest rows; Deskew
 * takes such an angle and moves each ink pixel into a new page. CleanImage goes through a device
 * bitmap and leaves the filtering to FilterRows. Progress is reported as 0 to 100, which the
 * caller fits into its own range.
 */
#include "FaxImageOps.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ImageLibrary.h"
#include "KivApp.h"

namespace {

void progress(int value) {
  if (CKivApp* app = KivApp()) app->SetProgress(value);
}

// A locked 1-bit page of the library with its whole area as the working rectangle.
struct BilevelPage {
  // An image that is missing, empty or not 1-bit leaves header null, so valid() must be asked
  // before row() is used.
  explicit BilevelPage(int image) {
    int32_t bits = 0;
    dib = IMG_get_dib(image, &width, &height, &bits);
    if (!dib || bits != 1 || width <= 0 || height <= 0) return;
    IMG_set_rect(image, 0, 0, width, height);
    header = static_cast<uint8_t*>(::GlobalLock(dib));
    // Rows are padded to whole 32-bit units: a width of 100 takes 16 bytes.
    stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  }
  ~BilevelPage() {
    if (header) ::GlobalUnlock(dib);
  }
  // A copy would unlock the same block a second time.
  BilevelPage(const BilevelPage&) = delete;
  BilevelPage& operator=(const BilevelPage&) = delete;
  bool valid() const { return header != nullptr; }
  // Rows in stored order (the bottom row first), after the header and two colours.
  const uint8_t* row(int y) const { return header + 40 + 8 + stride * y; }

  HGLOBAL dib = nullptr;
  int32_t width = 0, height = 0;
  uint8_t* header = nullptr;
  size_t stride = 0;
};

// Calls add(x, y) for every 0 bit (ink) left of width, rows in stored order.
template <class Add>
void forEachInk(const uint8_t* bits, size_t stride, int width, int height, Add add) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bits + stride * y;
    for (int b = 0; b * 8 < width; ++b) {
      const uint8_t v = row[b];
      // Skips eight white pixels at once, which covers much of an ordinary page.
      if (v == 0xFF) continue;
      // The leftmost pixel is the highest bit. The width test keeps padding out: at width 10, only
      // the first two bits of the second byte count.
      for (int i = 0; i < 8; ++i)
        if (!(v & (0x80 >> i)) && b * 8 + i < width) add(b * 8 + i, y);
    }
  }
}

struct Stroke {
  int x1, y1, x2, y2;
};

// The cast cuts towards zero, so the half is added away from it: 2.5 gives 3 and -2.5 gives -3,
// which treats shears in both directions alike.
int roundAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// Rows whose share of the strokes' length is at most 10, with every stroke
// sheared so that a point sits round(x * total / width) rows from its place.
int scoreShear(const std::vector<Stroke>& strokes, int total, int width, int height, std::vector<double>& profile,
               std::vector<int>& table) {
  for (int x = 0; x < width; ++x) table[x] = roundAway(static_cast<double>(x) * total / width);
  std::fill(profile.begin(), profile.end(), 0.0);
  for (const Stroke& s : strokes) {
    const int y1 = s.y1 + table[s.x1], y2 = s.y2 + table[s.x2];
    if (y1 < 0 || y1 >= height || y2 < 0 || y2 >= height) continue;
    const int lo = std::min(y1, y2), hi = std::max(y1, y2);
    // A stroke's length is spread evenly over the rows it crosses. With width 1000 and total 50, a
    // stroke from x 100 to 199 is shifted by 5 to 10 rows, so six rows get 99 / 6 = 16.5 each.
    const double share = static_cast<double>(s.x2 - s.x1) / (hi - lo + 1);
    for (int y = lo; y <= hi; ++y) profile[y] += share;
  }
  // When the shear matches the text, ink piles up in the lines' rows and the gaps between them
  // empty, so the best shear has the highest score.
  int score = 0;
  for (double v : profile)
    if (v <= 10.0) ++score;
  return score;
}

}  // namespace

double DetectSkew(int image) {
  BilevelPage page(image);
  if (!page.valid()) return 0.0;
  const int w = page.width, h = page.height;
  const size_t stride = page.stride;
  std::vector<uint8_t> work;
  try {
    // Starts all white, so the two rows at the top and bottom that the loop leaves out add no
    // strokes.
    work.assign(stride * h, 0xFF);
  } catch (...) {
    return 0.0;
  }
  // Vertical strokes out: the middle of a vertical run of five or more ink
  // pixels becomes white, so that only the lines' horizontal ink counts.
  for (int y = 2; y < h - 2; ++y) {
    const uint8_t *r = page.row(y), *a1 = page.row(y - 1), *a2 = page.row(y - 2), *b1 = page.row(y + 1),
                  *b2 = page.row(y + 2);
    uint8_t* out = work.data() + stride * y;
    // Handles eight columns at once: a bit turns white only if it and the two pixels above and
    // below are all ink. A run over rows 10 to 20 loses rows 12 to 18. Reading from the page and
    // writing to the copy keeps one row's result from affecting the next.
    for (size_t i = 0; i < stride; ++i)
      out[i] = static_cast<uint8_t>(((~(a2[i] | r[i]) | a1[i]) & (~(b2[i] | r[i]) | b1[i]) & ~(a1[i] | b1[i])) | r[i]);
  }
  // Horizontal runs of eight or more, each kept as its two ends.
  std::vector<Stroke> strokes;
  int runStartX = -1, runY = -1, runLastX = -1;
  auto endRun = [&]() {
    if (runStartX >= 0 && runLastX - runStartX + 1 >= 8) strokes.push_back({runStartX, runY, runLastX, runY});
    runStartX = -1;
  };
  forEachInk(work.data(), stride, w, h, [&](int x, int y) {
    if (runStartX >= 0 && y == runY && x == runLastX + 1) {
      runLastX = x;
      return;
    }
    endRun();
    runStartX = runLastX = x;
    runY = y;
  });
  // The last run has no later pixel to close it.
  endRun();
  work.clear();
  work.shrink_to_fit();

  // Shears stay within three degrees, and the 4 leaves room for the fine pass. At width 1728 this
  // is 90 - 4 = 86. Very narrow pages get a negative limit and count as straight.
  const int limit = static_cast<int>(std::tan(3.0 * 3.14159265358979323846 / 180.0) * w) - 4;
  int best = 0;
  if (limit >= 0) {
    std::vector<double> profile(h);
    std::vector<int> table(w);
    int bestScore = -1;
    auto attempt = [&](int total) {
      const int score = scoreShear(strokes, total, w, h, profile, table);
      // Ties keep the earlier attempt. Zero comes first, so a page without strokes, where every
      // shear scores the same, is reported as straight.
      if (score > bestScore) {
        bestScore = score;
        best = total;
      }
    };
    int step = 0;
    for (int s = 0; s <= limit; s += 5, ++step) {
      if (limit > 0) progress(step * 500 / limit);
      attempt(s);
      attempt(-s);
    }
    // Kept apart because attempt changes best while the neighbours are being tried.
    const int coarse = best;
    for (int d = -4; d <= 4; ++d)
      if (d != 0) attempt(coarse + d);
  }
  progress(100);
  // Stored rows run upwards, so a positive best means the right end had to be raised, hence the
  // minus sign. At width 1728, 30 rows give about -0.99 degrees, while 3 rows give less than 0.1
  // and count as none.
  const double angle = -std::atan(static_cast<double>(best) / w) * 57.29577951308232;
  return angle > -0.1 && angle < 0.1 ? 0.0 : angle;
}

int Deskew(int image, double angle) {
  BilevelPage page(image);
  if (!page.valid()) return -1;
  const int w = page.width, h = page.height;
  const size_t stride = page.stride;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, 48 + stride * h);
  auto* target = block ? static_cast<uint8_t*>(::GlobalLock(block)) : nullptr;
  if (!target) {
    if (block) ::GlobalFree(block);
    return -1;
  }
  // Size, resolution and both colours are taken over unchanged from the input.
  std::memcpy(target, page.header, 48);
  uint8_t* bits = target + 48;
  std::memset(bits, 0xFF, stride * h);
  std::vector<POINT> ink;
  try {
    forEachInk(page.row(0), stride, w, h, [&](int x, int y) { ink.push_back(POINT{x, y}); });
  } catch (...) {
    ::GlobalUnlock(block);
    ::GlobalFree(block);
    return -1;
  }
  // In upward rows a positive angle turns clockwise, lowering a right end that is too high. With
  // -1, a pixel 500 to the right of the middle and level with it moves up 9 rows.
  const double a = -angle * 3.14159265358979323846 / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const int cx = w / 2, cy = h / 2;
  const size_t count = ink.size();
  for (size_t i = 0; i < count; ++i) {
    if (i % 512 == 0) progress(static_cast<int>(i * 100 / count));
    const double x = ink[i].x - cx, y = ink[i].y - cy;
    const int nx = static_cast<int>(c * x - s * y + 0.5) + cx;
    const int ny = static_cast<int>(s * x + c * y + 0.5) + cy;
    // Ink turned past the page edge is dropped, as the page keeps its size.
    if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
    bits[stride * ny + nx / 8] &= static_cast<uint8_t>(~(0x80 >> (nx % 8)));
  }
  const int turned = IMG_adopt_dib(target);
  ::GlobalUnlock(block);
  // Once adopted, the block belongs to the new image; it is freed here only when the library
  // refuses it.
  if (turned < 0) ::GlobalFree(block);
  return turned < 0 ? -1 : turned;
}

void FilterRows(unsigned char* rows, int n, int height, int threshold) {
  // Index bits 8..6: the row above (left, centre, right), 5..3 the row
  // itself, 2..0 the row below.
  static const int weights[9] = {2, 5, 2, 5, 10, 5, 2, 5, 2};
  uint8_t table[512];
  for (int index = 0; index < 512; ++index) {
    int sum = 0;
    for (int bit = 0; bit < 9; ++bit)
      if (index & (1 << (8 - bit))) sum += weights[bit];
    // The weights add up to 38. A lone black pixel has 28 of white around it and goes at every
    // threshold up to 20; inside a black line one pixel thick the sum is 18, so such a line
    // survives 18 but not 17.
    table[index] = sum > threshold ? 1 : 0;
  }
  if (height < 3 || n < 3) return;
  // Unfiltered copies of the row above and of the row itself, as long as a row.
  std::vector<uint8_t> above(rows, rows + n), self(n);
  // Ten bits around byte b: the last pixel before it, its eight, the first after it.
  auto window = [](const uint8_t* row, int b) {
    return static_cast<unsigned>((row[b - 1] & 1) << 9 | row[b] << 1 | row[b + 1] >> 7);
  };
  for (int y = 1; y < height - 1; ++y) {
    uint8_t* row = rows + static_cast<size_t>(n) * y;
    const uint8_t* below = row + n;
    // The row is overwritten below, while its pixels and the next row still need the old values.
    std::memcpy(self.data(), row, n);
    for (int b = 1; b < n - 1; ++b) {
      const unsigned wa = window(above.data(), b), ws = window(self.data(), b), wb = window(below, b);
      // All white stays white and all black stays black at every threshold.
      if ((wa & ws & wb) == 0x3FF) {
        row[b] = 0xFF;
        continue;
      }
      if ((wa | ws | wb) == 0) {
        row[b] = 0x00;
        continue;
      }
      uint8_t out = 0;
      for (int i = 0; i < 8; ++i) {
        const int shift = 7 - i;
        // Shift 7 takes the last pixel of the byte before and the first two of this one, which
        // centres the index on the leftmost pixel.
        const unsigned index = ((wa >> shift) & 7) << 6 | ((ws >> shift) & 7) << 3 | ((wb >> shift) & 7);
        out = static_cast<uint8_t>(out | table[index] << shift);
      }
      row[b] = out;
    }
    above.swap(self);
    // Reaches exactly 100 at y = height - 2, the last row filtered.
    progress((300 + 100 * (y - 1)) / height);
  }
}

int CleanImage(int image, int threshold) {
  int32_t w = 0, h = 0, bits = 0;
  HGLOBAL dib = IMG_get_dib(image, &w, &h, &bits);
  if (!dib || bits != 1) return -1;
  LONG xRes = 0, yRes = 0;
  if (const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(dib))) {
    // The device bitmap does not carry the resolution, so it is saved here and written into the
    // new image's header at the end.
    xRes = header->biXPelsPerMeter;
    yRes = header->biYPelsPerMeter;
    ::GlobalUnlock(dib);
  }
  IMG_set_rect(image, 0, 0, w, h);
  // Device bitmap rows are padded to 16 bits, unlike the page's own: a width of 100 takes 14 bytes
  // here.
  const int n = ((w + 15) / 16) * 2;
  const INT_PTR made = IMG_get_ddb(image, w, h);
  // Results from -50 to 0 are not handles; any other value, even a negative one, is taken as a
  // bitmap.
  if (made >= -50 && made <= 0) return -1;
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(made);
  const LONG size = static_cast<LONG>(n) * h;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size));
  auto* rows = block ? static_cast<uint8_t*>(::GlobalLock(block)) : nullptr;
  if (!rows) {
    if (block) ::GlobalFree(block);
    ::DeleteObject(bitmap);
    return -1;
  }
  ::GetBitmapBits(bitmap, size, rows);
  FilterRows(rows, n, h, threshold);
  ::SetBitmapBits(bitmap, static_cast<DWORD>(size), rows);
  const INT_PTR palette = IMG_get_palette(image);
  // A page without a usable palette is still imported, with a null one.
  HPALETTE colours = palette >= -50 && palette <= 0 ? nullptr : reinterpret_cast<HPALETTE>(palette);
  const int cleaned = IMG_import_ddb(bitmap, colours);
  if (cleaned >= 0) {
    if (auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(IMG_get_dib(cleaned, nullptr, nullptr, nullptr)))) {
      header->biXPelsPerMeter = xRes;
      header->biYPelsPerMeter = yRes;
      ::GlobalUnlock(IMG_get_dib(cleaned, nullptr, nullptr, nullptr));
    }
  }
  if (colours) ::DeleteObject(colours);
  ::GlobalUnlock(block);
  ::GlobalFree(block);
  ::DeleteObject(bitmap);
  return cleaned >= 0 ? cleaned : -1;
}
