/*
 * Turns an image file into packed R G B rows and resamples such rows to 300 dpi. decodeImageFile()
 * lets the Windows Imaging Component read the first frame, converts it to BGRA band by band and
 * blends it onto white. scaleTo300() works out the coverage of each output column and row with
 * spans(), then averages across and down with those weights. The two are independent: the caller
 * passes the pixels and a usable resolution from one to the other.
 */
#include "SheetImage.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ComApartment.h"

namespace kest {
namespace {

// Owns one COM reference and releases it on scope exit, which covers the early returns below.
// out() hands the bare pointer to a creating call and releases nothing, so it is meant for an
// empty ComPtr.
template <typename T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
};

std::string describe(HRESULT hr) {
  switch (hr) {
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
      return "file not found";
    case E_ACCESSDENIED:
      return "access denied";
    case WINCODEC_ERR_COMPONENTNOTFOUND:
      return "not an image format that can be decoded (PNG, BMP, TIFF, JPEG)";
    case WINCODEC_ERR_BADIMAGE:
    case WINCODEC_ERR_BADHEADER:
    case WINCODEC_ERR_FRAMEMISSING:
    case WINCODEC_ERR_BADSTREAMDATA:
    case WINCODEC_ERR_STREAMREAD:
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
      return "the image data is damaged or not in a known format";
    case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT:
    case WINCODEC_ERR_UNSUPPORTEDOPERATION:
      return "its pixel format cannot be converted to colour";
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "decoding failed (error 0x%08lX)",
                    static_cast<unsigned long>(hr));
      return text;
    }
  }
}

// For each output index along one axis, the source indices it covers and
// how much of each.
struct Span {
  // Index of the first source pixel; weights[k] belongs to source pixel first + k.
  uint32_t first;
  std::vector<float> weights;
};

// Output i covers the source interval from i * scale to (i + 1) * scale, and each weight is the
// length of its overlap with one source pixel. From 3 to 2 the scale is 1.5: output 0 starts at 0
// with weights 1 and 0.5, output 1 starts at 1 with weights 0.5 and 1. Both sizes must be above
// zero.
std::vector<Span> spans(uint32_t from, uint32_t to) {
  std::vector<Span> result(to);
  const double scale = double(from) / to;
  for (uint32_t i = 0; i < to; ++i) {
    double begin = i * scale, end = (i + 1) * scale;
    uint32_t first = static_cast<uint32_t>(begin);
    // The cap at the source size matters when rounding puts the last end slightly above it;
    // without it the final span would include a pixel beyond the row.
    uint32_t last = std::min<uint32_t>(static_cast<uint32_t>(std::ceil(end)), from);
    result[i].first = first;
    for (uint32_t j = first; j < last; ++j) {
      double w = std::min<double>(end, j + 1) - std::max<double>(begin, j);
      result[i].weights.push_back(static_cast<float>(w > 0 ? w : 0));
    }
  }
  return result;
}

}  // namespace

