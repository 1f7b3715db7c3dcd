/*
 * Checks the scanner windows' bitmaps, cursors, dialog templates, menus and strings against
 * expected values written out here by resource id. Each test walks its own table, loads the
 * resource by id and compares what Windows reports with the table entry, so the tests share no
 * state and can run in any order. Mismatches are mostly EXPECT failures tagged with the id, so one
 * run lists them all; ASSERT is kept for handles without which the remaining checks mean nothing.
 * A deliberate change to a listed resource has to be made in the matching table too.
 */
#include <map>
#include <set>

#include "CString.h"
#include "ScanUiTestSupport.h"
#include "WinApp.h"

namespace {

// Adds nothing to ScanUiTest; the separate name only groups these tests in a suite of their own.
class ResourcesTest : public ScanUiTest {};

// Width and height in pixels, compared with the cx and cy that bitmapSize returns.
struct Size {
  int w, h;
};

// Gives scattered ids one common size. Assignment through m[id] means an id listed twice keeps the
// later size and adds no entry, which the count check in EveryBitmapLoadsAtItsControlsSize would
// then show.
void sized(std::map<UINT, Size>& m, std::initializer_list<UINT> ids, Size s) {
  for (UINT id : ids) m[id] = s;
}
// Both ends are included: 449 to 452 fills four entries. Every id in between must exist as a
// bitmap, so a run with gaps has to be split, as 361 to 375 and 380 to 382 are.
void sizedRange(std::map<UINT, Size>& m, UINT first, UINT last, Size s) {
  for (UINT id = first; id <= last; ++id) m[id] = s;
}

// Every bitmap of the scanner windows with the size of the control that
// shows it.
std::map<UINT, Size> expectedBitmaps() {
  std::map<UINT, Size> m;
  sized(m, {201, 202, 204, 205, 207, 208, 216, 217}, {32, 31});
  sized(m, {231, 233, 234, 237, 432, 433, 434}, {161, 74});
  sized(m, {240, 241, 431}, {86, 63});
  sized(m, {243, 244, 436, 437, 252, 253, 438, 439, 440, 441, 442}, {93, 61});
  sized(m, {249, 250, 443, 444, 445, 446, 447, 448}, {97, 63});
  sizedRange(m, 449, 452, {96, 61});
  sizedRange(m, 453, 456, {90, 60});
  sizedRange(m, 260, 271, {57, 29});
  sized(m, {272, 273, 275, 276, 278, 279, 281, 282}, {30, 31});
  sizedRange(m, 290, 301, {22, 28});
  sized(m, {310, 311, 314, 315, 476, 477}, {63, 55});
  sizedRange(m, 320, 325, {39, 37});
  sized(m, {326}, {211, 5});
  sized(m, {327, 487}, {9, 11});
  sized(m, {328}, {211, 10});
  sized(m, {329}, {11, 146});
  sized(m, {330, 331}, {15, 15});
  sized(m, {332, 333}, {15, 5});
  sized(m, {340}, {428, 468});
  sizedRange(m, 350, 360, {22, 40});
  sizedRange(m, 361, 375, {39, 37});
  sizedRange(m, 380, 382, {39, 37});
  sizedRange(m, 383, 385, {63, 55});
  sizedRange(m, 386, 397, {39, 37});
  sizedRange(m, 420, 429, {64, 56});
  sized(m, {430}, {312, 257});
  sized(m, {435}, {23, 12 * 29});
  sized(m, {470, 471, 478, 479}, {28, 27});
  sizedRange(m, 480, 482, {220, 220});
  sizedRange(m, 483, 486, {64, 56});
  return m;
}

// Besides the sizes, this ties the digit bitmaps to their box. Digits are placed 90 / 4 = 22
// pixels apart in integer division, so the fourth starts at 66; with the 22-pixel width of bitmap
// 350 it ends at 88, inside the 91 pixels.
TEST_F(ResourcesTest, EveryBitmapLoadsAtItsControlsSize) {
  const auto bitmaps = expectedBitmaps();
  // The total guards the table itself: an id dropped, or entered in two rows so that one
  // overwrites the other, changes the count even if every remaining size is right. Adding a bitmap
  // means raising this number.
  EXPECT_EQ(bitmaps.size(), 166u);
  for (const auto& [id, size] : bitmaps) {
    const SIZE s = bitmapSize(id);
    EXPECT_EQ(s.cx, size.w) << id;
    EXPECT_EQ(s.cy, size.h) << id;
  }
  // Four digits side by side fit the 91-pixel digit box.
  EXPECT_LE(3 * (90 / 4) + bitmapSize(350).cx, 91);
}

// Ids 330 to 333 also appear in the bitmap table. That is no clash, because Windows looks
// resources up by type and id together, so finding the bitmap proves nothing about the cursor.
TEST_F(ResourcesTest, CursorsAreCursorResources) {
  for (UINT id : {330u, 331u, 332u, 333u, 334u, 335u, 338u, 339u}) {
    // A cursor is stored as a group entry plus its images, and LoadCursor starts from the group.
    // The lookup shows that the entry exists under the right type, the load that a usable cursor
    // comes out of it.
    EXPECT_NE(::FindResourceA(engine, MAKEINTRESOURCEA(id), RT_GROUP_CURSOR), nullptr) << id;
    EXPECT_NE(::LoadCursorA(engine, MAKEINTRESOURCEA(id)), nullptr) << id;
  }
}

// Returning FALSE leaves every message to the default dialog handling, so the tests see the
// template as Windows builds it, with none of the program's own setup.
INT_PTR CALLBACK quietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// One dialog template with its exact title and the ids that must exist in it. An empty control
// list means only the creation and the caption are checked.
struct Template {
  UINT id;
  const char* caption;
  std::vector<int> controls;
};

TEST_F(ResourcesTest, TemplatesHaveTheirCaptionsAndControls) {
  const Template templates[] = {
      {104, "Lintra TWAIN Module 32-bit (EPP mode)",
       {111, 112, 113, 114, 360, 362, 169, 120, 126, 124, 121, 122, 131, 371, 372, 116, 300, 127, 221, 106,
        107, 108, 136, 157}},
      {150, "Basic Settings", {153, 154, 155, 156, 165, 163, 162, 164, 129, 132, 361, 363, 364, 137, 170}},
      {172, "Brightness/Contrast Settings",
       {158, 159, 160, 161, 151, 178, 176, 175, 177, 182, 180, 179, 181, 138, 139, 173, 174}},
      {242, "Auto Settings", {243, 244, 245, 246, 247}},
      {193, "Gamma Curve Settings", {158, 159, 160, 161, 197, 198, 122, 201, 199, 200, 151, 194, 196, 195, 203, 142}},
      {183, "Shadow/Highlight Settings",
       {158, 159, 160, 161, 151, 187, 189, 188, 205, 185, 186, 184, 192, 140, 141}},
      {204, "Threshold", {205, 184, 206, 151, 143, 144, 145, 146, 147, 148, 149}},
      {370, "Scan Infomations", {}},
      {248, "About", {}},
      {210, "Job Manager", {211, 212, 213, 214}},
      {215, "Job Title", {216, 217, 218, 219, 220, 240, 241, 190, 191, 224, 231, 239, IDOK, IDCANCEL}},
      {249, "Calibration", {252, 250, 251, 253, 254, 255}},
  };
  for (const Template& t : templates) {
    SCOPED_TRACE(t.id);
    HWND dialog = ::CreateDialogParamA(engine, MAKEINTRESOURCEA(t.id), nullptr, quietDialog, 0);
    ASSERT_NE(dialog, nullptr);
    char caption[64] = "";
    ::GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, t.caption);
    // Only missing controls are caught; an extra control in the template passes unnoticed.
    for (int control : t.controls) EXPECT_NE(::GetDlgItem(dialog, control), nullptr) << control;
    ::DestroyWindow(dialog);
  }
}

