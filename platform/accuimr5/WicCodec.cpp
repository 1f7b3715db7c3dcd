// BMP, TIFF, JPEG and whatever else the platform's imaging component reads;
// PCX goes to our own codec.
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>

#include "ComApartment.h"
#include <cstring>

#include "Codec.h"
#include "Dib.h"

using Microsoft::WRL::ComPtr;

namespace accu {
namespace {

// Returns null on failure, as the result code is dropped; callers test the pointer. COM must
// already be running on this thread.
ComPtr<IWICImagingFactory> factory() {
  ComPtr<IWICImagingFactory> f;
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&f));
  return f;
}

// The length is compared first because std::equal would read past the end of a shorter file.
bool startsWith(const std::vector<uint8_t>& file, std::initializer_list<uint8_t> bytes) {
  if (file.size() < bytes.size()) return false;
  return std::equal(bytes.begin(), bytes.end(), file.begin());
}

// A decoder over the file's bytes; the stream reads the caller's vector,
// which outlives every use here.
HRESULT openDecoder(IWICImagingFactory* f, const std::vector<uint8_t>& file,
                    ComPtr<IWICBitmapDecoder>& decoder) {
  if (file.empty()) return E_FAIL;
  ComPtr<IWICStream> stream;
  HRESULT hr = f->CreateStream(&stream);
  if (SUCCEEDED(hr))
    hr = stream->InitializeFromMemory(const_cast<BYTE*>(file.data()), static_cast<DWORD>(file.size()));
  // This fails when no installed decoder recognises the bytes, which is how detectFormat tells
  // kFormatOther from kUnreadable.
  if (SUCCEEDED(hr))
    hr = f->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
  return hr;
}

// How a frame becomes one of our DIBs: its bits per pixel, and whether its
// pixels are copied as they are (with the frame's palette) or converted.
struct FramePlan {
  // The frame itself where its format fits a DIB, otherwise a converter reading from it.
  ComPtr<IWICBitmapSource> source;
  int bpp = 24;
  bool invertBits = false;  // a 1-bit file whose first colour is the light one
  // Left empty for 1 bit, plain grey and 24 bits; decodeWic then keeps the palette createDib made.
  std::vector<RGBQUAD> palette;
  UINT width = 0, height = 0;
  int dpiX = 0, dpiY = 0;
};

