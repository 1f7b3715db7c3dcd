#include "LibraryUtils.h"

char* FormatDecimal(float value, char* buffer, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 3) decimals = 3;
  float scale = 1.0f;
  for (int i = 0; i < decimals; ++i) scale *= 10.0f;

  char* out = buffer;
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  // Adding half a unit of the last decimal makes the truncations below round.
  float v = (scale * value + 0.5f) / scale;
  // Too large for any field this library shows: keep the text bounded.
  if (v >= 1e9f) v = 999999999.0f;

  float place = 1.0f;
  while (place * 10.0f <= v) place *= 10.0f;
  bool written = false;
  for (; place >= 10.0f; place /= 10.0f) {
    if (v >= place || written) {
      int digit = static_cast<int>(v / place);
      if (digit > 9) digit = 9;
      *out++ = static_cast<char>('0' + digit);
      v -= digit * place;
      written = true;
    }
  }
  int units = static_cast<int>(v);
  *out++ = static_cast<char>('0' + units);
  v -= units;

  if (decimals >= 1) {
    *out++ = '.';
    int fraction = static_cast<int>(v * scale);
    if (fraction > 100 || decimals == 3) {
      *out++ = static_cast<char>('0' + fraction / 100);
      fraction %= 100;
    }
    if (fraction > 10 || decimals >= 2) {
      *out++ = static_cast<char>('0' + fraction / 10);
      fraction %= 10;
    }
    *out++ = static_cast<char>('0' + fraction);
  }
  *out = '\0';
  return buffer;
}
