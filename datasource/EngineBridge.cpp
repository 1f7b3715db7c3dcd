/*
 * Forwards the source's requests to the engine DLL through exports found by name in one shared
 * module handle. That handle is set by LoadEngineLibrary or UseEngineLibrary, and without it each
 * call reports failure instead of crashing. The wrappers also hand the engine the source's shared
 * state: sourceIdentity, and paramBlock by address. They return the engine's result and leave
 * conditionCode to their callers.
 */
#include "EngineBridge.h"

#include <string>

#include "DataSource.h"

namespace {

HMODULE engineLibrary = nullptr;

// Proc must match the export's real signature and calling convention, as the cast checks neither.
// The result is null when no engine is set or the name is not exported.
template <class Proc>
Proc entry(const char* name) {
  if (!engineLibrary) return nullptr;
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(engineLibrary, name)));
}

// An entry the engine does not export fails the call as the engine would.
const TW_UINT16 MISSING = TWRC_FAILURE;

}  // namespace

bool LoadEngineLibrary() {
  char windir[300];
  const UINT n = GetWindowsDirectoryA(windir, sizeof windir);
  // Zero means failure, and a result at or above the buffer size is the length needed, with no
  // usable path in windir.
  if (n == 0 || n >= sizeof windir) return false;
  const std::string path = std::string(windir) + "\\twain_32\\kest\\vemoez32.dll";
  engineLibrary = LoadLibraryA(path.c_str());
  return engineLibrary != nullptr;
}

// The module held before is not released here, and a later FreeEngineLibrary releases the one
// handed in.
void UseEngineLibrary(HMODULE engine) { engineLibrary = engine; }

void FreeEngineLibrary() {
  if (engineLibrary) FreeLibrary(engineLibrary);
  // Cleared so that later calls find no entry and a second free does nothing.
  engineLibrary = nullptr;
}

TW_UINT16 CallIdentityMsg(TW_UINT16 msg) {
  auto f = entry<TW_IdentityMsgProc>("TW_IdentityMsg");
  return f ? f(&sourceIdentity, msg, nullptr) : MISSING;
}

TW_UINT32 CallInterfaceMsg(TW_USERINTERFACE* ui, TW_UINT16 msg) {
  auto f = entry<TW_InterfaceMsgProc>("TW_InterfaceMsg");
  // Here failure is 0 rather than MISSING: EnableSource takes any nonzero result as a window or a
  // started scan.
  return f ? f(ui, msg) : 0;
}

TW_UINT16 CallGetParameter() {
  auto f = entry<TW_GetParameterProc>("TW_GetParameter");
  // The engine receives the pointer's address and can set it, so callers must read paramBlock
  // again after this call.
  return f ? f(&paramBlock) : MISSING;
}

TW_UINT16 CallSetParameter(TW_UINT16 capability) {
  auto f = entry<TW_SetParameterProc>("TW_SetParameter");
  return f ? f(&paramBlock, capability) : MISSING;
}

TW_UINT16 CallSetImageLayout() {
  auto f = entry<TW_SetImageLayoutProc>("TW_SetImageLayout");
  return f ? f(&paramBlock) : MISSING;
}

TW_UINT16 CallPendingXferMsg(TW_UINT16 msg) {
  auto f = entry<TW_PendingXferMsgProc>("TW_PendingXferMsg");
  // The count lives inside the parameter block, so CallGetParameter has to have supplied one
  // first; without it the call fails.
  return f && paramBlock ? f(msg, &paramBlock->xferCount) : MISSING;
}

TW_UINT16 CallSetupXferMsg(TW_UINT16 mode, DsEntryArgs* args) {
  auto f = entry<TW_SetupXferMsgProc>("TW_SetupXferMsg");
  return f ? f(mode, args) : MISSING;
}

TW_UINT16 CallImageInfoMsg(TW_IMAGEINFO* info) {
  auto f = entry<TW_ImageInfoMsgProc>("TW_ImageInfoMsg");
  return f ? f(info) : MISSING;
}

TW_UINT16 CallImageXferMsg(TW_UINT16 mode, DsEntryArgs* args) {
  auto f = entry<TW_ImageXferMsgProc>("TW_ImageXferMsg");
  return f ? f(mode, args) : MISSING;
}
