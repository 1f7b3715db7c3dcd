// Drives the deployed driver library through its exports against the
// emulated scanner, as the engine does.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DriverParams.h"
#include "ScannerControl.h"
#include "TestSheets.h"

std::string kestFolder();

// Bounds of the driver's waits, written to the settings file for a test.
void setDriverTimeouts(int deviceMs, int paperMs);

class DriverTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  LONG call(const char* entry, void* record);
  LONG init();
  DriverCapabParams capabilities();
  DriverScanParams scan(uint16_t dpi, bool colour, uint16_t left, uint16_t top, uint16_t right,
                        uint16_t bottom, uint16_t material = 0);
  // Reads the page in calls of `perCall` lines; stops at the page's end or an error.
  std::vector<uint8_t> readPage(const DriverScanParams& scan, uint16_t perCall, int16_t* lastStatus = nullptr);
  void endScan();

  // A sheet of one colour with rectangles painted on it (inches, 300 dpi).
  using Patch = SheetPatch;
  static void loadSheet(double widthIn, double heightIn, uint8_t r, uint8_t g, uint8_t b,
                        const std::vector<Patch>& patches = {}) {
    ASSERT_TRUE(loadTestSheet(widthIn, heightIn, r, g, b, patches)) << KestLastError();
  }

  HMODULE driver = nullptr;
  DriverInitParams initRecord{};
};
