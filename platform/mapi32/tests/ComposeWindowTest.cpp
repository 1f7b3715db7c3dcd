// The compose window of MAPI_DIALOG, operated as a user would from a second
// thread while the send call runs it.
#include <gtest/gtest.h>

#include <future>

#include "ComposeIds.h"
#include "MailFiles.h"
#include "MapiTestSupport.h"
#include "ScreenShot.h"

namespace {

// What the second thread saw. Both button flags start as the opposite of what the test expects, so
// a step that did not run cannot pass for a good result.
struct WindowView {
  bool found = false;
  bool sendEnabledEmpty = true;
  bool sendEnabledFilled = false;
  std::string subject, note;
  std::vector<std::string> attachments;
};

HWND waitForComposeWindow() {
  // 400 tries with 25 ms between them give the window about 10 seconds to appear.
  for (int i = 0; i < 400; ++i) {
    HWND window = FindWindowA(MAKEINTATOM(32770), "New Message");
    // The window may exist before it is shown, so a hidden one is not accepted yet.
    if (window && IsWindowVisible(window)) return window;
    Sleep(25);
  }
  return nullptr;
}

std::string text(HWND window, int id) {
  // Starts empty, so a missing control reads as ""; longer text is cut at 511 characters.
  char buffer[512] = "";
  GetDlgItemTextA(window, id, buffer, sizeof buffer);
  return buffer;
}

// Reads the window, fills in To (none: leaves it), edits the note and
// presses Send, or Cancel when send is false.
WindowView operate(const char* to, bool send, const char* screenshot) {
  WindowView view;
  HWND window = waitForComposeWindow();
  if (!window) return view;
  view.found = true;
  view.subject = text(window, IDC_COMPOSE_SUBJECT);
  view.note = text(window, IDC_COMPOSE_NOTE);
  HWND list = GetDlgItem(window, IDC_COMPOSE_ATTACHMENTS);
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char name[260] = "";
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name));
    view.attachments.push_back(name);
  }
  HWND sendButton = GetDlgItem(window, IDOK);
  // Read before To is filled, to show whether the button is off while there is no recipient.
  view.sendEnabledEmpty = IsWindowEnabled(sendButton);
  if (to) {
    SetDlgItemTextA(window, IDC_COMPOSE_TO, to);
    // Read before the note changes, so the state answers to the new recipient alone.
    view.sendEnabledFilled = IsWindowEnabled(sendButton);
    SetDlgItemTextA(window, IDC_COMPOSE_NOTE, (view.note + "Regards").c_str());
  }
  if (screenshot) {
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(200);  // let it paint
    saveWindowShot(window, screenshotPath(screenshot));
  }
  // SendMessage returns after the click is handled, when the window may be gone, so everything is
  // read before it.
  SendMessageA(GetDlgItem(window, send ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
  return view;
}

// The message points into the fixture's own strings and arrays, so these must stay alive and
// unchanged until the send call returns.
class ComposeWindow : public ::testing::Test, public MapiFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loaded());
    rtf = file("tmp00031.RTF", "{\\rtf1 text}");
    tif = file("tmp00032.tif", "II*");
    files[0].lpszPathName = const_cast<char*>(rtf.c_str());
    files[1].lpszPathName = const_cast<char*>(tif.c_str());
    message.lpszSubject = const_cast<char*>("Copy of Scan.bmp");
    message.lpszNoteText = const_cast<char*>("The quick brown fox jumps.\n\n  ");
    // The sentence has 26 characters and two line feeds follow, so the two blanks stand at 28 and
    // 29.
    files[0].nPosition = 28;
    files[1].nPosition = 29;
    message.nFileCount = 2;
    message.lpFiles = files;
    // The program passes one recipient without a name.
    recipient.ulRecipClass = MAPI_TO;
    // With name and address both null the entry is empty and is skipped, so To starts empty.
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
  }

  std::string rtf, tif;
  MapiFileDesc files[2] = {};
  MapiRecipDesc recipient = {};
  MapiMessage message = {};
};

TEST_F(ComposeWindow, SendTakesWhatTheUserTyped) {
  LHANDLE session = 0;
  ASSERT_EQ(logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session), 0u);
  // The send call blocks while the window is open, so the user must be started first.
  auto user = std::async(std::launch::async, operate, "ann@example.org", true,
                         "mapi32_compose.bmp");
  EXPECT_EQ(sendMail(session, 0, &message, MAPI_DIALOG, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
  const WindowView view = user.get();
  ASSERT_TRUE(view.found);
  EXPECT_EQ(view.subject, "Copy of Scan.bmp");
  EXPECT_EQ(view.note, "The quick brown fox jumps.\r\n\r\n");
  EXPECT_EQ(view.attachments, (std::vector<std::string>{"tmp00031.RTF", "tmp00032.tif"}));
  EXPECT_FALSE(view.sendEnabledEmpty);
  EXPECT_TRUE(view.sendEnabledFilled);

  const std::vector<std::string> sent = filesIn(outbox, "*.eml");
  ASSERT_EQ(sent.size(), 1u);
  const MailFile mail = readMailFile(outbox + "\\" + sent[0]);
  EXPECT_EQ(headerValue(mail.headers, "To"), "ann@example.org");
  EXPECT_EQ(headerValue(mail.headers, "Subject"), "Copy of Scan.bmp");
  ASSERT_EQ(mail.parts.size(), 3u);
  EXPECT_EQ(mail.parts[0].body, "The quick brown fox jumps.\r\n\r\nRegards");
  logoff(session, 0, 0, 0);
}

// To is filled in here too, so the abort comes from Cancel and not from a missing recipient.
TEST_F(ComposeWindow, CancelIsTheUsersAbortAndSendsNothing) {
  auto user = std::async(std::launch::async, operate, "ann@example.org", false, nullptr);
  EXPECT_EQ(sendMail(0, 0, &message, MAPI_DIALOG, 0), static_cast<ULONG>(MAPI_USER_ABORT));
  ASSERT_TRUE(user.get().found);
  // The pattern * would also list the . and .. entries of an existing folder, so an empty result
  // means that the outbox folder was not even made.
  EXPECT_TRUE(filesIn(outbox, "*").empty());
}

}  // namespace
