/*
 * Reads the first frame of an image file into a DecodedImage: container, size, resolution, stored
 * pixel format, palette and pixels as R G B. The stored format is recorded before the pixels are
 * converted, so a test can check both.
 */
#include "DecodeImage.h"

#include <wrl/client.h>

#include <cstdio>

using Microsoft::WRL::ComPtr;

std::string decode(const std::string& path, DecodedImage& image) {
  std::string step = "factory";
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory));
  // Widens byte by byte, which suits plain ASCII paths.
  std::wstring wide(path.begin(), path.end());
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) {
    step = "frame";
    hr = factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                            WICDecodeMetadataCacheOnDemand, &decoder);
    if (SUCCEEDED(hr)) hr = decoder->GetContainerFormat(&image.container);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr)) hr = frame->GetSize(&image.width, &image.height);
    if (SUCCEEDED(hr)) hr = frame->GetResolution(&image.xDpi, &image.yDpi);
    if (SUCCEEDED(hr)) hr = frame->GetPixelFormat(&image.pixelFormat);
  }
  ComPtr<IWICPalette> palette;
  UINT colours = 0;
  // Kept out of hr on purpose: a file without a palette is no failure and leaves image.palette
  // empty.
  if (SUCCEEDED(hr) && SUCCEEDED(factory->CreatePalette(&palette)) &&
      SUCCEEDED(frame->CopyPalette(palette.Get())) &&
      SUCCEEDED(palette->GetColorCount(&colours))) {
    image.palette.resize(colours);
    palette->GetColors(colours, image.palette.data(), &colours);
  }
  // Every source format converts to 32-bit BGRA, in Wine as well.
  ComPtr<IWICFormatConverter> converter;
  // In a fresh image the size is still 0 if the file could not be opened, so this buffer is empty
  // and the loop below adds nothing.
  std::vector<uint8_t> bgra(size_t(image.width) * image.height * 4);
  if (SUCCEEDED(hr)) {
    step = "pixels";
    hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
      hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                 WICBitmapDitherTypeNone, nullptr, 0.0,
                                 WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr))
      hr = converter->CopyPixels(nullptr, image.width * 4, UINT(bgra.size()), bgra.data());
  }
  for (size_t i = 0; i < bgra.size(); i += 4)
    image.rgb.insert(image.rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
  if (SUCCEEDED(hr)) return std::string();
  // Holds "0x", eight digits and the terminator; a result reads like "pixels 0x80004005".
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return step + " " + code;
}

