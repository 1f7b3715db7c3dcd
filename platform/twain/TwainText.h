// Text helpers for the fixed-size strings of the TWAIN records.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

// A TW_STR field read up to its terminator or its end, whichever comes first.
template <size_t N>
std::string twainString(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

inline std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}