bool decodeImageFile(const char* path, RgbImage& image, std::string& error) {
  // Declared before the COM pointers, so it is destroyed after them and their Release calls still
  // run inside the apartment.
  ComApartment apartment;
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()));
  if (FAILED(hr)) {
    error = "the imaging component is not available";
    return false;
  }
  // The length -1 makes the count include the terminating zero. The buffer keeps at least one
  // character so that &wide[0] is valid even when the conversion fails.
  int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  std::wstring wide(length > 0 ? length : 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], length);
  ComPtr<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                          WICDecodeMetadataCacheOnDemand, decoder.out());
  ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.out());
  UINT width = 0, height = 0;
  if (SUCCEEDED(hr)) hr = frame->GetSize(&width, &height);
  if (FAILED(hr)) {
    error = describe(hr);
    return false;
  }
  // The product is taken in 64 bits, as two 32-bit sizes could wrap and pass the test. The limit
  // equals 16384 x 16384 pixels, or 768 MiB of R G B.
  if (width == 0 || height == 0 || uint64_t(width) * height > (1ull << 28)) {
    error = "the image is empty or too large";
    return false;
  }
  double dpiX = 0, dpiY = 0;
  // A missing resolution is not an error: zeros tell the caller that the file gave none.
  if (FAILED(frame->GetResolution(&dpiX, &dpiY))) dpiX = dpiY = 0;
  // Every format the codecs decode (grey, palette, 1 to 16 bits a sample,
  // with or without alpha) converts to 32-bit BGRA; 24-bit BGR does not
  // from all of them. Converted a band of rows at a time.
  ComPtr<IWICFormatConverter> converter;
  hr = factory->CreateFormatConverter(converter.out());
  if (SUCCEEDED(hr))
    hr = converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                               nullptr, 0.0, WICBitmapPaletteTypeCustom);
  std::vector<uint8_t> pixels(size_t(width) * height * 3);
  // A band holds about 4 million pixels, 16 MiB of BGRA: at width 2480 that is 1691 rows. An image
  // wider than a whole band still gets one row at a time.
  const UINT bandRows = std::max<UINT>(1, (1u << 22) / width);
  std::vector<uint8_t> band(size_t(width) * 4 * std::min(bandRows, height));
  for (UINT top = 0; SUCCEEDED(hr) && top < height; top += bandRows) {
    const WICRect rows = {0, static_cast<INT>(top), static_cast<INT>(width),
                          static_cast<INT>(std::min(bandRows, height - top))};
    hr = converter->CopyPixels(&rows, width * 4, static_cast<UINT>(band.size()), band.data());
    // What is transparent shows the white paper it is printed on.
    uint8_t* to = pixels.data() + size_t(top) * width * 3;
    for (size_t from = 0; SUCCEEDED(hr) && from < size_t(rows.Height) * width * 4; from += 4, to += 3) {
      // The paper term adds white in proportion to the transparency, and 127 rounds the division
      // by 255. Alpha 255 keeps the colour and alpha 0 gives 255; black at alpha 128 gives (0 +
      // 32385 + 127) / 255 = 127.
      const unsigned alpha = band[from + 3], paper = 255 * (255 - alpha) + 127;
      to[0] = static_cast<uint8_t>((band[from + 2] * alpha + paper) / 255);
      to[1] = static_cast<uint8_t>((band[from + 1] * alpha + paper) / 255);
      to[2] = static_cast<uint8_t>((band[from] * alpha + paper) / 255);
    }
  }
  if (FAILED(hr)) {
    error = describe(hr);
    return false;
  }
  // The caller's image is touched only here, after every band succeeded, so a failed decode leaves
  // it as it was.
  image.width = width;
  image.height = height;
  image.pixels.swap(pixels);
  image.dpiX = dpiX;
  image.dpiY = dpiY;
  return true;
}

// Both resolutions must be above zero, because they are divisors. A width of 1000 at 200 dpi
// becomes 1500; the axes scale separately, so unequal resolutions come out square.
RgbImage scaleTo300(const uint8_t* rgb, uint32_t width, uint32_t height, double dpiX,
                    double dpiY) {
  RgbImage out;
  out.width = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(width * 300.0 / dpiX)));
  out.height = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(height * 300.0 / dpiY)));
  out.dpiX = out.dpiY = 300;
  out.pixels.resize(size_t(out.width) * out.height * 3);
  const std::vector<Span> columns = spans(width, out.width);
  const std::vector<Span> rows = spans(height, out.height);
  // One source row scaled across, kept while consecutive output rows share it.
  std::vector<float> across(size_t(out.width) * 3), sum(size_t(out.width) * 3);
  // No source row has this index, so the first pass always fills the buffer.
  uint32_t acrossRow = UINT32_MAX;
  for (uint32_t y = 0; y < out.height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    float total = 0;
    for (size_t k = 0; k < rows[y].weights.size(); ++k) {
      uint32_t sourceRow = rows[y].first + static_cast<uint32_t>(k);
      if (sourceRow != acrossRow) {
        const uint8_t* line = rgb + size_t(sourceRow) * width * 3;
        for (uint32_t x = 0; x < out.width; ++x) {
          float r = 0, g = 0, b = 0, w = 0;
          for (size_t m = 0; m < columns[x].weights.size(); ++m) {
            const uint8_t* px = line + (columns[x].first + m) * 3;
            float f = columns[x].weights[m];
            r += px[0] * f;
            g += px[1] * f;
            b += px[2] * f;
            w += f;
          }
          // Dividing by the summed weights keeps the brightness unchanged whatever the span's
          // length; the same is done with total for the rows.
          across[x * 3] = r / w;
          across[x * 3 + 1] = g / w;
          across[x * 3 + 2] = b / w;
        }
        acrossRow = sourceRow;
      }
      float f = rows[y].weights[k];
      for (size_t i = 0; i < sum.size(); ++i) sum[i] += across[i] * f;
      total += f;
    }
    uint8_t* target = out.pixels.data() + size_t(y) * out.width * 3;
    for (size_t i = 0; i < sum.size(); ++i)
      target[i] = static_cast<uint8_t>(std::min(255.0f, sum[i] / total + 0.5f));
  }
  return out;
}

}  // namespace kest
