// DS_Entry and NotifyMsg: the TWAIN state machine, the triplet dispatch and
// the control and transfer triplets.
#include <cstring>
#include <new>

#include "ClassLib.h"
#include "DataSource.h"
#include "EngineBridge.h"

uint32_t sourceState = STATE_3;
TW_UINT16 conditionCode = TWCC_SUCCESS;
TW_IDENTITY sourceIdentity{};
TW_IDENTITY appIdentity{};
HWND uiWindow = nullptr;
TwainParamBlock* paramBlock = nullptr;

namespace {

// Set by the engine's notification that the enable in progress fails with
// a message the user has already seen.
bool failureTold = false;

struct DispatchEntry {
  TW_UINT16 dat;
  TripletHandler handler;
};

const DispatchEntry controlTable[] = {
    {DAT_IDENTITY, HandleIdentity},         {DAT_USERINTERFACE, HandleUserInterface},
    {DAT_CAPABILITY, HandleCapability},     {DAT_STATUS, HandleStatus},
    {DAT_PENDINGXFERS, HandlePendingXfers}, {DAT_SETUPMEMXFER, HandleSetupMemXfer},
    {DAT_SETUPFILEXFER, HandleSetupFileXfer}, {DAT_XFERGROUP, HandleXferGroup},
    {0, nullptr},
};

const DispatchEntry imageTable[] = {
    {DAT_IMAGEINFO, HandleImageInfo},
    {DAT_IMAGELAYOUT, HandleImageLayout},
    {DAT_IMAGEMEMXFER, HandleImageMemXfer},
    {DAT_IMAGENATIVEXFER, HandleImageNativeXfer},
    {DAT_IMAGEFILEXFER, HandleImageFileXfer},
    {0, nullptr},
};

TW_UINT16 DispatchTriplet(const DispatchEntry* table, DsEntryArgs* args) {
  for (const DispatchEntry* e = table; e->handler; ++e)
    if (e->dat == args->dataArgType) return e->handler(args);
  return fail(TWCC_BADPROTOCOL);
}

bool inState(uint32_t low, uint32_t high) { return sourceState >= low && sourceState <= high; }

void setConstantIdentity() {
  TW_IDENTITY& id = sourceIdentity;
  std::memset(&id, 0, sizeof id);
  id.Id = 0;
  id.Version.MajorNum = 1;
  id.Version.MinorNum = 0;
  id.Version.Language = TWLG_USA;
  id.Version.Country = TWCY_USA;
  std::strcpy(id.Version.Info, "V2.01");
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 5;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(id.Manufacturer, "Tarv Inc.");
  std::strcpy(id.ProductFamily, "Kestora-6P");
  std::strcpy(id.ProductName, "Lintra Twain Module 32(Epp Mode)");
}

TW_UINT16 OpenSource(DsEntryArgs* args) {
  // Both identities are needed to keep the connection.
  const auto* source = requiredData<TW_IDENTITY>(args);
  if (!args->origin) return fail(TWCC_BADVALUE);
  if (appIdentity.Id == 0) {
    std::memcpy(&appIdentity, args->origin, sizeof appIdentity);
    std::memcpy(&sourceIdentity, source, sizeof sourceIdentity);
  } else {
    // An earlier open of this application failed after its identities were kept.
    conditionCode = TWCC_MAXCONNECTIONS;
  }
  if (CallIdentityMsg(MSG_OPENDS) != 0) return fail(TWCC_SEQERROR);
  if (CallGetParameter() != 0) return fail(TWCC_SEQERROR);
  sourceState = STATE_4;
  return TWRC_SUCCESS;
}

// The engine refuses while its dialog waits; the source then stays open,
// with its application, for a close once the wait is over.
TW_UINT16 CloseSource() {
  if (CallIdentityMsg(MSG_CLOSEDS) != 0) return fail(TWCC_SEQERROR);
  appIdentity.Id = 0;
  sourceState = STATE_3;
  uiWindow = nullptr;
  return TWRC_SUCCESS;
}

TW_UINT16 EnableSource(TW_USERINTERFACE* ui) {
  if (ui->ShowUI) {
    if (!uiWindow) {
      failureTold = false;
      const TW_UINT32 window = CallInterfaceMsg(ui, MSG_ENABLEDS);
      // No dialog: the scanner failed and the engine said so, or there was
      // no memory for the dialog.
      if (!window) return fail(failureTold ? TWCC_OPERATIONERROR : TWCC_LOWMEMORY);
      uiWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    } else {
      ui->ModalUI = 0;
      ShowWindow(uiWindow, SW_SHOW);
    }
    sourceState = STATE_5;
    return TWRC_SUCCESS;
  }
  // The engine starts the scan inside the call; its notification moves the
  // state to 6 before the call returns.
  sourceState = STATE_5;
  if (static_cast<TW_UINT16>(CallInterfaceMsg(ui, MSG_ENABLEDS)) == 0) {
    sourceState = STATE_4;
    return fail(TWCC_OPERATIONERROR);
  }
  return TWRC_SUCCESS;
}

TW_UINT16 transfer(DsEntryArgs* args, TW_UINT16 mode) {
  // Image data exists only between MSG_XFERREADY and the end of the transfers.
  if (sourceState != STATE_6) return fail(TWCC_SEQERROR);
  // A file transfer takes no data; the others hand back the image through it.
  if (mode != ENGINE_XFER_FILE) requiredData<void>(args);
  const TW_UINT16 result = CallImageXferMsg(mode, args);
  if (result == TWRC_FAILURE) conditionCode = TWCC_OPERATIONERROR;
  return result;
}

// The application's calls running in the source. A call made while another
// runs comes from a message that the scanner dialog dispatched meanwhile
// (while it waits for the scanner before the next page, or shows a
// transfer's progress).
int callsRunning = 0;

class RunningCall {
 public:
  RunningCall() { ++callsRunning; }
  ~RunningCall() { --callsRunning; }
  RunningCall(const RunningCall&) = delete;
  RunningCall& operator=(const RunningCall&) = delete;
};

// The triplets that open, enable, disable or close the source, end or count
// its transfers, or transfer.
bool movesState(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
  if (dg == DG_IMAGE) return dat == DAT_IMAGEMEMXFER || dat == DAT_IMAGEFILEXFER || dat == DAT_IMAGENATIVEXFER;
  if (dg != DG_CONTROL) return false;
  return (dat == DAT_IDENTITY && msg != MSG_GET) || dat == DAT_USERINTERFACE || dat == DAT_PENDINGXFERS;
}

TW_UINT16 runTriplet(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (appIdentity.Id != 0 && (!origin || origin->Id != appIdentity.Id)) return TWRC_FAILURE;
  if (msg == MSG_PROCESSEVENT) return data ? TWRC_NOTDSEVENT : fail(TWCC_BADVALUE);
  // Until the running call returns, the application does not know the state
  // it leaves the source in, and the engine works on under it: a nested
  // call that would change the state (a close would destroy the dialog
  // that waits) is out of sequence. The application makes it again once
  // its call has returned.
  if (callsRunning > 0 && movesState(dg, dat, msg)) return fail(TWCC_SEQERROR);
  const RunningCall running;
  DsEntryArgs args{origin, dg, dat, msg, data};
  if (dg == DG_CONTROL) return DispatchTriplet(controlTable, &args);
  if (dg == DG_IMAGE) return DispatchTriplet(imageTable, &args);
  return fail(TWCC_BADPROTOCOL);
}

}  // namespace