// The weights add up to 100, so white gives 25500 and black 0. The scale doesn't matter, as the
// results are only compared with each other.
uint32_t luminance(WICColor c) {
  return ((c >> 16) & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + (c & 0xFF) * 11;
}

// Picks a DIB depth for the frame without reading pixels. Formats not listed below, such as 2-bit
// indexed or 32-bit colour, go through a converter to 24 bits.
HRESULT planFrame(IWICImagingFactory* f, IWICBitmapFrameDecode* frame, FramePlan& plan) {
  HRESULT hr = frame->GetSize(&plan.width, &plan.height);
  if (FAILED(hr)) return hr;
  double dx = 0, dy = 0;
  if (SUCCEEDED(frame->GetResolution(&dx, &dy))) {
    // Rounds to the nearest whole number: 71.98 becomes 72. Both stay 0 when the frame gives no
    // resolution.
    plan.dpiX = static_cast<int>(dx + 0.5);
    plan.dpiY = static_cast<int>(dy + 0.5);
  }
  WICPixelFormatGUID format;
  hr = frame->GetPixelFormat(&format);
  if (FAILED(hr)) return hr;
  plan.source = frame;
  // Fills the palette with exactly the asked number of colours. Entries the file lacks stay black
  // and extra ones are dropped, so each possible pixel value has an entry. A WICColor has blue in
  // its lowest byte, the first member of an RGBQUAD.
  auto framePalette = [&](int entries) -> HRESULT {
    ComPtr<IWICPalette> palette;
    HRESULT r = f->CreatePalette(&palette);
    if (SUCCEEDED(r)) r = frame->CopyPalette(palette.Get());
    UINT count = 0;
    std::vector<WICColor> colours(256);
    if (SUCCEEDED(r)) r = palette->GetColors(256, colours.data(), &count);
    if (FAILED(r)) return r;
    plan.palette.assign(entries, RGBQUAD{0, 0, 0, 0});
    for (UINT i = 0; i < count && i < static_cast<UINT>(entries); ++i)
      plan.palette[i] = RGBQUAD{static_cast<BYTE>(colours[i]), static_cast<BYTE>(colours[i] >> 8),
                                static_cast<BYTE>(colours[i] >> 16), 0};
    // Our 1-bit DIBs have black as 0. With white first (25500 against 0) the bits must be flipped;
    // equal colours leave them alone.
    if (entries == 2 && count >= 2 && luminance(colours[0]) > luminance(colours[1])) plan.invertBits = true;
    return S_OK;
  };
  if (IsEqualGUID(format, GUID_WICPixelFormatBlackWhite)) {
    plan.bpp = 1;
  } else if (IsEqualGUID(format, GUID_WICPixelFormat1bppIndexed)) {
    plan.bpp = 1;
    // A missing palette is no failure here: the bits are then taken as black, then white. At 4 and
    // 8 bits the indices mean nothing without colours, so there the error is passed on.
    if (FAILED(framePalette(2))) plan.palette.clear();
  } else if (IsEqualGUID(format, GUID_WICPixelFormat4bppIndexed)) {
    plan.bpp = 4;
    hr = framePalette(16);
  } else if (IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) {
    plan.bpp = 8;
    hr = framePalette(256);
  } else if (IsEqualGUID(format, GUID_WICPixelFormat8bppGray)) {
    // Grey levels are copied as palette indices, 128 to entry 128, so this relies on createDib
    // supplying a ramp from black to white.
    plan.bpp = 8;
  } else {
    ComPtr<IWICFormatConverter> converter;
    hr = f->CreateFormatConverter(&converter);
    // Blue, green, red is the byte order of a 24-bit DIB, so converted rows can be copied straight
    // in.
    if (SUCCEEDED(hr))
      hr = converter->Initialize(frame, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                 WICBitmapPaletteTypeCustom);
    plan.source = converter;
  }
  if (plan.bpp == 1) plan.palette.clear();  // always black, then white
  return hr;
}

// Pages count from 0. A page outside the file gives an error that the callers turn into
// kUnreadable. The factory is handed back too, as planFrame needs it.
HRESULT openFrame(const std::vector<uint8_t>& file, int page, ComPtr<IWICImagingFactory>& f,
                  ComPtr<IWICBitmapDecoder>& decoder, ComPtr<IWICBitmapFrameDecode>& frame) {
  f = factory();
  if (!f) return E_FAIL;
  HRESULT hr = openDecoder(f.Get(), file, decoder);
  UINT frames = 0;
  if (SUCCEEDED(hr)) hr = decoder->GetFrameCount(&frames);
  if (SUCCEEDED(hr) && (page < 0 || static_cast<UINT>(page) >= frames)) hr = E_INVALIDARG;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(static_cast<UINT>(page), &frame);
  return hr;
}

int decodeWic(const std::vector<uint8_t>& file, const LoadRequest& request, HGLOBAL& dib) {
  // Declared before the COM pointers so that it is destroyed after them; they must be released
  // while the apartment still exists. The functions below keep the same order.
  ComApartment apartment;
  ComPtr<IWICImagingFactory> f;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  FramePlan plan;
  if (FAILED(openFrame(file, request.page, f, decoder, frame)) || FAILED(planFrame(f.Get(), frame.Get(), plan)))
    return kUnreadable;
  const bool reduce = request.reduceWidth > 0 && request.reduceHeight > 0;
  const int width = reduce ? request.reduceWidth : static_cast<int>(plan.width);
  const int height = reduce ? request.reduceHeight : static_cast<int>(plan.height);
  // The limit applies to the DIB at its final size, so a large page can still be loaded when a
  // small size is asked for.
  const uint64_t bytes = dibBytes(width, height, plan.bpp);
  if (bytes == 0 || bytes > request.memoryLimit) return kTooLarge;
  dib = createDib(width, height, plan.bpp, plan.dpiX, plan.dpiY);
  if (!dib) return kTooLarge;
  DibView view(dib);
  if (!plan.palette.empty()) std::copy(plan.palette.begin(), plan.palette.end(), view.palette());
  // Chunks hold rows of the full source width, even when the DIB is narrower.
  const uint32_t sourceStride = rowBytes(static_cast<int>(plan.width), plan.bpp);
  // Rows come top-down in chunks; the DIB keeps them bottom-up.
  const int chunkRows = std::max(1, static_cast<int>(std::min<uint64_t>(256, (4u << 20) / sourceStride)));
  std::vector<uint8_t> chunk(static_cast<size_t>(sourceStride) * chunkRows);
  // Puts the chunk's end at -1, so that row 0 lies outside it and triggers the first read.
  int chunkTop = -chunkRows - 1;
  HRESULT hr = S_OK;
  for (int y = 0; y < height && SUCCEEDED(hr); ++y) {
    const int sy = reduce ? static_cast<int>(static_cast<int64_t>(y) * plan.height / height) : y;
    // sy only grows, so a new chunk can start at the row wanted now. From 1000 rows to 2, row 1
    // wants 500, past the first 256, and the next chunk starts at 500 without reading the rows
    // between.
    if (sy < chunkTop || sy >= chunkTop + chunkRows) {
      chunkTop = sy;
      // The last chunk is cut short, as CopyPixels refuses a rectangle that reaches outside the
      // picture.
      const int rows = std::min(chunkRows, static_cast<int>(plan.height) - sy);
      WICRect rect = {0, sy, static_cast<INT>(plan.width), rows};
      hr = plan.source->CopyPixels(&rect, sourceStride, sourceStride * rows, chunk.data());
    }
    const uint8_t* sourceRow = chunk.data() + static_cast<size_t>(sy - chunkTop) * sourceStride;
    uint8_t* targetRow = view.row(y);
    if (!reduce) {
      std::memcpy(targetRow, sourceRow, view.stride());
    } else {
      for (int x = 0; x < width; ++x)
        copyPixel(sourceRow, static_cast<int>(static_cast<int64_t>(x) * plan.width / width), targetRow, x, plan.bpp);
    }
    // This flips the padding as well; the mask after the loop clears it again.
    if (plan.invertBits)
      for (uint32_t i = 0; i < view.stride(); ++i) targetRow[i] = static_cast<uint8_t>(~targetRow[i]);
    if (request.progress) request.progress->step(y + 1, height);
  }
  // A partly filled DIB is not handed out: the caller gets null and an error.
  if (FAILED(hr)) {
    GlobalFree(dib);
    dib = nullptr;
    return kUnreadable;
  }
  // Padding bits past the last column stay clear.
  if (plan.bpp < 8 && (width * plan.bpp) % 8) {
    // Five pixels of 4 bits take 20 bits: the last byte is 20 / 8 = 2, and the mask FF shifted by
    // 4, or F0, keeps its one pixel.
    const uint8_t keep = static_cast<uint8_t>(0xFF << (8 - (width * plan.bpp) % 8));
    const size_t last = static_cast<size_t>(width * plan.bpp) / 8;
    for (int y = 0; y < height; ++y) view.row(y)[last] &= keep;
  }
  return 0;
}

// Frame formats to write a DIB with, per container; null where the
// container cannot hold the DIB.
const GUID* encodeFormat(int format, int bpp, bool grey) {
  switch (format) {
    case kFormatBmp:
      return bpp == 1 ? &GUID_WICPixelFormat1bppIndexed
           : bpp == 4 ? &GUID_WICPixelFormat4bppIndexed
           : bpp == 8 ? &GUID_WICPixelFormat8bppIndexed
                      : &GUID_WICPixelFormat24bppBGR;
    case kFormatTiff:
      return bpp == 1 ? &GUID_WICPixelFormatBlackWhite
           : bpp == 4 ? &GUID_WICPixelFormat4bppIndexed
           : bpp == 8 ? (grey ? &GUID_WICPixelFormat8bppGray : &GUID_WICPixelFormat8bppIndexed)
                      : &GUID_WICPixelFormat24bppBGR;
    case kFormatJpeg:
      // JPEG has no palette, so 8 bits with real colours are widened to 24. Depths of 1 and 4 bits
      // are refused.
      return bpp == 8 ? (grey ? &GUID_WICPixelFormat8bppGray : &GUID_WICPixelFormat24bppBGR)
           : bpp == 24 ? &GUID_WICPixelFormat24bppBGR
                       : nullptr;
    default:
      return nullptr;
  }
}

// Sets unsuitable only when the format can't hold the DIB, so that encodeImages can tell this from
// other failures. The encoder expects the steps in this order: Initialize, size and format,
// palette, pixels, Commit.
HRESULT writeFrame(IWICImagingFactory* f, IWICBitmapEncoder* encoder, HGLOBAL dib, int format,
                   Progress* progress, bool& unsuitable) {
  DibView view(dib);
  if (!view.valid()) return E_INVALIDARG;
  // JPEG holds no palette: any grey one (a bilevel page widened to 8 bits,
  // say) is written as grey levels, so the file keeps its 8 bits.
  const bool grey = view.bpp() == 8 && (format == kFormatJpeg ? hasOnlyGreyEntries(view.palette(), 256)
                                                              : isGreyPalette(view.palette(), 256));
  const GUID* wanted = encodeFormat(format, view.bpp(), grey);
  if (!wanted) {
    unsuitable = true;
    return E_INVALIDARG;
  }
  // True only for a JPEG from a colour palette, where each index is looked up and written as three
  // bytes.
  const bool expand = IsEqualGUID(*wanted, GUID_WICPixelFormat24bppBGR) && view.bpp() == 8;
  const bool levels = IsEqualGUID(*wanted, GUID_WICPixelFormat8bppGray);
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  HRESULT hr = encoder->CreateNewFrame(&frame, &options);
  // The quality, on a scale from 0 to 1, must be in the bag before Initialize reads it. The result
  // of Write is ignored, so an encoder that refuses the option still writes the page.
  if (SUCCEEDED(hr) && format == kFormatJpeg && options) {
    PROPBAG2 option = {};
    option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = 0.9f;
    options->Write(1, &option, &value);
  }
  if (SUCCEEDED(hr)) hr = frame->Initialize(options.Get());
  if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(view.width()), static_cast<UINT>(view.height()));
  // The header fields hold dots per inch, which is what SetResolution takes. A missing value
  // becomes 96.
  const double dpiX = view.header().biXPelsPerMeter > 0 ? view.header().biXPelsPerMeter : 96;
  const double dpiY = view.header().biYPelsPerMeter > 0 ? view.header().biYPelsPerMeter : 96;
  if (SUCCEEDED(hr)) hr = frame->SetResolution(dpiX, dpiY);
  WICPixelFormatGUID pixelFormat = *wanted;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&pixelFormat);
  // SetPixelFormat may replace the format with the nearest one the encoder supports. The rows
  // below are laid out for the wanted format, so a replacement has to stop the page.
  if (SUCCEEDED(hr) && !IsEqualGUID(pixelFormat, *wanted)) {
    unsuitable = true;
    hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  }
  if (SUCCEEDED(hr) && (IsEqualGUID(pixelFormat, GUID_WICPixelFormat1bppIndexed) ||
                        IsEqualGUID(pixelFormat, GUID_WICPixelFormat4bppIndexed) ||
                        IsEqualGUID(pixelFormat, GUID_WICPixelFormat8bppIndexed))) {
    std::vector<WICColor> colours;
    for (int i = 0; i < paletteEntries(view.bpp()); ++i) {
      const RGBQUAD& c = view.palette()[i];
      // A WICColor has alpha in its top byte; FF makes each entry opaque.
      colours.push_back(0xFF000000u | c.rgbRed << 16 | c.rgbGreen << 8 | c.rgbBlue);
    }
    ComPtr<IWICPalette> palette;
    hr = f->CreatePalette(&palette);
    if (SUCCEEDED(hr)) hr = palette->InitializeCustom(colours.data(), static_cast<UINT>(colours.size()));
    if (SUCCEEDED(hr)) hr = frame->SetPalette(palette.Get());
  }
  // The length of a row as written: 5 pixels widened from 8 to 24 bits take 15 bytes, padded to
  // 16.
  const uint32_t stride = expand ? rowBytes(view.width(), 24) : view.stride();
  // About 4 MB at a time, at most 256 rows and at least one: rows of 30000 bytes give 139.
  // WritePixels carries on where the last call stopped, so chunks must follow each other from the
  // top without gaps.
  const int chunkRows = std::max(1, static_cast<int>(std::min<uint32_t>(256, (4u << 20) / stride)));
  std::vector<uint8_t> chunk(static_cast<size_t>(stride) * chunkRows);
  for (int top = 0; top < view.height() && SUCCEEDED(hr); top += chunkRows) {
    const int rows = std::min(chunkRows, view.height() - top);
    for (int r = 0; r < rows; ++r) {
      uint8_t* target = chunk.data() + static_cast<size_t>(r) * stride;
      const uint8_t* source = view.row(top + r);
      if (levels) {
        // Writes the level, not the index: with white at entry 1, index 1 becomes 255. One channel
        // is enough, as all three are equal in a grey entry.
        for (int x = 0; x < view.width(); ++x) target[x] = view.palette()[source[x]].rgbRed;
      } else if (!expand) {
        std::memcpy(target, source, stride);
      } else {
        for (int x = 0; x < view.width(); ++x) {
          const RGBQUAD& c = view.palette()[source[x]];
          target[x * 3] = c.rgbBlue;
          target[x * 3 + 1] = c.rgbGreen;
          target[x * 3 + 2] = c.rgbRed;
        }
      }
    }
    hr = frame->WritePixels(static_cast<UINT>(rows), stride, stride * static_cast<UINT>(rows), chunk.data());
    if (progress) progress->step(top + rows, view.height());
  }
  if (SUCCEEDED(hr)) hr = frame->Commit();
  return hr;
}

}  // namespace

