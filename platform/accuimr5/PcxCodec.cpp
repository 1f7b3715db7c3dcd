// PCX: a 128-byte header, run-length coded scan lines (each plane of a line
// after the other), and for 8 bits a 256-colour table after a 0x0C byte at
// the end. We read and write 1 bit (one plane), 8 bits (one plane with the
// table) and 24 bits (three planes of 8 bits: red, green, blue).
#include <algorithm>
#include <cstring>

#include "Codec.h"
#include "Dib.h"

namespace accu {
namespace {

#pragma pack(push, 1)
// Copied byte for byte to and from the file, so the fields must stay packed and in this order. The
// 16-bit fields are low byte first, as on the platform.
struct PcxHeader {
  uint8_t manufacturer;  // 10
  uint8_t version;       // 5
  uint8_t encoding;      // 1: run-length
  uint8_t bitsPerPixel;  // per plane
  uint16_t xMin, yMin, xMax, yMax;
  uint16_t dpiX, dpiY;
  uint8_t colourMap[48];
  uint8_t reserved;
  uint8_t planes;
  uint16_t bytesPerLine;  // per plane, even
  uint16_t paletteInfo;   // 1 colour, 2 grey
  uint16_t screenWidth, screenHeight;
  uint8_t filler[54];
};
#pragma pack(pop)
static_assert(sizeof(PcxHeader) == 128, "PCX header");

// The checked header with the sizes worked out from it. Here bpp counts a whole pixel (1, 8 or
// 24), while the header's bitsPerPixel counts one plane.
struct PcxLayout {
  PcxHeader header;
  int width, height, bpp;
};

// Looks at the header only. The layout can be relied on after a result of 0; on kUnreadable it may
// be half filled.
int readLayout(const std::vector<uint8_t>& file, PcxLayout& layout) {
  if (file.size() < sizeof(PcxHeader)) return kUnreadable;
  std::memcpy(&layout.header, file.data(), sizeof(PcxHeader));
  const PcxHeader& h = layout.header;
  if (h.manufacturer != 10 || h.encoding != 1 || h.xMax < h.xMin || h.yMax < h.yMin) return kUnreadable;
  // Both corners are inside the picture: xMin 0 and xMax 639 give a width of 640. The check above
  // keeps both sizes at 1 or more.
  layout.width = h.xMax - h.xMin + 1;
  layout.height = h.yMax - h.yMin + 1;
  if (h.bitsPerPixel == 1 && h.planes == 1) {
    layout.bpp = 1;
  } else if (h.bitsPerPixel == 8 && h.planes == 1) {
    layout.bpp = 8;
  } else if (h.bitsPerPixel == 8 && h.planes == 3) {
    layout.bpp = 24;
  } else {
    return kUnreadable;
  }
  // Lines may be padded but not shorter than their pixels: 10 pixels of 1 bit need (10 + 7) / 8 =
  // 2 bytes. decodePcx copies that many bytes out of each plane without checking again.
  const uint32_t needed = (static_cast<uint32_t>(layout.width) * h.bitsPerPixel + 7) / 8;
  if (h.bytesPerLine < needed) return kUnreadable;
  return 0;
}

void fillHeader(const PcxLayout& layout, BITMAPINFOHEADER& header) {
  header = BITMAPINFOHEADER{};
  header.biSize = sizeof header;
  header.biWidth = layout.width;
  header.biHeight = layout.height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(layout.bpp);
  header.biSizeImage = rowBytes(layout.width, layout.bpp) * static_cast<uint32_t>(layout.height);
  // These two fields carry dots per inch, not per metre; encodePcx and the WIC code read them the
  // same way.
  header.biXPelsPerMeter = layout.header.dpiX;
  header.biYPelsPerMeter = layout.header.dpiY;
  header.biClrUsed = static_cast<DWORD>(paletteEntries(layout.bpp));
}

// Decodes one scan line (all planes) from pos; false when the data ends.
bool decodeLine(const std::vector<uint8_t>& file, size_t end, size_t& pos, uint8_t* line, size_t length) {
  // Top bits 11 mark a count for the byte that follows: C5 07 gives five bytes of 07, while 41
  // stands for itself. A count of 0 uses up two bytes and adds nothing. The caller's pos moves on,
  // so the next call starts at the next line.
  size_t filled = 0;
  while (filled < length) {
    if (pos >= end) return false;
    uint8_t b = file[pos++];
    size_t count = 1;
    if ((b & 0xC0) == 0xC0) {
      count = b & 0x3F;
      if (pos >= end) return false;
      b = file[pos++];
    }
    // A run may spill past the line's end in some writers' files: drop the rest.
    const size_t take = std::min(count, length - filled);
    std::memset(line + filled, b, take);
    filled += take;
  }
  return true;
}

// Appends one line's runs to out. The count has six bits, so a run stops at 63 and a longer
// stretch takes several.
void encodeRun(std::vector<uint8_t>& out, const uint8_t* data, size_t length) {
  size_t i = 0;
  while (i < length) {
    const uint8_t value = data[i];
    size_t run = 1;
    while (i + run < length && run < 63 && data[i + run] == value) ++run;
    // A single byte with both top bits set would read back as a count, so it also gets a prefix:
    // C8 becomes C1 C8. A single 41 goes out bare.
    if (run > 1 || (value & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
    out.push_back(value);
    i += run;
  }
}

}  // namespace

// A file can pass here and still fail in decodePcx, which also needs the colour table and complete
// pixel data.
int readPcxInfo(const std::vector<uint8_t>& file, BITMAPINFOHEADER& header) {
  PcxLayout layout;
  const int result = readLayout(file, layout);
  if (result < 0) return result;
  fillHeader(layout, header);
  return 0;
}

// The returns before createDib leave dib as it came in; decodeImage has set it to null by then.
// With a result of 0 the caller gets the new block.
int decodePcx(const std::vector<uint8_t>& file, const LoadRequest& request, HGLOBAL& dib) {
  PcxLayout layout;
  int result = readLayout(file, layout);
  if (result < 0) return result;
  const PcxHeader& h = layout.header;
  size_t end = file.size();
  std::vector<RGBQUAD> palette;
  if (layout.bpp == 8) {
    // The table takes 1 + 256 * 3 = 769 bytes and is found from the file's end. Moving end to its
    // marker byte keeps decodeLine from taking colours for runs.
    if (file.size() < sizeof(PcxHeader) + 769 || file[file.size() - 769] != 0x0C) return kUnreadable;
    end = file.size() - 769;
    for (int i = 0; i < 256; ++i) {
      const uint8_t* c = &file[end + 1 + i * 3];
      palette.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    }
  }
  // Both sizes must be positive to ask for a resize; otherwise the file's own size is used.
  const bool reduce = request.reduceWidth > 0 && request.reduceHeight > 0;
  const int width = reduce ? request.reduceWidth : layout.width;
  const int height = reduce ? request.reduceHeight : layout.height;
  const uint64_t bytes = dibBytes(width, height, layout.bpp);
  if (bytes == 0 || bytes > request.memoryLimit) return kTooLarge;
  dib = createDib(width, height, layout.bpp, h.dpiX, h.dpiY);
  if (!dib) return kTooLarge;
  DibView view(dib);
  if (!palette.empty()) std::copy(palette.begin(), palette.end(), view.palette());
  // A file whose colour map names the light colour first is turned.
  const bool invert = layout.bpp == 1 && h.colourMap[0] + h.colourMap[1] + h.colourMap[2] >
                                             h.colourMap[3] + h.colourMap[4] + h.colourMap[5];
  // bytesPerLine counts one plane, so a 24-bit line is three times as long and is decoded in one
  // go.
  const size_t lineBytes = static_cast<size_t>(h.bytesPerLine) * h.planes;
  std::vector<uint8_t> line(lineBytes);
  std::vector<uint8_t> pixels(rowBytes(layout.width, layout.bpp) + 4);
  size_t pos = sizeof(PcxHeader);
  int target = 0;
  // Run-length data has no index of lines, so even the lines a reduction leaves out must be
  // decoded to move pos forward. The loop ends early once the last target row is filled.
  for (int sy = 0; sy < layout.height && target < height; ++sy) {
    if (!decodeLine(file, end, pos, line.data(), lineBytes)) {
      GlobalFree(dib);
      dib = nullptr;
      return kUnreadable;
    }
    const int wantedSource = reduce ? static_cast<int>(static_cast<int64_t>(target) * layout.height / height) : target;
    if (sy != wantedSource) continue;
    if (layout.bpp == 24) {
      for (int x = 0; x < layout.width; ++x) {
        // The file keeps whole planes of red, green and blue; a DIB wants blue, green, red for
        // each pixel.
        pixels[x * 3] = line[2 * h.bytesPerLine + x];
        pixels[x * 3 + 1] = line[h.bytesPerLine + x];
        pixels[x * 3 + 2] = line[x];
      }
    } else {
      std::memcpy(pixels.data(), line.data(), (static_cast<size_t>(layout.width) * layout.bpp + 7) / 8);
      if (invert)
        for (auto& b : pixels) b = static_cast<uint8_t>(~b);
    }
    // Several target rows may come from one source row when enlarging.
    while (target < height && (reduce ? static_cast<int>(static_cast<int64_t>(target) * layout.height / height) : target) == sy) {
      uint8_t* row = view.row(target);
      if (!reduce) {
        std::memcpy(row, pixels.data(), (static_cast<size_t>(layout.width) * layout.bpp + 7) / 8);
      } else {
        for (int x = 0; x < width; ++x)
          copyPixel(pixels.data(), static_cast<int>(static_cast<int64_t>(x) * layout.width / width), row, x, layout.bpp);
      }
      // Clears the bits past the last column, which inverting may have set: at a width of 10 the
      // mask is FF shifted by 6, or C0, and keeps two pixels.
      if (layout.bpp == 1 && (width % 8)) row[width / 8] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
      ++target;
    }
    // Skipped lines don't get here; the next line that does makes step catch up.
    if (request.progress) request.progress->step(sy + 1, layout.height);
  }
  return 0;
}

int encodePcx(HGLOBAL dib, std::vector<uint8_t>& file) {
  DibView view(dib);
  if (!view.valid()) return kNoImage;
  if (view.bpp() == 4) return kUnsuitable;
  if (view.width() > 65535 || view.height() > 65535) return kUnsuitable;
  PcxHeader h = {};
  h.manufacturer = 10;
  h.version = 5;
  h.encoding = 1;
  // 24 bits are stored as three planes of 8 bits, so this is 8 for them as well.
  h.bitsPerPixel = view.bpp() == 1 ? 1 : 8;
  h.planes = view.bpp() == 24 ? 3 : 1;
  h.xMax = static_cast<uint16_t>(view.width() - 1);
  h.yMax = static_cast<uint16_t>(view.height() - 1);
  // Clamped before the cast, as a negative value would otherwise wrap to a large one: -1 would
  // become 65535.
  h.dpiX = static_cast<uint16_t>(std::clamp<LONG>(view.header().biXPelsPerMeter, 0, 65535));
  h.dpiY = static_cast<uint16_t>(std::clamp<LONG>(view.header().biYPelsPerMeter, 0, 65535));
  const uint32_t used = (static_cast<uint32_t>(view.width()) * h.bitsPerPixel + 7) / 8;
  h.bytesPerLine = static_cast<uint16_t>((used + 1) & ~1u);
  h.paletteInfo = view.bpp() == 8 && isGreyPalette(view.palette(), 256) ? 2 : 1;
  // decodePcx compares these two entries to decide about inverting; with the dark one first, the
  // bits read back unchanged.
  if (view.bpp() == 1) std::memset(h.colourMap + 3, 0xFF, 3);  // black, then white
  file.assign(reinterpret_cast<const uint8_t*>(&h), reinterpret_cast<const uint8_t*>(&h) + sizeof h);
  std::vector<uint8_t> line(static_cast<size_t>(h.bytesPerLine) * h.planes);
  for (int y = 0; y < view.height(); ++y) {
    const uint8_t* row = view.row(y);
    std::fill(line.begin(), line.end(), 0);
    if (view.bpp() == 24) {
      for (int x = 0; x < view.width(); ++x) {
        line[x] = row[x * 3 + 2];
        line[h.bytesPerLine + x] = row[x * 3 + 1];
        line[2 * h.bytesPerLine + x] = row[x * 3];
      }
    } else {
      std::memcpy(line.data(), row, used);
    }
    encodeRun(file, line.data(), line.size());
  }
  // The table must come last, since decodePcx looks for its marker 769 bytes before the end.
  if (view.bpp() == 8) {
    file.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
      const RGBQUAD& c = view.palette()[i];
      file.push_back(c.rgbRed);
      file.push_back(c.rgbGreen);
      file.push_back(c.rgbBlue);
    }
  }
  return 0;
}

}  // namespace accu
