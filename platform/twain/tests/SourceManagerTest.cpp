// The source manager as an application sees it: loading by name, sessions
// and Ids, finding the sources, the default, open and close, forwarding and
// its own condition code.
#include <gtest/gtest.h>

#include <algorithm>

#include "SelectSourceIds.h"
#include "TwainTestSupport.h"

using namespace twaintest;

namespace {

// Exercises the manager through TestApp objects that each play one application, checking every
// failure by its return code and then by the condition code read right after it. Listing walks
// MSG_GETFIRST and MSG_GETNEXT until something other than success comes back, and the tests find
// their two sources in the result by product name. Tests that open a source also look at the other
// end, through a PinnedSource that reports the source's state and the triplets it received. A
// session has to be opened first and its sources closed before it can be closed, and several tests
// check that order by breaking it.
std::vector<TW_IDENTITY> listSources(TestApp& app) {
  std::vector<TW_IDENTITY> found;
  TW_IDENTITY source{};
  for (TW_UINT16 rc = app.identityCall(MSG_GETFIRST, source); rc == TWRC_SUCCESS;
       rc = app.identityCall(MSG_GETNEXT, source))
    found.push_back(source);
  return found;
}

// Returns -1 when the product is not listed, so callers check for 0 or more before they use the
// index.
int indexOf(const std::vector<TW_IDENTITY>& sources, const char* product) {
  for (size_t i = 0; i < sources.size(); ++i)
    if (name(sources[i]) == product) return static_cast<int>(i);
  return -1;
}

}  // namespace

TEST(SourceManager, IsOursWhenLoadedByName) {
  TestApp app("Loader");
  ASSERT_TRUE(app.loaded());
  HMODULE module = GetModuleHandleA("TWAIN_32.DLL");
  char path[MAX_PATH] = "";
  GetModuleFileNameA(module, path, MAX_PATH);
  EXPECT_STRCASEEQ(path, (windowsFolder() + "\\system32\\TWAIN_32.DLL").c_str());
  // Our select dialog is in it (Wine's own manager has none of ours).
  EXPECT_TRUE(FindResourceA(module, MAKEINTRESOURCEA(IDD_SELECTSOURCE), RT_DIALOG));
  // Ordinal 1 has to be the same function, because a source may look the entry up by number, as
  // the test source does for its notices.
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), GetProcAddress(module, "DSM_Entry"));
}

TEST(SourceManager, SessionGivesEachApplicationAStableId) {
  TestApp first("First application"), second("Second application");
  ASSERT_EQ(first.openDsm(), TWRC_SUCCESS);
  ASSERT_EQ(second.openDsm(), TWRC_SUCCESS);
  // Kept aside because the record's own Id is set to 0 further down and must come back as this
  // value.
  const TW_UINT32 firstId = first.identity.Id, secondId = second.identity.Id;
  EXPECT_NE(firstId, 0u);
  EXPECT_NE(secondId, 0u);
  EXPECT_NE(firstId, secondId);

  // Opening twice is out of sequence; closing and reopening keeps the Id,
  // even when the application's record was cleared meanwhile.
  EXPECT_EQ(first.openDsm(), TWRC_FAILURE);
  EXPECT_EQ(first.condition(), TWCC_SEQERROR);
  EXPECT_EQ(first.closeDsm(), TWRC_SUCCESS);
  // With the Id wiped, the manager has to recognise the application by the rest of its record.
  first.identity.Id = 0;
  ASSERT_EQ(first.openDsm(), TWRC_SUCCESS);
  EXPECT_EQ(first.identity.Id, firstId);

  EXPECT_EQ(first.closeDsm(), TWRC_SUCCESS);
  EXPECT_EQ(second.closeDsm(), TWRC_SUCCESS);
  // No session is left at this point, yet the reason for the failure must still be readable.
  EXPECT_EQ(second.closeDsm(), TWRC_FAILURE);
  EXPECT_EQ(second.condition(), TWCC_SEQERROR);
}

TEST(SourceManager, CallsWithoutSessionFailOutOfSequence) {
  TestApp app("No session");
  TW_IDENTITY source{};
  EXPECT_EQ(app.identityCall(MSG_GETFIRST, source), TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_SEQERROR);
  EXPECT_EQ(app.condition(), TWCC_SUCCESS);  // read once, then cleared
}

