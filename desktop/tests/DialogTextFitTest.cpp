// Every label and button of every dialog of the desktop program shows its
// whole text, in English (the program's own resources) and in German
// (KivLocal.dll): each dialog is made as the dialog manager makes it, and
// each text is measured with the font the control was given, in the room
// the control leaves for it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "DialogResources.h"
#include "ImageDlgIds.h"
#include "ImageWndClass.h"
#include "ScreenShot.h"

namespace {

std::string utf8(const std::wstring& text) {
  std::string out(text.size() * 3, '\0');
  out.resize(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0],
                                 static_cast<int>(out.size()), nullptr, nullptr));
  return out;
}

INT_PTR CALLBACK plainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// How a control lays out its text: the DrawText flags, and the room it
// leaves (its client area less what it draws beside the text).
struct TextRoom {
  bool hasText = false;
  UINT format = 0;
  int width = 0;
  int height = 0;
};

TextRoom roomOf(HWND control, HDC dc) {
  TextRoom room;
  wchar_t className[32] = L"";
  GetClassNameW(control, className, 32);
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  RECT client = {};
  GetClientRect(control, &client);
  room.width = client.right;
  room.height = client.bottom;
  if (lstrcmpiW(className, L"Button") == 0) {
    if (style & (BS_ICON | BS_BITMAP)) return room;
    room.format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    const LONG type = style & BS_TYPEMASK;
    const bool check = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
                       type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (check && (style & BS_PUSHLIKE))) {
      // The frame (two pixels), the default button's outline and the
      // focus rectangle take four pixels on each side, and a label shifts
      // one pixel right and down while pressed; a disabled one, which
      // cannot be pressed, has its embossed copy there instead. Across, it
      // keeps two pixels clear of the focus rectangle: a stroke that meets
      // the dotted line reads as another letter.
      room.width -= 2 * (4 + 2) + 1;
      room.height -= 2 * 3 + 1;
    } else if (check) {
      // The box or circle, half a digit's gap, a pixel either side
      // of the label for the focus rectangle, and the disabled label's
      // embossed copy one pixel right and down.
      int digit = 0;
      GetCharWidthW(dc, L'0', L'0', &digit);
      room.width -= 12 * GetDeviceCaps(dc, LOGPIXELSX) / 96 + 1 + digit / 2 + 2 + 1;
      room.height -= 1;
    } else if (type == BS_GROUPBOX) {
      // The caption sits seven pixels in from each end of the frame's top
      // line, with a pixel's gap either side, and a disabled one has its
      // embossed copy one pixel right and down.
      room.width -= 16 + 1;
      room.height -= 1;
    } else {
      return room;  // drawn by the dialog itself
    }
    room.hasText = true;
  } else if (lstrcmpiW(className, L"Static") == 0) {
    const LONG type = style & SS_TYPEMASK;
    if (style & SS_ELLIPSISMASK) return room;  // shortened on purpose
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
      room.format = DT_WORDBREAK;
    else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
      room.format = DT_SINGLELINE;
    else
      return room;  // pictures, frames, owner drawn
    if (style & SS_NOPREFIX) room.format |= DT_NOPREFIX;
    room.hasText = true;
  }
  return room;
}

// The control drawn as it draws itself, enabled or disabled (the style bit
// alone, so that nothing else about it changes), into a memory bitmap.
std::vector<COLORREF> drawnControl(HWND control, bool disabled) {
  RECT client = {};
  GetClientRect(control, &client);
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  SetWindowLongW(control, GWL_STYLE, disabled ? style | WS_DISABLED : style & ~WS_DISABLED);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(control);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<COLORREF> pixels;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < client.right * client.bottom; ++i)
      pixels.push_back(RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF));
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(control, screen);
  SetWindowLongW(control, GWL_STYLE, style);
  return pixels;
}

// How many pixels of the text its disabled drawing leaves out. A disabled
// label is drawn grey, a button's embossed: a light copy one pixel right
// and down, the grey text over it, both within the text's measured width,
// so a stroke that reaches past that width (the last stem of a word, an
// italic overhang) is lost, however wide the control. Every text pixel of
// the enabled drawing must be grey in the disabled one.
int disabledLoss(HWND control) {
  const std::vector<COLORREF> enabled = drawnControl(control, false), disabled = drawnControl(control, true);
  const COLORREF text[] = {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_WINDOWTEXT)};
  const COLORREF grey[] = {GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_GRAYTEXT)};
  int lost = 0;
  for (size_t i = 0; i < enabled.size() && i < disabled.size(); ++i) {
    if (enabled[i] == disabled[i] || (enabled[i] != text[0] && enabled[i] != text[1])) continue;
    lost += disabled[i] != grey[0] && disabled[i] != grey[1];
  }
  return lost;
}

