// Notices from a source: queued for the application, its window woken, and
// handed out by the next MSG_PROCESSEVENT, also when the source sends them
// inside the application's own call.
#include <gtest/gtest.h>

#include "TwainTestSupport.h"

using namespace twaintest;

namespace {

// Takes the next message for the window (or the thread) without waiting.
bool nextMessage(HWND window, MSG& message) {
  return PeekMessageA(&message, window, 0, 0, PM_REMOVE) != 0;
}

class EventQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pinned.loaded());
    ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
    ASSERT_EQ(app.open(kSourceA, source), TWRC_SUCCESS);
    MSG stale;
    while (nextMessage(nullptr, stale)) {
    }
  }
  void TearDown() override {
    if (pinned.state() >= 5) app.disable(source);
    app.close(source);
    app.closeDsm();
  }

  // The application's loop: every message goes through MSG_PROCESSEVENT
  // until the source hands out a notice or the time is up.
  TW_UINT16 waitForNotice(TestApp& who, TW_IDENTITY& from, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
      MSG message;
      if (!nextMessage(nullptr, message)) {
        Sleep(5);
        continue;
      }
      TW_UINT16 notice = MSG_NULL;
      if (who.processEvent(from, message, notice) == TWRC_DSEVENT && notice != MSG_NULL)
        return notice;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    return MSG_NULL;
  }

  PinnedSource pinned{kSourceA};
  TestApp app{"Event application"};
  TW_IDENTITY source;
};

}  // namespace

TEST_F(EventQueue, ReadyInsideEnableIsHandedOutAfterIt) {
  ASSERT_EQ(app.enable(source, false), TWRC_SUCCESS);
  EXPECT_EQ(pinned.state(), 6) << "the source sent MSG_XFERREADY inside MSG_ENABLEDS";

  // The window was woken; its message carries the notice out.
  MSG message;
  ASSERT_TRUE(nextMessage(app.window, message));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_NULL));
  TW_UINT16 notice;
  EXPECT_EQ(app.processEvent(source, message, notice), TWRC_DSEVENT);
  EXPECT_EQ(notice, MSG_XFERREADY);
  // Once only: afterwards the source's own answer, TWMessage untouched.
  EXPECT_EQ(app.processEvent(source, message, notice, 0x7777), TWRC_NOTDSEVENT);
  EXPECT_EQ(notice, 0x7777);
}

TEST_F(EventQueue, ReadyLaterArrivesThroughTheMessageLoop) {
  ASSERT_EQ(app.enable(source, true), TWRC_SUCCESS);
  EXPECT_EQ(pinned.state(), 5);
  EXPECT_EQ(waitForNotice(app, source, 5000), MSG_XFERREADY);
  EXPECT_EQ(pinned.state(), 6);
}

TEST_F(EventQueue, NoticesKeepTheirOrder) {
  pinned.send(MSG_CLOSEDSREQ);
  // Sent from inside a triplet the application forwards.
  EXPECT_EQ(app.call(&source, DG_CONTROL, kSendNoticeDat, MSG_CLOSEDSOK, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(waitForNotice(app, source, 2000), MSG_CLOSEDSREQ);
  EXPECT_EQ(waitForNotice(app, source, 2000), MSG_CLOSEDSOK);
  MSG message{};
  TW_UINT16 notice;
  EXPECT_EQ(app.processEvent(source, message, notice), TWRC_NOTDSEVENT);
}

TEST_F(EventQueue, ClosingTheSourceDropsItsNotices) {
  pinned.send(MSG_CLOSEDSREQ);
  ASSERT_EQ(app.close(source), TWRC_SUCCESS);
  ASSERT_EQ(app.open(kSourceA, source), TWRC_SUCCESS);
  MSG message{};
  TW_UINT16 notice;
  EXPECT_EQ(app.processEvent(source, message, notice), TWRC_NOTDSEVENT);
}

TEST_F(EventQueue, NoticeGoesToItsApplicationOnly) {
  PinnedSource otherPinned(kSourceB);
  ASSERT_TRUE(otherPinned.loaded());
  TestApp other("Other event application");
  ASSERT_EQ(other.openDsm(), TWRC_SUCCESS);
  TW_IDENTITY otherSource;
  ASSERT_EQ(other.open(kSourceB, otherSource), TWRC_SUCCESS);

  pinned.send(MSG_XFERREADY);
  MSG message{};
  TW_UINT16 notice;
  EXPECT_EQ(other.processEvent(otherSource, message, notice), TWRC_NOTDSEVENT);
  // The other application cannot reach the first one's source either.
  EXPECT_EQ(other.processEvent(source, message, notice), TWRC_FAILURE);
  EXPECT_EQ(other.condition(), TWCC_BADDEST);
  EXPECT_EQ(app.processEvent(source, message, notice), TWRC_DSEVENT);
  EXPECT_EQ(notice, MSG_XFERREADY);

  EXPECT_EQ(other.close(otherSource), TWRC_SUCCESS);
  EXPECT_EQ(other.closeDsm(), TWRC_SUCCESS);
}

TEST(EventQueueWithoutWindow, WakesTheApplicationsThread) {
  PinnedSource pinned(kSourceA);
  ASSERT_TRUE(pinned.loaded());
  TestApp app("Windowless application", false);
  ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
  TW_IDENTITY source;
  ASSERT_EQ(app.open(kSourceA, source), TWRC_SUCCESS);
  MSG message;
  while (nextMessage(nullptr, message)) {
  }
  ASSERT_EQ(app.enable(source, false), TWRC_SUCCESS);
  ASSERT_TRUE(nextMessage(nullptr, message));
  EXPECT_EQ(message.hwnd, nullptr);
  TW_UINT16 notice;
  EXPECT_EQ(app.processEvent(source, message, notice), TWRC_DSEVENT);
  EXPECT_EQ(notice, MSG_XFERREADY);
  EXPECT_EQ(app.disable(source), TWRC_SUCCESS);
  EXPECT_EQ(app.close(source), TWRC_SUCCESS);
  EXPECT_EQ(app.closeDsm(), TWRC_SUCCESS);
}

TEST(EventQueueNotices, FromUnknownPlacesAreRefused) {
  HMODULE module = LoadLibraryA("TWAIN_32.DLL");
  ASSERT_TRUE(module);
  auto dsm =
      reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(module, "DSM_Entry")));
  TW_IDENTITY from = productIdentity("Stray source");
  TW_IDENTITY to = productIdentity("Nobody");
  to.Id = 0x7fff0000;
  EXPECT_EQ(dsm(&from, &to, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr), TWRC_FAILURE);

  // A session without that source open, and a message that is no notice.
  TestApp app("Notice target");
  ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
  EXPECT_EQ(dsm(&from, &app.identity, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr),
            TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_BADDEST);
  EXPECT_EQ(dsm(&from, &app.identity, DG_CONTROL, DAT_NULL, MSG_OPENDS, nullptr), TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_BADPROTOCOL);
  EXPECT_EQ(app.closeDsm(), TWRC_SUCCESS);
  FreeLibrary(module);
}
