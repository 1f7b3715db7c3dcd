// A small data source for the source manager's tests and the scanning tool's:
// it answers identity, open and close, keeps the TWAIN states 4 to 6, records
// every triplet it is sent, sends MSG_XFERREADY inside MSG_ENABLEDS (no user
// interface) or from a timer afterwards (user interface "shown"), and
// delivers the synthetic page by native, memory and file transfer.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SyntheticPage.h"
#include "TestSourceControl.h"
#include "Twain.h"

namespace {

// Plays a scanner with one computed page. Calls arrive at DS_Entry, which records them, checks
// origin and data, and passes them to control or image by data group; a failure leaves its code in
// condition for the next status call. Notices travel the other way, into the manager's entry,
// using the two identities saved when the source was opened. Pixels are computed at transfer time
// from the negotiated frame, resolution and pixel type, so all three transfer ways give the same
// page. Everything lives in unlocked globals that serve one application at a time.
TW_IDENTITY sourceIdentity;
TW_IDENTITY appIdentity;
// 3 is closed, 4 open, 5 enabled, 6 ready to transfer. MSG_OPENDS leads from 3 to 4, MSG_ENABLEDS
// to 5, sending MSG_XFERREADY to 6, ending the transfer back to 5, MSG_DISABLEDS to 4 and
// MSG_CLOSEDS to 3.
int state = 3;
// Kept until a status call reads and clears it; a later successful call does not reset it.
TW_UINT16 condition = TWCC_SUCCESS;
// Any value but TWCC_SUCCESS makes MSG_OPENDS fail with that code.
TW_UINT16 refuseOpen = TWCC_SUCCESS;
std::vector<RecordedTriplet> triplets;

// Negotiated values.
TW_UINT16 pixelType = TWPT_RGB;
double xResolution = 50, yResolution = 50;
TW_FRAME frame;  // inches
TW_SETUPFILEXFER fileSetup;

// Returns the failure code itself, so a caller can store the reason and leave in one statement.
TW_UINT16 failWith(TW_UINT16 code) {
  condition = code;
  return TWRC_FAILURE;
}

// Clearing the record first leaves Id at 0, as the source does not assign its own.
void fillIdentity(TW_IDENTITY& id) {
  std::memset(&id, 0, sizeof id);
  id.Version.MajorNum = 1;
  id.Version.Language = TWLG_USA;
  id.Version.Country = TWCY_USA;
  std::strcpy(id.Version.Info, "test");
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 5;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(id.Manufacturer, "Kest tests");
  std::strcpy(id.ProductFamily, "Test sources");
  std::strcpy(id.ProductName, TEST_SOURCE_NAME);
}

// Splits the value scaled by 65536 into a signed whole part and an unsigned fraction: 0.5 gives 0
// and 32768. The whole part rounds down for negatives, so -0.25 gives -1 and 49152, which unfix
// adds up to -0.25 again.
TW_FIX32 fix32(double value) {
  const TW_INT32 scaled = static_cast<TW_INT32>(std::lround(value * 65536.0));
  return TW_FIX32{static_cast<TW_INT16>(scaled >> 16), static_cast<TW_UINT16>(scaled & 0xffff)};
}

double unfix(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// Run at every successful open, so settings from an earlier application do not carry over.
void resetNegotiation() {
  pixelType = TWPT_RGB;
  xResolution = yResolution = 50;
  frame = TW_FRAME{fix32(0), fix32(0), fix32(1), fix32(0.5)};
  std::memset(&fileSetup, 0, sizeof fileSetup);
  std::strcpy(fileSetup.FileName, "TWAIN.BMP");
  fileSetup.Format = TWFF_BMP;
}

// ---- notices -------------------------------------------------------------

TW_UINT16 sendNotice(TW_UINT16 notice) {
  // The source manager is loaded already (it loaded us); imported by ordinal.
  HMODULE dsm = GetModuleHandleA("TWAIN_32.DLL");
  auto entry = reinterpret_cast<DSMENTRYPROC>(
      reinterpret_cast<void*>(GetProcAddress(dsm, MAKEINTRESOURCEA(1))));
  if (!entry) return TWRC_FAILURE;
  // Set before the notice goes out, so an application that reacts inside this call already finds
  // state 6. It stays 6 even if the manager refuses the notice.
  if (notice == MSG_XFERREADY) state = 6;
  return entry(&sourceIdentity, &appIdentity, DG_CONTROL, DAT_NULL, notice, nullptr);
}

// 0 while no timer is pending.
UINT_PTR readyTimer = 0;

// The timer has no window, so this runs only when the thread that enabled the source dispatches
// its messages.
void CALLBACK readyLater(HWND, UINT, UINT_PTR id, DWORD) {
  // Windows timers repeat, and this one must fire once.
  KillTimer(nullptr, id);
  readyTimer = 0;
  // Sends nothing if the source is no longer merely enabled, for example because a notice has
  // already moved it to 6.
  if (state == 5) sendNotice(MSG_XFERREADY);
}

// ---- the page ------------------------------------------------------------

struct Geometry {
  int width, height, bitsPerPixel;
  // Rounds up to whole bytes without padding: 50 pixels take 150 bytes in colour and 7 bytes at 1
  // bit.
  int bytesPerRow() const { return (width * bitsPerPixel + 7) / 8; }
};

// Computed afresh from the negotiated values at each use. The defaults, 1 by 0.5 inch at 50 dpi,
// give 50 by 25 pixels.
Geometry geometry() {
  Geometry g;
  g.width = static_cast<int>(std::lround((unfix(frame.Right) - unfix(frame.Left)) * xResolution));
  g.height = static_cast<int>(std::lround((unfix(frame.Bottom) - unfix(frame.Top)) * yResolution));
  g.bitsPerPixel = pixelType == TWPT_RGB ? 24 : pixelType == TWPT_GRAY ? 8 : 1;
  return g;
}

// One row, top-down, as TWAIN delivers it: R, G, B for colour; 1-bit rows
// with the first pixel in the high bit, a zero bit black (chocolate).
void row(const Geometry& g, int y, uint8_t* out) {
  // The 1-bit branch only sets bits for white pixels, so black ones and the unused bits at the
  // row's end rely on this clearing.
  std::memset(out, 0, g.bytesPerRow());
  for (int x = 0; x < g.width; ++x) {
    if (g.bitsPerPixel == 24)
      synthetic::rgb(x, y, out + 3 * x);
    else if (g.bitsPerPixel == 8)
      out[x] = synthetic::gray(x, y);
    else if (synthetic::white(x, y))
      out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
}

// A packed bottom-up DIB of the page, as native transfers hand it over.
std::vector<uint8_t> dib() {
  const Geometry g = geometry();
  const int colours = g.bitsPerPixel == 24 ? 0 : 1 << g.bitsPerPixel;
  // DIB rows are padded to a multiple of 4 bytes: 150 becomes 152, and 7 becomes 8.
  const int stride = (g.bytesPerRow() + 3) & ~3;
  // Header, palette and rows in one block. The default colour page needs 40 + 0 + 152 * 25 = 3840
  // bytes.
  std::vector<uint8_t> bytes(sizeof(BITMAPINFOHEADER) + 4 * colours + size_t(stride) * g.height);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
  header->biSize = sizeof *header;
  header->biWidth = g.width;
  header->biHeight = g.height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(g.bitsPerPixel);
  header->biCompression = BI_RGB;
  header->biSizeImage = stride * g.height;
  header->biClrUsed = colours;
  auto* palette = reinterpret_cast<RGBQUAD*>(header + 1);
  for (int i = 0; i < colours; ++i) {
    // Spreads the entries evenly from black to white: 0 and 255 for two colours, i itself for 256.
    // A colour page has no palette, so the divisor is never -1.
    const BYTE level = static_cast<BYTE>(i * 255 / (colours - 1));
    palette[i] = RGBQUAD{level, level, level, 0};
  }
  uint8_t* pixels = reinterpret_cast<uint8_t*>(palette + colours);
  std::vector<uint8_t> line(g.bytesPerRow());
  for (int y = 0; y < g.height; ++y) {
    row(g, y, line.data());
    // Row 0, the top one, lands in the last place of the buffer, because a DIB with positive
    // height is stored bottom-up.
    uint8_t* out = pixels + size_t(g.height - 1 - y) * stride;
    std::memcpy(out, line.data(), line.size());
    // row delivers R, G, B, while a 24-bit DIB holds B, G, R.
    if (g.bitsPerPixel == 24)
      for (int x = 0; x < g.width; ++x) std::swap(out[3 * x], out[3 * x + 2]);
  }
  return bytes;
}

// Kept between calls, as one page may take several buffers. It returns to 0 after the last row and
// when the pending transfer is ended.
int memoryRow = 0;  // next row of a memory transfer

TW_UINT16 nativeTransfer(TW_MEMREF data) {
  const std::vector<uint8_t> bytes = dib();
  // On success the block passes to the application, which has to free it. The source keeps no copy
  // of the handle.
  HGLOBAL handle = GlobalAlloc(GHND, bytes.size());
  if (!handle) return failWith(TWCC_LOWMEMORY);
  std::memcpy(GlobalLock(handle), bytes.data(), bytes.size());
  GlobalUnlock(handle);
  *static_cast<TW_HANDLE*>(data) = handle;
  return TWRC_XFERDONE;
}

TW_UINT16 memoryTransfer(TW_IMAGEMEMXFER* xfer) {
  const Geometry g = geometry();
  // Only whole rows are delivered. A 1024-byte buffer holds 6 rows of 150 bytes, so the default
  // page of 25 rows takes five calls: four with 6 rows and one with the last.
  const TW_UINT32 rows = xfer->Memory.Length / g.bytesPerRow();
  if (!xfer->Memory.TheMem || rows == 0) return failWith(TWCC_BADVALUE);
  uint8_t* out = static_cast<uint8_t*>(xfer->Memory.TheMem);
  TW_UINT32 done = 0;
  for (; done < rows && memoryRow < g.height; ++done, ++memoryRow)
    row(g, memoryRow, out + size_t(done) * g.bytesPerRow());
  xfer->Compression = TWCP_NONE;
  xfer->BytesPerRow = g.bytesPerRow();
  xfer->Columns = g.width;
  xfer->Rows = done;
  xfer->XOffset = 0;
  // memoryRow has already moved past this strip, so its first row is found by going back: the
  // fifth call above gives 25 - 1 = 24.
  xfer->YOffset = memoryRow - done;
  xfer->BytesWritten = done * g.bytesPerRow();
  // Success means more rows follow. The call that delivers the last row already answers
  // TWRC_XFERDONE, so no empty strip comes after it.
  if (memoryRow < g.height) return TWRC_SUCCESS;
  memoryRow = 0;
  return TWRC_XFERDONE;
}

TW_UINT16 fileTransfer() {
  const std::vector<uint8_t> bytes = dib();
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data());
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfSize = static_cast<DWORD>(sizeof file + bytes.size());
  // Everything before the pixels: 14 + 3840 - 3800 = 54 for the default colour page. With a
  // palette, its size is included.
  file.bfOffBits = static_cast<DWORD>(sizeof file + bytes.size() - header->biSizeImage);
  FILE* f = std::fopen(fileSetup.FileName, "wb");
  if (!f) return failWith(TWCC_OPERATIONERROR);
  const bool written = std::fwrite(&file, sizeof file, 1, f) == 1 &&
                       std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
  // fclose comes first in the test so the file is closed even after a failed write. Its result
  // counts because buffered data may only reach the disk here.
  if (std::fclose(f) != 0 || !written) return failWith(TWCC_OPERATIONERROR);
  return TWRC_XFERDONE;
}

// ---- capabilities -----------------------------------------------------------

TW_UINT16 oneValue(TW_CAPABILITY* cap, TW_UINT16 type, TW_UINT32 item) {
  // The caller receives this container and frees it; cap is changed only once the allocation has
  // succeeded.
  HGLOBAL handle = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
  if (!handle) return failWith(TWCC_LOWMEMORY);
  auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(handle));
  value->ItemType = type;
  value->Item = item;
  GlobalUnlock(handle);
  cap->ConType = TWON_ONEVALUE;
  cap->hContainer = handle;
  return TWRC_SUCCESS;
}

// Copies the value out and leaves the container with the application. Any container type but a
// single value is refused.
bool readOneValue(const TW_CAPABILITY* cap, TW_ONEVALUE& out) {
  if (cap->ConType != TWON_ONEVALUE || !cap->hContainer) return false;
  auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(cap->hContainer));
  if (!value) return false;
  out = *value;
  GlobalUnlock(cap->hContainer);
  return true;
}

