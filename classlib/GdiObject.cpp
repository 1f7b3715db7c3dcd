/*
 * Implements ownership and handle lookup for the GDI wrappers. Creation runs through Attach, and
 * deletion through DeleteObject, which empties the field with Detach before calling Win32.
 * FromHandle looks the handle up in a static TemporaryHandleMap, which makes a wrapper on first
 * sight and finds it again later. The map clears m_hObject before it destroys a wrapper, so the
 * wrapper's destructor deletes nothing.
 */
#include "Dc.h"
#include "Gdi.h"
#include "HandleMap.h"
#include "WinApp.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

namespace {

template <DWORD type>
bool isObjectOf(HGDIOBJ handle) {
  // GetObjectType gives 0 for a deleted handle and another type for a value reused by a different
  // kind, so both count as dead when the map sweeps.
  return ::GetObjectType(handle) == type;
}

bool isAnyObject(HGDIOBJ handle) { return ::GetObjectType(handle) != 0; }

// One map per kind, so that a handle value reused for another kind of
// object gets a wrapper of the right class.
template <class Wrapper, DWORD type>
Wrapper* wrapTemporary(HGDIOBJ handle) {
  static TemporaryHandleMap<Wrapper, HGDIOBJ> map(&Wrapper::m_hObject, isObjectOf<type>);
  return map.wrap(handle);
}

}  // namespace

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
  // This map is separate from the typed ones, so one pen handle can have both a CGdiObject and a
  // CPen wrapper, at different addresses.
  static TemporaryHandleMap<CGdiObject, HGDIOBJ> map(&CGdiObject::m_hObject, isAnyObject);
  return map.wrap(handle);
}

CPen* CPen::FromHandle(HPEN handle) { return wrapTemporary<CPen, OBJ_PEN>(handle); }
CBrush* CBrush::FromHandle(HBRUSH handle) { return wrapTemporary<CBrush, OBJ_BRUSH>(handle); }
CFont* CFont::FromHandle(HFONT handle) { return wrapTemporary<CFont, OBJ_FONT>(handle); }
CBitmap* CBitmap::FromHandle(HBITMAP handle) { return wrapTemporary<CBitmap, OBJ_BITMAP>(handle); }
CRgn* CRgn::FromHandle(HRGN handle) { return wrapTemporary<CRgn, OBJ_REGION>(handle); }
CPalette* CPalette::FromHandle(HPALETTE handle) { return wrapTemporary<CPalette, OBJ_PAL>(handle); }

BOOL CGdiObject::Attach(HGDIOBJ handle) {
  if (!handle) return FALSE;
  DeleteObject();
  m_hObject = handle;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ handle = m_hObject;
  m_hObject = nullptr;
  return handle;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // The field is cleared even if Win32 refuses, so select a pen or brush out of its DC before
  // deleting it.
  return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap && Attach(::CreatePatternBrush(*bitmap));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                       BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                       const char* faceName) {
  return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                              strikeOut, charSet, outPrecision, clipPrecision, quality,
                              pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, HDC dc) {
  HDC screen = dc ? dc : ::GetDC(nullptr);
  LOGFONTA font = {};
  // An inch has 72 points, hence 720 tenths: at 96 pixels per inch a pointSize of 120 gives 120 *
  // 96 / 720 = 16, stored as -16. The minus sign asks for character height rather than cell
  // height.
  font.lfHeight = -MulDiv(pointSize, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(font.lfFaceName, faceName ? faceName : "", LF_FACESIZE);
  // Only a DC fetched here is given back; one passed in stays with the caller.
  if (!dc) ::ReleaseDC(nullptr, screen);
  return CreateFontIndirect(&font);
}

BOOL CBitmap::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCEA(id)); }

BOOL CBitmap::LoadBitmap(const char* name) {
  return Attach(::LoadBitmapA(AfxFindResourceHandle(name, reinterpret_cast<LPCSTR>(RT_BITMAP)), name));
}

BOOL CBitmap::LoadOEMBitmap(UINT id) {
  return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(id)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return dc && Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

BOOL CPalette::CreateHalftonePalette(CDC* dc) {
  return dc && Attach(::CreateHalftonePalette(dc->m_hDC));
}

int CPalette::GetEntryCount() const {
  WORD count = 0;
  // For a palette, GetObject stores a WORD holding the number of entries; on failure the result is
  // 0.
  return GetObject(sizeof count, &count) ? count : 0;
}