// What is cut off of a control's text, or "" when it shows whole.
std::string clipOf(HWND dialog, HWND control) {
  const int length = GetWindowTextLengthW(control);
  if (length == 0) return "";
  std::wstring text(length + 1, L'\0');
  GetWindowTextW(control, &text[0], length + 1);
  text.resize(length);
  HDC dc = GetDC(control);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  const TextRoom room = roomOf(control, dc);
  std::string clip;
  if (room.hasText) {
    RECT needed = {0, 0, room.width, 0};
    DrawTextW(dc, text.c_str(), length, &needed, room.format | DT_CALCRECT | DT_EXPANDTABS);
    if (needed.right > room.width || needed.bottom > room.height)
      clip = "needs " + std::to_string(needed.right) + " x " + std::to_string(needed.bottom) + " pixels, has " +
             std::to_string(room.width) + " x " + std::to_string(room.height);
    // Whole in its control, and the control whole in the dialog.
    RECT bounds = {}, inside = {};
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bounds), 2);
    GetClientRect(dialog, &inside);
    if (clip.empty() &&
        (bounds.left < 0 || bounds.top < 0 || bounds.right > inside.right || bounds.bottom > inside.bottom))
      clip = "reaches past the dialog's edge";
    // Any of them may be disabled.
    if (clip.empty())
      if (const int lost = disabledLoss(control))
        clip = "loses " + std::to_string(lost) + " pixels of its text when disabled";
  }
  SelectObject(dc, oldFont);
  ReleaseDC(control, dc);
  return clip.empty() ? "" : "\"" + utf8(text) + "\" (" + std::to_string(GetDlgCtrlID(control)) + ") " + clip;
}

