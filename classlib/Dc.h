// Device contexts. A CDC made with CreateCompatibleDC or CreateDC deletes
// its DC; CPaintDC, CClientDC and CWindowDC give theirs back to the window.
#pragma once
#include <windows.h>

#include "Gdi.h"
#include "Geometry.h"
#include "Object.h"

class CWnd;

// Holds one DC; most methods pass straight to the GDI call of the same name and return its result.
// Coordinates are logical units unless a method says otherwise, so the mapping mode and origins
// affect them.
class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)

 public:
  CDC() : m_hDC(nullptr), m_hAttribDC(nullptr) {}
  ~CDC() override;

  HDC m_hDC;
  // The DC that GetTextExtent measures with; Attach and FromHandle set it equal to m_hDC. The
  // other queries here ask m_hDC.
  HDC m_hAttribDC;
  // Lends the handle to API calls; this object still holds the DC.
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }

  static CDC* FromHandle(HDC dc);
  BOOL Attach(HDC dc);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL CreateDC(const char* driver, const char* device, const char* output, const DEVMODEA* init);
  BOOL DeleteDC();

  // Selection; the previous object comes back as a temporary wrapper.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  int SelectObject(CRgn* region);
  CGdiObject* SelectObject(CGdiObject* object);
  // Takes and returns plain handles, so no wrapper is made for the old object.
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  // Call after SelectPalette; it maps the selected palette's entries to the system palette.
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  // Returns a number for RestoreDC, or 0 on failure. The saved state covers selected objects,
  // colours, mapping and clipping.
  int SaveDC() { return ::SaveDC(m_hDC); }
  // -1 restores the latest save. Going back to an earlier one also discards the saves made after
  // it.
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  // Attributes and mapping.
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  CPoint SetWindowOrg(int x, int y);
  CSize SetWindowExt(int cx, int cy);
  CPoint SetViewportOrg(int x, int y);
  CSize SetViewportExt(int cx, int cy);
  void LPtoDP(POINT* points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
  // A RECT is laid out as two POINTs, left/top and right/bottom, so both corners are converted in
  // one call. In a mode where y grows upward, top and bottom may come out in reverse order.
  void LPtoDP(RECT* rect) const { ::LPtoDP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }
  void DPtoLP(POINT* points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
  void DPtoLP(RECT* rect) const { ::DPtoLP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }
  // Null removes the clip region. The region is in device units and GDI copies it, so the caller
  // may delete it afterwards.
  int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr); }
  // Can only shrink the clipping area; to widen it again, use RestoreDC or SelectClipRgn.
  int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
  int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
  // The result tells the kind of area: NULLREGION means there is nothing to draw.
  int GetClipBox(RECT* rect) const { return ::GetClipBox(m_hDC, rect); }

  // Drawing.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // Draws from the current position up to, but not including, the end point, which becomes the new
  // position.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
  // Outlined with the current pen and filled with the current brush; the right and bottom edges
  // are left out.
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(const RECT* r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(const RECT* r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
  // Joins the last point to the first and fills the shape; Polyline does neither.
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
  // The brush must not be null, as it is dereferenced here and in FrameRect. The right and bottom
  // edges are not filled.
  void FillRect(const RECT* rect, CBrush* brush) { ::FillRect(m_hDC, rect, *brush); }
  void FillSolidRect(const RECT* rect, COLORREF colour);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
  void FrameRect(const RECT* rect, CBrush* brush) { ::FrameRect(m_hDC, rect, *brush); }
  // A second call with the same rectangle restores the pixels.
  void InvertRect(const RECT* rect) { ::InvertRect(m_hDC, rect); }
  // Drawn with XOR, so drawing the same rectangle again removes it.
  void DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
  void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  // The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge.
  BOOL DrawEdge(RECT* rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  // A null source suits only raster operations that read no source, such as BLACKNESS or PATCOPY.
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, rop);
  }
  // Opposite signs in the source and target sizes mirror the picture. SetStretchBltMode on this DC
  // decides how pixels are merged when shrinking.
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                  DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, sw,
                        sh, rop);
  }
  // Combines the current brush with the target, so select the brush first.
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop) {
    return ::PatBlt(m_hDC, x, y, width, height, rop);
  }
  COLORREF SetPixel(int x, int y, COLORREF colour) { return ::SetPixel(m_hDC, x, y, colour); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

  // Text.
  BOOL TextOut(int x, int y, const char* text, int length) {
    // Length counts bytes, so text needs no terminating null. SetTextAlign decides which point of
    // the text lies at x, y.
    return ::TextOutA(m_hDC, x, y, text, length);
  }
  BOOL TextOut(int x, int y, const char* text) { return TextOut(x, y, text, lstrlenA(text)); }
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, int length,
                  const INT* widths = nullptr) {
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, static_cast<UINT>(length), widths);
  }
  // A length of -1 means text ends with a null. With DT_CALCRECT nothing is drawn and rect is
  // changed to the size needed.
  int DrawText(const char* text, int length, RECT* rect, UINT format) {
    return ::DrawTextA(m_hDC, text, length, rect, format);
  }
  CSize GetTextExtent(const char* text, int length) const;
  CSize GetTextExtent(const char* text) const { return GetTextExtent(text, lstrlenA(text)); }
  BOOL GetTextMetrics(TEXTMETRICA* metrics) const { return ::GetTextMetricsA(m_hDC, metrics); }
  UINT SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }
};

// For use while handling WM_PAINT: BeginPaint also marks the window's invalid area as painted, and
// drawing is clipped to that area.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)

 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  // Filled by BeginPaint; rcPaint is the area to redraw. EndPaint needs it again, so leave it
  // unchanged.
  PAINTSTRUCT m_ps;

 protected:
  HWND m_hWnd;
};

// For drawing in the client area outside WM_PAINT, with the origin at its top left corner. Keep it
// short-lived, as the DC is held until the destructor runs.
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)

 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  // Kept because ReleaseDC needs the same window as GetDC.
  HWND m_hWnd;
};

// Covers the whole window with its caption and borders, so 0, 0 is the window's corner, not the
// client area's.
class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)

 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
