// Format identifiers shared by the profile, the file dialogs and the
// application links: 1001 to 1004 the image formats, below 1000 the OCR
// export codes, -1 none.
#include <cstring>

#include "KivApp.h"
#include "KivIds.h"

const ImageFormatEntry imageFormatTable[4] = {
    {1001, IDS_FILTER_BMP, "bmp", 1, 0},
    {1002, IDS_FILTER_PCX, "pcx", 2, 0},
    {1003, IDS_FILTER_JPG, "jpg", 13, 0},
    {1004, IDS_FILTER_TIF, "tif", 0, 1},
};

namespace {

// The export codes of the OCR text formats with the extension each adds.
struct TextFormatExtension {
  int code;
  const char* extension;
};
const TextFormatExtension textFormatExtensions[] = {
    {10, "sam"}, {13, "rft"}, {15, "ebc"}, {17, "mif"}, {18, "doc"}, {19, "wk1"}, {20, "wk2"}, {21, "wk3"},
    {22, "doc"}, {16, "xls"}, {23, "doc"}, {24, "doc"}, {25, "doc"}, {38, "doc"}, {39, "doc"}, {40, "doc"},
    {41, "doc"}, {26, "doc"}, {27, "doc"}, {28, "doc"}, {29, "doc"}, {30, "doc"}, {31, "doc"}, {32, "doc"},
    {33, "doc"}, {34, "wk1"}, {2, "rtf"},  {35, "doc"}, {1, "txt"},  {11, "txt"}, {12, "txt"}, {14, "txt"},
    {36, "doc"}, {37, "wri"}, {42, "doc"}, {43, "doc"}, {44, "doc"}, {45, "wpd"}, {46, "doc"}, {47, "doc"},
    {48, "doc"}, {49, "doc"}, {50, "wsd"}, {51, "doc"},
};

}  // namespace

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
    for (const auto& row : textFormatExtensions)
      if (row.code == formatId) return row.extension;
    return "";
  }
  for (const auto& row : imageFormatTable)
    if (row.formatId == formatId) return row.extension;
  return "";
}