// The ids are the same ones listed for template 104 in TemplatesHaveTheirCaptionsAndControls,
// which checks that they exist; keep the two lists in step.
TEST_F(ResourcesTest, MainTemplateHidesAndDisablesWhatNoOneMayUse) {
  HWND dialog = ::CreateDialogParamA(engine, MAKEINTRESOURCEA(104), nullptr, quietDialog, 0);
  ASSERT_NE(dialog, nullptr);
  const LONG style = ::GetWindowLongA(dialog, GWL_STYLE);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_CHILD);
  // The two sets differ on purpose: 127 is hidden but enabled, while 360 is shown but disabled.
  const std::set<int> hidden = {169, 127, 106, 107, 108, 136, 157};
  const std::set<int> disabled = {360, 169, 106, 107, 108, 136, 157};
  for (int id : {111, 112, 113, 114, 360, 362, 169, 120, 126, 124, 121, 122, 131, 371, 372, 116, 300, 127,
                 221, 106, 107, 108, 136, 157}) {
    // Reads the control's own style bits, whereas IsWindowVisible would also depend on its parent
    // being visible.
    const LONG s = ::GetWindowLongA(::GetDlgItem(dialog, id), GWL_STYLE);
    // Comparing both sides as bools checks each direction: a listed control must be hidden, and
    // one not listed must be visible. The next line does the same for disabled.
    EXPECT_EQ((s & WS_VISIBLE) == 0, hidden.count(id) == 1) << id;
    EXPECT_EQ((s & WS_DISABLED) != 0, disabled.count(id) == 1) << id;
  }
  ::DestroyWindow(dialog);
}

