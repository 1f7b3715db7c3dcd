#include "EntryPoints.h"

#include <cstring>

#include "CString.h"
#include "CurveTables.h"
#include "DriverSession.h"
#include "EngineStrings.h"
#include "ImageTransfers.h"
#include "JobList.h"
#include "LibraryUtils.h"
#include "ScanControl.h"
#include "ScannerDialogHooks.h"
#include "ScannerDialogWindow.h"
#include "ScannerSession.h"
#include "TransferState.h"
#include "TwainParams.h"
#include "WaitCursor.h"

HWND ownerWindow = nullptr;
BOOL userInterfaceShown = FALSE;

namespace {

HWND parentWindow = nullptr;
int pagesStarted = 0;

void loadText(char (&field)[34], UINT id) {
  CString text;
  text.LoadString(id);
  std::strncpy(field, text, sizeof field - 1);
  field[sizeof field - 1] = 0;
}

void copyFrame(const TwainParamBlock& block, ScanSettings& s) {
  s.frameLeft = block.frameLeft;
  s.frameTop = block.frameTop;
  s.frameRight = block.frameRight;
  s.frameBottom = block.frameBottom;
}

uint16_t fromPixels(uint16_t value, uint16_t resolution) {
  return resolution ? static_cast<uint16_t>(uint32_t(value) * 1000 / resolution) : value;
}

void destroyDialog() {
  if (!GetScannerDialogWindow()) return;
  DialogDestroy();
  SetScannerDialogWindow(nullptr);
}

}  // namespace

