// The pieces of a MIME file that must come out exactly: the note without
// the attachments' places, header text that cannot break the header, and
// quoted-printable lines.
#include <gtest/gtest.h>

#include "MimeMessage.h"
#include "OutgoingMessage.h"

namespace {

TEST(MimeMessage, NoteLosesTheCharactersThatMarkAttachments) {
  struct Case {
    const char* note;
    std::vector<ULONG> positions;
    const char* body;
  } cases[] = {
      {"abc\n\n  ", {5, 6}, "abc\r\n\r\n"},
      {" ", {0}, ""},
      {"no files", {}, "no files"},
      {"kept", {static_cast<ULONG>(-1)}, "kept"},  // no place given
      {"line\r\nnext", {}, "line\r\nnext"},
  };
  // In the first case the blanks at 5 and 6 go and each line feed becomes CRLF.
  for (const Case& c : cases) {
    std::vector<MapiFileDesc> files(c.positions.size());
    for (size_t i = 0; i < files.size(); ++i) files[i].nPosition = c.positions[i];
    MapiMessage message = {};
    message.nFileCount = static_cast<ULONG>(files.size());
    // A message without files passes a null array with a count of zero.
    message.lpFiles = files.empty() ? nullptr : files.data();
    EXPECT_EQ(mapi::noteWithoutPlaces(c.note, message), c.body) << c.note;
  }
}

TEST(MimeMessage, HeaderTextStaysOnOneLineAndInAscii) {
  EXPECT_EQ(mapi::headerText("Scan 1"), "Scan 1");
  // A line break in a subject cannot add a header.
  EXPECT_EQ(mapi::headerText("Hi\r\nBcc: someone@example.org"), "Hi  Bcc: someone@example.org");
  // The literal is split because e is a hex digit and would be read as part of \xdf. The five
  // bytes become eight base64 characters, the = included.
  EXPECT_EQ(mapi::headerText("Gr\xfc\xdf" "e"), "=?windows-1252?B?R3L832U=?=");
}

TEST(MimeMessage, AddressListsKeepAddressesAndEncodeNames) {
  EXPECT_EQ(mapi::recipientText("Ann Smith", "SMTP:ann@example.org"),
            "\"Ann Smith\" <ann@example.org>");
  EXPECT_EQ(mapi::recipientText(nullptr, "bob@example.org"), "bob@example.org");
  EXPECT_EQ(mapi::recipientText("bob@example.org", nullptr), "bob@example.org");
  // Semicolons and commas both separate, and the blanks around them are evened out to ", ".
  EXPECT_EQ(mapi::addressListText("a@example.org; b@example.org ,c@example.org"),
            "a@example.org, b@example.org, c@example.org");
  // The encoded name loses its quotes, and the address stays as it is.
  EXPECT_EQ(mapi::addressListText("\"J\xfcrgen\" <j@example.org>"),
            "=?windows-1252?B?SvxyZ2Vu?= <j@example.org>");
  // A comma inside quotes does not split the entry.
  EXPECT_EQ(mapi::addressListText("\"Smith, Ann\" <ann@example.org>"),
            "\"Smith, Ann\" <ann@example.org>");
}

TEST(MimeMessage, QuotedPrintableLines) {
  EXPECT_EQ(mapi::quotedPrintable("plain text\r\nnext"), "plain text\r\nnext");
  EXPECT_EQ(mapi::quotedPrintable("a=b \xfc"), "a=3Db =FC");
  // A blank at the end of a line may be lost on the way, so it is written as =20.
  EXPECT_EQ(mapi::quotedPrintable("end \r\n"), "end=20\r\n");
  const std::string longLine(100, 'x');
  const std::string encoded = mapi::quotedPrintable(longLine);
  // 75 characters and the = make 76, the longest line quoted-printable allows; the other 25
  // follow.
  EXPECT_EQ(encoded, std::string(75, 'x') + "=\r\n" + std::string(25, 'x'));
}

}  // namespace