TEST_F(ResourcesTest, MenusHoldTheirItems) {
  struct Menu {
    UINT id;
    // Command id of the first item; the others must follow without gaps in the order of texts. In
    // menu 303, "  4x6 inch" at index 2 is therefore command 2042.
    UINT first;
    std::vector<const char*> texts;
  } menus[] = {
      {302, 2030, {"  Inch", "  Cm", "  Mm", "  Point", "  Pixel"}},
      {303, 2040, {"  2x3 inch", "  3x5 inch", "  4x6 inch", "  Maximum Size", "  Custom Size"}},
      {304, 2050, {"  8*8 53 Dots Screen", "  8*8 Horizontal Screen", "  8*8 Vertical Screen",
                   "  8*8 Mixed page", "  6*6 71 dots", "  5*5 60 dots #1", "  5*5 60 dots #2",
                   "  4*4 Fine detail #1", "  4*4 Fine detail #2", "  4*4 Slant line", "  3*3 Posterizing",
                   "  2*2 High contrast"}},
      {2502, 2503, {"  Kodak", "  AGFA", "  Fujitsu", "  Konica"}},
  };
  for (const Menu& m : menus) {
    SCOPED_TRACE(m.id);
    HMENU menu = ::LoadMenuA(engine, MAKEINTRESOURCEA(m.id));
    ASSERT_NE(menu, nullptr);
    // The loaded resource is a menu bar, and the items sit in its first popup.
    HMENU popup = ::GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    // The texts are looked up by command id, so without the count an additional item or a
    // separator would go unseen.
    EXPECT_EQ(::GetMenuItemCount(popup), static_cast<int>(m.texts.size()));
    for (size_t k = 0; k < m.texts.size(); ++k) {
      char text[64] = "";
      ::GetMenuStringA(popup, m.first + static_cast<UINT>(k), text, sizeof text, MF_BYCOMMAND);
      EXPECT_STREQ(text, m.texts[k]);
    }
    ::DestroyMenu(menu);
  }
}

