/*
 * Fills the correction tables and sends them to the controller. Each upload first selects the
 * table, and for all but the mask also the channel, before it writes the whole buffer to that
 * table's port. Changing the buffers alone has no effect on the device until the next upload.
 */
#include "CorrectionTables.h"

#include "KeepLine.h"

void OffsetShadingTable::Upload() {
  SetTableAccess(TABLE_OFFSET);
  SelectChannel(CHANNEL_ALL);
  WriteBlock(PORT_OFFSET_WRITE, static_cast<uint32_t>(bytes.size()), bytes.data());
}

void GainShadingTable::Upload() {
  SetTableAccess(TABLE_GAIN);
  SelectChannel(CHANNEL_ALL);
  WriteBlock(PORT_GAIN_WRITE, static_cast<uint32_t>(bytes.size()), bytes.data());
}

uint32_t GainShadingTable::UploadVerified() {
  // The read-back overwrites bytes, so the comparison needs this copy. Afterwards bytes holds what
  // the device returned, not what was written.
  const std::vector<uint8_t> written = bytes;
  Upload();
  ReadBlock(PORT_GAIN_READ, static_cast<uint32_t>(bytes.size()), bytes.data());
  uint32_t differing = 0;
  for (size_t i = 0; i < bytes.size(); ++i) differing += bytes[i] != written[i];
  return differing;
}

void PixelMaskTable::Build(uint16_t start, uint16_t count, uint16_t forDpi) {
  startPixel = start;
  pixelCount = count;
  dpi = forDpi;
  bytes.assign(bytes.size(), 0);
  // At a resolution that keeps nothing (0 dpi) the mask stays empty.
  if (count == 0 || !keepsAny(base, forDpi)) return;
  // Moves on to the first index that is kept, so the pixel at start is always a one. The keepsAny
  // check above guarantees that this loop ends.
  uint16_t i = 1;
  while (!keepLine(base, forDpi, i)) ++i;
  uint32_t ones = 0;
  // i advances with j, so the thinning pattern counts from start and not from the sensor edge. It
  // stops after count ones or at the end of the sensor, where fewer ones may have been set.
  for (uint32_t j = start; j < bytes.size() && ones < count; ++j, ++i) {
    if (keepLine(base, forDpi, i)) {
      bytes[j] = 1;
      ++ones;
    }
  }
}

void PixelMaskTable::Upload() {
  SetTableAccess(TABLE_MASK);
  WriteBlock(PORT_MASK_WRITE, static_cast<uint32_t>(bytes.size()), bytes.data());
}

void LookupTables::FillAll(uint8_t (*map)(uint32_t index)) {
  for (auto& table : tables)
    for (uint32_t i = 0; i < LOOKUP_ENTRIES; ++i) table[i] = map(i);
}

void LookupTables::Upload() {
  // The order must match tables, as entry c selects the channel that receives tables[c].
  static const int select[3] = {CHANNEL_LOOKUP_1, CHANNEL_LOOKUP_2, CHANNEL_LOOKUP_3};
  for (int c = 0; c < 3; ++c) {
    SetTableAccess(TABLE_LOOKUP);
    SelectChannel(select[c]);
    WriteBlock(PORT_LOOKUP_WRITE, LOOKUP_ENTRIES, tables[c].data());
  }
}