TEST(SourceManager, ListsSourcesBelowTwain32InStableOrder) {
  TestApp app("Lister");
  ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
  const auto sources = listSources(app);
  const int a = indexOf(sources, kSourceA), b = indexOf(sources, kSourceB);
  ASSERT_GE(a, 0) << "the source in twain_32\\testsource";
  ASSERT_GE(b, 0) << "the source a folder deeper";
  EXPECT_LT(a, b) << "a folder's files come before its subfolders";
  EXPECT_STREQ(sources[a].Manufacturer, "Kest tests");
  EXPECT_NE(sources[a].Id, 0u);
  EXPECT_NE(sources[a].Id, sources[b].Id);
  // Applications and sources must not share an Id either, as both appear as origin or destination
  // of a call.
  EXPECT_NE(sources[a].Id, app.identity.Id);

  // A second listing gives the same sources with the same Ids.
  const auto again = listSources(app);
  ASSERT_EQ(again.size(), sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(name(again[i]), name(sources[i]));
    EXPECT_EQ(again[i].Id, sources[i].Id);
  }
  TW_IDENTITY past{};
  // The listing above already ran to its end, so asking once more must give the end of the list
  // again and not start over.
  EXPECT_EQ(app.identityCall(MSG_GETNEXT, past), TWRC_ENDOFLIST);
  EXPECT_EQ(app.closeDsm(), TWRC_SUCCESS);
}

TEST(SourceManager, DefaultIsTheRememberedChoiceElseTheFirstListed) {
  DefaultSourceGuard guard;
  TestApp app("Default seeker");
  ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
  const auto sources = listSources(app);
  ASSERT_FALSE(sources.empty());

  TW_IDENTITY chosen{};
  ASSERT_EQ(app.identityCall(MSG_GETDEFAULT, chosen), TWRC_SUCCESS);
  // Holds only while no choice is remembered, so the guard is created before anything asks for the
  // default.
  EXPECT_EQ(name(chosen), name(sources.front()));
  EXPECT_EQ(chosen.Id, sources.front().Id);

  DefaultSourceGuard::remember(sourcePath(kSourceB));
  ASSERT_EQ(app.identityCall(MSG_GETDEFAULT, chosen), TWRC_SUCCESS);
  EXPECT_EQ(name(chosen), kSourceB);
  // An empty identity opens the default source.
  TW_IDENTITY opened{};
  ASSERT_EQ(app.identityCall(MSG_OPENDS, opened), TWRC_SUCCESS);
  EXPECT_EQ(name(opened), kSourceB);
  EXPECT_EQ(app.close(opened), TWRC_SUCCESS);

  // A remembered source that is gone no longer counts.
  DefaultSourceGuard::remember(windowsFolder() + "\\twain_32\\gone\\Gone.ds");
  // The remembered path names no existing file, so the answer falls back to the first source
  // listed, as it did before any choice was made.
  ASSERT_EQ(app.identityCall(MSG_GETDEFAULT, chosen), TWRC_SUCCESS);
  EXPECT_EQ(name(chosen), name(sources.front()));
  EXPECT_EQ(app.closeDsm(), TWRC_SUCCESS);
}

TEST(SourceManager, OpensAndClosesASourceByName) {
  PinnedSource pinned(kSourceA);
  ASSERT_TRUE(pinned.loaded());
  TestApp app("Opener");
  ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
  // Drops whatever was recorded earlier, so that the triplets read below come from this open
  // alone.
  pinned.clear();

  TW_IDENTITY source;
  ASSERT_EQ(app.open(kSourceA, source), TWRC_SUCCESS);
  EXPECT_EQ(name(source), kSourceA);
  EXPECT_NE(source.Id, 0u);
  EXPECT_EQ(pinned.state(), 4);
  auto seen = pinned.triplets();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().originId, app.identity.Id);
  // Only the last triplet is checked, because identity queries may come before the MSG_OPENDS
  // itself.
  EXPECT_EQ(seen.back().msg, MSG_OPENDS);

  // The same source twice, a source that is not there, and closing the
  // source manager under an open source are refused.
  TW_IDENTITY twice;
  EXPECT_EQ(app.open(kSourceA, twice), TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_SEQERROR);
  TW_IDENTITY missing;
  EXPECT_EQ(app.open("No such source", missing), TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_NODS);
  // The first source is still open here, and the refusal must leave the session usable for the
  // close that follows.
  EXPECT_EQ(app.closeDsm(), TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_SEQERROR);

  EXPECT_EQ(app.close(source), TWRC_SUCCESS);
  EXPECT_EQ(pinned.state(), 3);
  // Once closed, the source counts as not open, so the second close reports TWCC_NODS and not a
  // sequence error.
  EXPECT_EQ(app.close(source), TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_NODS);
  EXPECT_EQ(app.closeDsm(), TWRC_SUCCESS);
}

