// Load and save of an A4 300-dpi colour page through the library, as
// ratios to the platform's imaging component doing the same directly.
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ImageLibrary.h"
#include "TempFolder.h"
#include "TestImages.h"

using Microsoft::WRL::ComPtr;

namespace {

// A4 is 210 x 297 mm, so at 300 dpi the width is 210 / 25.4 x 300 = 2480 pixels and the height
// 3508. wicLoad and wicSave size their buffers from these constants, not from the file.
constexpr int kWidth = 2480, kHeight = 3508;

// The counter ticks at a rate the system chooses, so the difference must be divided by the
// frequency. The cast comes before the division to keep the fraction of a second.
double seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(b.QuadPart - a.QuadPart) / f.QuadPart;
}

template <class Body>
double timed(Body body) {
  LARGE_INTEGER a, b;
  QueryPerformanceCounter(&a);
  body();
  QueryPerformanceCounter(&b);
  return seconds(a, b);
}

// Straight through the imaging component: decode every pixel into a buffer.
void wicLoad(IWICImagingFactory* f, const std::wstring& path) {
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  f->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder);
  decoder->GetFrame(0, &frame);
  // Rows are rounded up to a multiple of four bytes; here 2480 x 3 = 7440 already is one, so the
  // buffer takes 7440 x 3508 = 26,099,520 bytes.
  const UINT stride = ((kWidth * 3 + 3) / 4) * 4;
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * kHeight);
  // A decoder may put off its work until pixels are asked for, so this copy is what makes the
  // timing include the decompression. The null rectangle asks for the whole frame.
  frame->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data());
}

// The order is fixed by the component: the encoder needs its stream before it makes a frame, the
// frame needs its size and format before pixels, and the frame must be committed before the
// encoder.
void wicSave(IWICImagingFactory* f, const std::wstring& path, const GUID& container, std::vector<BYTE>& pixels) {
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  f->CreateStream(&stream);
  stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
  f->CreateEncoder(container, nullptr, &encoder);
  encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  encoder->CreateNewFrame(&frame, nullptr);
  frame->Initialize(nullptr);
  frame->SetSize(kWidth, kHeight);
  frame->SetResolution(300, 300);
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  frame->SetPixelFormat(&format);
  const UINT stride = ((kWidth * 3 + 3) / 4) * 4;
  frame->WritePixels(kHeight, stride, static_cast<UINT>(pixels.size()), pixels.data());
  frame->Commit();
  encoder->Commit();
}

}  // namespace

int main() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ComPtr<IWICImagingFactory> f;
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&f));
  TempFolder folder;
  std::vector<uint8_t> dib = makeTestDib(kWidth, kHeight, 24, 300);
  // A 24-bit DIB has no colour table, so its pixels start right after the header.
  std::vector<BYTE> pixels(dib.begin() + sizeof(BITMAPINFOHEADER), dib.end());
  const int32_t image = IMG_import_dib(dib.data());
  struct Case {
    const char* name;
    int format;
    GUID container;
    const char* file;
  } cases[] = {{"TIFF", IMAGE_FORMAT_TIFF, GUID_ContainerFormatTiff, "a4.tif"},
               {"BMP", IMAGE_FORMAT_BMP, GUID_ContainerFormatBmp, "a4.bmp"},
               {"JPEG", IMAGE_FORMAT_JPEG, GUID_ContainerFormatJpeg, "a4.jpg"}};
  for (const Case& c : cases) {
    const std::string ours = folder.file(std::string("ours-") + c.file);
    const std::string direct = folder.file(std::string("wic-") + c.file);
    const std::wstring directW(direct.begin(), direct.end());
    const double saveOurs = timed([&] { IMG_save_file(image, ours.c_str(), c.format); });
    const double saveWic = timed([&] { wicSave(f.Get(), directW, c.container, pixels); });
    // Freeing the image belongs to the measured time, just as wicLoad releases its own buffer
    // before it returns.
    const double loadOurs = timed([&] { IMG_delete_image(IMG_load_file(ours.c_str())); });
    const double loadWic = timed([&] { wicLoad(f.Get(), directW); });
    // A ratio above 1 means the library is slower: 0.30 s against 0.20 s prints as 1.50 x.
    std::printf("accuimr5 %-4s A4 300 dpi colour: save %.3f s (%.2f x direct), load %.3f s (%.2f x direct)\n",
                c.name, saveOurs, saveOurs / saveWic, loadOurs, loadOurs / loadWic);
  }
  IMG_delete_image(image);
  CoUninitialize();
  return 0;
}
