/*
 * Turns counts of finished work into a capped number of progress reports, and copies single pixels
 * between packed rows so that the codecs can resize images.
 */
#include "Codec.h"

namespace accu {

namespace {
constexpr int kReports = 10;
}

void Progress::step(int done, int total) {
  if (!report_ || total <= 0) return;
  // At 30 of 200 rows, due is 30 * 10 / 200 = 1. After a larger jump the loop sends all the
  // reports owed.
  const int due = static_cast<int>(static_cast<int64_t>(done) * kReports / total);
  while (reported_ < due && reported_ < kReports) {
    ++reported_;
    report_(kReports);
  }
}

// Done equals total, so any reports still owed go out.
void Progress::finish() { step(1, 1); }

void copyPixel(const uint8_t* source, int sx, uint8_t* target, int tx, int bpp) {
  switch (bpp) {
    case 24:
      target[tx * 3] = source[sx * 3];
      target[tx * 3 + 1] = source[sx * 3 + 1];
      target[tx * 3 + 2] = source[sx * 3 + 2];
      break;
    case 8:
      target[tx] = source[sx];
      break;
    case 4: {
      // Even pixels sit in the high half of their byte.
      const int value = (source[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 0x0F;
      const int shift = (tx & 1) ? 0 : 4;
      target[tx >> 1] = static_cast<uint8_t>((target[tx >> 1] & ~(0x0F << shift)) | (value << shift));
      break;
    }
    default: {
      const int value = (source[sx >> 3] >> (7 - (sx & 7))) & 1;
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (tx & 7));
      target[tx >> 3] = static_cast<uint8_t>(value ? (target[tx >> 3] | mask) : (target[tx >> 3] & ~mask));
      break;
    }
  }
}

}  // namespace accu
