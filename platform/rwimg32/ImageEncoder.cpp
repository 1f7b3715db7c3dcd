/*
 * Encodes one page held in memory into the bytes of a TIFF or BMP file through WIC. encodePage
 * enters COM and creates a memory stream, encode drives the factory, encoder and frame that write
 * into it, and the result is copied out of the stream's global memory block. Inside encode one
 * HRESULT runs through the whole sequence: after the first failure the later calls are skipped and
 * that code is returned. The rows are handed over unconverted, so the frame has to accept exactly
 * the format pixelFormat picks.
 */
#include "ImageEncoder.h"

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>

#include "ComApartment.h"

using Microsoft::WRL::ComPtr;

namespace rwimg {
namespace {

// Bilevel rows come as a zero bit black, a set bit white: TIFF stores them
// black-is-zero as they are, BMP with a palette of black, then white.
WICPixelFormatGUID pixelFormat(const Page& page) {
  switch (page.layout) {
    case PixelLayout::Colour:
      return GUID_WICPixelFormat24bppBGR;
    case PixelLayout::Grey:
      // For BMP the grey bytes become palette indexes; setPalette supplies a ramp in which index
      // and level are equal, so the same rows serve both containers.
      return page.container == Container::Tiff ? GUID_WICPixelFormat8bppGray
                                               : GUID_WICPixelFormat8bppIndexed;
    case PixelLayout::Bilevel:
      break;
  }
  return page.container == Container::Tiff ? GUID_WICPixelFormatBlackWhite
                                           : GUID_WICPixelFormat1bppIndexed;
}

HRESULT setPalette(IWICImagingFactory* factory, IWICBitmapFrameEncode* frame, const Page& page) {
  std::vector<WICColor> colours;
  if (page.layout == PixelLayout::Grey) {
    // Opaque entries with equal red, green and blue: index 0x80 becomes 0xFF808080.
    for (uint32_t i = 0; i < 256; ++i) colours.push_back(0xFF000000u | i << 16 | i << 8 | i);
  } else {
    colours = {0xFF000000u, 0xFFFFFFFFu};  // black first: a set bit is white
  }
  ComPtr<IWICPalette> palette;
  HRESULT hr = factory->CreatePalette(&palette);
  if (SUCCEEDED(hr))
    hr = palette->InitializeCustom(colours.data(), static_cast<UINT>(colours.size()));
  if (SUCCEEDED(hr)) hr = frame->SetPalette(palette.Get());
  return hr;
}

HRESULT writeRows(IWICBitmapFrameEncode* frame, const Page& page) {
  // The byte count is a 32-bit product; ImageFile::open caps it at 2^30, so it cannot wrap for
  // pages made there. The cast is needed because WritePixels takes a non-const pointer, though it
  // only reads the rows.
  return frame->WritePixels(page.height, page.stride, page.stride * page.height, const_cast<BYTE*>(page.rows));
}

HRESULT encode(const Page& page, IStream* target) {
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory));
  ComPtr<IWICBitmapEncoder> encoder;
  if (SUCCEEDED(hr))
    hr = factory->CreateEncoder(page.container == Container::Tiff ? GUID_ContainerFormatTiff
                                                                  : GUID_ContainerFormatBmp,
                                nullptr, &encoder);
  if (SUCCEEDED(hr)) hr = encoder->Initialize(target, WICBitmapEncoderNoCache);
  ComPtr<IWICBitmapFrameEncode> frame;
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, nullptr);
  if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
  if (SUCCEEDED(hr)) hr = frame->SetSize(page.width, page.height);
  if (SUCCEEDED(hr) && page.xDpi > 0 && page.yDpi > 0)
    hr = frame->SetResolution(page.xDpi, page.yDpi);
  const WICPixelFormatGUID wanted = pixelFormat(page);
  // SetPixelFormat overwrites its argument with the format it settled on, so it gets a copy and
  // the request stays available for the comparison.
  WICPixelFormatGUID format = wanted;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  // The encoder may offer a neighbouring format; our rows fit only this one.
  if (SUCCEEDED(hr) && !IsEqualGUID(format, wanted)) hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  if (SUCCEEDED(hr) && (IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed) ||
                        IsEqualGUID(format, GUID_WICPixelFormat1bppIndexed)))
    hr = setPalette(factory.Get(), frame.Get(), page);
  if (SUCCEEDED(hr)) hr = writeRows(frame.Get(), page);
  // The frame has to be committed before the encoder, whose own commit completes the file in the
  // stream.
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  return hr;
}

}  // namespace

bool encodePage(const Page& page, std::vector<uint8_t>& file) {
  // Declared before the stream so that it is destroyed after it: COM is left only once the stream
  // has been released.
  ComApartment apartment;
  ComPtr<IStream> memory;
  // TRUE ties the memory block to the stream, which frees it on its last release; the bytes must
  // therefore be copied out before returning.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &memory))) return false;
  if (FAILED(encode(page, memory.Get()))) return false;
  HGLOBAL block = nullptr;
  if (FAILED(GetHGlobalFromStream(memory.Get(), &block))) return false;
  STATSTG stat = {};
  if (FAILED(memory->Stat(&stat, STATFLAG_NONAME))) return false;
  // The length comes from the stream, since the global block behind it can be larger than the data
  // written.
  const size_t size = static_cast<size_t>(stat.cbSize.QuadPart);
  const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  if (!bytes) return false;
  file.assign(bytes, bytes + size);
  GlobalUnlock(block);
  // Some encoders leave the palette out of the file size in the BMP file
  // header; readers that trust that field refuse the file or cut it short.
  if (page.container == Container::Bmp && file.size() >= 14 && file[0] == 'B' && file[1] == 'M')
    for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<uint8_t>(file.size() >> (8 * i));
  return true;
}

}  // namespace rwimg
