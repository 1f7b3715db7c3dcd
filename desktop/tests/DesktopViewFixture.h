// The main frame with its view over a document of the test's own and the
// helpers that lay out and find its stacks, for the tests of the view, the
// frame and its bars.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "DesktopItemWnd.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivFrameTest.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"

// A picture file written through the image library: a light page with a
// dark block.
inline void writePage(const std::string& path, int width, int height, COLORREF paper, COLORREF ink) {
  const int stride = ((width * 24 + 31) / 32) * 4;
  std::vector<unsigned char> dib(40 + stride * height, 0);
  BITMAPINFOHEADER h = {40, width, height, 1, 24, BI_RGB, 0, 3780, 3780, 0, 0};
  memcpy(dib.data(), &h, 40);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool dark = x > width / 5 && x < width * 3 / 5 && y > height / 4 && y < height * 3 / 4;
      const COLORREF c = dark ? ink : paper;
      unsigned char* p = &dib[40 + y * stride + x * 3];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  const int image = IMG_import_dib(dib.data());
  ASSERT_GT(image, 0);
  ASSERT_EQ(IMG_save_file(image, path.c_str(), IMAGE_FORMAT_BMP), 0);
  IMG_delete_image(image);
}

inline void pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

class DesktopView : public KivFrameTest {
 protected:
  // The view's client area made width x height (it has no border).
  void sizeView(int width, int height) {
    view->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
  }

  CImageGroup* stack(const char* title, int pages = 1, const char* path = "C:\\none\\a.xxx") {
    auto* s = new CImageGroup(title, new CImage(CString(title), path, 1, 0, 0, kNoImage), 0);
    for (int i = 2; i <= pages; ++i) s->AddPage(new CImage(CString(title), path, 1, 0, 0, kNoImage));
    return s;
  }
  std::vector<CImageGroup*> addStacks(int count) {
    std::vector<CImageGroup*> out;
    for (int i = 0; i < count; ++i) {
      CString title;
      title.Format("S%d", i + 1);
      out.push_back(stack(title));
      doc->desktop.AddTail(out.back());
    }
    doc->UpdateAllViews(nullptr, kHintRelayout);
    return out;
  }
  std::vector<RECT> itemRects() const {
    std::vector<RECT> out;
    for (POSITION pos = view->items.GetHeadPosition(); pos;) {
      auto* item = static_cast<CDesktopItemWnd*>(view->items.GetNext(pos));
      RECT r;
      item->GetWindowRect(&r);
      view->ScreenToClient(&r);
      out.push_back(r);
    }
    return out;
  }
  CDesktopItemWnd* item(int index) const {
    POSITION pos = view->items.FindIndex(index);
    return pos ? static_cast<CDesktopItemWnd*>(view->items.GetAt(pos)) : nullptr;
  }
  // The centre of an item in the view's or the frame's client coordinates.
  POINT centreIn(CWnd* wnd, int index) const {
    RECT r;
    item(index)->GetWindowRect(&r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    wnd->ScreenToClient(&p);
    return p;
  }
  std::string countText() const {
    char text[128] = "";
    SendMessageA(frame->GetStatusBar(), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    return text;
  }
  // The frame over the program's own desk picture, kept on top so that a
  // screenshot of the screen shows it; closeDeskFrame ends it.
  HINSTANCE openDeskFrame() {
    HINSTANCE pictures = LoadLibraryA("C:\\Tessory\\Kiv24.dll");
    if (!pictures) return nullptr;
    app.bitmapLibrary = pictures;
    HBITMAP back = app.LoadBitmapResource("BACK", nullptr);
    if (back) app.background.Attach(back);
    openFrame();
    ::SetWindowPos(frame->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return back ? pictures : nullptr;
  }
  void closeDeskFrame(HINSTANCE pictures) {
    // Tests beside this one point the mouse at windows of their own.
    ::SetWindowPos(frame->m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    frame->DestroyWindow();
    frame = nullptr;
    app.background.DeleteObject();
    app.bitmapLibrary = nullptr;
    FreeLibrary(pictures);
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (POSITION pos = doc->desktop.GetHeadPosition(); pos;)
      out.push_back(std::string(static_cast<CImageGroup*>(doc->desktop.GetNext(pos))->title));
    return out;
  }
  static LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }

};
