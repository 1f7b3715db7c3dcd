// Every triplet of the source in every state: return code, condition code
// and the state after.
#include <cstring>

#include "DataSourceFixture.h"

namespace {

const uint32_t ALL = 0;  // served in every state

// One triplet with the range of states that serves it and the outcome on either side of that
// range. The state numbers go up in hundreds, from 300 for a closed source to 600 for one that is
// ready to transfer.
struct Row {
  const char* name;
  TW_UINT32 dg;
  TW_UINT16 dat, msg;
  uint32_t low, high;      // states that serve it (ALL: every state)
  TW_UINT16 served;        // result when served
  uint32_t stateAfter;     // 0: unchanged
  TW_UINT16 refusedCode;   // condition code outside the served states
  TW_UINT16 servedCode = TWCC_SUCCESS;  // condition code when served
};

// The range 0xFFFF to 0xFFFF matches none of the tested states, so those rows are refused
// everywhere. ENABLEDS ends in 600 because the zeroed structure asks for no user interface and the
// double then reports an image at once. ENDXFER falls to 500 because the default pending count is
// 0.
const Row rows[] = {
    {"IDENTITY GET", DG_CONTROL, DAT_IDENTITY, MSG_GET, ALL, ALL, TWRC_SUCCESS, 0, 0},
    {"IDENTITY OPENDS", DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, 300, 300, TWRC_SUCCESS, 400, TWCC_SEQERROR},
    {"IDENTITY CLOSEDS", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, 400, 600, TWRC_SUCCESS, 300, TWCC_SEQERROR},
    {"ENABLEDS no UI", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, 400, 400, TWRC_SUCCESS, 600, TWCC_SEQERROR},
    {"DISABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, 500, 600, TWRC_SUCCESS, 400, TWCC_SEQERROR},
    {"PENDINGXFERS GET", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, 400, 600, TWRC_SUCCESS, 0, TWCC_SEQERROR},
    {"PENDINGXFERS ENDXFER", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, 600, 600, TWRC_SUCCESS, 500, TWCC_SEQERROR},
    {"PENDINGXFERS RESET", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, 600, 600, TWRC_SUCCESS, 500, TWCC_SEQERROR},
    {"SETUPMEMXFER GET", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, 400, 600, TWRC_SUCCESS, 0, TWCC_SEQERROR},
    {"SETUPMEMXFER SET", DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, 400, 600, TWRC_SUCCESS, 0, TWCC_SEQERROR},
    {"SETUPFILEXFER GET", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, 400, 600, TWRC_SUCCESS, 0, TWCC_SEQERROR},
    {"SETUPFILEXFER SET", DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, 400, 600, TWRC_SUCCESS, 0, TWCC_SEQERROR},
    {"XFERGROUP GET", DG_CONTROL, DAT_XFERGROUP, MSG_GET, 400, 600, TWRC_SUCCESS, 0, TWCC_SEQERROR},
    {"IMAGEINFO GET", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, 600, 600, TWRC_SUCCESS, 0, TWCC_SEQERROR},
    {"IMAGENATIVEXFER GET", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, 600, 600, TWRC_XFERDONE, 0, TWCC_SEQERROR},
    {"IMAGEMEMXFER GET", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, 600, 600, TWRC_XFERDONE, 0, TWCC_SEQERROR},
    {"IMAGEFILEXFER GET", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, 600, 600, TWRC_XFERDONE, 0, TWCC_SEQERROR},
    {"IMAGELAYOUT GET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, ALL, ALL, TWRC_SUCCESS, 0, 0},
    {"IMAGELAYOUT SET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, 400, 400, TWRC_SUCCESS, 0, TWCC_BADVALUE},
    {"IMAGELAYOUT RESET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, 400, 400, TWRC_SUCCESS, 0, TWCC_BADPROTOCOL},
    {"CAPABILITY GET", DG_CONTROL, DAT_CAPABILITY, MSG_GET, ALL, ALL, TWRC_SUCCESS, 0, 0},
    {"SETUPFILEXFER GETCURRENT", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETCURRENT, 400, 600, TWRC_FAILURE, 0,
     TWCC_SEQERROR, TWCC_BADPROTOCOL},
    {"unknown DAT", DG_CONTROL, 0x0040, MSG_GET, 0xFFFF, 0xFFFF, 0, 0, TWCC_BADPROTOCOL},
    {"unknown data group", 0x0100, DAT_IDENTITY, MSG_GET, 0xFFFF, 0xFFFF, 0, 0, TWCC_BADPROTOCOL},
    {"DISABLEDS unknown MSG", DG_CONTROL, DAT_USERINTERFACE, MSG_GET, 0xFFFF, 0xFFFF, 0, 0, TWCC_BADPROTOCOL},
};

// Room for whatever a triplet writes.
union AnyData {
  TW_IDENTITY identity;
  TW_USERINTERFACE ui;
  TW_PENDINGXFERS pending;
  TW_SETUPMEMXFER mem;
  TW_SETUPFILEXFER file;
  TW_IMAGEINFO info;
  TW_IMAGELAYOUT layout;
  TW_IMAGEMEMXFER memXfer;
  TW_CAPABILITY cap;
  TW_UINT16 group;
  HGLOBAL native;
  // Sets a lower limit on the size of the union, so the buffer has room to spare for the small
  // structures.
  uint8_t bytes[512];
};

}  // namespace

TEST_F(DataSourceTest, EveryTripletInEveryState) {
  for (const Row& row : rows) {
    for (uint32_t state : {300u, 400u, 500u, 600u}) {
      SCOPED_TRACE(testing::Message() << row.name << " in state " << state);
      // Each combination starts afresh, so a row that opens or closes the source has no effect on
      // the next one.
      enterState(state);
      AnyData data{};
      if (row.dat == DAT_CAPABILITY) data.cap = TW_CAPABILITY{ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
      // Gives the frame a real area of 2 by 3 inches, so that the state decides the result and not
      // an empty frame.
      if (row.dat == DAT_IMAGELAYOUT && row.msg == MSG_SET) {
        data.layout.Frame.Right.Whole = 2;
        data.layout.Frame.Bottom.Whole = 3;
      }
      const bool served = row.low == ALL || (state >= row.low && state <= row.high);
      const TW_UINT16 rc = call(row.dg, row.dat, row.msg, &data);
      if (served) {
        EXPECT_EQ(rc, row.served);
        // A stateAfter of 0 stands for the state the row started in.
        EXPECT_EQ(sourceState, row.stateAfter ? row.stateAfter : state);
        EXPECT_EQ(status(), row.servedCode);
      } else {
        EXPECT_EQ(rc, TWRC_FAILURE);
        EXPECT_EQ(sourceState, state);
        EXPECT_EQ(status(), row.refusedCode);
        // DAT_STATUS reports a code once.
        EXPECT_EQ(status(), TWCC_SUCCESS);
      }
      // The source allocated this container for the caller. Reading it checks its type and frees
      // it.
      if (row.dat == DAT_CAPABILITY && rc == TWRC_SUCCESS) readEnumeration(data.cap);
    }
  }
}

TEST_F(DataSourceTest, AnotherApplicationIsRefusedQuietly) {
  enterState(STATE_6);
  TW_IDENTITY other = app;
  // Differs from the connected application, whose Id is 17, in nothing but this number.
  other.Id = 99;
  for (TW_UINT16 msg : {MSG_GET, MSG_PROCESSEVENT}) {
    // One structure serves as the buffer for both messages, and its start value shows whether the
    // refused call wrote to the message field.
    TW_EVENT event{nullptr, 0x1234};
    EXPECT_EQ(DS_Entry(&other, DG_CONTROL, msg == MSG_GET ? DAT_STATUS : DAT_EVENT, msg, &event), TWRC_FAILURE);
    EXPECT_EQ(event.TWMessage, 0x1234);
  }
  EXPECT_EQ(sourceState, STATE_6);
  // The refusals must leave no condition code behind, or the real application would read an error
  // that it did not cause.
  EXPECT_EQ(status(), TWCC_SUCCESS);
}

TEST_F(DataSourceTest, ProcessEventIsNeverTheSources) {
  for (uint32_t state : {300u, 400u, 500u, 600u}) {
    enterState(state);
    TW_EVENT event{nullptr, 0x4321};
    // NOTDSEVENT tells the application to dispatch the event itself. The message field is left as
    // it was passed, in every state tested.
    EXPECT_EQ(call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    EXPECT_EQ(event.TWMessage, 0x4321);
  }
}

// Covers an ordinary open and close, then an open that the engine refuses and a close that it
// refuses. What matters in each case is which identity is left in appIdentity, because that
// decides who may call next.
TEST_F(DataSourceTest, OpenKeepsIdentitiesAndCloseForgetsTheApplication) {
  TW_IDENTITY source{};
  source.Id = 5;
  std::strcpy(source.ProductName, "Lintra Twain Module 32(Epp Mode)");
  ASSERT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
  EXPECT_EQ(appIdentity.Id, app.Id);
  EXPECT_EQ(sourceIdentity.Id, 5u);
  // SetUp does not fetch the parameters, so the single call counted here was made by the open
  // itself.
  EXPECT_EQ(calls->getParameter, 1);
  ASSERT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(appIdentity.Id, 0u);
  EXPECT_EQ(sourceState, STATE_3);

  // A failed open keeps the identities: only that application may try again,
  // and its next open reports MAXCONNECTIONS as the condition and goes on.
  config.openResult = 1;
  // The result was changed in config first, because enterState is what passes it to the double. It
  // also empties appIdentity, so the identity found after the failed open was stored by that open.
  enterState(STATE_3);
  EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_SEQERROR);
  EXPECT_EQ(appIdentity.Id, app.Id);
  TW_IDENTITY other = app;
  other.Id = 99;
  EXPECT_EQ(DS_Entry(&other, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
  config.openResult = 0;
  // enterState would wipe the identity that the failed open left, and that identity is what this
  // step is about. So only the double is given the new result.
  reconfigure();
  EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
  EXPECT_EQ(sourceState, STATE_4);
  // The call succeeds and still leaves a condition code. An application that reads the status only
  // after a failure will not notice it.
  EXPECT_EQ(status(), TWCC_MAXCONNECTIONS);

  // A close the engine refuses (its dialog waits) leaves the source open,
  // with its application, for a close once the wait is over.
  config.closeResult = 1;
  enterState(STATE_5);
  EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_SEQERROR);
  EXPECT_EQ(sourceState, STATE_5);
  EXPECT_EQ(appIdentity.Id, app.Id);
  config.closeResult = 0;
  // Again only the double changes. The source must still be in state 5 with its application for
  // the second close to be a true retry.
  reconfigure();
  EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(sourceState, STATE_3);
}

TEST_F(DataSourceTest, EnableShowsTheDialogOrStartsTheScan) {
  // Without a user interface the ready notice comes inside the call.
  enterState(STATE_4);
  TW_USERINTERFACE ui{FALSE, FALSE, nullptr};
  EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  // The source goes from 4 to 6 within the one call: the double sends NOTIFY_IMAGE_READY before
  // TW_InterfaceMsg returns.
  EXPECT_EQ(sourceState, STATE_6);

  // With a result of 0 no notice is sent either, so the source has nothing to transfer and must
  // fall back to state 4.
  config.noUiResult = 0;
  enterState(STATE_4);
  EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
  EXPECT_EQ(sourceState, STATE_4);
  EXPECT_EQ(status(), TWCC_OPERATIONERROR);

  // With it, the engine's dialog is kept; no dialog is low memory.
  config.dialogWindow = 0;
  enterState(STATE_4);
  ui.ShowUI = TRUE;
  EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_LOWMEMORY);
  // A scanner that failed, of which the engine told the user.
  config.failureTold = true;
  enterState(STATE_4);
  EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
  // The handle is zero as before, and the notice alone turns LOWMEMORY into OPERATIONERROR. With
  // the notice off again the next enable reports LOWMEMORY, so an earlier notice must not linger
  // in the source.
  EXPECT_EQ(status(), TWCC_OPERATIONERROR);
  EXPECT_EQ(sourceState, STATE_4);
  config.failureTold = false;
  enterState(STATE_4);
  EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
  EXPECT_EQ(status(), TWCC_LOWMEMORY);
  // This has to be a real window because the test asks Windows whether it is visible. It is
  // created hidden, without WS_VISIBLE.
  HWND window = CreateWindowA("STATIC", "dialog", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Window handles fit in 32 bits even in a 64-bit process, so the engine's 32-bit result can
  // carry one.
  config.dialogWindow = static_cast<TW_UINT32>(reinterpret_cast<uintptr_t>(window));
  enterState(STATE_4);
  EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  // Disabling hides this window but does not destroy it, and the source keeps the handle. The
  // second enable needs that, since it shows the same window without another TW_InterfaceMsg.
  EXPECT_EQ(uiWindow, window);
  EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_FALSE(IsWindowVisible(window));
  // A later enable shows the kept window without the engine.
  const int engineCalls = calls->interfaceMsg;
  ui.ModalUI = TRUE;
  EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_EQ(calls->interfaceMsg, engineCalls);
  // The application asked for a modal dialog, and the source writes 0 back to say that it is not
  // modal.
  EXPECT_EQ(ui.ModalUI, 0);
  EXPECT_TRUE(IsWindowVisible(window));
  // The test made the window, so the test destroys it. The handle left in uiWindow is cleared by
  // the next SetUp.
  DestroyWindow(window);
}

// After ENDXFER the source stays in state 6 while the engine reports images waiting and drops to 5
// when the count is 0. The count 0xFFFF must reach the application unchanged and must not be
// mistaken for an empty queue.
TEST_F(DataSourceTest, EndTransferFollowsThePendingCount) {
  config.pendingCount = 0xFFFF;
  enterState(STATE_6);
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 0xFFFF);
  EXPECT_EQ(sourceState, STATE_6);
  config.pendingCount = 0;
  enterState(STATE_6);
  EXPECT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 0);
  EXPECT_EQ(sourceState, STATE_5);
  // MSG_GET asks the engine but leaves the state.
  config.pendingCount = 3;
  enterState(STATE_5);
  EXPECT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 3);
  EXPECT_EQ(calls->lastPendingMsg, MSG_GET);
  EXPECT_EQ(sourceState, STATE_5);
}

// The engine's result is returned to the application as it is, and only a failure adds a condition
// code; a cancel is an outcome and not an error. The state stays 6 in each case, because the
// application still has to send ENDXFER.
TEST_F(DataSourceTest, TransfersPassTheEnginesModesAndResults) {
  struct Case {
    TW_UINT16 dat, mode, engineResult, condition;
  };
  const Case cases[] = {
      {DAT_IMAGENATIVEXFER, ENGINE_XFER_NATIVE, TWRC_XFERDONE, 0},
      {DAT_IMAGEMEMXFER, ENGINE_XFER_MEMORY, TWRC_SUCCESS, 0},
      {DAT_IMAGEFILEXFER, ENGINE_XFER_FILE, TWRC_CANCEL, 0},
      {DAT_IMAGEFILEXFER, ENGINE_XFER_FILE, TWRC_FAILURE, TWCC_OPERATIONERROR},
  };
  for (const Case& c : cases) {
    config.transferResult = c.engineResult;
    enterState(STATE_6);
    // Zeroed room for the structure that the native and memory modes write through. The double
    // leaves it alone for a file transfer.
    uint8_t data[64] = {};
    EXPECT_EQ(call(DG_IMAGE, c.dat, MSG_GET, data), c.engineResult);
    EXPECT_EQ(calls->lastXferMode, c.mode);
    EXPECT_EQ(sourceState, STATE_6);
    EXPECT_EQ(status(), c.condition);
  }
}

namespace {

// A call the application makes from a message that the engine dispatches
// while it works inside another of its calls, and what the call got.
struct NestedCall {
  TW_IDENTITY* app;
  TW_UINT32 dg;
  TW_UINT16 dat, msg;
  // 0xFFFF is a value that no row expects, so it shows that the nested call never ran.
  TW_UINT16 rc = 0xFFFF, condition = 0xFFFF;
};
NestedCall* nestedCall = nullptr;

// Installed as config.meanwhile, so it runs inside the double's TW_PendingXferMsg or
// TW_ImageXferMsg, while the source's outer DS_Entry call is still on the stack. With no call
// prepared it does nothing.
void WINAPI makeNestedCall() {
  if (!nestedCall) return;
  NestedCall& n = *nestedCall;
  nestedCall = nullptr;  // once: the call may reach the engine again
  AnyData data{};
  if (n.dat == DAT_CAPABILITY) data.cap = TW_CAPABILITY{ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
  n.rc = DS_Entry(n.app, n.dg, n.dat, n.msg, &data);
  TW_STATUS status{0xEEEE, 0};
  // The status is read here, still inside the outer call, so that the code belongs to the nested
  // request. DAT_STATUS itself must be answered at this point.
  DS_Entry(n.app, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  n.condition = status.ConditionCode;
  // A successful capability request returns a container that belongs to the caller, and nobody
  // else will see this one.
  if (n.dat == DAT_CAPABILITY && n.rc == TWRC_SUCCESS) GlobalFree(data.cap.hContainer);
}

}  // namespace

// Until a call returns, the application does not know the state it leaves
// the source in: a call from inside it that would change the state (closing
// the source would destroy the dialog that waits for the next sheet) is out
// of sequence and reaches no engine; questions are answered. Once the outer
// call has returned, the application closes the source as ever.
TEST_F(DataSourceTest, ACallInsideAnotherThatWouldChangeTheStateIsOutOfSequence) {
  // The refused rows include PENDINGXFERS GET and the transfers, which would call back into a busy
  // engine. The other three are answered even though one of them, IMAGEINFO, also asks the engine.
  const struct {
    const char* name;
    TW_UINT32 dg;
    TW_UINT16 dat, msg;
    bool refused;
  } inner[] = {
      {"CLOSEDS", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, true},
      {"DISABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, true},
      {"ENDXFER", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, true},
      {"RESET", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, true},
      {"PENDINGXFERS GET", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, true},
      {"IMAGENATIVEXFER", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, true},
      {"IMAGEFILEXFER", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, true},
      {"IMAGEINFO", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, false},
      {"CAPABILITY GET", DG_CONTROL, DAT_CAPABILITY, MSG_GET, false},
      {"IDENTITY GET", DG_CONTROL, DAT_IDENTITY, MSG_GET, false},
  };
  const struct {
    const char* name;
    TW_UINT32 dg;
    TW_UINT16 dat, msg;
  } outer[] = {{"ENDXFER", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER},
               {"IMAGENATIVEXFER", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET}};
  for (const auto& o : outer) {
    for (const auto& i : inner) {
      SCOPED_TRACE(testing::Message() << i.name << " inside " << o.name);
      // With images still pending the outer ENDXFER leaves the source in state 6. A state change
      // seen at the end of a round could then only come from the nested call.
      config.pendingCount = 0xFFFF;
      config.meanwhile = makeNestedCall;
      enterState(STATE_6);
      NestedCall n{&app, i.dg, i.dat, i.msg};
      nestedCall = &n;
      // Taken after enterState, which clears the counters.
      const int identityCalls = calls->identity, pendingCalls = calls->pendingXfer;
      AnyData data{};
      call(o.dg, o.dat, o.msg, &data);
      if (i.refused) {
        EXPECT_EQ(n.rc, TWRC_FAILURE);
        EXPECT_EQ(n.condition, TWCC_SEQERROR);
        // An outer ENDXFER calls TW_PendingXferMsg once for itself, and an outer image transfer
        // does not call it. A nested request that got through would raise the difference to 2 or
        // 1.
        EXPECT_EQ(calls->pendingXfer - pendingCalls, o.dat == DAT_PENDINGXFERS ? 1 : 0);
      } else {
        EXPECT_EQ(n.rc, TWRC_SUCCESS);
        EXPECT_EQ(n.condition, TWCC_SUCCESS);
      }
      EXPECT_EQ(calls->identity, identityCalls);
      EXPECT_EQ(sourceState, STATE_6);
    }
  }
  config.meanwhile = nullptr;
  // The state left by the last round must be kept, so the source is not put back with enterState.
  // From 6, disabling leads to 4 and closing to 3, which shows that the guard ended with the outer
  // call.
  reconfigure();
  TW_USERINTERFACE ui{};
  EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  TW_IDENTITY source{};
  EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
  EXPECT_EQ(sourceState, STATE_3);
}

namespace {

// A triplet that reads or writes the application's structure, in the states
// that serve it, and what it answers when it gets one.
struct DataRow {
  const char* name;
  TW_UINT32 dg;
  TW_UINT16 dat, msg;
  // Both ends are included, and the test walks from one to the other in steps of 100.
  uint32_t low, high;
  TW_UINT16 served;
};

// Only triplets that need a structure belong here. Those that accept a null pointer, such as
// CLOSEDS, DISABLEDS and IMAGEFILEXFER GET, are in the cases of
// TripletsThatTakeNoDataServeANullPointer.
const DataRow dataRows[] = {
    {"IDENTITY GET", DG_CONTROL, DAT_IDENTITY, MSG_GET, 300, 600, TWRC_SUCCESS},
    {"IDENTITY OPENDS", DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, 300, 300, TWRC_SUCCESS},
    {"USERINTERFACE ENABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, 400, 400, TWRC_SUCCESS},
    {"EVENT PROCESSEVENT", DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, 300, 600, TWRC_NOTDSEVENT},
    {"STATUS GET", DG_CONTROL, DAT_STATUS, MSG_GET, 300, 600, TWRC_SUCCESS},
    {"PENDINGXFERS GET", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, 400, 600, TWRC_SUCCESS},
    {"PENDINGXFERS ENDXFER", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, 600, 600, TWRC_SUCCESS},
    {"PENDINGXFERS RESET", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, 600, 600, TWRC_SUCCESS},
    {"SETUPMEMXFER GET", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, 400, 600, TWRC_SUCCESS},
    {"SETUPMEMXFER GETCURRENT", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GETCURRENT, 400, 600, TWRC_SUCCESS},
    {"SETUPMEMXFER GETDEFAULT", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GETDEFAULT, 400, 600, TWRC_SUCCESS},
    {"SETUPFILEXFER GET", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, 400, 600, TWRC_SUCCESS},
    {"SETUPFILEXFER GETDEFAULT", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, 400, 600, TWRC_SUCCESS},
    {"SETUPFILEXFER RESET", DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, 400, 600, TWRC_SUCCESS},
    {"SETUPFILEXFER SET", DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, 400, 600, TWRC_SUCCESS},
    {"XFERGROUP GET", DG_CONTROL, DAT_XFERGROUP, MSG_GET, 400, 600, TWRC_SUCCESS},
    {"XFERGROUP GETCURRENT", DG_CONTROL, DAT_XFERGROUP, MSG_GETCURRENT, 400, 600, TWRC_SUCCESS},
    {"XFERGROUP GETDEFAULT", DG_CONTROL, DAT_XFERGROUP, MSG_GETDEFAULT, 400, 600, TWRC_SUCCESS},
    {"XFERGROUP RESET", DG_CONTROL, DAT_XFERGROUP, MSG_RESET, 400, 600, TWRC_SUCCESS},
    {"CAPABILITY GET", DG_CONTROL, DAT_CAPABILITY, MSG_GET, 300, 600, TWRC_SUCCESS},
    {"CAPABILITY GETCURRENT", DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, 300, 600, TWRC_SUCCESS},
    {"CAPABILITY GETDEFAULT", DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, 300, 600, TWRC_SUCCESS},
    {"CAPABILITY SET", DG_CONTROL, DAT_CAPABILITY, MSG_SET, 300, 600, TWRC_SUCCESS},
    {"CAPABILITY RESET", DG_CONTROL, DAT_CAPABILITY, MSG_RESET, 300, 600, TWRC_SUCCESS},
    {"IMAGEINFO GET", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, 600, 600, TWRC_SUCCESS},
    {"IMAGELAYOUT GET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, 300, 600, TWRC_SUCCESS},
    {"IMAGELAYOUT GETCURRENT", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETCURRENT, 300, 600, TWRC_SUCCESS},
    {"IMAGELAYOUT GETDEFAULT", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, 300, 600, TWRC_SUCCESS},
    {"IMAGELAYOUT SET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, 400, 400, TWRC_SUCCESS},
    {"IMAGEMEMXFER GET", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, 600, 600, TWRC_XFERDONE},
    {"IMAGENATIVEXFER GET", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, 600, 600, TWRC_XFERDONE},
};

// A structure the application could pass for the row; a capability SET or
// RESET carries a one-value container of the transfer mechanism.
AnyData goodData(const DataRow& row) {
  AnyData data{};
  if (row.dat == DAT_CAPABILITY) {
    data.cap = TW_CAPABILITY{ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
    if (row.msg == MSG_SET || row.msg == MSG_RESET) {
      // The caller of goodData owns this block and has to free it after the request. TWSX_MEMORY,
      // which is 2, is among the mechanisms the source offers, so the value itself gives no reason
      // to refuse.
      HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
      auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(h));
      one->ItemType = TWTY_UINT16;
      one->Item = TWSX_MEMORY;
      GlobalUnlock(h);
      data.cap = TW_CAPABILITY{ICAP_XFERMECH, TWON_ONEVALUE, h};
    }
  }
  if (row.dat == DAT_IMAGELAYOUT && row.msg == MSG_SET) {
    data.layout.Frame.Right.Whole = 2;
    data.layout.Frame.Bottom.Whole = 3;
  }
  if (row.dat == DAT_SETUPFILEXFER) std::strcpy(data.file.FileName, "C:\\scan.bmp");
  return data;
}

}  // namespace

TEST_F(DataSourceTest, EveryTripletThatTakesDataRefusesANullPointer) {
  for (const DataRow& row : dataRows) {
    for (uint32_t state = row.low; state <= row.high; state += 100) {
      SCOPED_TRACE(testing::Message() << row.name << " in state " << state);
      enterState(state);
      // Tried only in states that would serve the triplet, so a refusal comes from the missing
      // structure and not from the sequence.
      EXPECT_EQ(call(row.dg, row.dat, row.msg, nullptr), TWRC_FAILURE);
      EXPECT_EQ(sourceState, state);
      // In state 3 this matters for OPENDS: an identity stored before the pointer was checked
      // would leave the source tied to an application that never opened it.
      EXPECT_EQ(appIdentity.Id, state == STATE_3 ? 0u : app.Id) << "no identity is kept";
      EXPECT_EQ(status(), TWCC_BADVALUE);
      // Nothing changed: the same triplet with its structure is served.
      AnyData data = goodData(row);
      // Runs without another enterState, so it would fail if the refused call had changed the
      // state or the identity.
      EXPECT_EQ(call(row.dg, row.dat, row.msg, &data), row.served);
      if (row.dat == DAT_CAPABILITY) {
        // Frees whichever container the structure now holds: the one that goodData built or the
        // one that the source returned for a GET.
        if (data.cap.hContainer) GlobalFree(data.cap.hContainer);
      }
    }
  }
}

TEST_F(DataSourceTest, TripletsThatTakeNoDataServeANullPointer) {
  struct Case {
    const char* name;
    TW_UINT32 dg;
    TW_UINT16 dat, msg;
    uint32_t state, stateAfter;
    TW_UINT16 served;
  };
  // The states before and after show that a null pointer does not stop the work: CLOSEDS still
  // goes from 500 to 300, and DISABLEDS from 600 to 400. IMAGEFILEXFER needs no structure because
  // the file was named earlier through SETUPFILEXFER.
  const Case cases[] = {
      {"IDENTITY CLOSEDS", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, 500, 300, TWRC_SUCCESS},
      {"USERINTERFACE DISABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, 600, 400, TWRC_SUCCESS},
      {"SETUPMEMXFER SET", DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, 500, 500, TWRC_SUCCESS},
      {"XFERGROUP SET", DG_CONTROL, DAT_XFERGROUP, MSG_SET, 400, 400, TWRC_SUCCESS},
      {"IMAGELAYOUT RESET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, 400, 400, TWRC_SUCCESS},
      {"IMAGEFILEXFER GET", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, 600, 600, TWRC_XFERDONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enterState(c.state);
    EXPECT_EQ(call(c.dg, c.dat, c.msg, nullptr), c.served);
    EXPECT_EQ(sourceState, c.stateAfter);
    EXPECT_EQ(status(), TWCC_SUCCESS);
  }
}

TEST_F(DataSourceTest, NullApplicationIdentity) {
  // Nobody connected: an open without the application's identity is refused
  // and keeps nothing; triplets that do not need it are served.
  TW_IDENTITY source{};
  source.Id = 5;
  EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
  EXPECT_EQ(sourceState, STATE_3);
  EXPECT_EQ(appIdentity.Id, 0u);
  // Asked as app, which is allowed because no application is connected yet.
  EXPECT_EQ(status(), TWCC_BADVALUE);
  TW_IDENTITY id{};
  EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
  // The open succeeds at once, so the refused one left nothing behind. An open that fails in the
  // engine is different: it keeps the identity of its caller.
  EXPECT_EQ(call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);

  // Connected: a caller without an identity is not the application.
  TW_STATUS s{};
  TW_PENDINGXFERS pending{};
  // From here on appIdentity holds Id 17, and a missing identity is refused like a foreign one.
  // That goes for DAT_STATUS as well, so such a caller cannot use up the application's condition
  // code.
  EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_FAILURE);
  EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
  EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &s), TWRC_FAILURE);
  EXPECT_EQ(sourceState, STATE_4);
  EXPECT_EQ(appIdentity.Id, app.Id);
}