// Every clipped text of one dialog, a line each; with visibleOnly, of the
// controls it shows as it opens.
std::string clipsOf(HWND dialog, bool visibleOnly = false) {
  std::string clips;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (visibleOnly && !(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
    if (std::string clip = clipOf(dialog, child); !clip.empty()) clips += "  " + clip + "\n";
  }
  return clips;
}

// A hidden window to own the dialogs that are made as child windows.
HWND makeOwner() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "DialogTextFitOwner";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

// How the dialog looks, for a person to check: a page of a wizard or a
// property sheet on its owner.
void saveShot(HWND dialog, const std::string& name) {
  const bool page = GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD;
  HWND shown = page ? GetParent(dialog) : dialog;
  SetWindowPos(shown, HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ShowWindow(dialog, SW_SHOWNA);
  RedrawWindow(shown, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pumpUntil([] { return false; }, 100);
  saveWindowShot(dialog, screenshotPath(name));
  ShowWindow(shown, SW_HIDE);
}

class DialogTextFit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterImageWndClass();
  }
  void SetUp() override { owner = makeOwner(); }
  void TearDown() override { DestroyWindow(owner); }

  // Makes every dialog of the module and reports each clipped text.
  void expectWholeTexts(HMODULE module, const char* language, size_t leastDialogs, bool visibleOnly = false) {
    ASSERT_NE(module, nullptr) << language;
    const std::vector<std::string> dialogs = resourceNames(module, reinterpret_cast<LPCSTR>(RT_DIALOG));
    EXPECT_GE(dialogs.size(), leastDialogs) << language;
    std::string clips;
    for (const std::string& name : dialogs) {
      HWND dialog = CreateDialogParamA(module, name.c_str(), owner, plainDialog, 0);
      EXPECT_NE(dialog, nullptr) << language << " dialog " << name;
      if (!dialog) continue;
      if (std::string found = clipsOf(dialog, visibleOnly); !found.empty())
        clips += language + (" dialog " + name) + ":\n" + found;
      saveShot(dialog, std::string("dialog-") + language + "-" + name.substr(name[0] == '#') + ".bmp");
      DestroyWindow(dialog);
    }
    EXPECT_EQ(clips, "") << "texts that do not show whole:\n" << clips;
  }

  HWND owner = nullptr;
};

// The measure itself: each kind of control with a text one pixel too wide
// for it is found, and the same control a pixel wider is not.
TEST_F(DialogTextFit, MeasureFindsATextOnePixelTooWide) {
  HMODULE german = LoadLibraryA("C:\\Tessory\\KivLocal.dll");
  ASSERT_NE(german, nullptr);
  HWND dialog = CreateDialogParamA(german, MAKEINTRESOURCEA(IDD_CROP), owner, plainDialog, 0);
  ASSERT_NE(dialog, nullptr);
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  const struct {
    const char* kind;
    const wchar_t* className;
    DWORD style;
  } kinds[] = {
      {"push button", L"Button", BS_PUSHBUTTON},
      {"default button", L"Button", BS_DEFPUSHBUTTON},
      {"check box", L"Button", BS_AUTOCHECKBOX},
      {"radio button", L"Button", BS_AUTORADIOBUTTON},
      {"group box", L"Button", BS_GROUPBOX},
      {"label", L"Static", SS_LEFT},
      {"label on one line", L"Static", SS_LEFTNOWORDWRAP},
  };
  for (const auto& kind : kinds) {
    HWND control = CreateWindowExW(0, kind.className, L"&Abbrechen", WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 400, 30,
                                   dialog, nullptr, nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // The narrowest width that shows it whole.
    int width = 400;
    while (width > 1) {
      SetWindowPos(control, nullptr, 0, 0, width - 1, 30, SWP_NOZORDER | SWP_NOACTIVATE);
      if (!clipOf(dialog, control).empty()) break;
      --width;
    }
    EXPECT_GT(width, 20) << kind.kind;
    EXPECT_LT(width, 400) << kind.kind;
    SetWindowPos(control, nullptr, 0, 0, width, 30, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(clipOf(dialog, control), "") << kind.kind;
    SetWindowPos(control, nullptr, 0, 0, width - 1, 30, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_NE(clipOf(dialog, control), "") << kind.kind;
    // Too low for its line, or past the dialog's edge.
    SetWindowPos(control, nullptr, 0, 0, width, 4, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_NE(clipOf(dialog, control), "") << kind.kind << " too low";
    SetWindowPos(control, nullptr, -2, 0, width, 30, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_NE(clipOf(dialog, control), "") << kind.kind << " past the edge";
    DestroyWindow(control);
  }
  DestroyWindow(dialog);
  FreeLibrary(german);
}

// The disabled drawing: a text whose ink reaches past its measured width
// (an italic overhang) loses it when the control is disabled, however wide
// the control is; upright, the same control shows it whole.
TEST_F(DialogTextFit, DisabledDrawingThatLosesPartOfItsTextIsFound) {
  HMODULE german = LoadLibraryA("C:\\Tessory\\KivLocal.dll");
  ASSERT_NE(german, nullptr);
  HWND dialog = CreateDialogParamA(german, MAKEINTRESOURCEA(IDD_CROP), owner, plainDialog, 0);
  ASSERT_NE(dialog, nullptr);
  LOGFONTW upright = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof upright, &upright);
  LOGFONTW slanted = upright;
  slanted.lfItalic = TRUE;
  HFONT fonts[] = {CreateFontIndirectW(&upright), CreateFontIndirectW(&slanted)};
  const struct {
    const char* kind;
    DWORD style;
  } kinds[] = {{"push button", BS_PUSHBUTTON}, {"check box", BS_AUTOCHECKBOX}, {"group box", BS_GROUPBOX}};
  for (const auto& kind : kinds) {
    for (int italic = 0; italic < 2; ++italic) {
      HWND control = CreateWindowExW(0, L"Button", L"Abbrechen", WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 200, 30, dialog,
                                     nullptr, nullptr, nullptr);
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[italic]), 0);
      const std::string clip = clipOf(dialog, control);
      if (italic)
        EXPECT_NE(clip.find("when disabled"), std::string::npos) << kind.kind << ": " << clip;
      else
        EXPECT_EQ(clip, "") << kind.kind;
      DestroyWindow(control);
    }
  }
  DestroyWindow(dialog);
  for (HFONT font : fonts) DeleteObject(font);
  FreeLibrary(german);
}

TEST_F(DialogTextFit, EveryEnglishLabelAndButtonShowsItsWholeText) {
  HMODULE english = LoadLibraryExA("C:\\Tessory\\KIV.EXE", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  expectWholeTexts(english, "English", 19);
  if (english) FreeLibrary(english);
}

TEST_F(DialogTextFit, EveryGermanLabelAndButtonShowsItsWholeText) {
  HMODULE german = LoadLibraryA("C:\\Tessory\\KivLocal.dll");
  expectWholeTexts(german, "German", 19);
  if (german) FreeLibrary(german);
}

// The scanner's windows place most of their controls in pixels as they
// open and hide the rest; their templates' own labels and buttons (the job
// title and calibration boxes) show as the templates place them.
TEST_F(DialogTextFit, EveryScannerWindowLabelAndButtonShowsItsWholeText) {
  HMODULE scanner = LoadLibraryExA("C:\\windows\\twain_32\\kest\\VEMOEZ32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(scanner, nullptr);
  expectWholeTexts(scanner, "Scanner", 9, true);
  // A text the job title box puts in a label of its own: a line art job's
  // threshold stands where the others have their brightness.
  HWND jobTitle = CreateDialogParamA(scanner, MAKEINTRESOURCEA(215), owner, plainDialog, 0);
  ASSERT_NE(jobTitle, nullptr);
  SetDlgItemTextA(jobTitle, 240, "Threshold:");
  EXPECT_EQ(clipOf(jobTitle, GetDlgItem(jobTitle, 240)), "");
  DestroyWindow(jobTitle);
  FreeLibrary(scanner);
}

}  // namespace
