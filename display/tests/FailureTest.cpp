// Failures: allocations and the palette made to fail through the system-call
// table, messages caught there instead of a real message box.
#include <string>

#include "DisplayFixture.h"
#include "MemoryCanvas.h"
#include "SystemCalls.h"

namespace {

// Holds copies of the strings, so the checks can read them after the call that passed them has
// returned.
struct Message {
  std::string text, caption;
  UINT type;
};

// The replacement calls are plain functions with no context argument, so their script and their
// record are kept at file level; SetUp resets them for each test.
std::vector<Message> messages;
int allocationsLeft = -1;  // -1: never fail
bool paletteFails = false;

HGLOBAL WINAPI countedAlloc(UINT flags, SIZE_T bytes) {
  // Zero is tested first and stays zero, so every later allocation fails too. With a count of 1
  // the first call succeeds and the second returns null; a negative count is never changed.
  if (allocationsLeft == 0) return nullptr;
  if (allocationsLeft > 0) --allocationsLeft;
  return GlobalAlloc(flags, bytes);
}

HPALETTE WINAPI failingPalette(const LOGPALETTE* palette) {
  return paletteFails ? nullptr : CreatePalette(palette);
}

int WINAPI recordMessage(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  messages.push_back({text, caption, type});
  // Answers as if the user had pressed OK, so no test waits for a person.
  return IDOK;
}

class DisplayFailureTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // The real table is saved before it is replaced; TearDown depends on this copy.
    saved_ = systemCalls();
    systemCalls() = {countedAlloc, failingPalette, recordMessage};
    messages.clear();
    allocationsLeft = -1;
    paletteFails = false;
  }
  void TearDown() override {
    // The real calls go back before the base class cleans up, so its teardown does not run on the
    // replacements.
    systemCalls() = saved_;
    DisplayTest::TearDown();
  }

 private:
  SystemCalls saved_{};
};

const COLORREF kRed = RGB(255, 0, 0);

}  // namespace

TEST_F(DisplayFailureTest, ShortMemoryInPrepareFailsAndDrawsNothing) {
  struct Case {
    int allocationsBeforeFailure;
    const char* message;  // nullptr: silent
  } cases[] = {{0, nullptr}, {1, "Out of memory"}};
  auto lines = rgbLines({kRed});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allocationsBeforeFailure);
    messages.clear();
    allocationsLeft = c.allocationsBeforeFailure;
    EXPECT_EQ(WinADisplayImg(24, 1, 1, lines.data()), 0);
    // Allocations work again before the draw, so an untouched canvas is due to the failed prepare
    // and not to a draw that ran short itself.
    allocationsLeft = -1;
    MemoryCanvas canvas(2, 2);
    draw(canvas.dc(), {0, 0, 2, 2}, 1);
    EXPECT_TRUE(canvas.untouched());
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, c.message);
      EXPECT_EQ(messages[0].caption, "Error");
      EXPECT_EQ(messages[0].type, static_cast<UINT>(MB_TASKMODAL | MB_ICONWARNING));
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
  // The next image is prepared and drawn as usual.
  ASSERT_EQ(WinADisplayImg(24, 1, 1, lines.data()), 1);
  MemoryCanvas canvas(1, 1);
  draw(canvas.dc(), {0, 0, 1, 1}, 1);
  EXPECT_EQ(canvas.pixel(0, 0), kRed);
}

TEST_F(DisplayFailureTest, ImageWithoutPaletteIsStillDrawn) {
  paletteFails = true;
  auto lines = rgbLines({kRed});
  EXPECT_EQ(WinADisplayImg(24, 1, 1, lines.data()), 1);
  // Asserted rather than expected, because messages[0] does not exist when nothing was recorded.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Cannot create logical palette");
  EXPECT_EQ(messages[0].caption, "Error");
  MemoryCanvas canvas(1, 1);
  draw(canvas.dc(), {0, 0, 1, 1}, 1);
  EXPECT_EQ(canvas.pixel(0, 0), kRed);
}

TEST_F(DisplayFailureTest, ShortMemoryWhileDitheringDrawsNothing) {
  setPaletteDisplay(true);
  auto lines = rgbLines({kRed});
  ASSERT_EQ(WinADisplayImg(24, 1, 1, lines.data()), 1);
  // Set only after the prepare has succeeded, so the first allocation made by the draw is the one
  // that fails.
  allocationsLeft = 0;
  MemoryCanvas canvas(2, 2);
  draw(canvas.dc(), {0, 0, 1, 1}, 1);
  EXPECT_TRUE(canvas.untouched());
  EXPECT_TRUE(messages.empty());
}
