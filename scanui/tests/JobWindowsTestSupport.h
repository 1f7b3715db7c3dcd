// What the tests of the job, calibration, scan information and About
// windows share: a work folder of their own, the scanner dialog's part
// played by a recording owner, and a way to act inside a modal dialog.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "JobList.h"
#include "JobManagerDlg.h"
#include "JobTestSupport.h"
#include "JobWindowOwner.h"
#include "ModalDriver.h"
#include "ScanUiTestSupport.h"


// Plays the scanner dialog: keeps the job list's current job and the
// current settings in step, and serves a preview image of its own.
class JobOwnerDouble : public JobWindowOwner {
 public:
  void AddJob(const ScanSettings* settings) override;
  int SwitchToJob(CJobFile* job, int reserved, int refreshPreview) override;
  void RemoveJob(CJobFile* job) override;
  void RefreshToolWindows() override { calls.push_back("RefreshToolWindows"); }
  void RefreshPanelButtons() override { calls.push_back("RefreshPanelButtons"); }
  // As the scanner dialog converts for ruler 1 (centimetres).
  void GetFrameSizeInUnits(float* width, float* height) override;
  int GetPreviewFrame(RECT* out, const ScanSettings* settings) override;
  SIZE PreviewImageSize() override { return SIZE{imageWidth, imageHeight}; }
  void ReadPreviewRegion(int y, int x, int width, BYTE* out) override;
  HWND MainWindow() override { return main; }

  // A preview image; pixelType 14 three bytes a pixel, else one.
  void SetImage(int width, int height, int pixelType, std::vector<BYTE> pixels);

  CJobManagerDlg* manager = nullptr;
  HWND main = nullptr;
  RECT mappedFrame = {0, 0, 0, 0};
  RECT previewFrame = {0, 0, 0, 0};  // the frame the preview was last given
  std::vector<std::string> calls;
  int imageWidth = 0, imageHeight = 0, imagePixelType = 0;
  std::vector<BYTE> image;
};

class JobWindowsTest : public WorkFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A job list over the work folder with count jobs, the last current.
  void makeJobs(int count);
  // The job manager over the jobs, shown when asked.
  void openManager(bool show = true);

  std::unique_ptr<CJobManagerDlg> manager;
  std::unique_ptr<CJobList> jobs;
  JobOwnerDouble owner;
  HostWindow* host = nullptr;
};

// The scanner windows' picture comparisons.
struct Pictures : ScanUiTest {
  using ScanUiTest::showsBitmap;
};

// The driver library with the calibration entries, beside the test program.
std::string calibrationStubPath();
