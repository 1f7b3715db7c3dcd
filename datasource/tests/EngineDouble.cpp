/*
 * Answers the engine's entry points from a configuration and counts the calls, so that tests can
 * see what the data source asked for. EngineDoubleReset must run first: it copies the
 * configuration, clears the counters and fills the lists, but leaves the parameter block empty.
 * TW_GetParameter then builds the block anew each time and hands out the same address. Where the
 * engine would report back, the notify procedure is called before the entry point returns.
 */
#include "EngineDouble.h"

#include <cstring>
#include <vector>

namespace {

EngineDoubleConfig config;
EngineDoubleCalls calls;
NotifyMsgProc notify = nullptr;
TwainParamBlock block{};
// These vectors own the memory that the block's list pointers refer to. Each reset resizes them to
// the same lengths, so the addresses stay valid after the first one.
std::vector<uint16_t> resolutions;
std::vector<int16_t> brightness, contrast;
TW_SETUPFILEXFER keptFile{};

// What the engine's TW_GetParameter rebuilds every time (the values the
// data source stores without an engine counterpart do not survive it).
void rebuild() {
  // These two values are saved before the block is cleared and put back afterwards, so they are
  // the only ones that survive a rebuild.
  const uint16_t xferCount = block.xferCount;
  const uint16_t reduction = block.bitDepthReduction;
  block = TwainParamBlock{};
  block.blockTag = 2;
  block.pixelType = TWPT_RGB;
  block.bitDepth = 8;
  block.bitDepthReduction = reduction;
  block.xferCount = xferCount;
  block.pixelFlavor = TWPF_VANILLA;
  block.resolution = 300;
  block.resolutionCount = static_cast<uint16_t>(resolutions.size());
  block.contrastCount = static_cast<uint16_t>(contrast.size());
  block.brightnessCount = static_cast<uint16_t>(brightness.size());
  block.resolutionList = resolutions.data();
  block.brightnessList = brightness.data();
  block.contrastList = contrast.data();
  // Sizes and frame edges are in thousandths of an inch: 8500 is 8.5 inches. The frame differs
  // from the full page on purpose of the tests, which can then tell a reset frame from a rebuilt
  // one.
  block.physicalWidth = 8500;
  block.physicalHeight = 11500;
  block.frameLeft = 1000;
  block.frameTop = 2000;
  block.frameRight = 5250;
  block.frameBottom = 11000;
  block.layoutFlags = 1;
  block.indicators = 1;
  block.documentNumber = block.pageNumber = block.frameNumber = 1;
}

}  // namespace

extern "C" {

void WINAPI EngineDoubleReset(const EngineDoubleConfig* c, NotifyMsgProc n) {
  config = *c;
  calls = EngineDoubleCalls{};
  notify = n;
  resolutions.resize(4800);
  for (int i = 0; i < 4800; ++i) resolutions[i] = static_cast<uint16_t>(i + 1);
  brightness.resize(201);
  contrast.resize(201);
  // Both lists hold -100 to 100, so the item at index i is i - 100 and zero sits at index 100.
  for (int i = 0; i < 201; ++i) brightness[i] = contrast[i] = static_cast<int16_t>(i - 100);
  block = TwainParamBlock{};
}

const EngineDoubleCalls* WINAPI EngineDoubleCalls_() { return &calls; }

TwainParamBlock* WINAPI EngineDoubleBlock() { return &block; }

TW_UINT16 WINAPI TW_IdentityMsg(TW_IDENTITY*, TW_UINT16 msg, TW_IDENTITY*) {
  ++calls.identity;
  // Zero means that the engine agreed. The tests set 1 to make an open or a close fail.
  if (msg == MSG_OPENDS) return config.openResult;
  if (msg == MSG_CLOSEDS) return config.closeResult;
  return 1;
}

TW_UINT32 WINAPI TW_InterfaceMsg(TW_USERINTERFACE* ui, TW_UINT16 msg) {
  ++calls.interfaceMsg;
  if (msg != MSG_ENABLEDS) return 0;
  if (ui->ShowUI) {
    // The notice goes out before the zero handle is returned, so the source already knows about it
    // when it has to choose a condition code.
    if (!config.dialogWindow && config.failureTold && notify) notify(NOTIFY_FAILURE_TOLD);
    return config.dialogWindow;
  }
  if (config.noUiResult && notify) notify(NOTIFY_IMAGE_READY);
  return config.noUiResult;
}

TW_UINT16 WINAPI TW_GetParameter(TwainParamBlock** out) {
  ++calls.getParameter;
  rebuild();
  *out = &block;
  return config.getParameterResult;
}

TW_UINT16 WINAPI TW_SetParameter(TwainParamBlock**, TW_UINT16 capability) {
  ++calls.setParameter;
  // Only the capability is recorded. The value itself is already in the shared block, where the
  // tests look for it.
  calls.lastSetCapability = capability;
  return 0;
}

TW_UINT16 WINAPI TW_PendingXferMsg(TW_UINT16 msg, TW_UINT16* pending) {
  // Runs before anything is counted or answered, so a request made from inside finds the outer one
  // still unfinished.
  if (config.meanwhile) config.meanwhile();
  ++calls.pendingXfer;
  calls.lastPendingMsg = msg;
  *pending = msg == MSG_RESET ? 0 : config.pendingCount;
  return 0;
}

TW_UINT16 WINAPI TW_SetImageLayout(TwainParamBlock**) {
  ++calls.setImageLayout;
  return 0;
}

TW_UINT16 WINAPI TW_SetupXferMsg(TW_UINT16 mode, DsEntryArgs* args) {
  ++calls.setupXfer;
  calls.lastSetupMode = mode;
  // Like the engine, through the application's structure.
  if (mode == SETUP_MEMORY_SIZES) {
    auto* setup = static_cast<TW_SETUPMEMXFER*>(args->data);
    setup->MinBufSize = 608;
    setup->MaxBufSize = 600 * 800;
    setup->Preferred = 65400;
  } else if (mode == SETUP_FILE_SET) {
    const auto* file = static_cast<const TW_SETUPFILEXFER*>(args->data);
    std::memcpy(&keptFile, file, sizeof keptFile);
  } else if (mode == SETUP_FILE_GET) {
    auto* file = static_cast<TW_SETUPFILEXFER*>(args->data);
    // Only the name and the format are handed back; the other fields of the application's
    // structure keep what they held. The kept copy is not cleared by a reset.
    std::memcpy(file->FileName, keptFile.FileName, sizeof file->FileName);
    file->Format = keptFile.Format;
  }
  return 0;
}

TW_UINT16 WINAPI TW_ImageInfoMsg(TW_IMAGEINFO* info) {
  ++calls.imageInfo;
  info->ImageWidth = 600;
  return 0;
}

TW_UINT16 WINAPI TW_ImageXferMsg(TW_UINT16 mode, DsEntryArgs* args) {
  if (config.meanwhile) config.meanwhile();
  ++calls.imageXfer;
  calls.lastXferMode = mode;
  // The engine hands the image back through the structure; a file transfer has none.
  if (mode == ENGINE_XFER_NATIVE)
    *static_cast<HGLOBAL*>(args->data) = nullptr;
  else if (mode == ENGINE_XFER_MEMORY)
    static_cast<TW_IMAGEMEMXFER*>(args->data)->BytesWritten = 0;
  return config.transferResult;
}

}  // extern "C"
