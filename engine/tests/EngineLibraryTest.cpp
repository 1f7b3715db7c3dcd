/*
 * Checks that the engine library's string table gives the exact wording expected for a handful of
 * ids, read through the module handle that the fixture holds.
 */
#include "CString.h"
#include "EngineStrings.h"
#include "EngineTestSupport.h"

namespace {

using EngineLibrary = EngineTest;

TEST_F(EngineLibrary, LoadsWithItsApplicationObjectAndCarriesItsStrings) {
  struct {
    UINT id;
    const char* text;
  } strings[] = {
      {IDS_MODULE_TITLE, "Lintra Twain Module 32-bit(Epp Mode)"},
      {IDS_MANUFACTURER, "Tarv"},
      {IDS_SCANNER_FOLDER, "\\TWAIN_32\\KEST"},
      {IDS_ERROR_CODE, " (Error code: %d)."},
      {10204, "Scanning lamp or image sensor circuit failure.\nPlease don't select fast preview or "
              "draft scan!"},
      {IDS_ERROR_DOCUMENT_HINT, "\nFor further information, please refer to err-code.doc file."},
  };
  for (const auto& s : strings) {
    // A new string for each entry, so that a failed load cannot pass on the text of the entry
    // before.
    CString text;
    EXPECT_TRUE(text.LoadString(engine, s.id)) << s.id;
    EXPECT_EQ(text, s.text) << s.id;
  }
  // The test program itself carries none of them.
  CString none;
  EXPECT_FALSE(none.LoadString(GetModuleHandleA(nullptr), IDS_MODULE_TITLE));
}

}  // namespace
