// The converters the engine offers, as handles (converter enumeration),
// ids (export) and the names the program matches its format table against.
#pragma once
#include <cstdint>

namespace caldev {

enum class TextFormat {
  Ascii,  // lines as on the page, CRLF
  Ansi,   // a paragraph per line, for word processors
  Rtf,
};

struct Converter {
  int32_t handle;
  int32_t id;
  const char* name;
  TextFormat format;
};

constexpr Converter kConverters[] = {
    {201, 101, "ASCII", TextFormat::Ascii},
    {202, 102, "ANSI", TextFormat::Ansi},
    {203, 103, "Rich Text Format (RTF)", TextFormat::Rtf},
};

const Converter* converterByHandle(int32_t handle);
const Converter* converterById(int32_t id);

}  // namespace caldev