TW_UINT16 xferMechEnumeration(TW_CAPABILITY* cap) {
  const TW_UINT16 items[] = {TWSX_MEMORY, TWSX_FILE, TWSX_NATIVE};
  // The list is of variable length, so the size is the offset of its first item plus the items,
  // not the size of the struct.
  HGLOBAL handle = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + sizeof items);
  if (!handle) return failWith(TWCC_LOWMEMORY);
  auto* list = static_cast<TW_ENUMERATION*>(GlobalLock(handle));
  list->ItemType = TWTY_UINT16;
  list->NumItems = 3;
  // An index into items and not a value: entry 2 is TWSX_NATIVE, the same answer MSG_GETCURRENT
  // gives.
  list->CurrentIndex = 2;
  list->DefaultIndex = 2;
  std::memcpy(list->ItemList, items, sizeof items);
  GlobalUnlock(handle);
  cap->ConType = TWON_ENUMERATION;
  cap->hContainer = handle;
  return TWRC_SUCCESS;
}

TW_UINT16 capability(TW_UINT16 msg, TW_CAPABILITY* cap) {
  const bool get = msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
  if (!get && msg != MSG_SET) return failWith(TWCC_BADPROTOCOL);
  TW_ONEVALUE value{};
  // For the get messages value stays zero and is not used.
  if (msg == MSG_SET && !readOneValue(cap, value)) return failWith(TWCC_BADVALUE);
  // A fixed-point number sits in Item with its whole part in the low 16 bits and the fraction in
  // the high ones: 100.5 is 0x80000064, read as 100 and 32768.
  const TW_FIX32 valueFix{static_cast<TW_INT16>(value.Item & 0xffff),
                          static_cast<TW_UINT16>(value.Item >> 16)};
  switch (cap->Cap) {
    case CAP_XFERCOUNT:
      // Setting a count is accepted but not stored, as there is just the one page.
      return get ? oneValue(cap, TWTY_INT16, 1) : TWRC_SUCCESS;
    case ICAP_XFERMECH:
      if (msg == MSG_GET) return xferMechEnumeration(cap);
      if (get) return oneValue(cap, TWTY_UINT16, TWSX_NATIVE);
      // A valid mechanism is accepted without being remembered, since the triplet used for the
      // transfer decides how the page is delivered.
      return (value.Item & 0xffff) <= TWSX_MEMORY ? TWRC_SUCCESS : failWith(TWCC_BADVALUE);
    case ICAP_PIXELTYPE:
      if (get) return oneValue(cap, TWTY_UINT16, pixelType);
      if ((value.Item & 0xffff) > TWPT_RGB) return failWith(TWCC_BADVALUE);
      pixelType = static_cast<TW_UINT16>(value.Item);
      return TWRC_SUCCESS;
    case ICAP_UNITS:
      if (get) return oneValue(cap, TWTY_UINT16, TWUN_INCHES);
      return (value.Item & 0xffff) == TWUN_INCHES ? TWRC_SUCCESS : failWith(TWCC_BADVALUE);
    case ICAP_PIXELFLAVOR:
      if (get) return oneValue(cap, TWTY_UINT16, TWPF_CHOCOLATE);
      return failWith(TWCC_BADCAP);
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
      // A reference, so one branch reads and writes whichever axis was asked for.
      double& resolution = cap->Cap == ICAP_XRESOLUTION ? xResolution : yResolution;
      if (get) {
        const TW_FIX32 f = fix32(resolution);
        // Packs the parts the way valueFix unpacks them. The cast to 16 bits keeps a negative
        // whole part from spilling into the fraction.
        return oneValue(cap, TWTY_FIX32, TW_UINT32(TW_UINT16(f.Whole)) | TW_UINT32(f.Frac) << 16);
      }
      // 10 and 600 themselves are allowed; a refused value leaves the resolution as it was.
      if (unfix(valueFix) < 10 || unfix(valueFix) > 600) return failWith(TWCC_BADVALUE);
      resolution = unfix(valueFix);
      return TWRC_SUCCESS;
    }
  }
  return failWith(TWCC_BADCAP);
}

