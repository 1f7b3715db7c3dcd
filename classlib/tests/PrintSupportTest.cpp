// The printing records and the controls with signed ranges.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "ClassLib.h"
#include "Print.h"

namespace {

// Copies the bytes into a fresh movable block, the form in which printing records are handed
// round. The pointer from GlobalLock holds only until the unlock, so the handle is what goes back,
// and the caller frees it.
HGLOBAL block(const void* bytes, size_t size) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(handle), bytes, size);
  GlobalUnlock(handle);
  return handle;
}

}  // namespace

TEST(PrintSupport, DevNamesStringsAreReadInsideTheBlockOnly) {
  const char names[] = "\x08\x00\x0b\x00\x0f\x00\x00\x00" "ab\0dev\0PORT:";
  HGLOBAL whole = block(names, sizeof names);
  EXPECT_STREQ(AfxDevNamesString(whole, 0), "ab");
  EXPECT_STREQ(AfxDevNamesString(whole, 1), "dev");
  EXPECT_STREQ(AfxDevNamesString(whole, 2), "PORT:");
  GlobalFree(whole);
  // Cut short inside the port and without its zero; an offset past the end.
  HGLOBAL cut = block(names, 8 + 3 + 4 + 2);
  // 8 + 3 + 4 + 2 = 17 bytes end after "PO": "dev" still has its zero, the port has none.
  EXPECT_STREQ(AfxDevNamesString(cut, 1), "dev");
  // A reader that looked for the zero would run past the block here; at most the two bytes left
  // may come back.
  EXPECT_LE(AfxDevNamesString(cut, 2).GetLength(), 2);
  GlobalFree(cut);
  const char beyond[] = "\x08\x00\xff\x00\x08\x00\x00\x00" "x";
  HGLOBAL outside = block(beyond, sizeof beyond);
  EXPECT_STREQ(AfxDevNamesString(outside, 1), "");
  GlobalFree(outside);
  EXPECT_STREQ(AfxDevNamesString(nullptr, 0), "");
}

TEST(PrintSupport, PageRangeIsAllPagesUnlessTheUserChoseSome) {
  CPrintInfo info;
  info.SetMaxPage(3);
  EXPECT_EQ(info.GetFromPage(), 1u);
  EXPECT_EQ(info.GetToPage(), 3u);
  // Until this flag is set the page fields count for nothing and the range is 1 to the maximum, 3.
  info.m_pPD->m_pd.Flags |= PD_PAGENUMS;
  info.m_pPD->m_pd.nFromPage = 2;
  info.m_pPD->m_pd.nToPage = 2;
  EXPECT_EQ(info.GetFromPage(), 2u);
  EXPECT_EQ(info.GetToPage(), 2u);
}

TEST(PrintSupport, SpinAndScrollBarKeepNegativeRanges) {
  // The up-down window class has to be registered before a spin control can be created.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "spin", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 16, 24}, &parent, 5));
  spin.SetRange32(-127, 128);
  int low = 0, high = 0;
  spin.GetRange32(low, high);
  EXPECT_EQ(low, -127);
  EXPECT_EQ(high, 128);
  // -200 lies below the range and is pulled up to its lower end, -127.
  spin.SetPos32(-200);
  EXPECT_EQ(spin.GetPos32(), -127);
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | SBS_HORZ, RECT{0, 30, 150, 46}, &parent, 6));
  bar.SetScrollRange(-127, 128, FALSE);
  // A position inside the range must come back with its sign, not as a large 16-bit number.
  bar.SetScrollPos(-100);
  EXPECT_EQ(bar.GetScrollPos(), -100);
  bar.GetScrollRange(&low, &high);
  EXPECT_EQ(low, -127);
  EXPECT_EQ(high, 128);
  parent.DestroyWindow();
}
