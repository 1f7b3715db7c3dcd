// The scanner dialog's Auto presets: a preset file over the current job.
#include <string>

#include "CString.h"
#include "IniSettings.h"
#include "LibraryUtils.h"
#include "MessageBoxSeam.h"
#include "PresetFile.h"
#include "ScannerDialog.h"
#include "JobList.h"
#include "ToneCurves.h"

namespace {

enum : UINT { IDS_NO_FILE = 1020, IDS_MODULE_TITLE = 102 };
// The paper presets of the preview that a preset's frame gives way to.
enum : int { PAPER_LANDSCAPE_4X3 = 5, PAPER_MAXIMUM = 3 };

const char* presetFileName(int index) {
  switch (index) {
    case PRESET_COLOUR_PHOTO: return "photo.set";
    case PRESET_GRAY_PHOTO: return "gphoto.set";
    case PRESET_TEXT: return "text.set";
    case PRESET_BUSINESS_CARD: return "bscard.set";
    default: return nullptr;
  }
}

}  // namespace

void CScannerDialog::LoadPreset() {
  const char* name = presetFileName(presetIndex);
  if (!name || !currentSettings) return;
  char work[MAX_PATH];
  if (!theIniSettings.GetWorkPath(work, 0) || !EnsureDirectory(m_hWnd, work, 1)) return;
  const std::string path = std::string(work) + name;
  // The whole file is read and checked before the job is touched.
  PresetFile preset;
  if (!ReadPresetFile(path.c_str(), &preset)) {
    CString format, caption;
    format.LoadString(IDS_NO_FILE);
    caption.LoadString(IDS_MODULE_TITLE);
    std::string text = static_cast<const char*>(format);
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, path);
    MessageBoxRequest box = {m_hWnd, text.c_str(), caption, MB_OK | MB_ICONSTOP, MB_ICONHAND};
    ShowMessageBox(box);
    return;
  }
  ApplyPresetFile(preset, currentSettings);
  RebuildCurveTables(currentSettings);
  if (presetIndex == PRESET_COLOUR_PHOTO || presetIndex == PRESET_GRAY_PHOTO)
    preview->SetPaperPreset(PAPER_LANDSCAPE_4X3);
  else if (presetIndex == PRESET_TEXT)
    preview->SetPaperPreset(PAPER_MAXIMUM);
}