// ---- the entry -----------------------------------------------------------------

bool inState(int low, int high) { return state >= low && state <= high; }

TW_UINT16 control(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  switch (dat) {
    case DAT_IDENTITY:
      if (msg == MSG_GET) {
        fillIdentity(*static_cast<TW_IDENTITY*>(data));
        return TWRC_SUCCESS;
      }
      if (msg == MSG_OPENDS) {
        // Being open already counts as out of sequence, so a second application cannot take over
        // the source.
        if (state != 3) return failWith(TWCC_SEQERROR);
        if (refuseOpen != TWCC_SUCCESS) return failWith(refuseOpen);
        // Both records are needed later: notices carry them as origin and destination, and
        // DS_Entry compares each caller's Id with the saved one.
        appIdentity = *origin;
        sourceIdentity = *static_cast<TW_IDENTITY*>(data);
        resetNegotiation();
        state = 4;
        return TWRC_SUCCESS;
      }
      if (msg == MSG_CLOSEDS) {
        // An enabled source must be disabled before it can be closed.
        if (state != 4) return failWith(TWCC_SEQERROR);
        // With the Id back at 0, DS_Entry turns away the former application's further calls, apart
        // from identity, status and event.
        std::memset(&appIdentity, 0, sizeof appIdentity);
        state = 3;
        return TWRC_SUCCESS;
      }
      return failWith(TWCC_BADPROTOCOL);
    case DAT_STATUS: {
      auto* status = static_cast<TW_STATUS*>(data);
      status->ConditionCode = condition;
      status->Reserved = 0;
      // Reading clears the code, so asking twice gives the failure first and then success.
      condition = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    }
    case DAT_EVENT:
      // The source claims no event, so a notice seen through MSG_PROCESSEVENT comes from the
      // manager's queue.
      return TWRC_NOTDSEVENT;
    case DAT_USERINTERFACE:
      if (msg == MSG_ENABLEDS) {
        if (state != 4) return failWith(TWCC_SEQERROR);
        // Must come before the notice below, which moves the state on to 6; set afterwards, it
        // would throw the state back to 5.
        state = 5;
        if (static_cast<TW_USERINTERFACE*>(data)->ShowUI)
          readyTimer = SetTimer(nullptr, 0, 50, readyLater);
        else
          sendNotice(MSG_XFERREADY);
        return TWRC_SUCCESS;
      }
      if (msg == MSG_DISABLEDS) {
        // Also allowed in state 6, so an application can give up with a page still pending.
        if (!inState(5, 6)) return failWith(TWCC_SEQERROR);
        // Keeps a notice that is still due from arriving after the source was disabled.
        if (readyTimer) KillTimer(nullptr, readyTimer);
        readyTimer = 0;
        state = 4;
        return TWRC_SUCCESS;
      }
      return failWith(TWCC_BADPROTOCOL);
    case DAT_CAPABILITY:
      if (!inState(4, 6)) return failWith(TWCC_SEQERROR);
      return capability(msg, static_cast<TW_CAPABILITY*>(data));
    case DAT_PENDINGXFERS: {
      auto* pending = static_cast<TW_PENDINGXFERS*>(data);
      if (msg == MSG_GET) {
        pending->Count = state == 6 ? 1 : 0;
        return TWRC_SUCCESS;
      }
      // Any message other than MSG_GET ends the pending transfer, which exists only in state 6.
      if (state != 6) return failWith(TWCC_SEQERROR);
      pending->Count = 0;
      // A memory transfer given up halfway must not make the next one start in the middle of the
      // page.
      memoryRow = 0;
      state = 5;
      return TWRC_SUCCESS;
    }
    case DAT_SETUPMEMXFER: {
      if (!inState(4, 6)) return failWith(TWCC_SEQERROR);
      // Smallest, largest and preferred buffer size in bytes. The preferred 1024 is less than a
      // default colour page needs, so its transfer takes several calls.
      auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
      *setup = TW_SETUPMEMXFER{64, 65536, 1024};
      return TWRC_SUCCESS;
    }
    case DAT_SETUPFILEXFER: {
      if (!inState(4, 6)) return failWith(TWCC_SEQERROR);
      auto* setup = static_cast<TW_SETUPFILEXFER*>(data);
      if (msg == MSG_SET) {
        if (setup->Format != TWFF_BMP) return failWith(TWCC_BADVALUE);
        fileSetup = *setup;
      } else {
        *setup = fileSetup;
      }
      return TWRC_SUCCESS;
    }
    case kSendNoticeDat:
      // The message itself is the notice to send, which lets a test trigger one from inside a call
      // the application forwards.
      return sendNotice(msg);
  }
  return failWith(TWCC_BADPROTOCOL);
}