TW_UINT16 HandleIdentity(DsEntryArgs* args) {
  switch (args->message) {
    case MSG_GET: {
      auto* out = requiredData<TW_IDENTITY>(args);
      setConstantIdentity();
      std::memcpy(out, &sourceIdentity, sizeof sourceIdentity);
      return TWRC_SUCCESS;
    }
    case MSG_OPENDS:
      if (sourceState != STATE_3) return fail(TWCC_SEQERROR);
      return OpenSource(args);
    case MSG_CLOSEDS:
      if (!inState(STATE_4, STATE_6)) return fail(TWCC_SEQERROR);
      return CloseSource();
    default:
      return fail(TWCC_BADPROTOCOL);
  }
}

TW_UINT16 HandleUserInterface(DsEntryArgs* args) {
  switch (args->message) {
    case MSG_ENABLEDS:
      if (sourceState != STATE_4) return fail(TWCC_SEQERROR);
      return EnableSource(requiredData<TW_USERINTERFACE>(args));
    case MSG_DISABLEDS:
      if (!inState(STATE_5, STATE_6)) return fail(TWCC_SEQERROR);
      if (uiWindow) ShowWindow(uiWindow, SW_HIDE);
      sourceState = STATE_4;
      return TWRC_SUCCESS;
    default:
      return fail(TWCC_BADPROTOCOL);
  }
}