// Known signatures are tried first, so COM is needed only for files that match none of them. A
// match says nothing about the rest of the file, which may still fail to decode. Callers rely on
// errors being negative.
int detectFormat(const std::vector<uint8_t>& file) {
  if (startsWith(file, {'B', 'M'})) return kFormatBmp;
  if (startsWith(file, {'I', 'I', 42, 0}) || startsWith(file, {'M', 'M', 0, 42})) return kFormatTiff;
  if (startsWith(file, {0xFF, 0xD8, 0xFF})) return kFormatJpeg;
  // PCX has no longer signature, so its first three header bytes are tested together with the
  // length of a full header.
  if (file.size() >= 128 && file[0] == 0x0A && file[1] <= 5 && file[2] == 1) return kFormatPcx;
  ComApartment apartment;
  ComPtr<IWICImagingFactory> f = factory();
  ComPtr<IWICBitmapDecoder> decoder;
  if (f && SUCCEEDED(openDecoder(f.Get(), file, decoder))) return kFormatOther;
  return kUnreadable;
}

int decodeImage(const std::vector<uint8_t>& file, const LoadRequest& request, HGLOBAL& dib) {
  // Cleared first because the decoders return early on some errors without touching it.
  dib = nullptr;
  const int format = detectFormat(file);
  if (format < 0) return format;
  const int result = format == kFormatPcx ? decodePcx(file, request, dib) : decodeWic(file, request, dib);
  // Also runs after a failed decode, so the reports reach their full number either way.
  if (request.progress) request.progress->finish();
  return result;
}