TW_UINT16 image(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (dat == DAT_IMAGELAYOUT) {
    auto* layout = static_cast<TW_IMAGELAYOUT*>(data);
    if (msg == MSG_SET) {
      // The frame may change only before enabling, so the page keeps its size through a transfer.
      // Reading it is not tied to a state.
      if (state != 4) return failWith(TWCC_SEQERROR);
      frame = layout->Frame;
      return TWRC_SUCCESS;
    }
    *layout = TW_IMAGELAYOUT{frame, 1, 1, 1};
    return TWRC_SUCCESS;
  }
  // Everything below concerns the page itself, which exists only once MSG_XFERREADY has been sent.
  if (state != 6) return failWith(TWCC_SEQERROR);
  switch (dat) {
    case DAT_IMAGEINFO: {
      const Geometry g = geometry();
      auto* info = static_cast<TW_IMAGEINFO*>(data);
      std::memset(info, 0, sizeof *info);
      info->XResolution = fix32(xResolution);
      info->YResolution = fix32(yResolution);
      info->ImageWidth = g.width;
      info->ImageLength = g.height;
      info->SamplesPerPixel = g.bitsPerPixel == 24 ? 3 : 1;
      // Only the samples in use are filled: three of 8 bits for colour, one of 8 for gray, one of
      // 1 for black and white.
      for (int i = 0; i < info->SamplesPerPixel; ++i)
        info->BitsPerSample[i] = static_cast<TW_INT16>(g.bitsPerPixel == 1 ? 1 : 8);
      info->BitsPerPixel = static_cast<TW_INT16>(g.bitsPerPixel);
      info->PixelType = static_cast<TW_INT16>(pixelType);
      info->Compression = TWCP_NONE;
      return TWRC_SUCCESS;
    }
    case DAT_IMAGENATIVEXFER:
      return nativeTransfer(data);
    case DAT_IMAGEMEMXFER:
      return memoryTransfer(static_cast<TW_IMAGEMEMXFER*>(data));
    case DAT_IMAGEFILEXFER:
      return fileTransfer();
  }
  return failWith(TWCC_BADPROTOCOL);
}

}  // namespace

