/*
 * Implements the owner double and the fixture that the job window tests build on. The double
 * records each request by name and then carries it out on the real job list, keeping
 * currentSettings, the current job and the manager's lines in step. The fixture must make the jobs
 * before the manager opens, and takes both down in the opposite order.
 */
#include "JobWindowsTestSupport.h"

#include "JobManagerDlg.h"

void JobOwnerDouble::AddJob(const ScanSettings* settings) {
  calls.push_back("AddJob");
  CJobFile* job = theJobList->NewJob(settings, -1, nullptr);
  // The call is already recorded here, but without a new job the current job, the settings and the
  // window stay as they were.
  if (!job) return;
  job->SetChecked(TRUE);
  currentSettings = job->GetSettings();
  theJobList->SetCurrentJob(job);
  previewFrame = {currentSettings->frameLeft, currentSettings->frameTop, currentSettings->frameRight,
                  currentSettings->frameBottom};
  if (manager) manager->AddCurrentJobLine();
}

int JobOwnerDouble::SwitchToJob(CJobFile* job, int, int refreshPreview) {
  calls.push_back(refreshPreview ? "SwitchToJob refresh" : "SwitchToJob");
  // Choosing the current job again changes nothing and returns 0, though the call is still
  // recorded.
  if (job && job == theJobList->GetCurrentJob()) return 0;
  // With a null job the settings stay the previous ones, and the preview frame below is taken from
  // those.
  if (job) currentSettings = job->GetSettings();
  theJobList->SetCurrentJob(job);
  if (manager) manager->SelectCurrentJob();
  previewFrame = {currentSettings->frameLeft, currentSettings->frameTop, currentSettings->frameRight,
                  currentSettings->frameBottom};
  return 1;
}

void JobOwnerDouble::RemoveJob(CJobFile* job) {
  calls.push_back("RemoveJob");
  theJobList->DeleteJob(job);
}

void JobOwnerDouble::GetFrameSizeInUnits(float* width, float* height) {
  *width = static_cast<float>(currentSettings->frameRight - currentSettings->frameLeft) * 2.54f / 1000.0f;
  *height = static_cast<float>(currentSettings->frameBottom - currentSettings->frameTop) * 2.54f / 1000.0f;
}

int JobOwnerDouble::GetPreviewFrame(RECT* out, const ScanSettings*) {
  *out = mappedFrame;
  return imagePixelType;
}

void JobOwnerDouble::ReadPreviewRegion(int y, int x, int width, BYTE* out) {
  const int bytes = imagePixelType == PIXEL_TYPE_RGB ? 3 : 1;
  // Rows follow each other without padding: in an RGB image 200 wide, y = 1 and x = 100 start at
  // (200 + 100) * 3 = 900. Nothing is clipped, so the region must lie within the image.
  std::memcpy(out, &image[(static_cast<size_t>(y) * imageWidth + x) * bytes], static_cast<size_t>(width) * bytes);
}

void JobOwnerDouble::SetImage(int width, int height, int pixelType, std::vector<BYTE> pixels) {
  imageWidth = width;
  imageHeight = height;
  imagePixelType = pixelType;
  image = std::move(pixels);
}

void JobWindowsTest::SetUp() {
  WorkFolderTest::SetUp();
  scanWindowLinks = {};
  host = sharedHost(0, 0, 10, 10);
  owner.main = host->m_hWnd;
}

void JobWindowsTest::TearDown() {
  // The window goes before the jobs it displays, and the global pointers are cleared because they
  // would otherwise point into the freed list.
  manager.reset();
  jobs.reset();
  theJobList = nullptr;
  currentSettings = nullptr;
  WorkFolderTest::TearDown();
}

void JobWindowsTest::makeJobs(int count) {
  jobs = std::make_unique<CJobList>();
  theJobList = jobs.get();
  ScanSettings settings;
  SetDefaultSettings(&settings);
  // A fresh list already holds one job, so the loop adds count - 1 more and a count of 3 ends with
  // indexes 0 to 2.
  for (int i = 1; i < count; ++i) jobs->NewJob(&settings, -1, nullptr);
  jobs->SetCurrentJob(jobs->GetJob(count - 1));
  currentSettings = jobs->GetCurrentJob()->GetSettings();
}

void JobWindowsTest::openManager(bool show) {
  manager = std::make_unique<CJobManagerDlg>(host, owner);
  owner.manager = manager.get();
  ASSERT_TRUE(manager->CreatePanel());
  if (show) manager->ShowWindow(SW_SHOWNA);
}

std::string calibrationStubPath() {
  char path[MAX_PATH];
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  // Without a backslash rfind gives npos, and npos + 1 wraps to 0, leaving just the file name.
  return folder.substr(0, folder.rfind('\\') + 1) + "calibration_stub.dll";
}
