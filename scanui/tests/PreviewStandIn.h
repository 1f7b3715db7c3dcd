// The preview window until it is built: a plain child window that records
// every call and serves a preview image that its owner hands it.
#pragma once
#include <string>
#include <vector>

#include "PreviewPane.h"
#include "Wnd.h"

class PreviewStandIn : public CWnd, public PreviewPane {
 public:
  BOOL Create(CWnd* parent, int left, int top, int right, int bottom) override;
  HWND Window() const override { return m_hWnd; }
  void SetFrameArea(int, int, int, int) override { calls.push_back("SetFrameArea"); }
  void SetFrameAreaQuiet(int, int, int, int) override { calls.push_back("SetFrameAreaQuiet"); }
  void InitPreviewImage() override { calls.push_back("InitPreviewImage"); }
  void SetTool(int value) override {
    tool = value;
    calls.push_back("SetTool");
  }
  void SetPaperPreset(int index) override {
    paperPreset = index;
    calls.push_back("SetPaperPreset");
  }
  BOOL AtFullSize() const override { return TRUE; }
  void PlacePaperLengthHandle() override { calls.push_back("PlacePaperLengthHandle"); }
  void SaveRecord() override { calls.push_back("SaveRecord"); }
  void SetFullPageArea(const RECT&) override { calls.push_back("SetFullPageArea"); }
  BOOL Prescan() override {
    calls.push_back("Prescan");
    return prescanSucceeds;
  }
  void RestoreRecord() override { calls.push_back("RestoreRecord"); }
  void Refresh() override { calls.push_back("Refresh"); }
  void DrawJobFrames() override { calls.push_back("DrawJobFrames"); }
  // What the preview publishes for the scan information window.
  void EstimateImageSize() override;
  int JobFrameToPreview(RECT* out, const ScanSettings* settings) override;
  SIZE ImageSize() const override { return SIZE{imageWidth, imageHeight}; }
  void ReadRegion(int y, int x, int width, BYTE* out) override;
  // The stand-in renders nothing: it shows its image as it is.
  void ReadShownRegion(int y, int x, int width, BYTE* out) override { ReadRegion(y, x, width, out); }
  WORD GetFitResolution() override { return 50; }

  // A preview image of the given pixel type (1 one channel, else three).
  void SetImage(int width, int height, int pixelType, std::vector<BYTE> pixels);
  // The frame JobFrameToPreview hands out (as the window would map it).
  RECT mappedFrame = {0, 0, 0, 0};

  std::vector<std::string> calls;
  int tool = 0;
  int paperPreset = -1;
  BOOL prescanSucceeds = FALSE;

 private:
  int imageWidth = 0;
  int imageHeight = 0;
  int imagePixelType = 0;
  std::vector<BYTE> image;
};