// The comparison is exact, down to spelling, line breaks and the %1 placeholder, so the texts here
// must be copied from the resource and not tidied.
TEST_F(ResourcesTest, StringsReadAsWritten) {
  const std::map<UINT, const char*> strings = {
      {1020, "File doesn't exist or filename is invalid:\n'%1'."},
      {1201, "The Setting will not apply to the preview image.Please prescan with the same mode as scan."},
      {1221, "Shadow value should not exceed highlight value."},
      {1222, "Highlight value shouldn't be lower than shadow value."},
      {1234, "Not available for the\npreview image type,\nplease prescan with current\nimage type."},
      {1242, "No scan jobs checked."},
      {1243, "Too many scan jobs."},
      {2206, "Positive"},
      {3004, "PREV.SRC"},
      {3006, "PREV.IMP"},
      {3014, "About.."},
      {3027, "01B1-2.02"},
      {21100, "Color Photo Setting"},
      {21101, "Gray Photo Setting"},
      {21102, "User Defined Setting"},
      {21103, "Text Document Setting"},
      {21104, "Bussiness Card Setting"},
      {21120, "Basic Setting"},
      {21121, "Brightness/Contrast Setting"},
      {21122, "Job Manager"},
      {21123, "Shadow/Highlight Setting"},
      {21124, "Gamma Curve"},
      {21125, "Auto Settings"},
      {21126, "Info. Status"},
      {21127, "About"},
      {21128, "Preview"},
      {21129, "Scan"},
      {21130, "Close"},
      {21131, "Threshold"},
      {21160, "Zoom In"},
      {21161, "Frame"},
      {21162, "Zoom Out"},
      {21164, "Select Scan Material"},
      {21166, "Select Paper Size"},
      {21181, "Text or Photos"},
      {21182, "Reset"},
      {21183, "Color"},
      {21184, "Gray"},
      {21185, "Lineart"},
      {21186, "Halftone"},
      {21187, "+1"},
      {21188, "+100"},
      {21189, "-1"},
      {21190, "-100"},
      {21220, "Master"},
      {21221, "Red"},
      {21222, "Green"},
      {21223, "Blue"},
      {21224, "+10"},
      {21225, "-10"},
      {21240, "Smooth Curve"},
      {21241, "Segmental Line"},
      {21242, "Gamma Value"},
      {21243, "Undo"},
      {21244, "Load"},
      {21245, "Save"},
      {21260, "Create a new job"},
      {21261, "Delete current job"},
      {21262, "Duplicate current job"},
      {21280, "Black Point"},
      {21281, "White Point"},
      {21282, "Pointer"},
      {21300, "Resolution:"},
      {21301, "Brightness:"},
      {21302, "Contrast:"},
      {21303, "Gamma:"},
      {21304, "Threshold:"},
      {21305, "Count:"},
      {21306, "Percent:"},
      {30000, "Lock"},
      {30001, "Negative"},
      {30002, "Calibration"},
      {30003, "This Function is not available, please check if your transparency media adopter is connected."},
      {30004, "Flip"},
      {30005, "Invert"},
      {30006, "Zoom"},
      {30007, "Cursor"},
      {30008, "RGB"},
      {30009, "Image Size"},
      {30010, "Avail. Memory"},
      {30011, "Avail. Virtual"},
  };
  for (const auto& [id, text] : strings) {
    // A new object for each id, so a failed load can't be compared against the text of the
    // previous one.
    CString loaded;
    EXPECT_TRUE(loaded.LoadString(id)) << id;
    EXPECT_STREQ(loaded, text) << id;
  }
  // Our own wording where none is given.
  for (UINT id : {21165u, 21200u, 21201u}) {
    // These three ids are absent from the table above: any text will do, as long as it loads and
    // isn't empty.
    CString loaded;
    EXPECT_TRUE(loaded.LoadString(id) && loaded.GetLength() > 0) << id;
  }
}

}  // namespace
