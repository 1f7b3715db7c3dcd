/*
 * Runs a small grey image with a hand-built header through ProcessPreviewImage: default settings
 * must return it unchanged and leave scanRecord as it was, and a brightness change must map every
 * pixel through the matching tone table.
 */
#include "PreviewReprocessing.h"
#include "ScanTestSupport.h"
#include "ToneTables.h"

namespace {

using PreviewReprocessing = ScanSessionFixture;

TEST_F(PreviewReprocessing, DefaultSettingsCopyTheGreyImageAndToneSettingsChangeIt) {
  open();
  greyJob(300, 1000, 1000, 3000, 3000);
  const uint16_t width = 37, lines = 9;
  uint8_t header[PREVIEW_HEADER_SIZE] = {};
  const uint16_t words[][2] = {{PREVIEW_SCANNER_TYPE_AT, 5}, {PREVIEW_PIXEL_TYPE_AT, 1}, {PREVIEW_BITS_AT, 8},
                               {PREVIEW_PIXELS_AT, width}, {PREVIEW_LINES_AT, lines}};
  for (auto w : words) std::memcpy(header + w[0], &w[1], 2);
  std::vector<uint8_t> source(width * lines), out(width * lines, 0xEE);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7);
  const DriverScanParams before = scanRecord;

  BuildToneTables(2);
  ASSERT_EQ(ProcessPreviewImage(out.data(), source.data(), header), 1);
  EXPECT_EQ(out, source);
  EXPECT_EQ(std::memcmp(&before, &scanRecord, sizeof before), 0);

  currentSettings->brightness[0] = 40;
  // The shared tables are rebuilt after the setting changes and before the image is processed; the
  // expected table is built separately from the same settings.
  BuildToneTables(2);
  BYTE table[256];
  BuildToneTable(currentSettings, table, theJobList->GetCurveTables(), ToneStepsAll, 1, 0, 256);
  ASSERT_EQ(ProcessPreviewImage(out.data(), source.data(), header), 1);
  for (size_t i = 0; i < source.size(); ++i) ASSERT_EQ(out[i], table[source[i]]) << i;
}

}  // namespace
