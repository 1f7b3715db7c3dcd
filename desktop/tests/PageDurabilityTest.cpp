// Page files reach the disk whole before an archive names them, on every
// road that makes one in the Desktop folder: after a power loss the archive
// then never names an empty or partial page file. Seen through the flushes
// the program makes, in order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileDialog.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivAppTest.h"
#include "FlushLog.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "TempFolder.h"
#include "TestImages.h"

namespace {

class PageDurability : public KivAppTest {
 protected:
  void SetUp() override {
    KivAppTest::SetUp();
    doc = std::make_unique<CKivDoc>();
  }
  void TearDown() override {
    doc.reset();
    KivAppTest::TearDown();
  }
  std::unique_ptr<CKivDoc> doc;
};

ULONGLONG fileLength(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

TEST_F(PageDurability, EveryNewPageFileIsFlushedWholeBeforeTheArchiveThatNamesIt) {
  // Load Image (and with it the command line and the hand-over, which
  // import the same way) with a file of three pages, the samples, and a
  // file a scanner wrote into the Desktop folder.
  writeImage(folder.file("THREE.TIF"), 30, 20, IMAGE_FORMAT_TIFF);
  writeImage(folder.file("THREE.TIF"), 30, 20, IMAGE_FORMAT_TIFF);
  writeImage(folder.file("THREE.TIF"), 30, 20, IMAGE_FORMAT_TIFF);
  CreateDirectoryA(folder.file("samples").c_str(), nullptr);
  for (const char* sample : {"ocrex.pcx", "vesk.bmp", "fax.pcx", "bcard.pcx", "letter.pcx"})
    writeImage(folder.file(std::string("samples\\") + sample), 24, 24, IMAGE_FORMAT_PCX);
  const FileDialogHandler previous = SetFileDialogHandler([this](OPENFILENAMEA& ofn) {
    lstrcpynA(ofn.lpstrFile, folder.file("THREE.TIF").c_str(), ofn.nMaxFile);
    ofn.nFilterIndex = 4;
    return TRUE;
  });
  struct Road {
    const char* name;
    size_t pages;
    std::function<void()> run;
  };
  const Road roads[] = {
      {"Load Image", 3, [this] { doc->OnCmdMsg(ID_FILE_LOAD_IMAGE, CN_COMMAND, nullptr, nullptr); }},
      {"Sample Images", 1, [this] { doc->OnCmdMsg(ID_ACQUIRE_SAMPLES, CN_COMMAND, nullptr, nullptr); }},
      {"scanned file", 1,
       [this] {
         char scanned[MAX_PATH];
         ASSERT_TRUE(app.MakeImageFileName(scanned));
         writeImage(scanned, 40, 30, IMAGE_FORMAT_BMP);
         doc->AddScannedImage(scanned, 0);
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const int before = static_cast<int>(doc->desktop.GetCount());
    FlushLog log;
    road.run();
    ASSERT_EQ(doc->desktop.GetCount(), before + 1);
    const int archive = log.lastFlushOf(std::string(app.archivePath));
    ASSERT_GE(archive, 0);
    auto* stack = static_cast<CImageGroup*>(doc->desktop.GetTail());
    ASSERT_EQ(static_cast<size_t>(stack->GetPageCount()), road.pages);
    for (int n = 1; n <= stack->GetPageCount(); ++n) {
      const std::string page(stack->GetPage(n)->path);
      EXPECT_GE(log.lastFlushOf(page), 0) << page;
      EXPECT_LT(log.lastFlushOf(page), archive) << page;
      EXPECT_EQ(log.flushedLength(page), fileLength(page)) << page;
      EXPECT_GT(fileLength(page), 0u) << page;
    }
  }
  SetFileDialogHandler(previous);
  EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
}

}  // namespace
