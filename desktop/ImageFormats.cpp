// Format identifiers shared by the profile, the file dialogs and the
// application links: 1001 to 1004 the image formats, below 1000 the OCR
// export codes, -1 none.
#include <cstring>

#include "KivApp.h"
#include "KivIds.h"
#include "OcrEngine.h"

const ImageFormatEntry imageFormatTable[4] = {
    {1001, IDS_FILTER_BMP, "bmp", 1, 0},
    {1002, IDS_FILTER_PCX, "pcx", 2, 0},
    {1003, IDS_FILTER_JPG, "jpg", 13, 0},
    {1004, IDS_FILTER_TIF, "tif", 0, 1},
};

int CKivApp::GetFormatId(const char* section) {
  const int id = static_cast<int>(GetProfileInt(section, "FormatID", -1));
  if (id != -1) return id;
  const CString name = GetProfileString(section, "Format", "");
  static const struct {
    const char* name;
    int id;
  } names[] = {{"BMP", 1001}, {"PCX", 1002}, {"JPG", 1003}, {"TIF", 1004}, {"TXT", 1}, {"RTF", 2}};
  for (const auto& entry : names)
    if (std::strcmp(name, entry.name) == 0) return entry.id;
  return -1;
}

CString CKivApp::GetFormatExtension(int formatId) {
  if (formatId < 1000) {
    const TextFormatEntry* row = FindTextFormat(formatId);
    return row ? row->extension : "";
  }
  for (const auto& row : imageFormatTable)
    if (row.formatId == formatId) return row.extension;
  return "";
}
