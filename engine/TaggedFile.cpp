/*
 * Builds and recognises the header of the package's data files. The check opens the file for
 * reading and lets others keep it open, even for writing; a path that cannot be opened or read
 * counts as no match.
 */
#include "TaggedFile.h"

#include <cstring>

TaggedFileHeader MakeTaggedFileHeader(uint16_t type, uint16_t mark) {
  TaggedFileHeader header = {};
  std::memcpy(header.tag, "Tarv", 5);
  header.type = type;
  header.value16 = TAGGED_FILE_VALUE16;
  header.mark = mark;
  return header;
}

int CheckFileTag(const char* path, uint16_t type) {
  if (!path || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // Ten bytes reach just to the end of the type word at offset 8.
  uint8_t bytes[10];
  DWORD done = 0;
  BOOL read = ReadFile(file, bytes, sizeof bytes, &done, nullptr);
  CloseHandle(file);
  // A file shorter than tag and type cannot be one of ours.
  if (!read || done < sizeof bytes) return 0;
  // The word is stored low byte first: type 62 is 3E 00.
  uint16_t storedType = static_cast<uint16_t>(bytes[8] | bytes[9] << 8);
  return storedType == type && std::memcmp(bytes, "Tarv", 5) == 0 ? 1 : 0;
}