// No exception may leave an export: each body runs inside this guard and a
// failure becomes the entry's failure answer.
template <typename Result, typename Body>
static Result guarded(Result failure, Body body) {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

extern "C" TW_UINT16 WINAPI TW_IdentityMsg(TW_IDENTITY* source, TW_UINT16 msg, TW_IDENTITY*) {
  return guarded<TW_UINT16>(TWRC_FAILURE, [&]() -> TW_UINT16 {
    switch (msg) {
      case MSG_GET:
        if (!source) return TWRC_FAILURE;
        source->Id = 0;
        source->ProtocolMajor = 1;
        source->ProtocolMinor = 5;
        source->Version.MajorNum = 1;
        source->Version.MinorNum = 0;
        source->Version.Language = 13;
        source->Version.Country = 1;
        source->SupportedGroups = 3;
        loadText(source->Version.Info, IDS_VERSION_INFO);
        loadText(source->Manufacturer, IDS_MANUFACTURER);
        loadText(source->ProductFamily, IDS_PRODUCT_FAMILY);
        loadText(source->ProductName, IDS_MODULE_TITLE);
        return TWRC_SUCCESS;
      case MSG_OPENDS:
        if (!OpenScanner()) return TWRC_FAILURE;
        // Every later entry relies on a current settings record: a session
        // that could not be built is no open source.
        if (!OpenSession()) {
          CloseSession();
          sessionOpen = 0;
          return TWRC_FAILURE;
        }
        return TWRC_SUCCESS;
      case MSG_CLOSEDS:
        // A memory transfer left between its strips keeps the dialog busy
        // no longer.
        DropMemoryTransfer();
        // The dialog waits (for the scanner or a sheet, on the message about
        // it, or on a transfer) further up this thread's stack and is used
        // again when the wait returns: it cannot go now.
        if (DialogIsBusy()) return TWRC_FAILURE;
        EndDriverScan();
        destroyDialog();
        EndScanCleanup();
        CloseSession();
        sessionOpen = 0;
        return TWRC_SUCCESS;
      default:
        return TWRC_FAILURE;
    }
  });
}

extern "C" TW_UINT32 WINAPI TW_InterfaceMsg(TW_USERINTERFACE* ui, TW_UINT16 msg) {
  return guarded<TW_UINT32>(0, [&]() -> TW_UINT32 {
    if (!ui) return 0;
    parentWindow = static_cast<HWND>(ui->hParent);
    switch (msg) {
      case MSG_ENABLEDS:
        // The scanner failed when the source was opened: the user is told
        // once, above the application's window, and the application gets
        // the enable's failure (the data source learns that the user knows).
        if (sessionOpen && scannerFault) {
          ShowMessage(parentWindow, IDS_SCANNER_NOT_REACHED, MSG_ERROR, int(scannerFault));
          NotifyDataSource(NOTIFY_FAILURE_TOLD);
          return 0;
        }
        if (ui->ShowUI) {
          userInterfaceShown = TRUE;
          if (!GetScannerDialogWindow()) {
            SetScannerDialogWindow(DialogCreate(parentWindow));
          } else {
            DialogShow();
          }
          ownerWindow = GetScannerDialogWindow() ? GetScannerDialogWindow() : parentWindow;
          return TW_UINT32(reinterpret_cast<UINT_PTR>(GetScannerDialogWindow()));
        }
        ownerWindow = parentWindow;
        userInterfaceShown = FALSE;
        pagesStarted = 0;
        transferState.readAtOnce = 0;
        if (!sessionOpen || !currentSettings || !StartScan(ownerWindow, SCAN_NO_UI)) return 0;
        ++pagesStarted;
        return 1;
      case MSG_DISABLEDS:
        if (GetScannerDialogWindow()) DialogHide();
        return TW_UINT32(reinterpret_cast<UINT_PTR>(GetScannerDialogWindow()));
      default:
        return 0;
    }
  });
}

extern "C" TW_UINT16 WINAPI TW_GetParameter(TwainParamBlock** out) {
  return guarded<TW_UINT16>(TWRC_SUCCESS, [&]() -> TW_UINT16 {
    TwainParamBlock& b = twainParamBlock;
    if (initRecord.deviceType == 3) {
      const bool transparency = initRecord.requestedFlags == DEVICE_FLAG_TRANSPARENCY;
      capabilityRecord.maxWidth = transparency ? capabilityRecord.transparencyMaxWidth : capabilityRecord.reflectiveMaxWidth;
      capabilityRecord.maxLength = transparency ? capabilityRecord.transparencyMaxLength : capabilityRecord.reflectiveMaxLength;
    }
    b.blockTag = 2;
    b.imageFileFormat = 0;
    b.units = 0;
    b.unused16 = 0;
    b.pixelFlavor = TWPF_VANILLA;
    b.unused20 = 0;
    if (const ScanSettings* s = currentSettings) {
      b.pixelType = s->imageType == IMAGE_TYPE_COLOUR ? TWPT_RGB : s->imageType == IMAGE_TYPE_GRAY ? TWPT_GRAY : TWPT_BW;
      b.bitDepth = s->bitsPerSample;
      if (b.pixelType == TWPT_BW) b.bitDepthReduction = s->imageType == IMAGE_TYPE_LINE_ART ? 0 : 1;
      if (s->imageType >= IMAGE_TYPE_HALFTONE_FIRST && s->imageType <= IMAGE_TYPE_HALFTONE_LAST)
        b.halftoneIndex = static_cast<uint16_t>(s->imageType - 5);
      b.resolution = s->resolution;
      b.brightness = s->brightness[0];
      b.contrast = s->contrast[0];
      b.frameLeft = s->frameLeft;
      b.frameTop = s->frameTop;
      b.frameRight = s->frameRight;
      b.frameBottom = s->frameBottom;
    }
    b.resolutionCount = capabilityRecord.resolutionCount;
    b.contrastCount = capabilityRecord.contrastCount;
    b.brightnessCount = capabilityRecord.brightnessCount;
    b.resolutionList = capabilityRecord.resolutionList;
    b.brightnessList = capabilityRecord.brightnessList;
    b.contrastList = capabilityRecord.contrastList;
    b.unused50 = 0;
    b.unused54 = 0;
    b.threshold = 0;
    const bool feeder = initRecord.deviceType == 4 && (initRecord.deviceFlags & DEVICE_FLAG_FEEDER);
    b.autoFeed = feeder;
    b.feederEnabled = feeder;
    b.feederLoaded = initRecord.deviceType == 4 && (initRecord.deviceFlags & DEVICE_FLAG_SHEET_LOADED);
    b.physicalWidth = capabilityRecord.maxWidth;
    b.physicalHeight = capabilityRecord.maxLength;
    b.layoutFlags = 1;
    b.indicators = 1;
    b.documentNumber = 1;
    b.pageNumber = 1;
    b.frameNumber = 1;
    if (out) *out = &b;
    return TWRC_SUCCESS;
  });
}

extern "C" TW_UINT16 WINAPI TW_SetParameter(TwainParamBlock** block, TW_UINT16 capability) {
  return guarded<TW_UINT16>(TWRC_SUCCESS, [&]() -> TW_UINT16 {
    if (!block || !*block || !currentSettings) return TWRC_SUCCESS;
    const TwainParamBlock& b = **block;
    ScanSettings& s = *currentSettings;
    switch (capability) {
      // The depth goes through SetSampleDepth so that a deep job's curves
      // come to the new table size with it.
      case ICAP_PIXELTYPE:
        if (b.pixelType == TWPT_BW) {
          s.imageType = b.bitDepthReduction ? IMAGE_TYPE_HALFTONE_FIRST : IMAGE_TYPE_LINE_ART;
          s.pixelType = PIXEL_TYPE_ONE_CHANNEL;
          SetSampleDepth(&s, 1);
        } else if (b.pixelType == TWPT_GRAY) {
          s.imageType = IMAGE_TYPE_GRAY;
          s.pixelType = PIXEL_TYPE_ONE_CHANNEL;
          SetSampleDepth(&s, 8);
        } else if (b.pixelType == TWPT_RGB) {
          s.imageType = IMAGE_TYPE_COLOUR;
          s.pixelType = PIXEL_TYPE_RGB;
          SetSampleDepth(&s, 8);
        }
        break;
      case ICAP_FRAMES:
        copyFrame(b, s);
        break;
      case ICAP_XRESOLUTION:
      case ICAP_YRESOLUTION:
        s.resolution = b.resolution;
        break;
      default:
        break;
    }
    return TWRC_SUCCESS;
  });
}

extern "C" TW_UINT16 WINAPI TW_SetImageLayout(TwainParamBlock** block) {
  return guarded<TW_UINT16>(TWRC_SUCCESS, [&]() -> TW_UINT16 {
    if (!block || !*block || !currentSettings) return TWRC_SUCCESS;
    const TwainParamBlock& b = **block;
    ScanSettings& s = *currentSettings;
    if (b.layoutFlags & 1) {
      copyFrame(b, s);
    } else {
      s.frameLeft = fromPixels(b.frameLeft, b.resolution);
      s.frameTop = fromPixels(b.frameTop, b.resolution);
      s.frameRight = fromPixels(b.frameRight, b.resolution);
      s.frameBottom = fromPixels(b.frameBottom, b.resolution);
    }
    return TWRC_SUCCESS;
  });
}

extern "C" TW_UINT16 WINAPI TW_PendingXferMsg(TW_UINT16 msg, TW_UINT16* pending) {
  return guarded<TW_UINT16>(TWRC_SUCCESS, [&]() -> TW_UINT16 {
    TW_UINT16 count = 0;
    switch (msg) {
      case MSG_RESET:
        if (pending) *pending = 0;
        DropMemoryTransfer();
        EndScanCleanup();
        return TWRC_SUCCESS;
      case MSG_GET:
      case MSG_ENDXFER: {
        // The application ends a memory transfer before its last strip: the
        // rest of that page goes.
        if (msg == MSG_ENDXFER && DropMemoryTransfer()) EndScanCleanup();
        if (userInterfaceShown) DialogGiveFocus();
        // The next page's preparation waits for the scanner, its start for
        // a sheet: the dialog is busy until both are over.
        DialogBusyScope busy;
        // A page whose scan could not start (no sheet left, a device fault)
        // is none to come: its transfer would only fail and end the
        // application's session, while the dialog stays for the user.
        if (currentSettings && (IsNextSheetPending() || (GetScannerDialogWindow() && DialogPrepareNextPage())) &&
            PrepareScan(ownerWindow, SCAN_FINAL))
          count = 0xFFFF;
        if (pending) *pending = count;
        return TWRC_SUCCESS;
      }
      default:
        return TWRC_SUCCESS;
    }
  });
}

extern "C" TW_UINT16 WINAPI TW_SetupXferMsg(TW_UINT16 mode, DsEntryArgs* args) {
  return guarded<TW_UINT16>(TWRC_SUCCESS, [&]() -> TW_UINT16 {
    if (!args || !args->data) return TWRC_SUCCESS;
    const uint32_t samples = transferState.lineSamples;
    switch (mode) {
      case SETUP_MEMORY_SIZES: {
        TW_SETUPMEMXFER* setup = static_cast<TW_SETUPMEMXFER*>(args->data);
        // Before any page has been prepared there is nothing to transfer.
        setup->MinBufSize = samples + 8;
        setup->MaxBufSize = uint32_t(uint64_t(samples) * transferState.imageLines);
        setup->Preferred = samples ? (samples <= 65535 ? 65535 / samples * samples : samples) : 0;
        break;
      }
      case SETUP_FILE_SET: {
        const TW_SETUPFILEXFER* setup = static_cast<const TW_SETUPFILEXFER*>(args->data);
        // The caller's name need not end within its field.
        const void* end = std::memchr(setup->FileName, 0, sizeof transferFileName - 1);
        const size_t n = end ? static_cast<const char*>(end) - setup->FileName : sizeof transferFileName - 1;
        std::memcpy(transferFileName, setup->FileName, n);
        transferFileName[n] = 0;
        transferFileFormat = setup->Format;
        break;
      }
      case SETUP_FILE_GET: {
        TW_SETUPFILEXFER* setup = static_cast<TW_SETUPFILEXFER*>(args->data);
        setup->Format = transferFileFormat;
        std::memcpy(setup->FileName, transferFileName, sizeof transferFileName);
        break;
      }
      default:
        break;
    }
    return TWRC_SUCCESS;
  });
}

extern "C" TW_UINT16 WINAPI TW_ImageInfoMsg(TW_IMAGEINFO* info) {
  return guarded<TW_UINT16>(TWRC_SUCCESS, [&]() -> TW_UINT16 {
    if (!info || !currentSettings) return TWRC_SUCCESS;
    const ScanSettings& s = *currentSettings;
    info->XResolution = {TW_INT16(s.resolution), 0};
    info->YResolution = {TW_INT16(s.resolution), 0};
    info->ImageWidth = TW_INT32(transferState.imageWidth);
    info->ImageLength = TW_INT32(transferState.imageLines);
    info->Planar = 0;
    for (TW_INT16& bits : info->BitsPerSample) bits = 0;
    // What the prepared page delivers, which every transfer follows; before
    // any page, what the job would deliver.
    DeliveredFormat f = DeliveredFormatOf(s);
    if (transferState.bitsPerPixel) {
      f.pixelType = channelsOf(transferState.transferPixelType) == 3 ? PIXEL_TYPE_RGB : PIXEL_TYPE_ONE_CHANNEL;
      f.bitsPerSample = uint16_t(transferState.bitsPerPixel / channelsOf(f.pixelType));
    }
    const TW_INT16 b = TW_INT16(f.bitsPerSample);
    if (f.pixelType == PIXEL_TYPE_RGB) {
      info->SamplesPerPixel = 3;
      for (int c = 0; c < 3; ++c) info->BitsPerSample[c] = b;
      info->BitsPerPixel = TW_INT16(3 * b);
      info->PixelType = TWPT_RGB;
    } else {
      info->SamplesPerPixel = 1;
      info->BitsPerSample[0] = b;
      info->BitsPerPixel = b;
      info->PixelType = b == 1 ? TWPT_BW : TWPT_GRAY;
    }
    info->Compression = 0;
    return TWRC_SUCCESS;
  });
}

extern "C" TW_UINT16 WINAPI TW_ImageXferMsg(TW_UINT16 mode, DsEntryArgs* args) {
  return guarded<TW_UINT16>(TWRC_FAILURE, [&]() -> TW_UINT16 {
    if (mode > ENGINE_XFER_FILE) return TWRC_SUCCESS;
    CWaitCursor wait;
    switch (mode) {
      case ENGINE_XFER_NATIVE:
        return TransferNative(ownerWindow, userInterfaceShown, args);
      case ENGINE_XFER_MEMORY:
        if (!args || !args->data) return TWRC_FAILURE;
        return TransferMemory(static_cast<TW_IMAGEMEMXFER*>(args->data), userInterfaceShown);
      default:
        return TransferFile(ownerWindow, userInterfaceShown);
    }
  });
}
