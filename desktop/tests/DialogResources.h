// The program's resources as the tests walk them: the names of a module's
// resources of one type, and the controls of a dialog template.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The names of a module's resources of one type, numbers written "#n" as
// FindResource takes them.
inline BOOL CALLBACK addResourceName(HMODULE, LPCSTR, LPSTR name, LONG_PTR list) {
  reinterpret_cast<std::vector<std::string>*>(list)->push_back(
      IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : std::string(name));
  return TRUE;
}

inline std::vector<std::string> resourceNames(HMODULE module, LPCSTR type) {
  std::vector<std::string> names;
  EnumResourceNamesA(module, type, addResourceName, reinterpret_cast<LONG_PTR>(&names));
  return names;
}

// A control of a dialog template: its id, style, predefined class (0x80
// button to 0x85 combo box; 0 for a class named in full) and text.
struct TemplateControl {
  int id;
  DWORD style;
  WORD atom;
  std::wstring text;
};

// The controls of a dialog template (DIALOG or DIALOGEX), in their order;
// false when the module has no such dialog.
inline bool templateControls(HMODULE module, const char* name, std::vector<TemplateControl>& controls) {
  controls.clear();
  HRSRC found = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_DIALOG));
  if (!found) return false;
  const auto* words = static_cast<const WORD*>(LockResource(LoadResource(module, found)));
  const auto* end = reinterpret_cast<const WORD*>(reinterpret_cast<const char*>(words) + SizeofResource(module, found));
  const bool extended = words[1] == 0xFFFF;
  const auto dword = [](const WORD* at) { return static_cast<DWORD>(at[0] | at[1] << 16); };
  // A name or an ordinal: 0xFFFF and a number, or a string to its zero.
  const auto skipField = [](const WORD* at) {
    if (*at == 0xFFFF) return at + 2;
    while (*at) ++at;
    return at + 1;
  };
  const DWORD style = dword(words + (extended ? 6 : 0));
  const int count = words[extended ? 8 : 4];
  const WORD* at = words + (extended ? 13 : 9);
  at = skipField(skipField(skipField(at)));  // menu, class, caption
  if (style & (DS_SETFONT | DS_SHELLFONT)) at = skipField(at + (extended ? 3 : 1));
  for (int i = 0; i < count && at < end; ++i) {
    at = reinterpret_cast<const WORD*>((reinterpret_cast<uintptr_t>(at) + 3) & ~uintptr_t{3});
    TemplateControl control = {};
    if (extended) {
      control.style = dword(at + 4);
      control.id = static_cast<int>(dword(at + 10));
      at += 12;
    } else {
      control.style = dword(at);
      control.id = static_cast<short>(at[8]);
      at += 9;
    }
    if (*at == 0xFFFF) control.atom = at[1];
    at = skipField(at);
    if (*at != 0xFFFF) control.text = reinterpret_cast<const wchar_t*>(at);
    at = skipField(at);
    at = reinterpret_cast<const WORD*>(reinterpret_cast<const char*>(at + 1) + *at);  // creation data
    controls.push_back(control);
  }
  return true;
}
