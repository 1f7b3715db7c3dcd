// Scans one page through TWAIN as any application would: the source manager
// loaded by name, a source opened, pixel type, resolution and frame set, the
// source enabled without its user interface, and the page taken by native,
// memory or file transfer into a BMP file whose full path is printed.
//   twainscan <output.bmp> [--source <product name>] [--mode file|native|memory]
//             [--pixel rgb|gray|bw] [--dpi <n>] [--frame <left,top,right,bottom>]
//             [--timeout <seconds>] [--sessions <n>] [--ui] [--count <n>]
// --sessions runs the whole conversation (open to close) n times in one
// process, the last page staying in the file.
// --ui enables the source with its user interface and leaves the scanning to
// the user: every page the source offers is taken into a numbered file
// (<output>-1.bmp, <output>-2.bmp, ...; each path printed), and the tool
// ends when the source asks to be closed, however long that takes unless
// --timeout gives a limit (without --ui the wait for the page is 120 s
// unless --timeout gives another).
// --count asks the source for that many images (CAP_XFERCOUNT; -1 any
// number); without it the tool asks for one, or with --ui leaves the
// source's own count.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Twain.h"
#include "TwainScanOptions.h"

namespace {

// <stem>-<n><extension> for page n.
std::string numberedPath(const std::string& path, int page) {
  // A dot counts as the start of an extension only behind the last slash. So "out.bmp" gives
  // "out-1.bmp", while "C:\a.b\page" gives "C:\a.b\page-1" and not a changed folder name.
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("\\/");
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot) : "";
  return stem + "-" + std::to_string(page) + extension;
}

// The code itself is the index, so the names must stay in the numeric order of the TWRC values,
// from 0 to 7. Larger codes get the fallback text.
const char* returnCodeName(TW_UINT16 rc) {
  static const char* const names[] = {"TWRC_SUCCESS",    "TWRC_FAILURE",    "TWRC_CHECKSTATUS",
                                      "TWRC_CANCEL",     "TWRC_DSEVENT",    "TWRC_NOTDSEVENT",
                                      "TWRC_XFERDONE",   "TWRC_ENDOFLIST"};
  return rc < sizeof names / sizeof *names ? names[rc] : "unknown result";
}

const char* conditionName(TW_UINT16 cc) {
  switch (cc) {
    case TWCC_SUCCESS: return "TWCC_SUCCESS";
    case TWCC_BUMMER: return "TWCC_BUMMER";
    case TWCC_LOWMEMORY: return "TWCC_LOWMEMORY";
    case TWCC_NODS: return "TWCC_NODS";
    case TWCC_MAXCONNECTIONS: return "TWCC_MAXCONNECTIONS";
    case TWCC_OPERATIONERROR: return "TWCC_OPERATIONERROR";
    case TWCC_BADCAP: return "TWCC_BADCAP";
    case TWCC_BADPROTOCOL: return "TWCC_BADPROTOCOL";
    case TWCC_BADVALUE: return "TWCC_BADVALUE";
    case TWCC_SEQERROR: return "TWCC_SEQERROR";
    case TWCC_BADDEST: return "TWCC_BADDEST";
  }
  return "unknown condition";
}

// TW_FIX32 stands for Whole + Frac / 65536, with only Whole signed. 8.5 scales to 557056, giving
// Whole 8 and Frac 32768; -0.5 scales to -32768, giving Whole -1 and Frac 32768.
TW_FIX32 toFix32(double value) {
  const TW_INT32 scaled = static_cast<TW_INT32>(std::lround(value * 65536.0));
  return TW_FIX32{static_cast<TW_INT16>(scaled >> 16), static_cast<TW_UINT16>(scaled & 0xffff)};
}

// A TWAIN conversation with one source; every step reports its own failure.
class Scanner {
 public:
  // Covers a caller that leaves without finish(). After finish() it finds the flags and handles
  // cleared and does nothing.
  ~Scanner() { closeAll(); }

