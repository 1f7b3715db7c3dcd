// kestctl: the hands of the person at the scanner. Loads paper, presses
// keys, plugs the cable in or out, sets faults and shows what the device
// did, for the device named by KEST_DEVICE.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ScannerControl.h"

namespace {

// Exit codes: 2 for a wrong command line, 1 for a device or load failure, 0 for success.
int usage() {
  std::fprintf(stderr,
               "usage: kestctl load <image> [--dpi N]\n"
               "       kestctl empty | status | log | reset | attach | detach\n"
               "       kestctl key 1|2\n"
               "       kestctl fault none | <fault>... (bank0..bank3, stuck, noline)\n");
  return 2;
}

int failed(const char* what) {
  std::fprintf(stderr, "kestctl: %s: %s\n", what, KestLastError());
  return 1;
}

// Without --dpi the value passed on is 0, which a user cannot enter, so it marks the option as not
// given. If the option is repeated, the last value counts.
int load(int argc, char** argv) {
  if (argc < 3) return usage();
  int dpi = 0;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
      char* end = nullptr;
      dpi = static_cast<int>(std::strtol(argv[++i], &end, 10));
      // strtol must consume the whole argument: "300x" leaves end at the x and is refused. An
      // empty argument gives 0 and fails the second test.
      if (*end || dpi <= 0) {
        std::fprintf(stderr, "kestctl: --dpi wants a positive number, not '%s'\n", argv[i]);
        return 2;
      }
    } else {
      return usage();
    }
  }
  if (!KestLoadSheetFile(argv[2], dpi)) {
    std::fprintf(stderr, "kestctl: %s\n", KestLastError());
    return 1;
  }
  std::printf("feeder: %d sheet(s)\n", KestSheetCount());
  return 0;
}

int status() {
  // Called for its effect on the error text alone: a detached scanner is a valid status to show,
  // while an unavailable device has to stop here before the registers are printed.
  KestIsAttached();
  if (*KestLastError()) return failed("status");
  BYTE motor = KestPeekRegister(67);
  BYTE move = KestPeekRegister(68);
  BYTE sensor = KestPeekRegister(72);
  std::printf("feeder: %d sheet(s)\n", KestSheetCount());
  std::printf("lamp: %s\n", (motor & 0x40) ? "on" : "off");
  // The two bits have opposite senses: 0x10 set means the motor is on, whereas 0x04 clear means a
  // move is running.
  std::printf("motor: %s%s\n", (motor & 0x10) ? "on" : "off",
              (move & 0x04) ? "" : ", moving");
  std::printf("attached: %s\n", KestIsAttached() ? "yes" : "no");
  // Bits 0x40 and 0x80 are keys 1 and 2. With 0xC0 both are listed, and "none" appears only when
  // both are clear.
  std::printf("keys: %s%s%s\n", (sensor & 0x40) ? "1 " : "", (sensor & 0x80) ? "2" : "",
              (sensor & 0xC0) ? "" : "none");
  DWORD faults = KestGetFaults();
  std::printf("faults:");
  for (int bank = 0; bank < 4; ++bank)
    if (faults & KEST_FAULT_BANK(bank)) std::printf(" bank%d", bank);
  if (faults & KEST_FAULT_MOVE_STUCK) std::printf(" stuck");
  if (faults & KEST_FAULT_NO_LINE_DATA) std::printf(" noline");
  std::printf("%s\n", faults ? "" : " none");
  return 0;
}

// Gathers all named faults into one mask and sends it in a single call, so an unknown name changes
// nothing on the device. "none" adds no bit: alone it sends 0, and "none stuck" equals "stuck".
int fault(int argc, char** argv) {
  if (argc < 3) return usage();
  DWORD faults = 0;
  for (int i = 2; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "none") continue;
    if (name == "stuck") {
      faults |= KEST_FAULT_MOVE_STUCK;
    } else if (name == "noline") {
      faults |= KEST_FAULT_NO_LINE_DATA;
    } else if (name.size() == 5 && name.compare(0, 4, "bank") == 0 && name[4] >= '0' &&
               name[4] <= '3') {
      // The character after "bank" becomes the index: "bank2" gives 2. The length test keeps out
      // names such as "bank12".
      faults |= KEST_FAULT_BANK(name[4] - '0');
    } else {
      std::fprintf(stderr, "kestctl: unknown fault '%s'\n", argv[i]);
      return 2;
    }
  }
  KestSetFaults(faults);
  return 0;
}

int log() {
  // Indexed by the entry's kind, so the order must follow the kind numbers; a kind above 4 prints
  // as "?".
  static const char* const kinds[] = {"?", "write", "block-write", "link", "block-read"};
  DWORD count = KestLogCount();
  // Room for the first 16 data bytes of an entry. A block write of 40 bytes prints 16 hex pairs
  // and then "...".
  std::vector<unsigned char> data(16);
  for (DWORD i = 0; i < count; ++i) {
    KestLogEntry entry;
    // Stops quietly if an entry can no longer be fetched, as another process may change the log
    // after the count was taken.
    if (!KestGetLogEntry(i, &entry, data.data(), static_cast<DWORD>(data.size()))) break;
    // Sequence numbers start at 1, so a first remaining entry numbered 41 means that 40 were
    // dropped.
    if (i == 0 && entry.sequence > 1)
      std::printf("(%lu earlier entries dropped)\n", static_cast<unsigned long>(entry.sequence - 1));
    const char* kind = entry.kind <= 4 ? kinds[entry.kind] : kinds[0];
    std::printf("%8lu %-11s reg %3u  %lu", static_cast<unsigned long>(entry.sequence), kind,
                entry.reg, static_cast<unsigned long>(entry.value));
    if (entry.kind == KEST_LOG_BLOCK_WRITE) {
      std::printf("  ");
      for (DWORD b = 0; b < entry.value && b < data.size(); ++b) std::printf(" %02X", data[b]);
      if (entry.value > data.size()) std::printf(" ...");
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "load") return load(argc, argv);
  // Refuses surplus arguments before anything acts on the device. load has already been handled,
  // and key and fault check their own.
  if (argc > 2 && command != "key" && command != "fault") return usage();
  if (command == "empty") {
    KestEmptyFeeder();
  } else if (command == "status") {
    return status();
  } else if (command == "key") {
    // The whole argument is compared, so "12" is refused and the first character alone yields 1 or
    // 2 below.
    if (argc != 3 || (std::strcmp(argv[2], "1") != 0 && std::strcmp(argv[2], "2") != 0))
      return usage();
    KestPressKey(argv[2][0] - '0');
  } else if (command == "attach" || command == "detach") {
    KestSetAttached(command == "attach");
  } else if (command == "fault") {
    return fault(argc, argv);
  } else if (command == "log") {
    return log();
  } else if (command == "reset") {
    KestReset();
  } else {
    return usage();
  }
  // Every command above needs the device; say so when it is not there.
  return *KestLastError() ? failed(command.c_str()) : 0;
}
