// Simple MAPI as the desktop program uses it: logon, sends with and
// without attachments, the standard message in the outbox, and the
// failures it reports.
#include <gtest/gtest.h>

#include "MailFiles.h"
#include "MapiTestSupport.h"

namespace {

class SimpleMapi : public ::testing::Test, public MapiFixture {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test calls through a null
  // pointer.
  void SetUp() override { ASSERT_TRUE(loaded()); }

  LHANDLE logOn() {
    LHANDLE session = 0;
    // EXPECT and not ASSERT, since ASSERT returns without a value and this method must return one.
    EXPECT_EQ(logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session), static_cast<ULONG>(SUCCESS_SUCCESS));
    return session;
  }
};

TEST_F(SimpleMapi, LogonGivesASessionUntilLogoff) {
  const LHANDLE first = logOn();
  const LHANDLE second = logOn();
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(logoff(first, 0, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
  // The first logoff took the handle out, so the second no longer finds it.
  EXPECT_EQ(logoff(first, 0, 0, 0), static_cast<ULONG>(MAPI_E_INVALID_SESSION));
  MapiMessage message = {};
  // The empty message would fail for want of a recipient, but the session is checked first.
  EXPECT_EQ(sendMail(first, 0, &message, 0, 0), static_cast<ULONG>(MAPI_E_INVALID_SESSION));
  EXPECT_EQ(logoff(second, 0, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
  // The log gives null pointers as null, the session pointer by its label, and MAPI_LOGON_UI as 1.
  EXPECT_EQ(loggedCalls().front(), "MAPILogon(null, null, null, 1, 0, session)");
}

TEST_F(SimpleMapi, RefusedLogonGivesNoSession) {
  // The number limits the failure to the first logon, as the last line of the test shows.
  SetEnvironmentVariableA("MAPI32_FAIL", "MAPILogon:1");
  // Not zero, to show that the refused call clears it.
  LHANDLE session = 99;
  EXPECT_EQ(logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session),
            static_cast<ULONG>(MAPI_E_LOGIN_FAILURE));
  EXPECT_EQ(session, 0u);
  EXPECT_NE(logOn(), 0u);  // the next one is let through
}

TEST_F(SimpleMapi, SentMessageIsAStandardMimeFileInTheOutbox) {
  const std::string rtf = file("tmp00012.RTF", "{\\rtf1 The quick brown fox.\\par}");
  // The length is given because the text holds zero bytes, at which the string would otherwise
  // end.
  std::string tiff("II*\0\x08\0\0\0", 8);
  // 7 has no factor in common with 256, so the first 256 steps give every byte value once, CR, LF
  // and zero among them; an encoding that changes one of them shows up.
  for (int i = 0; i < 300; ++i) tiff += static_cast<char>(i * 7);
  const std::string tif = file("tmp00013.tif", tiff);

  MapiRecipDesc recipients[2] = {};
  recipients[0].ulRecipClass = MAPI_TO;
  recipients[0].lpszName = const_cast<char*>("Ann Smith");
  // The "SMTP:" prefix must not reach the To header.
  recipients[0].lpszAddress = const_cast<char*>("SMTP:ann@example.org");
  recipients[1].ulRecipClass = MAPI_CC;
  // No name, so the Cc header holds the bare address.
  recipients[1].lpszAddress = const_cast<char*>("bob@example.org");
  MapiFileDesc files[2] = {};
  // The blanks after "abc" and two line feeds stand at 5 and 6.
  files[0].nPosition = 5;
  files[0].lpszPathName = const_cast<char*>(rtf.c_str());
  files[1].nPosition = 6;
  files[1].lpszPathName = const_cast<char*>(tif.c_str());
  MapiMessage message = {};
  message.lpszSubject = const_cast<char*>("Scan 7");
  message.lpszNoteText = const_cast<char*>("abc\n\n  ");
  message.nRecipCount = 2;
  message.lpRecips = recipients;
  message.nFileCount = 2;
  message.lpFiles = files;

  const LHANDLE session = logOn();
  ASSERT_EQ(sendMail(session, 0, &message, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));

  const std::vector<std::string> sent = filesIn(outbox, "*.eml");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(filesIn(outbox, "*.tmp").empty());
  const MailFile mail = readMailFile(outbox + "\\" + sent[0]);
  EXPECT_EQ(headerValue(mail.headers, "From"), "Kest Desk <desk@kest.example>");
  EXPECT_EQ(headerValue(mail.headers, "To"), "\"Ann Smith\" <ann@example.org>");
  EXPECT_EQ(headerValue(mail.headers, "Cc"), "bob@example.org");
  EXPECT_EQ(headerValue(mail.headers, "Subject"), "Scan 7");
  EXPECT_EQ(headerValue(mail.headers, "MIME-Version"), "1.0");
  const std::string date = headerValue(mail.headers, "Date");
  EXPECT_EQ(date.size(), 31u) << date;  // "Thu, 17 Dec 2026 09:40:00 +0000"
  EXPECT_EQ(date.substr(date.size() - 5), "+0000");
  const std::string id = headerValue(mail.headers, "Message-ID");
  EXPECT_EQ(id.front(), '<');
  // The domain comes from the From setting written by the fixture.
  EXPECT_NE(id.find("@kest.example>"), std::string::npos) << id;
  // Only the start is compared, because the boundary is made from the message name and differs
  // each time.
  EXPECT_EQ(headerValue(mail.headers, "Content-Type").rfind("multipart/mixed; boundary=", 0), 0u);

  // The note comes first, then the files in the order of lpFiles.
  ASSERT_EQ(mail.parts.size(), 3u);
  EXPECT_EQ(headerValue(mail.parts[0].headers, "Content-Type"), "text/plain; charset=windows-1252");
  EXPECT_EQ(mail.parts[0].body, "abc\r\n\r\n");
  EXPECT_EQ(headerValue(mail.parts[1].headers, "Content-Type"),
            "application/rtf; name=\"tmp00012.RTF\"");
  EXPECT_EQ(headerValue(mail.parts[1].headers, "Content-Disposition"),
            "attachment; filename=\"tmp00012.RTF\"");
  EXPECT_EQ(mail.parts[1].body, "{\\rtf1 The quick brown fox.\\par}");
  EXPECT_EQ(headerValue(mail.parts[2].headers, "Content-Type"), "image/tiff; name=\"tmp00013.tif\"");
  EXPECT_EQ(mail.parts[2].body, tiff);

  // The session stays open for the next message, which gets a file of its own.
  message.nFileCount = 0;
  ASSERT_EQ(sendMail(session, 0, &message, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
  EXPECT_EQ(filesIn(outbox, "*.eml").size(), 2u);
  const std::vector<std::string> calls = loggedCalls();
  // One logon serves both sends: a call with an open session does not log on again.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.rfind("MAPILogon(", 0) == 0; }),
            1);
}

TEST_F(SimpleMapi, FailuresWriteNothing) {
  MapiRecipDesc to = {};
  to.ulRecipClass = MAPI_TO;
  to.lpszAddress = const_cast<char*>("ann@example.org");
  MapiFileDesc missing = {};
  missing.nPosition = static_cast<ULONG>(-1);
  const std::string gone = folder.file("gone.tif");
  missing.lpszPathName = const_cast<char*>(gone.c_str());
  MapiMessage message = {};
  message.lpszSubject = const_cast<char*>("Subject");

  // No recipient and no window to ask for one.
  EXPECT_EQ(sendMail(0, 0, &message, 0, 0), static_cast<ULONG>(MAPI_E_UNKNOWN_RECIPIENT));
  message.nRecipCount = 1;
  message.lpRecips = &to;
  message.nFileCount = 1;
  message.lpFiles = &missing;
  EXPECT_EQ(sendMail(0, 0, &message, 0, 0), static_cast<ULONG>(MAPI_E_ATTACHMENT_NOT_FOUND));
  // With session 0 the session check is passed over, so the null message itself is reported.
  EXPECT_EQ(sendMail(0, 0, nullptr, 0, 0), static_cast<ULONG>(MAPI_E_INVALID_MESSAGE));
  // An existing folder would list . and .. here, so none of these failures got as far as making
  // the outbox.
  EXPECT_TRUE(filesIn(outbox, "*").empty());

  // An outbox that cannot be written: a file stands where the folder would.
  message.nFileCount = 0;
  file("blocked", "not a folder");
  WritePrivateProfileStringA("Settings", "Outbox", folder.file("blocked").c_str(), settings.c_str());
  EXPECT_EQ(sendMail(0, 0, &message, 0, 0), static_cast<ULONG>(MAPI_E_FAILURE));

  SetEnvironmentVariableA("MAPI32_FAIL", "MAPISendMail");
  // Set back to a usable outbox, so that the next failure can only come from MAPI32_FAIL.
  WritePrivateProfileStringA("Settings", "Outbox", outbox.c_str(), settings.c_str());
  EXPECT_EQ(sendMail(0, 0, &message, 0, 0), static_cast<ULONG>(MAPI_E_FAILURE));
  EXPECT_TRUE(filesIn(outbox, "*").empty());
}

TEST_F(SimpleMapi, HeadersCannotBeInjectedAndNamesAreEncoded) {
  MapiRecipDesc to = {};
  to.ulRecipClass = MAPI_TO;
  // \xfc needs no split here, because r is not a hex digit.
  to.lpszName = const_cast<char*>("J\xfcrgen");
  to.lpszAddress = const_cast<char*>("j@example.org");
  MapiMessage message = {};
  message.lpszSubject = const_cast<char*>("Hello\r\nBcc: everyone@example.org");
  message.lpszNoteText = const_cast<char*>("Gr\xfc\xdf" "e");
  message.nRecipCount = 1;
  message.lpRecips = &to;
  ASSERT_EQ(sendMail(0, 0, &message, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
  const std::vector<std::string> sent = filesIn(outbox, "*.eml");
  ASSERT_EQ(sent.size(), 1u);
  const MailFile mail = readMailFile(outbox + "\\" + sent[0]);
  // An injected line would be found here, as headerValue compares at each line start.
  EXPECT_EQ(headerValue(mail.headers, "Bcc"), "(none)");
  // CR and LF each became a blank, hence two.
  EXPECT_EQ(headerValue(mail.headers, "Subject"), "Hello  Bcc: everyone@example.org");
  // recipientText quoted the name; the header holds the encoded word without the quotes.
  EXPECT_EQ(headerValue(mail.headers, "To"), "=?windows-1252?B?SvxyZ2Vu?= <j@example.org>");
  // Without files the message is still multipart, with the note as its only part.
  ASSERT_EQ(mail.parts.size(), 1u);
  EXPECT_EQ(mail.parts[0].body, "Gr\xfc\xdf" "e");
}

}  // namespace