  // Builds the conversation up in the order library, window, manager, source. A flag is set only
  // once its step has succeeded, so closeAll() undoes just what was reached when a later step
  // fails.
  bool start(const Options& options) {
    library_ = LoadLibraryA("TWAIN_32.DLL");
    if (!library_) return fail("cannot load TWAIN_32.DLL (error %lu)", GetLastError());
    dsm_ = reinterpret_cast<DSMENTRYPROC>(
        reinterpret_cast<void*>(GetProcAddress(library_, "DSM_Entry")));
    if (!dsm_) return fail("TWAIN_32.DLL has no DSM_Entry");
    // Never shown: it exists because the source manager and the user interface calls need a parent
    // window. It must live until the manager is closed, which takes the same handle again.
    window_ = CreateWindowA("STATIC", "twainscan", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);

    std::memset(&app_, 0, sizeof app_);
    app_.Version.MajorNum = 1;
    app_.Version.Language = TWLG_USA;
    app_.Version.Country = TWCY_USA;
    std::strcpy(app_.Version.Info, "twainscan");
    app_.ProtocolMajor = 1;
    app_.ProtocolMinor = 5;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(app_.Manufacturer, "Kest tools");
    std::strcpy(app_.ProductFamily, "twainscan");
    std::strcpy(app_.ProductName, "twainscan");
    // The manager wants a pointer to the window handle here, not the handle. It also writes an id
    // into app_, which is why every later call must pass this same structure.
    if (!managerCall("opening the source manager", DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_))
      return false;
    managerOpen_ = true;

    std::memset(&source_, 0, sizeof source_);
    // Copying one byte less than the field holds, after the memset, keeps the name terminated; a
    // longer name is cut.
    std::strncpy(source_.ProductName, options.source.c_str(), sizeof source_.ProductName - 1);
    const std::string what = options.source.empty() ? std::string("opening the default source")
                                                    : "opening the source \"" + options.source + "\"";
    if (!managerCall(what.c_str(), DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_)) return false;
    sourceOpen_ = true;
    return true;
  }