TEST(SourceManager, FailedOpenPassesOnTheSourcesReason) {
  PinnedSource pinned(kSourceA);
  ASSERT_TRUE(pinned.loaded());
  TestApp app("Refused");
  ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
  pinned.refuseOpen(TWCC_MAXCONNECTIONS);
  TW_IDENTITY source;
  EXPECT_EQ(app.open(kSourceA, source), TWRC_FAILURE);
  // The refusal is a global in the source and stays until it is reset, so it is lifted before the
  // checks that follow.
  pinned.refuseOpen(TWCC_SUCCESS);
  // The open failed, so the application has no source to ask. The manager must have fetched the
  // source's code and must answer with it as its own.
  EXPECT_EQ(app.condition(), TWCC_MAXCONNECTIONS);
  // Not kept open: the session closes.
  EXPECT_EQ(app.closeDsm(), TWRC_SUCCESS);
}

TEST(SourceManager, ForwardsOtherTripletsToTheOpenSource) {
  PinnedSource pinned(kSourceA);
  ASSERT_TRUE(pinned.loaded());
  TestApp app("Forwarder");
  ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
  TW_IDENTITY source;
  ASSERT_EQ(app.open(kSourceA, source), TWRC_SUCCESS);
  pinned.clear();

  // One forwarded triplet and the return code expected from the source. The matching data pointer
  // is in the data array at the same index.
  struct Case {
    TW_UINT32 group;
    TW_UINT16 dat, msg;
    TW_UINT16 rc;
  };
  TW_CAPABILITY cap{ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
  TW_IMAGELAYOUT layout{};
  TW_SETUPMEMXFER setup{};
  TW_MEMREF data[] = {&cap, &layout, &setup, &cap};
  const Case cases[] = {
      {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, TWRC_SUCCESS},
      {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, TWRC_SUCCESS},
      {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, TWRC_SUCCESS},
      {DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, TWRC_FAILURE},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(app.call(&source, cases[i].group, cases[i].dat, cases[i].msg, data[i]), cases[i].rc)
        << "case " << i;
  // Case 0 filled the container, and the application owns what a successful get returns. The last
  // case reuses cap but is refused before the container is touched.
  if (cap.hContainer) GlobalFree(cap.hContainer);
  const auto seen = pinned.triplets();
  // An exact count also shows that the manager slipped no calls of its own in between.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].originId, app.identity.Id);
    EXPECT_EQ(seen[i].group, cases[i].group);
    EXPECT_EQ(seen[i].dat, cases[i].dat);
    EXPECT_EQ(seen[i].msg, cases[i].msg);
  }
  // Status with the source as destination is the source's; ours stays clear.
  EXPECT_EQ(app.condition(&source), TWCC_BADPROTOCOL);
  EXPECT_EQ(app.condition(), TWCC_SUCCESS);

  // An unknown destination, or none, is the source manager's failure.
  TW_IDENTITY stranger = source;
  // Everything but the Id still matches the open source, so the refusal shows that a destination
  // is found by its Id.
  stranger.Id += 1000;
  EXPECT_EQ(app.call(&stranger, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_BADDEST);
  EXPECT_EQ(app.call(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_BADDEST);
  // Four forwarded cases and one status call make 5. The two calls with a bad destination must not
  // have reached the source.
  EXPECT_EQ(pinned.triplets().size(), std::size(cases) + 1) << "only the status went on";

  EXPECT_EQ(app.close(source), TWRC_SUCCESS);
  EXPECT_EQ(app.closeDsm(), TWRC_SUCCESS);
}

TEST(SourceManager, UnknownMessagesAreBadProtocol) {
  TestApp app("Protocol");
  ASSERT_EQ(app.openDsm(), TWRC_SUCCESS);
  TW_IDENTITY source{};
  HWND none = nullptr;
  const struct {
    TW_UINT16 dat, msg;
    TW_MEMREF data;
  } cases[] = {
      {DAT_IDENTITY, MSG_SET, &source},
      {DAT_IDENTITY, MSG_GET, &source},  // the manager's own identity is not asked for
      {DAT_PARENT, MSG_GET, &none},
  };
  // The condition is read after each call, so one case cannot pass on a code left by the one
  // before.
  for (const auto& c : cases) {
    EXPECT_EQ(app.call(nullptr, DG_CONTROL, c.dat, c.msg, c.data), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_BADPROTOCOL) << c.dat << "/" << c.msg;
  }
  // The message is a known one, so the missing record is reported as a bad value and not as bad
  // protocol.
  EXPECT_EQ(app.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, nullptr), TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_BADVALUE);
  EXPECT_EQ(app.closeDsm(), TWRC_SUCCESS);
}