// Describes the DIB that decodeImage would make of the first page at full size, not the file's own
// format: a 32-bit picture is given as 24 bits. No pixels are read.
int readImageInfo(const std::vector<uint8_t>& file, BITMAPINFOHEADER& header) {
  const int format = detectFormat(file);
  if (format < 0) return format;
  if (format == kFormatPcx) return readPcxInfo(file, header);
  ComApartment apartment;
  ComPtr<IWICImagingFactory> f;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  FramePlan plan;
  if (FAILED(openFrame(file, 0, f, decoder, frame)) || FAILED(planFrame(f.Get(), frame.Get(), plan)))
    return kUnreadable;
  header = BITMAPINFOHEADER{};
  header.biSize = sizeof header;
  header.biWidth = static_cast<LONG>(plan.width);
  header.biHeight = static_cast<LONG>(plan.height);
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(plan.bpp);
  header.biSizeImage = rowBytes(header.biWidth, plan.bpp) * plan.height;
  header.biXPelsPerMeter = plan.dpiX;
  header.biYPelsPerMeter = plan.dpiY;
  header.biClrUsed = static_cast<DWORD>(paletteEntries(plan.bpp));
  return 0;
}

// Returns the number of pages or a negative error code.
int countImages(const std::vector<uint8_t>& file) {
  const int format = detectFormat(file);
  if (format < 0) return format;
  if (format == kFormatPcx) return 1;
  ComApartment apartment;
  ComPtr<IWICImagingFactory> f = factory();
  ComPtr<IWICBitmapDecoder> decoder;
  UINT frames = 0;
  if (!f || FAILED(openDecoder(f.Get(), file, decoder)) || FAILED(decoder->GetFrameCount(&frames)))
    return kUnreadable;
  return static_cast<int>(frames);
}