  // Needs an open source that is not enabled yet, so it runs between start() and the enabling.
  // Except for the default page count, a refused setting ends the run, because the transfer code
  // relies on the mechanism and pixel type asked for.
  bool negotiate(const Options& options) {
    // One page is all this tool takes without the user interface; a source
    // that cannot count is fine.
    if (options.hasCount) {
      // The two casts keep a negative count within the low 16 bits of the item: -1 becomes
      // 0x0000FFFF, where a direct conversion to 32 bits would give 0xFFFFFFFF.
      if (!setOneValue(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(static_cast<TW_INT16>(options.count))))
        return false;
    } else if (!options.userInterface) {
      setOneValue(CAP_XFERCOUNT, TWTY_INT16, 1, true);
    }
    if (!setOneValue(ICAP_XFERMECH, TWTY_UINT16, options.mechanism)) return false;
    if (!setOneValue(ICAP_PIXELTYPE, TWTY_UINT16, options.pixelType)) return false;
    const TW_FIX32 dpi = toFix32(options.dpi);
    // Item is a plain 32-bit field, so the fixed-point value is packed as it lies in little-endian
    // memory, Whole low and Frac high. 300 dpi becomes 0x0000012C, and 150.5 becomes 0x80000096.
    const TW_UINT32 dpiItem = TW_UINT32(TW_UINT16(dpi.Whole)) | TW_UINT32(dpi.Frac) << 16;
    if (!setOneValue(ICAP_XRESOLUTION, TWTY_FIX32, dpiItem)) return false;
    if (!setOneValue(ICAP_YRESOLUTION, TWTY_FIX32, dpiItem)) return false;
    // The unit has to be set before the layout, since the source reads frame values in its current
    // unit.
    if (options.hasFrame) {
      // The frame is given in inches.
      if (!setOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES)) return false;
      // Reading the layout first means that only the frame is replaced, and the other fields go
      // back as the source reported them.
      TW_IMAGELAYOUT layout{};
      if (!sourceCall("reading the image layout", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout))
        return false;
      layout.Frame = TW_FRAME{toFix32(options.frame[0]), toFix32(options.frame[1]),
                              toFix32(options.frame[2]), toFix32(options.frame[3])};
      if (!sourceCall("setting the frame", DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout))
        return false;
    }
    return true;
  }

  // Enables the source without its user interface and runs the message loop
  // until the source says a page is ready.
  bool waitForPage(DWORD timeoutMs) {
    TW_USERINTERFACE ui{0, 0, window_};
    if (!sourceCall("enabling the source", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui))
      return false;
    // Set at once, so that a timeout or error in the loop below still leads to the source being
    // disabled in closeAll().
    sourceEnabled_ = true;
    const DWORD start = GetTickCount();
    for (;;) {
      // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
      // 0x00000010 it is 32 ms.
      const DWORD spent = GetTickCount() - start;
      if (spent >= timeoutMs) return fail("no page was ready within %lu seconds", timeoutMs / 1000);
      // The result is not needed. Whether a message came or the time ran out, the queue is emptied
      // and the elapsed time is tested again.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - spent, QS_ALLINPUT);
      MSG message;
      // The queue must be emptied before waiting again, as MsgWaitForMultipleObjects does not wake
      // for messages that were already seen and left there.
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Each message is offered to the source first, because this is how it gets its input and
        // reports its own events. Only messages it does not claim are dispatched here.
        TW_EVENT event{&message, MSG_NULL};
        const TW_UINT16 rc =
            dsm_(&app_, &source_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        if (rc == TWRC_DSEVENT && event.TWMessage == MSG_XFERREADY) return true;
        if (rc == TWRC_DSEVENT && event.TWMessage == MSG_CLOSEDSREQ)
          return fail("the source asked to be closed before a page was ready");
        if (rc == TWRC_FAILURE) return failed("processing events", rc, conditionOf(&source_));
        if (rc != TWRC_DSEVENT) {
          TranslateMessage(&message);
          DispatchMessageA(&message);
        }
      }
    }
  }

  // Enables the source with its user interface and takes every page it
  // offers until it asks to be closed.
  bool runUserInterface(const Options& options) {
    // The leading 1 asks for the source's own dialog; waitForPage() passes 0 there.
    TW_USERINTERFACE ui{1, 0, window_};
    if (!sourceCall("enabling the source with its user interface", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS,
                    &ui))
      return false;
    sourceEnabled_ = true;
    int page = 0;
    const DWORD start = GetTickCount();
    // INFINITE stands for no limit and must be kept out of the subtraction below, which would turn
    // it into a finite wait.
    const bool limited = options.timeoutMs != INFINITE;
    for (;;) {
      const DWORD spent = GetTickCount() - start;
      if (limited && spent >= options.timeoutMs)
        return fail("the source did not ask to be closed within %lu seconds", options.timeoutMs / 1000);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, limited ? options.timeoutMs - spent : INFINITE, QS_ALLINPUT);
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TW_EVENT event{&message, MSG_NULL};
        const TW_UINT16 rc = dsm_(&app_, &source_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        // The user closing the dialog is the normal end here, with or without pages taken.
        // Disabling the source is left to closeAll().
        if (rc == TWRC_DSEVENT && event.TWMessage == MSG_CLOSEDSREQ) return true;
        if (rc == TWRC_DSEVENT && event.TWMessage == MSG_XFERREADY) {
          TW_UINT16 pending = 0;
          // One ready event can stand for several pages, and they must all be taken before the
          // loop goes on. With three pages pending becomes 2, 1 and 0. The page number runs on
          // across later scans in the same dialog, so no file is used twice.
          do {
            const std::string path = numberedPath(options.output, ++page);
            // Removes a picture of an earlier run, so that a file found under this name comes from
            // this transfer.
            DeleteFileA(path.c_str());
            if (!transferPage(options, path, &pending)) return false;
            std::printf("%s\n", path.c_str());
            std::fflush(stdout);
          } while (pending != 0);
          continue;
        }
        if (rc != TWRC_DSEVENT) {
          TranslateMessage(&message);
          DispatchMessageA(&message);
        }
      }
    }
  }

  bool transfer(const Options& options) {
    TW_UINT16 pending = 0;
    if (!transferPage(options, options.output, &pending)) return false;
    // The source keeps offering pages until they are taken or dropped. A failed reset is reported
    // but does not change the result, as the wanted page is already stored.
    if (pending != 0) {
      TW_PENDINGXFERS reset{};
      sourceCall("dropping the further pages", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset);
    }
    return true;
  }

  // One page into path; pending is what the source still holds after it.
  bool transferPage(const Options& options, const std::string& path, TW_UINT16* pending) {
    if (options.mechanism == TWSX_FILE) {
      TW_SETUPFILEXFER setup{};
      // The field must hold the terminating zero too, hence >=. A numbered path can fail here
      // although the plain output path would fit.
      if (path.size() >= sizeof setup.FileName)
        return fail("the output path is longer than TWAIN allows (%u characters)", unsigned(sizeof setup.FileName - 1));
      std::strcpy(setup.FileName, path.c_str());
      setup.Format = TWFF_BMP;
      setup.VRefNum = -1;
      // Done for each page, because the file name belongs to one transfer.
      if (!sourceCall("setting up the file transfer", DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup)) return false;
    }
    TW_IMAGEINFO info{};
    if (!sourceCall("reading the image information", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info))
      return false;
    bool done = false;
    switch (options.mechanism) {
      case TWSX_NATIVE:
        done = nativeTransfer(path);
        break;
      case TWSX_MEMORY:
        done = memoryTransfer(info, path);
        break;
      default:
        // Here the source writes the file itself, so there is no data to pass, and success is
        // TWRC_XFERDONE instead of TWRC_SUCCESS.
        done = sourceCall("the file transfer", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr,
                          TWRC_XFERDONE);
        break;
    }
    if (!done) return false;
    // A finished transfer must be acknowledged before the source moves on; its answer carries the
    // number of pages still waiting.
    TW_PENDINGXFERS ended{};
    if (!sourceCall("ending the transfer", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &ended)) return false;
    *pending = ended.Count;
    return true;
  }

  bool finish() { return closeAll(); }

 private:
  // Always returns false, so that a caller can report and give up in one return statement. The
  // arguments go straight to fprintf and must match the format.
  template <typename... Args>
  bool fail(const char* format, Args... args) {
    std::fprintf(stderr, "twainscan: ");
    std::fprintf(stderr, format, args...);
    std::fprintf(stderr, "\n");
    return false;
  }

  bool failed(const char* what, TW_UINT16 rc, TW_UINT16 condition) {
    return fail("%s failed: %s (condition code %u, %s)", what, returnCodeName(rc), condition,
                conditionName(condition));
  }

  // Must directly follow the failed call, as the source or manager keeps the code only for its
  // latest failure. A null dest asks the manager. If the query itself fails, the preset
  // TWCC_BUMMER, a general failure, remains.
  TW_UINT16 conditionOf(TW_IDENTITY* dest) {
    TW_STATUS status{TWCC_BUMMER, 0};
    dsm_(&app_, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }

  bool managerCall(const char* what, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data) {
    const TW_UINT16 rc = dsm_(&app_, nullptr, group, dat, msg, data);
    return rc == TWRC_SUCCESS || failed(what, rc, conditionOf(nullptr));
  }

  // The right-hand side of the || runs only on an unexpected result; it prints the message and
  // yields false. Transfers pass TWRC_XFERDONE as expected, since for them TWRC_SUCCESS would not
  // mean a finished image.
  bool sourceCall(const char* what, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                  TW_MEMREF data, TW_UINT16 expected = TWRC_SUCCESS) {
    const TW_UINT16 rc = dsm_(&app_, &source_, group, dat, msg, data);
    return rc == expected || failed(what, rc, conditionOf(&source_));
  }

  // The container belongs to the application, which frees it whether or not the source took the
  // value. Any result but TWRC_SUCCESS counts as refused, including TWRC_CHECKSTATUS, with which a
  // source says it chose a nearby value. With optional set, a refusal is silent and returns true.
  bool setOneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item, bool optional = false) {
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, GlobalAlloc(GHND, sizeof(TW_ONEVALUE))};
    if (!capability.hContainer) return fail("out of memory");
    auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(capability.hContainer));
    value->ItemType = type;
    value->Item = item;
    GlobalUnlock(capability.hContainer);
    char what[64];
    std::snprintf(what, sizeof what, "setting capability 0x%04X", cap);
    const TW_UINT16 rc = dsm_(&app_, &source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    GlobalFree(capability.hContainer);
    if (rc == TWRC_SUCCESS) return true;
    // Fetched for an optional setting as well, which clears the code in the source.
    const TW_UINT16 condition = conditionOf(&source_);
    return optional || failed(what, rc, condition);
  }

  // Tells whether sample 0 means black (chocolate) or white (vanilla). A source that cannot
  // answer, or answers in another container than a single value, is taken as chocolate.
  TW_UINT16 pixelFlavor() {
    TW_CAPABILITY capability{ICAP_PIXELFLAVOR, TWON_DONTCARE16, nullptr};
    TW_UINT16 flavor = TWPF_CHOCOLATE;  // the protocol's default
    if (dsm_(&app_, &source_, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability) ==
            TWRC_SUCCESS &&
        capability.hContainer) {
      if (capability.ConType == TWON_ONEVALUE) {
        auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(capability.hContainer));
        if (value) flavor = static_cast<TW_UINT16>(value->Item);
        GlobalUnlock(capability.hContainer);
      }
      // For a query the source allocates the container, but the application has to free it.
      GlobalFree(capability.hContainer);
    } else {
      conditionOf(&source_);  // clears the source's code
    }
    return flavor;
  }

  // dib is the info header, palette and pixels in one block, and pixelOffset counts from its
  // start. The 14-byte file header is added here: an 8-bit image with offset 40 + 1024 has its
  // pixels at 1078 in the file.
  bool writeFile(const std::string& path, const void* dib, size_t dibBytes, size_t pixelOffset) {
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(sizeof file + dibBytes);
    file.bfOffBits = static_cast<DWORD>(sizeof file + pixelOffset);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail("cannot create %s", path.c_str());
    const bool written =
        std::fwrite(&file, sizeof file, 1, f) == 1 && std::fwrite(dib, dibBytes, 1, f) == 1;
    // fclose stands first so that the file is closed after a failed write too, and because
    // buffered data may only fail to reach the disk at this point.
    if (std::fclose(f) != 0 || !written) return fail("cannot write %s", path.c_str());
    return true;
  }

  // The source hands over a global memory block holding a packed DIB, which the application then
  // owns and must free on each path once the handle is there.
  bool nativeTransfer(const std::string& path) {
    TW_HANDLE handle = nullptr;
    if (!sourceCall("the native transfer", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle,
                    TWRC_XFERDONE))
      return false;
    if (!handle) return fail("the native transfer delivered no image");
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(handle));
    bool ok = false;
    if (!header || header->biSize < sizeof(BITMAPINFOHEADER)) {
      fail("the native transfer delivered no bitmap");
    } else {
      // A zero biClrUsed means a full palette for up to 8 bits, so 256 entries at 8 bits and 2 at
      // 1 bit. Deeper images without a count have none.
      const DWORD colours = header->biClrUsed  ? header->biClrUsed
                            : header->biBitCount <= 8 ? 1u << header->biBitCount
                                                      : 0;
      // Rows are padded to 32 bits: 100 pixels of 1 bit need (100 + 31) / 32 = 4 words, or 16
      // bytes.
      const int stride = ((header->biWidth * header->biBitCount + 31) / 32) * 4;
      const size_t pixelOffset = header->biSize + 4 * colours;
      // A negative height marks a top-down DIB; the row count is its absolute value.
      const size_t bytes = pixelOffset + size_t(stride) * std::abs(header->biHeight);
      if (bytes > GlobalSize(handle))
        fail("the native transfer's bitmap is shorter than its header says");
      else
        ok = writeFile(path, header, bytes, pixelOffset);
      GlobalUnlock(handle);
    }
    GlobalFree(handle);
    return ok;
  }

  // Memory strips of top-down rows become a bottom-up DIB.
  bool memoryTransfer(const TW_IMAGEINFO& info, const std::string& path) {
    TW_SETUPMEMXFER setup{};
    if (!sourceCall("asking the memory buffer size", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup))
      return false;
    const int width = info.ImageWidth, height = info.ImageLength, bits = info.BitsPerPixel;
    if (width <= 0 || height <= 0 || (bits != 1 && bits != 8 && bits != 24))
      return fail("cannot take a %d x %d image of %d bits by memory", width, height, bits);
    // The flavor matters only for the palette, and a 24-bit image has none.
    const TW_UINT16 flavor = bits == 24 ? TWPF_CHOCOLATE : pixelFlavor();
    const int colours = bits == 24 ? 0 : 1 << bits;
    const int stride = ((width * bits + 31) / 32) * 4;
    const size_t pixelOffset = sizeof(BITMAPINFOHEADER) + 4 * colours;
    std::vector<uint8_t> dib(pixelOffset + size_t(stride) * height);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = sizeof *header;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    header->biCompression = BI_RGB;
    header->biSizeImage = stride * height;
    header->biClrUsed = colours;
    auto* palette = reinterpret_cast<RGBQUAD*>(header + 1);
    for (int i = 0; i < colours; ++i) {
      // Spreads the entries from 0 to 255: the levels are 0 and 255 at 1 bit, and i itself at 8
      // bits. For vanilla the ramp is turned round, so the samples can be copied unchanged.
      BYTE level = static_cast<BYTE>(i * 255 / (colours - 1));
      if (flavor == TWPF_VANILLA) level = static_cast<BYTE>(255 - level);
      palette[i] = RGBQUAD{level, level, level, 0};
    }

    TW_UINT32 size = setup.Preferred;
    // The preferred size is used unless it is unset or too small, then the minimum, and 65536 if
    // that is unset as well. Preferred 0 with a minimum of 4096 gives 4096.
    if (size == TWON_DONTCARE32 || size < setup.MinBufSize) size = setup.MinBufSize;
    if (size == TWON_DONTCARE32 || size == 0) size = 65536;
    std::vector<uint8_t> buffer(size);
    for (;;) {
      // Filled anew for each strip, as the source overwrites the fields with what it delivered.
      TW_IMAGEMEMXFER strip{};
      strip.Compression = TWON_DONTCARE16;
      strip.BytesPerRow = strip.Columns = strip.Rows = TWON_DONTCARE32;
      strip.XOffset = strip.YOffset = strip.BytesWritten = TWON_DONTCARE32;
      strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, size, buffer.data()};
      const TW_UINT16 rc = dsm_(&app_, &source_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE)
        return failed("the memory transfer", rc, conditionOf(&source_));
      const size_t rowBytes = (size_t(width) * bits + 7) / 8;
      // Rows may come padded, but each must hold the full image width, so a source that sends
      // tiles narrower than the page is refused.
      if (strip.BytesPerRow < rowBytes || strip.YOffset + strip.Rows > TW_UINT32(height) ||
          size_t(strip.BytesPerRow) * strip.Rows > size)
        return fail("the memory transfer delivered a strip outside the image");
      for (TW_UINT32 r = 0; r < strip.Rows; ++r) {
        const uint8_t* in = buffer.data() + size_t(r) * strip.BytesPerRow;
        // Counts from the bottom: in an image of 100 rows, the first row of a strip at YOffset 20
        // goes to row 79 of the DIB.
        uint8_t* out = dib.data() + pixelOffset + size_t(height - 1 - (strip.YOffset + r)) * stride;
        std::memcpy(out, in, rowBytes);
        if (bits == 24)  // TWAIN sends R, G, B; a DIB holds B, G, R
          for (int x = 0; x < width; ++x) std::swap(out[3 * x], out[3 * x + 2]);
      }
      // TWRC_XFERDONE arrives together with the last strip, so the loop may end only after its
      // rows have been copied.
      if (rc == TWRC_XFERDONE) break;
    }
    return writeFile(path, dib.data(), dib.size(), pixelOffset);
  }

  // Goes back in the reverse order of opening and carries on after a failure. Each call stands
  // before "&& ok", so that an earlier error cannot skip it, and the flags are cleared either way
  // to keep a second run from repeating the calls.
  bool closeAll() {
    bool ok = true;
    if (sourceEnabled_) {
      TW_USERINTERFACE ui{0, 0, window_};
      ok = sourceCall("disabling the source", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) &&
           ok;
      sourceEnabled_ = false;
    }
    if (sourceOpen_) {
      ok = managerCall("closing the source", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_) && ok;
      sourceOpen_ = false;
    }
    if (managerOpen_) {
      ok = managerCall("closing the source manager", DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM,
                       &window_) &&
           ok;
      managerOpen_ = false;
    }
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    // Comes last because dsm_ points into this library.
    if (library_) FreeLibrary(library_);
    library_ = nullptr;
    return ok;
  }

  HMODULE library_ = nullptr;
  DSMENTRYPROC dsm_ = nullptr;
  HWND window_ = nullptr;
  TW_IDENTITY app_;
  TW_IDENTITY source_;
  bool managerOpen_ = false, sourceOpen_ = false, sourceEnabled_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: twainscan <output.bmp> [--source <product name>] "
                 "[--mode file|native|memory] [--pixel rgb|gray|bw] [--dpi <n>] "
                 "[--frame <left,top,right,bottom in inches>] [--timeout <seconds>] "
                 "[--sessions <n>] [--ui] [--count <n>]\n");
    return 2;
  }
  char full[MAX_PATH];
  // As a full path, the name no longer depends on the current directory. A result of MAX_PATH or
  // more means that it did not fit into full.
  const DWORD n = GetFullPathNameA(options.output.c_str(), MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) {
    std::fprintf(stderr, "twainscan: the output path %s is not usable\n", options.output.c_str());
    return 2;
  }
  options.output = full;
  DeleteFileA(full);  // an old picture must not pass for a new one

  // With the user interface there is one conversation, whatever --sessions says.
  if (options.userInterface) {
    Scanner scanner;
    const bool ran = scanner.start(options) && scanner.negotiate(options) && scanner.runUserInterface(options);
    // Runs even when an earlier step failed, and its result counts: pages taken before an unclean
    // close still end with exit code 1.
    const bool closed = scanner.finish();
    return ran && closed ? 0 : 1;
  }
  for (int session = 0; session < options.sessions; ++session) {
    // A new object for each session repeats everything from loading the library to releasing it.
    Scanner scanner;
    const bool scanned = scanner.start(options) && scanner.negotiate(options) &&
                         scanner.waitForPage(options.timeoutMs) && scanner.transfer(options);
    const bool closed = scanner.finish();
    if (!scanned || !closed) {
      // This also removes a complete page when only the closing failed, or when an earlier session
      // had succeeded.
      DeleteFileA(full);  // nothing half-written is left to be taken for a page
      return 1;
    }
  }
  std::printf("%s\n", full);
  return 0;
}