TW_UINT16 HandleStatus(DsEntryArgs* args) {
  if (args->message != MSG_GET) return fail(TWCC_BADPROTOCOL);
  auto* status = requiredData<TW_STATUS>(args);
  status->ConditionCode = conditionCode;
  status->Reserved = 0;
  conditionCode = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 HandlePendingXfers(DsEntryArgs* args) {
  const TW_UINT16 msg = args->message;
  if (msg != MSG_GET && msg != MSG_ENDXFER && msg != MSG_RESET) return fail(TWCC_BADPROTOCOL);
  if (msg == MSG_GET ? !inState(STATE_4, STATE_6) : sourceState != STATE_6) return fail(TWCC_SEQERROR);
  auto* pending = requiredData<TW_PENDINGXFERS>(args);
  TW_UINT16 result = CallGetParameter();
  if (result != 0) return result;
  switch (msg) {
    case MSG_GET:
      result = CallPendingXferMsg(MSG_GET);
      pending->Count = paramBlock->xferCount;
      return result;
    case MSG_ENDXFER:
      sourceState = STATE_6;
      result = CallPendingXferMsg(MSG_ENDXFER);
      pending->Count = paramBlock->xferCount;
      if (paramBlock->xferCount == 0) sourceState = STATE_5;
      return result;
    default:  // MSG_RESET
      sourceState = STATE_5;
      result = CallPendingXferMsg(MSG_RESET);
      pending->Count = 0;
      return result;
  }
}

TW_UINT16 HandleSetupMemXfer(DsEntryArgs* args) {
  if (!inState(STATE_4, STATE_6)) return fail(TWCC_SEQERROR);
  switch (args->message) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT: {
      auto* setup = requiredData<TW_SETUPMEMXFER>(args);
      if (sourceState == STATE_4) {
        setup->MinBufSize = 4096;
        setup->MaxBufSize = 0xFFFFFFFF;
        setup->Preferred = 0xFFFF;
        return TWRC_SUCCESS;
      }
      return CallSetupXferMsg(SETUP_MEMORY_SIZES, args);
    }
    case MSG_SET:
    case MSG_RESET:
      return TWRC_SUCCESS;
    default:
      return fail(TWCC_BADPROTOCOL);
  }
}

TW_UINT16 HandleSetupFileXfer(DsEntryArgs* args) {
  if (!inState(STATE_4, STATE_6)) return fail(TWCC_SEQERROR);
  switch (args->message) {
    case MSG_GET:
    case MSG_GETDEFAULT:
    case MSG_RESET:
      requiredData<TW_SETUPFILEXFER>(args);
      return CallSetupXferMsg(SETUP_FILE_GET, args);
    case MSG_SET:
      requiredData<TW_SETUPFILEXFER>(args);
      return CallSetupXferMsg(SETUP_FILE_SET, args);
    default:
      return fail(TWCC_BADPROTOCOL);
  }
}

TW_UINT16 HandleXferGroup(DsEntryArgs* args) {
  if (!inState(STATE_4, STATE_6)) return fail(TWCC_SEQERROR);
  switch (args->message) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
    case MSG_RESET:
      *requiredData<TW_UINT16>(args) = static_cast<TW_UINT16>(DG_IMAGE);
      return TWRC_SUCCESS;
    case MSG_SET:
      return TWRC_SUCCESS;
    default:
      return fail(TWCC_BADPROTOCOL);
  }
}

TW_UINT16 HandleImageInfo(DsEntryArgs* args) {
  if (args->message != MSG_GET) return fail(TWCC_BADPROTOCOL);
  if (sourceState != STATE_6) return fail(TWCC_SEQERROR);
  return CallImageInfoMsg(requiredData<TW_IMAGEINFO>(args));
}

TW_UINT16 HandleImageMemXfer(DsEntryArgs* args) {
  if (args->message != MSG_GET) return fail(TWCC_BADPROTOCOL);
  return transfer(args, ENGINE_XFER_MEMORY);
}

TW_UINT16 HandleImageFileXfer(DsEntryArgs* args) {
  if (args->message != MSG_GET) return fail(TWCC_BADPROTOCOL);
  return transfer(args, ENGINE_XFER_FILE);
}

TW_UINT16 HandleImageNativeXfer(DsEntryArgs* args) {
  if (args->message != MSG_GET) return fail(TWCC_BADPROTOCOL);
  return transfer(args, ENGINE_XFER_NATIVE);
}

void SignalXferReady() {
  sourceState = STATE_6;
  DSM_Entry(&sourceIdentity, &appIdentity, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr);
}

void RequestCloseDS() {
  DSM_Entry(&sourceIdentity, &appIdentity, DG_CONTROL, DAT_NULL, MSG_CLOSEDSREQ, nullptr);
}

extern "C" {

TW_UINT16 TW_CALLINGSTYLE DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                   TW_MEMREF data) {
  // Nothing thrown inside the source reaches the application.
  try {
    return runTriplet(origin, dg, dat, msg, data);
  } catch (const TripletFailure& f) {
    return fail(f.condition);
  } catch (CMemoryException* e) {
    e->Delete();
    return fail(TWCC_LOWMEMORY);
  } catch (CException* e) {
    e->Delete();
    return fail(TWCC_BUMMER);
  } catch (const std::bad_alloc&) {
    return fail(TWCC_LOWMEMORY);
  } catch (...) {
    return fail(TWCC_BUMMER);
  }
}

void WINAPI NotifyMsg(TW_UINT16 code) {
  try {
    if (code == NOTIFY_IMAGE_READY)
      SignalXferReady();
    else if (code == NOTIFY_CLOSE)
      RequestCloseDS();
    else if (code == NOTIFY_FAILURE_TOLD)
      failureTold = true;
  } catch (...) {
    // The engine's caller has nothing to do with a failed notification.
  }
}

}  // extern "C"