extern "C" TW_UINT16 TW_CALLINGSTYLE DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT,
                                              TW_UINT16 MSG, TW_MEMREF pData) {
  // An exception must not leave through this C entry into the caller, so it becomes a failure with
  // TWCC_BUMMER.
  try {
    // Recorded before any check, so refused calls are listed too; a call without an origin is
    // listed with Id 0.
    triplets.push_back({pOrigin ? pOrigin->Id : 0, DG, DAT, MSG});
    // Identity calls are exempt because appIdentity is filled only by MSG_OPENDS, and status
    // because the reason for a refused open must still be readable.
    if (DAT != DAT_IDENTITY && DAT != DAT_STATUS && DAT != DAT_EVENT && pOrigin &&
        pOrigin->Id != appIdentity.Id)
      return failWith(TWCC_BADPROTOCOL);
    // Only the file transfer and our notice trigger come without data.
    if (!pData && DAT != kSendNoticeDat && DAT != DAT_IMAGEFILEXFER)
      return failWith(TWCC_BADVALUE);
    if (DG == DG_CONTROL) return control(pOrigin, DAT, MSG, pData);
    if (DG == DG_IMAGE) return image(DAT, MSG, pData);
    return failWith(TWCC_BADPROTOCOL);
  } catch (...) {
    return failWith(TWCC_BUMMER);
  }
}

// Hands out the vector's own storage. The pointer holds only until the next triplet is recorded or
// the list is cleared, so callers copy what they want to keep.
extern "C" int __cdecl TestSourceTriplets(const RecordedTriplet** out) {
  *out = triplets.data();
  return static_cast<int>(triplets.size());
}

extern "C" void __cdecl TestSourceClear() { triplets.clear(); }

// Sends from outside any application call. The identities come from the last open, so the source
// has to be open for the notice to find its application.
extern "C" TW_UINT16 __cdecl TestSourceSend(TW_UINT16 notice) { return sendNotice(notice); }

// Stays in force for every later open until it is set back to TWCC_SUCCESS.
extern "C" void __cdecl TestSourceRefuseOpen(TW_UINT16 code) { refuseOpen = code; }

extern "C" int __cdecl TestSourceState() { return state; }