// Only TIFF takes all the pages; the other formats hold one picture and get the last page. The
// encoded bytes replace what file held.
int encodeImages(const std::vector<HGLOBAL>& pages, int format, Progress* progress, std::vector<uint8_t>& file) {
  if (pages.empty()) return kBadArgument;
  if (format == kFormatPcx) return encodePcx(pages.back(), file);
  const GUID* container = format == kFormatTiff ? &GUID_ContainerFormatTiff
                        : format == kFormatBmp  ? &GUID_ContainerFormatBmp
                        : format == kFormatJpeg ? &GUID_ContainerFormatJpeg
                                                : nullptr;
  if (!container) return kUnsuitable;
  ComApartment apartment;
  ComPtr<IWICImagingFactory> f = factory();
  if (!f) return kNoMemory;
  ComPtr<IStream> memory;
  // TRUE makes the stream free its memory when it is released. The block fetched below therefore
  // belongs to the stream: it must be copied out while the stream lives and not freed here.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &memory))) return kNoMemory;
  ComPtr<IWICBitmapEncoder> encoder;
  HRESULT hr = f->CreateEncoder(*container, nullptr, &encoder);
  if (SUCCEEDED(hr)) hr = encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache);
  bool unsuitable = false;
  const size_t first = format == kFormatTiff ? 0 : pages.size() - 1;
  // step measures against one page's height, so the first page would use up all the reports. Only
  // the last page gets the progress object.
  for (size_t i = first; i < pages.size() && SUCCEEDED(hr); ++i)
    hr = writeFrame(f.Get(), encoder.Get(), pages[i], format, i + 1 == pages.size() ? progress : nullptr, unsuitable);
  // Completes the container, after each frame has been committed by writeFrame.
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  if (FAILED(hr)) return unsuitable ? kUnsuitable : kNoMemory;
  HGLOBAL block = nullptr;
  STATSTG stat = {};
  if (FAILED(GetHGlobalFromStream(memory.Get(), &block)) || FAILED(memory->Stat(&stat, STATFLAG_NONAME)))
    return kNoMemory;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  if (!bytes) return kNoMemory;
  // The length comes from Stat because the memory block can be larger than the data written to it.
  file.assign(bytes, bytes + static_cast<size_t>(stat.cbSize.QuadPart));
  GlobalUnlock(block);
  // Some encoders leave the palette out of the BMP file header's size field.
  if (format == kFormatBmp && file.size() >= 14)
    for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<uint8_t>(file.size() >> (8 * i));
  return 0;
}

}  // namespace accu
