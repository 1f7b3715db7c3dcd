/*
 * Ties GDI device contexts to CDC objects and adds the drawing calls that need more than one line.
 * Attach and Detach set and clear m_hDC and m_hAttribDC together, and the constructors and
 * destructors rest on them. CDC's destructor deletes a DC that is still attached, so the window DC
 * classes detach theirs first, when they give it back.
 */
#include "Dc.h"

#include "HandleMap.h"
#include "Wnd.h"

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// GetObjectType returns 0 for a handle that is no longer valid, so a dead DC matches none of these
// types.
bool dcAlive(HDC dc) {
  DWORD type = ::GetObjectType(dc);
  return type == OBJ_DC || type == OBJ_MEMDC || type == OBJ_METADC || type == OBJ_ENHMETADC;
}

}  // namespace

CDC::~CDC() { DeleteDC(); }

CDC* CDC::FromHandle(HDC dc) {
  static TemporaryHandleMap<CDC, HDC> map(&CDC::m_hDC, dcAlive);
  CDC* wrapper = map.wrap(dc);
  // The map is given only m_hDC, so the attribute DC is set here on each call.
  if (wrapper) wrapper->m_hAttribDC = dc;
  return wrapper;
}

// Refuses to replace a DC already held, as its handle would be lost. A null handle from a failed
// create or get call also gives FALSE.
BOOL CDC::Attach(HDC dc) {
  if (!dc || m_hDC) return FALSE;
  m_hDC = m_hAttribDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return dc;
}

// A null dc gives a memory DC that matches the screen.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
  return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::CreateDC(const char* driver, const char* device, const char* output,
                   const DEVMODEA* init) {
  return Attach(::CreateDCA(driver, device, output, init));
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detach clears the members first, so a second call or the destructor finds nothing to delete.
  return ::DeleteDC(Detach());
}

// Select the returned pen back before deleting the new one; a GDI object must not be deleted while
// a DC has it selected.
CPen* CDC::SelectObject(CPen* pen) {
  return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush) {
  return CBrush::FromHandle(
      static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font) {
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return CBitmap::FromHandle(
      static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}

// For a region GDI returns a code such as SIMPLEREGION instead of the old object, hence the int.
int CDC::SelectObject(CRgn* region) {
  return static_cast<int>(reinterpret_cast<INT_PTR>(
      ::SelectObject(m_hDC, region ? region->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object ? object->m_hObject : nullptr));
}

CGdiObject* CDC::SelectStockObject(int index) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
  return CPalette::FromHandle(
      ::SelectPalette(m_hDC, palette ? static_cast<HPALETTE>(*palette) : nullptr, forceBackground));
}

CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old = {0, 0};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}

// Extents take effect only in the MM_ISOTROPIC and MM_ANISOTROPIC mapping modes.
CSize CDC::SetWindowExt(int cx, int cy) {
  SIZE old = {0, 0};
  ::SetWindowExtEx(m_hDC, cx, cy, &old);
  return old;
}

CPoint CDC::SetViewportOrg(int x, int y) {
  POINT old = {0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}

CSize CDC::SetViewportExt(int cx, int cy) {
  SIZE old = {0, 0};
  ::SetViewportExtEx(m_hDC, cx, cy, &old);
  return old;
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old = {0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}

// Opaque text output of no characters paints just the rectangle in the background colour, so no
// brush has to be made. The old colour is put back afterwards.
void CDC::FillSolidRect(const RECT* rect, COLORREF colour) {
  COLORREF old = ::SetBkColor(m_hDC, colour);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
  RECT rect = {x, y, x + cx, y + cy};
  FillSolidRect(&rect, colour);
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
  Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
             bottomRight);
}

// The top and left lines stop one short, so the top right and bottom left corners take
// bottomRight. For 10, 20, 5, 4 the top line covers x 10 to 13, the right one is at x 14 and the
// bottom one at y 23.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

CSize CDC::GetTextExtent(const char* text, int length) const {
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(m_hAttribDC ? m_hAttribDC : m_hDC, text, length, &size);
  return size;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_ps(), m_hWnd(wnd->m_hWnd) {
  Attach(::BeginPaint(m_hWnd, &m_ps));
}

// EndPaint gives the DC back; Detach then keeps the base destructor from deleting it.
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  Detach();
}

// A null wnd gives the DC of the whole screen.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
