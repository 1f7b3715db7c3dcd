// The desktop view with its item windows inside the main frame, in the
// test's process: layout, counts, the rubber band, stack drags, dropped
// files, the progress line and the frame's size.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DesktopItemWnd.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"
#include "MainFrameSupport.h"
#include "ScreenShot.h"
#include "TempFolder.h"

#include "DesktopViewFixture.h"

namespace {

// A cell is 102 by 138 pixels and holds a card of 94 by 130, set in by 4. The view fits as many
// whole cells side by side as its width allows, but at least one.
TEST_F(DesktopView, GridOfCellsWithCountsInTheStatusBar) {
  openFrame();
  char caption[64] = "";
  GetWindowTextA(frame->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Tessory - Bulletin Board");
  // At 300 pixels two cells (204) fit and a third (306) does not, so five stacks take three rows.
  sizeView(300, 500);
  EXPECT_EQ(countText(), "No images");
  std::vector<CImageGroup*> stacks = addStacks(5);
  const std::vector<RECT> expected = {{4, 4, 98, 134},     {106, 4, 200, 134},  {4, 142, 98, 272},
                                      {106, 142, 200, 272}, {4, 280, 98, 410}};
  // The fifth stack is in column 0 of row 2: left 4, top 4 + 2 * 138 = 280, right 98, bottom 410.
  const std::vector<RECT> rects = itemRects();
  ASSERT_EQ(rects.size(), 5u);
  for (size_t i = 0; i < rects.size(); ++i) EXPECT_TRUE(EqualRect(&rects[i], &expected[i])) << i;
  // The scroll size counts whole cells: 2 * 102 = 204 by 3 * 138 = 414.
  EXPECT_EQ(view->GetTotalSize(), CSize(204, 414));
  char text[64] = "";
  GetWindowTextA(item(3)->m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "S4");
  EXPECT_EQ(countText(), "5 image(s)");
  // The command is sent to the frame, so this also checks that it is routed on to the code that
  // selects.
  frame->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
  EXPECT_EQ(countText(), "5 image(s), 5 selected");
  // Stacks of another folder are not shown and not counted.
  stacks[4]->folderId = 3;
  // Writing folderId directly tells nobody, so the view has to be told to lay out again. The
  // hidden stack was selected too, hence both counts drop to 4.
  doc->UpdateAllViews(nullptr, kHintRelayout);
  EXPECT_EQ(itemRects().size(), 4u);
  EXPECT_EQ(countText(), "4 image(s), 4 selected");
  // Narrower than one cell: still one column.
  sizeView(90, 700);
  const std::vector<RECT> narrow = itemRects();
  ASSERT_EQ(narrow.size(), 4u);
  // The tops are 4, 142, 280 and 418; the four rows need 552 of the 700 pixels.
  for (size_t i = 0; i < narrow.size(); ++i) {
    EXPECT_EQ(narrow[i].left, 4) << i;
    EXPECT_EQ(narrow[i].top, 4 + 138 * static_cast<int>(i)) << i;
  }
}

// Folder -1 stands for the search results and shows the stacks with a searchMark, whatever their
// folder. Stacks start in folder 0, so S1 in folder 4, S2 with the mark and S3 untouched give each
// switch a different set.
TEST_F(DesktopView, FolderSwitchAndEscapeLeaveTheSearchResults) {
  openFrame();
  sizeView(400, 500);
  std::vector<CImageGroup*> stacks = addStacks(3);
  stacks[0]->folderId = 4;
  stacks[1]->searchMark = 1;
  // The fields above were set without an update; SelectFolder lays the items out again, leaving
  // just S2.
  view->SelectFolder(-1);
  EXPECT_EQ(itemRects().size(), 1u);
  EXPECT_EQ(doc->CurrentFolderId(), -1);
  char caption[64] = "";
  GetWindowTextA(frame->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Tessory - Search Results");
  // Esc through the frame's accelerators: back to the folder shown before.
  MSG esc = {view->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {0, 0}};
  // The key is handed over directly because pump() does not call PreTranslateMessage and would
  // deliver Esc as a plain key press. TRUE means that an accelerator took it.
  EXPECT_TRUE(frame->PreTranslateMessage(&esc));
  pump();
  EXPECT_EQ(view->searchResults, 0);
  // Folder 0 again: S2 and S3, while S1 stays in folder 4.
  EXPECT_EQ(itemRects().size(), 2u);
  view->SelectFolder(4);
  EXPECT_EQ(itemRects().size(), 1u);
  GetWindowTextA(frame->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Tessory - Home");
  // A sample stack through Ctrl+F's command lands in the folder shown.
  CreateDirectoryA((folder.path() + "\\samples").c_str(), nullptr);
  // The picture has to be there before the command looks for it. writePage saves in BMP format,
  // whatever the name ends in.
  writePage(folder.file("samples\\ocrex.pcx"), 40, 40, RGB(250, 250, 250), RGB(0, 0, 0));
  frame->SendMessage(WM_COMMAND, ID_ACQUIRE_SAMPLES);
  // S1 was alone in folder 4, so a second item shows that the sample took the current folder's id.
  // It is also last in the document's list.
  EXPECT_EQ(itemRects().size(), 2u);
  EXPECT_EQ(titles().back(), "OCR Example");
}

// selectionOrder is 0 for an unselected stack and counts 1, 2, 3 in the order of selecting. A
// stack selected alone has -1 instead, so the value changes when a second one joins or the last
// but one leaves.
TEST_F(DesktopView, BandNumbersFromTheAnchorAndTogglesWithControl) {
  openFrame();
  sizeView(320, 500);
  std::vector<CImageGroup*> s = addStacks(6);  // rows of three
  // From the right of the first row over its three icons.
  const POINT anchor = {315, 60};
  // The third card ends at x = 302, so the press at 315 hits the bare view and starts a band,
  // which takes the capture.
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(anchor));
  EXPECT_EQ(CWnd::GetCapture(), view);
  // The band now spans x 5 to 315 and y 60 to 80. It touches the whole first row but not the
  // second, which starts at y = 142. The card nearest the anchor gets number 1.
  view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 80));
  EXPECT_EQ(s[2]->selectionOrder, 1);
  EXPECT_EQ(s[1]->selectionOrder, 2);
  EXPECT_EQ(s[0]->selectionOrder, 3);
  EXPECT_EQ(s[3]->selectionOrder, 0);
  // Pulled back off the leftmost one: the others keep their numbers.
  view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 80));
  // At x = 120 the band still reaches into the second card (106 to 200) but has left the first,
  // which ends at 98.
  EXPECT_EQ(s[0]->selectionOrder, 0);
  EXPECT_EQ(s[2]->selectionOrder, 1);
  EXPECT_EQ(s[1]->selectionOrder, 2);
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(120, 80));
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(view->banding, 0);

  // Ctrl: a band over one selected and one unselected icon swaps them.
  doc->SelectOnly(s[0]);
  // x = 2 lies left of the first card, and a band to x = 160 touches the first two cards but not
  // the third, which starts at 208.
  const POINT start = {2, 60};
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at(start));
  view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(160, 75));
  view->SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(160, 75));
  EXPECT_EQ(s[0]->selectionOrder, 0);
  // The second stack is now the only one selected, hence -1 and not 1.
  EXPECT_EQ(s[1]->selectionOrder, -1);

  // A click on an icon's outermost pixel starts a band instead.
  doc->DeselectAll();
  // Coordinates sent to an item are its own, so x = 0 is the card's left edge. The item starts no
  // drag there, and the view begins a band.
  item(4)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 50));
  EXPECT_EQ(view->banding, 1);
  EXPECT_EQ(s[4]->selectionOrder, 0);
  EXPECT_EQ(KivApp()->draggedStack, nullptr);
  view->SendMessage(WM_LBUTTONUP, 0, 0);
  // Inside it selects the stack and starts a drag; Ctrl adds, Shift spans.
  item(4)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
  EXPECT_EQ(s[4]->selectionOrder, -1);
  EXPECT_EQ(app.draggedStack, s[4]);
  // The frame, not the item, holds the capture during a drag, so the moves and the release below
  // are sent to the frame in its own client coordinates.
  EXPECT_EQ(CWnd::GetCapture(), frame);
  // Released over the same stack, the drag ends and leaves the stack selected.
  frame->SendMessage(WM_LBUTTONUP, 0, at(centreIn(frame, 4)));
  EXPECT_EQ(app.draggedStack, nullptr);
  item(1)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(40, 50));
  // The lone stack's -1 turns into 1 as the second one joins with 2. Another Ctrl click on the
  // second takes it out and the first returns to -1.
  EXPECT_EQ(s[4]->selectionOrder, 1);
  EXPECT_EQ(s[1]->selectionOrder, 2);
  item(1)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(40, 50));
  EXPECT_EQ(s[1]->selectionOrder, 0);
  EXPECT_EQ(s[4]->selectionOrder, -1);
  item(2)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(40, 50));
  // The span runs from the fifth stack, the one still selected, back to the third: three stacks.
  EXPECT_EQ(doc->selectedCount, 3);
}

// A drag lives in app.draggedStack and in the frame's capture. The test ends it by losing the
// capture, by WM_CANCELMODE and by releasing over the stack itself, and checks that the list keeps
// its three stacks, before it lets one merge go through.
TEST_F(DesktopView, StackReleasedOverAnotherMergesOnlyWhileTheFrameHoldsTheCapture) {
  openFrame();
  sizeView(400, 500);
  std::vector<CImageGroup*> s = addStacks(3);
  // Two pages in the target make the page count after the merge, 1 + 2 = 3, tell that no page was
  // lost.
  s[2]->AddPage(new CImage("S3b", "C:\\none\\a.xxx", 1, 0, 0, kNoImage));
  // Taken away mid-drag: a later button-up over a stack changes nothing.
  item(0)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
  frame->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(centreIn(frame, 2)));
  // The stack under the mouse is marked as the target by joining the selection after the dragged
  // one.
  EXPECT_EQ(s[2]->selectionOrder, 2);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // SetCapture takes the capture from the frame, which Windows tells by WM_CAPTURECHANGED; the
  // drag has to end then, without waiting for a button-up.
  other.SetCapture();
  EXPECT_EQ(app.draggedStack, nullptr);
  ::ReleaseCapture();
  frame->SendMessage(WM_LBUTTONUP, 0, at(centreIn(frame, 2)));
  EXPECT_EQ(titles(), (std::vector<std::string>{"S1", "S2", "S3"}));
  // WM_CANCELMODE ends a drag the same way.
  item(0)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
  frame->SendMessage(WM_CANCELMODE);
  EXPECT_EQ(app.draggedStack, nullptr);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // The release comes after the cancel, over a stack that would have been a valid target.
  frame->SendMessage(WM_LBUTTONUP, 0, at(centreIn(frame, 2)));
  EXPECT_EQ(doc->desktop.GetCount(), 3);
  // Over itself nothing merges.
  item(0)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
  frame->SendMessage(WM_LBUTTONUP, 0, at(centreIn(frame, 0)));
  EXPECT_EQ(doc->desktop.GetCount(), 3);
  // Over another: its pages first, the result in the target's place.
  item(0)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
  // The move comes before the release, as with a real mouse, so the target is already marked when
  // the button goes up.
  frame->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(centreIn(frame, 2)));
  frame->SendMessage(WM_LBUTTONUP, 0, at(centreIn(frame, 2)));
  EXPECT_EQ(titles(), (std::vector<std::string>{"S2", "S1..."}));
  // The result is fetched from the list and not through s[0] or s[2], since the merge need not
  // keep either object.
  CImageGroup* merged = static_cast<CImageGroup*>(doc->desktop.GetTail());
  ASSERT_EQ(merged->GetPageCount(), 3);
  // The first page comes from the dragged stack, not from the target.
  EXPECT_EQ(std::string(merged->GetFirstPage()->title), "S1");
  EXPECT_EQ(itemRects().size(), 2u);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // In the search results nothing merges.
  for (POSITION pos = doc->desktop.GetHeadPosition(); pos;)
    static_cast<CImageGroup*>(doc->desktop.GetNext(pos))->searchMark = 1;
  // Both stacks carry the mark by now; without it folder -1 would not show them and item(1) would
  // be null.
  view->SelectFolder(-1);
  item(0)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
  frame->SendMessage(WM_LBUTTONUP, 0, at(centreIn(frame, 1)));
  EXPECT_EQ(doc->desktop.GetCount(), 2);
  other.DestroyWindow();
}

// Files reach the desktop in two ways: as a WM_DROPFILES block built here by hand, and as a path
// in the profile that a message tells the frame to load.
TEST_F(DesktopView, DroppedFilesAndHandedOverFilesBecomeStacks) {
  openFrame();
  sizeView(400, 500);
  writePage(folder.file("one.bmp"), 30, 30, RGB(255, 255, 255), RGB(0, 0, 0));
  writePage(folder.file("two.bmp"), 30, 30, RGB(255, 255, 255), RGB(0, 0, 0));
  // Each name ends with a null and one more null closes the list. The nulls are added as
  // characters because a string literal would stop at the first.
  const std::string files = folder.file("one.bmp") + '\0' + folder.file("two.bmp") + '\0' + '\0';
  // The zeroed header leaves fWide at 0, which marks the names as ANSI; pFiles is the offset from
  // the block's start to the first name.
  HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + files.size());
  auto* header = static_cast<DROPFILES*>(GlobalLock(drop));
  header->pFiles = sizeof(DROPFILES);
  memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), files.data(), files.size());
  GlobalUnlock(drop);
  view->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop));
  // The title is the file name with its first letter raised and "Copy of " in front.
  EXPECT_EQ(titles(), (std::vector<std::string>{"Copy of One.bmp", "Copy of Two.bmp"}));
  EXPECT_EQ(itemRects().size(), 2u);
  // A second copy's hand-over: the key stays set.
  app.WriteProfileString("MainFrame", "LoadFile", folder.file("one.bmp").c_str());
  // The message carries no path; the frame reads it from the key written just before.
  frame->SendMessage(WM_KIV_LOADFILE, 0);
  EXPECT_EQ(titles().size(), 3u);
  EXPECT_EQ(std::string(app.GetProfileString("MainFrame", "LoadFile", "")), folder.file("one.bmp"));
  EXPECT_TRUE(boxes.empty());
}

// Progress is drawn by changing the colours already in the pane, so a strip drawn twice would show
// its old red and green again. The test keeps one row of pixels from before and compares it after
// each step.
TEST_F(DesktopView, ProgressLineOnlyGrowsAndMasksTheBarWithYellow) {
  openFrame();
  // The bar's own pixels are read: the frame need not be on top.
  ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 700, 500, SWP_NOACTIVATE | SWP_NOZORDER);
  // Pending paints are done first, or the pixels read below might not be the finished bar's.
  frame->UpdateWindow();
  HWND bar = frame->GetStatusBar();
  frame->BeginStatusProgress(IDS_LOADING_IMAGE);
  char text[64] = "";
  SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Loading image...");
  RECT pane;
  SendMessageA(bar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&pane));
  // The progress area is the pane less one pixel on each side, which keeps the pane's border.
  InflateRect(&pane, -1, -1);
  EXPECT_TRUE(EqualRect(&pane, &frame->progressRect));
  HDC dc = GetDC(bar);
  const int y = (pane.top + pane.bottom) / 2;
  std::vector<COLORREF> before;
  for (int x = pane.left; x < pane.right; ++x) before.push_back(GetPixel(dc, x, y));
  // A COLORREF holds red in the lowest byte, then green, then blue. Blue is cleared and all three
  // are inverted, so blue ends at 255: white 0xFFFFFF becomes 0xFF0000, pure blue.
  const auto masked = [](COLORREF c) { return static_cast<COLORREF>(~(c & 0x0000FFFF) & 0x00FFFFFF); };
  // Multiplied before dividing, to stay in whole numbers: a pane 301 wide gives 15050 / 100 = 150.
  const int middle = pane.left + (pane.right - pane.left) * 50 / 100;
  frame->DrawStatusProgress(50);
  // The smaller value must neither take the strip back nor mask it again.
  frame->DrawStatusProgress(30);
  for (int x = pane.left; x < pane.right; ++x) {
    const COLORREF was = before[x - pane.left];
    // The strip ends before middle: the pixel at middle itself keeps its old colour.
    EXPECT_EQ(GetPixel(dc, x, y), x < middle ? masked(was) : was) << x;
  }
  EXPECT_EQ(frame->progressX, middle);
  frame->DrawStatusProgress(100);
  for (int x = pane.left; x < pane.right; x += 7) EXPECT_EQ(GetPixel(dc, x, y), masked(before[x - pane.left])) << x;
  // The corner at the top right is compared with the end of the middle row, which shows that the
  // strip fills the full height and width.
  EXPECT_EQ(GetPixel(dc, pane.right - 1, pane.top), masked(before.back()));
  ReleaseDC(bar, dc);
  frame->EndStatusProgress();
  SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "For Help, press F1");
}

// The frame is sized so that its client area shows the background picture, cut to the work area
// and centred there. With the 800 by 600 picture it also loses its maximize box and starts at
// normal size, though a maximized start was asked for.
TEST_F(DesktopView, FrameFitsTheBackgroundAndKeepsItsSizeLimits) {
  struct Case {
    int width, height;
    bool fits;
  } cases[] = {{800, 600, false}, {1600, 1200, true}};
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
  for (const Case& c : cases) {
    HDC screen = GetDC(nullptr);
    // The old bitmap is deleted first, because a CBitmap must be empty when a handle is attached.
    app.background.DeleteObject();
    app.background.Attach(CreateCompatibleBitmap(screen, c.width, c.height));
    ReleaseDC(nullptr, screen);
    // Set again in each round, since creating the frame changes it in the first.
    app.m_nCmdShow = SW_SHOWMAXIMIZED;
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    RECT r;
    frame->GetWindowRect(&r);
    // With borders of 4 pixels, the 800 picture gives 808; in a work area 1920 wide the frame's
    // left is then (1920 - 808) / 2 = 556.
    const int width = std::min<int>(c.width + 2 * fx, work.right - work.left);
    const int height = std::min<int>(c.height + 2 * fy + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU),
                                     work.bottom - work.top);
    EXPECT_EQ(r.right - r.left, width) << c.width;
    EXPECT_EQ(r.bottom - r.top, height) << c.width;
    EXPECT_EQ(r.left, work.left + (work.right - work.left - width) / 2) << c.width;
    EXPECT_EQ(r.top, work.top + (work.bottom - work.top - height) / 2) << c.width;
    EXPECT_EQ((frame->GetStyle() & WS_MAXIMIZEBOX) != 0, c.fits) << c.width;
    EXPECT_EQ(app.m_nCmdShow, c.fits ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL) << c.width;
    if (!c.fits) {
      // Dragging the left border narrower than 610 keeps the right side
      // (the bars may ask for more than 610).
      RECT drag = {r.right - 500, r.top, r.right, r.bottom};
      // The handler corrects the rectangle in place. 500 pixels are asked for with the left edge
      // moving, so the left edge gives way and the right one stays.
      frame->SendMessage(WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&drag));
      EXPECT_EQ(drag.right, r.right);
      EXPECT_GE(drag.right - drag.left, 610);
      RECT wide = {r.left, r.top, r.left + 900, r.bottom};
      frame->SendMessage(WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&wide));
      // Growing stops at the width fitted to the picture: 900 is asked for and 808 granted, with
      // borders of 4 pixels.
      EXPECT_EQ(wide.right, r.left + width);
      MINMAXINFO info = {};
      frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
      // The least width is one cell of 102 pixels, a vertical scroll bar and both borders, so one
      // column stays visible.
      EXPECT_EQ(info.ptMinTrackSize.x, 102 + GetSystemMetrics(SM_CXVSCROLL) + 2 * fx);
    }
    frame->DestroyWindow();
    frame = nullptr;
  }
  app.background.DeleteObject();
}

TEST_F(DesktopView, MenusCarryTheProgramNameAndHideTheUnusedCommand) {
  openFrame();
  CMenu* menu = frame->GetMenu();
  ASSERT_NE(menu, nullptr);
  // The owner-drawn pop-ups keep their labels by position.
  const CStringArray& help = *frame->iconMenus[4].texts;
  EXPECT_EQ(std::string(help[4]), "Tessory on the &Web");
  EXPECT_EQ(std::string(help[7]), "&About Tessory...");
  // GetMenuState returns -1 for a command that is not in the menu, so the command has been removed
  // and not merely greyed.
  EXPECT_EQ(menu->GetMenuState(ID_SEND_TO_LOFREY, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(std::string((*frame->iconMenus[0].texts)[7]), "Print Pre&view...");
  // The status bar's toggle, and its state kept across starts.
  HWND bar = frame->GetStatusBar();
  frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(IsWindowVisible(bar));
  // WM_CLOSE stores the bars' state and destroys the frame, which deletes itself; the pointer is
  // cleared so that nothing uses it again.
  frame->SendMessage(WM_CLOSE);
  frame = nullptr;
  // The default of -1 tells a stored 0 from a key that was not written.
  EXPECT_EQ(app.GetProfileInt("MainFrame", "ViewFolders", -1), 0u);
  EXPECT_EQ(app.GetProfileInt("MainFrame", "SpeedBar", -1), 0u);
  doc = std::make_unique<CKivDoc>();
  openFrame();
  // The saved state is applied by this call, so the test makes it itself after opening the second
  // frame.
  frame->RestoreBarState();
  EXPECT_FALSE(IsWindowVisible(frame->GetStatusBar()));
}

// The toolbar is checked from its buttons to its place in the frame, then hidden and carried over
// a restart. Button states and prompts need idle time or menu messages, which the test supplies by
// hand.
TEST_F(DesktopView, ToolbarButtonsFollowTheirCommandsWithTipsAndPrompts) {
  openFrame();
  CToolBar& bar = frame->toolBar;
  // 22 buttons and 6 separators; a separator has the id 0 in the list below.
  ASSERT_EQ(bar.GetCount(), 28);
  const UINT ids[] = {32777, 32817, 32796, 32795, 0, 32793, 32794, 0, 32797, 32798, 0, 32861, 32780, 32816,
                      32829, 0, 57609, 57607, 32818, 32785, 32786, 0, 32788, 32789, 32792, 0, 32826, 32814};
  for (int i = 0; i < 28; ++i) EXPECT_EQ(bar.GetItemID(i), ids[i]) << i;
  char text[64] = "";
  GetWindowTextA(bar.m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "Toolbar");
  RECT button;
  bar.GetItemRect(0, &button);
  EXPECT_GE(button.right - button.left, 24);
  EXPECT_GE(button.bottom - button.top, 24);
  // The toolbar across the top, the status bar and the application bar
  // along the bottom, the view between.
  RECT barArea, statusArea, viewArea, applicationArea;
  // All four rectangles are in screen coordinates, so touching edges can be compared directly.
  bar.GetWindowRect(&barArea);
  frame->statusBar.GetWindowRect(&statusArea);
  frame->applicationBar.GetWindowRect(&applicationArea);
  view->GetWindowRect(&viewArea);
  EXPECT_EQ(viewArea.top, barArea.bottom);
  EXPECT_EQ(viewArea.bottom, applicationArea.top);
  EXPECT_EQ(applicationArea.bottom, statusArea.top);
  // Buttons follow the commands' update handlers.
  std::vector<CImageGroup*> s = addStacks(2);
  // No idle loop runs here, so the update handlers are called by hand. With nothing selected,
  // printing is off.
  frame->OnIdleUpdateCmdUI();
  EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, ID_FILE_PRINT));
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, ID_FILE_NEW_SCAN));
  doc->SelectOnly(s[0]);
  // The selection alone does not change the button; it follows at the next idle update.
  frame->OnIdleUpdateCmdUI();
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, ID_FILE_PRINT));
  // Tips and prompts from the commands' strings.
  NMTTDISPINFOA tip = {};
  // The notification names the command in idFrom, and the frame answers by pointing lpszText at
  // the tip.
  tip.hdr.idFrom = ID_FILE_PRINT;
  tip.hdr.code = TTN_GETDISPINFOA;
  frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
  EXPECT_STREQ(tip.lpszText, "Print");
  // The low word is the command and the high word the item's flags, as Windows sends them when a
  // menu item is highlighted.
  frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_PRINT, MF_STRING), reinterpret_cast<LPARAM>(frame->GetMenu()->m_hMenu));
  EXPECT_EQ(std::string(frame->statusBar.GetPaneText(0)), "Prints the selected images");
  frame->SendMessage(WM_EXITMENULOOP);
  EXPECT_EQ(std::string(frame->statusBar.GetPaneText(0)), "For Help, press F1");
  // Hidden, the toolbar gives its room to the view, and stays hidden at the next start.
  frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_FALSE(bar.IsWindowVisible());
  RECT client;
  frame->GetClientRect(&client);
  view->GetWindowRect(&viewArea);
  // The view's rectangle is turned into the frame's client coordinates, where the top is 0 once
  // the toolbar has given up its room.
  frame->ScreenToClient(&viewArea);
  EXPECT_EQ(viewArea.top, client.top);
  frame->SendMessage(WM_CLOSE);
  frame = nullptr;
  EXPECT_EQ(app.GetProfileInt("Toolbar-Summary", "Bars", 0), 4u);
  doc = std::make_unique<CKivDoc>();
  openFrame();
  // The new frame shows its toolbar at first; only RestoreBarState hides it, which shows that the
  // state came from the profile.
  EXPECT_TRUE(frame->toolBar.IsWindowVisible());
  frame->RestoreBarState();
  EXPECT_FALSE(frame->toolBar.IsWindowVisible());
  EXPECT_TRUE(frame->statusBar.IsWindowVisible());
}

// The splash opens with the frame if the profile's timeout allows it, and its window goes on the
// timer, on a click or through Hide. A null m_hWnd is the sign that it is gone.
TEST_F(DesktopView, SplashShowsTheStartPictureUntilItsTimerOrAClick) {
  HINSTANCE pictures = LoadLibraryA("C:\\Tessory\\Kiv24.dll");
  ASSERT_NE(pictures, nullptr);
  app.bitmapLibrary = pictures;
  // Written before openFrame, because the splash is decided while the frame opens: -1 shows none.
  app.WriteProfileInt("General", "KIVSplashTimeout", -1);
  openFrame();
  EXPECT_EQ(frame->splash.m_hWnd, nullptr);
  frame->DestroyWindow();
  frame = nullptr;
  app.WriteProfileInt("General", "KIVSplashTimeout", 4000);
  doc = std::make_unique<CKivDoc>();
  openFrame();
  CSplashWnd& splash = frame->splash;
  ASSERT_NE(splash.m_hWnd, nullptr);
  EXPECT_TRUE(splash.IsWindowVisible());
  EXPECT_TRUE(splash.GetExStyle() & WS_EX_TOPMOST);
  RECT r;
  splash.GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, 420);
  EXPECT_EQ(r.bottom - r.top, 260);
  // Centred across the screen: on one 1920 wide the left edge is (1920 - 420) / 2 = 750.
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 420) / 2);
  // The timer message is sent by hand, which saves waiting out the 4000 of the profile.
  splash.SendMessage(WM_TIMER, kSplashTimer);
  EXPECT_EQ(splash.m_hWnd, nullptr);
  // Without a timeout it stays until it is clicked.
  splash.Show("KIVSPLASH", 0);
  ASSERT_NE(splash.m_hWnd, nullptr);
  splash.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(splash.m_hWnd, nullptr);
  // The text recognition's splash plays its clip and credits the engine.
  splash.Show("OCRSPLASH", 0);
  ASSERT_NE(splash.m_hWnd, nullptr);
  HWND clip = GetDlgItem(splash.m_hWnd, kSplashAnimationId);
  ASSERT_NE(clip, nullptr);
  RECT clipArea;
  GetWindowRect(clip, &clipArea);
  // GetWindowRect gives screen coordinates; turned into the splash's own, the clip's corner is at
  // 90, 90.
  splash.ScreenToClient(&clipArea);
  EXPECT_EQ(clipArea.left, 90);
  EXPECT_EQ(clipArea.top, 90);
  EXPECT_GT(clipArea.right - clipArea.left, 0);
  EXPECT_EQ(splash.captionId, static_cast<UINT>(IDS_OCR_CREDIT));
  splash.RedrawWindow();
  // The condition is never true, so this only handles messages until the time is up, giving the
  // clip a chance to draw before the shot.
  pumpUntil([] { return false; }, 300);
  EXPECT_TRUE(saveWindowShot(splash.m_hWnd, screenshotPath("kiv-splash-ocr.bmp")));
  splash.Hide();
  EXPECT_EQ(splash.m_hWnd, nullptr);
  // A missing picture shows nothing.
  splash.Show("NOSUCHPICTURE", 100);
  EXPECT_EQ(splash.m_hWnd, nullptr);
  // The frame goes and the application's library handle is cleared before the library is unloaded,
  // so neither is left with a handle into it.
  frame->DestroyWindow();
  frame = nullptr;
  app.bitmapLibrary = nullptr;
  FreeLibrary(pictures);
}

// The twelve stacks cover the looks of a card: the second, sixth and tenth have three pages, the
// fifth is read-only and the eighth has no file. Three are then selected in turn, two of them with
// several pages.
TEST_F(DesktopView, ScreenshotOfADesktopWithSelectionsAndMarks) {
  HINSTANCE pictures = openDeskFrame();
  ASSERT_NE(pictures, nullptr);
  const COLORREF inks[] = {RGB(20, 60, 140), RGB(160, 30, 30), RGB(20, 120, 60), RGB(40, 40, 40)};
  for (int i = 0; i < 12; ++i) {
    const std::string path = folder.file("page" + std::to_string(i) + ".bmp");
    CString title;
    // The title for the missing page has no %d, so the extra number is ignored.
    title.Format(i == 7 ? "Missing page" : "Page %d", i + 1);
    // The widths run through 120, 140 and 160, so the thumbnails differ in shape.
    if (i != 7) writePage(path, 120 + 20 * (i % 3), 160, RGB(250, 248, 240), inks[i % 4]);
    CImageGroup* s = stack(title, i % 4 == 1 ? 3 : 1, path.c_str());
    s->GetFirstPage()->readOnly = i == 4 ? 1 : 0;
    // The missing file is found missing when the page is first loaded.
    if (i == 7) s->LoadAllPages();
    doc->desktop.AddTail(s);
  }
  doc->UpdateAllViews(nullptr, kHintRelayout);
  POSITION pos = doc->desktop.FindIndex(2);
  doc->SelectOnly(static_cast<CImageGroup*>(doc->desktop.GetAt(pos)));
  doc->AddToSelection(static_cast<CImageGroup*>(doc->desktop.GetAt(doc->desktop.FindIndex(5))));
  doc->AddToSelection(static_cast<CImageGroup*>(doc->desktop.GetAt(doc->desktop.FindIndex(9))));
  // RDW_FRAME repaints the caption and borders too, which belong to the shot of the whole window.
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pumpUntil([] { return false; }, 300);
  EXPECT_TRUE(saveWindowShot(frame->m_hWnd, screenshotPath("kiv-desktop.bmp")));
  closeDeskFrame(pictures);
}

// A white 32-bit canvas of a card's size, top-down.
struct CardCanvas {
  // The default size is that of one card.
  explicit CardCanvas(int width = 94, int height = 130) : width(width) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    // The negative height puts the top row first. Rows of 32-bit pixels need no padding, so pixel
    // (x, y) is at bits[y * width + x].
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bitmap);
    memset(bits, 0xFF, static_cast<size_t>(width) * height * 4);
  }
  // The former bitmap goes back into the DC first, since a selected one cannot be deleted. bits
  // points into the bitmap's memory and ends with it.
  ~CardCanvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Dark means an average below 128 over the three colours: ink of RGB(20, 60, 140) adds up to 220
  // and counts, paper of RGB(250, 248, 240) gives 738 and does not.
  bool dark(int x, int y) const {
    const DWORD p = bits[y * width + x];
    return (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 3 * 128;
  }
  int width;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  DWORD* bits = nullptr;
};

// What the screen shows of a window's client area.
std::unique_ptr<CardCanvas> screenOf(CWnd* window) {
  // A client rectangle starts at 0, 0, so right and bottom are its size. The pixels come from the
  // screen itself, so a window lying on top would be copied as well.
  RECT client;
  window->GetClientRect(&client);
  POINT origin = {0, 0};
  window->ClientToScreen(&origin);
  auto canvas = std::make_unique<CardCanvas>(client.right, client.bottom);
  HDC screen = GetDC(nullptr);
  BitBlt(canvas->dc, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
  ReleaseDC(nullptr, screen);
  // Needed before the bits are read directly, because the blit may still be waiting in GDI's
  // batch.
  GdiFlush();
  return canvas;
}

TEST_F(DesktopView, CardTitlesShowTheDotsOfCapitalUmlauts) {
  // These stacks are not added to the document, so the test owns and deletes them. \xC4 is the
  // capital A umlaut in the Western ANSI code page.
  std::unique_ptr<CImageGroup> plain(stack("ARZTE")), umlaut(stack("\xC4RZTE"));
  CardCanvas a, b;
  plain->DrawThumbnail(a.dc, RECT{0, 0, 94, 130}, FALSE);
  umlaut->DrawThumbnail(b.dc, RECT{0, 0, 94, 130}, FALSE);
  GdiFlush();
  // Equal caption heights are needed for comparing the two cards row by row.
  EXPECT_EQ(umlaut->captionHeight, plain->captionHeight);
  // The A of the plain title: its top row and its columns (the first run of
  // columns with ink in the caption, drawn into the card 8 pixels inside).
  const int bottom = 8 + plain->captionHeight;
  int top = bottom, left = -1, right = -1;
  // Columns are read from the left: the first with ink sets left, the next without ink sets right
  // and ends the loop. top therefore belongs to the first letter alone.
  for (int x = 8; x < 86 && (left < 0 || right < 0); ++x) {
    bool ink = false;
    for (int y = 8; y < bottom; ++y)
      if (a.dark(x, y)) {
        ink = true;
        top = std::min(top, y);
      }
    if (ink && left < 0) left = x;
    if (!ink && left >= 0) right = x;
  }
  ASSERT_GE(left, 8);
  ASSERT_GT(right, left);
  // The same letter in the umlaut title, with its dots above it.
  int dots = 0;
  // Above the plain letter's top row, ink in the same columns can only be the dots.
  for (int y = 8; y < top; ++y)
    for (int x = left; x < right; ++x)
      if (b.dark(x, y)) ++dots;
  EXPECT_GE(dots, 2);
  // From that row down both letters must match pixel for pixel, so the dots have neither moved nor
  // shrunk the letter.
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) EXPECT_EQ(a.dark(x, y), b.dark(x, y)) << x << "," << y;
}

TEST_F(DesktopView, ScreenshotOfCardsWithAccentedTitles) {
  HINSTANCE pictures = openDeskFrame();
  ASSERT_NE(pictures, nullptr);
  // Each accented title followed by its twin without the marks.
  const char* titles[] = {"\xC4RZTE",  "ARZTE",   "\xD6lbilder",         "Olbilder",
                          "\xDC" "BERSEE", "UBERSEE", "Caf\xE9 \xC9T\xC9", "Cafe ETE"};
  // One title above is written in two pieces, because a hex escape takes all hex digits that
  // follow and would swallow the B and E after \xDC.
  for (int i = 0; i < 8; ++i) {
    const std::string path = folder.file("card" + std::to_string(i) + ".bmp");
    writePage(path, 120, 160, RGB(250, 248, 240), RGB(20, 60, 140));
    doc->desktop.AddTail(stack(titles[i], 1, path.c_str()));
  }
  doc->UpdateAllViews(nullptr, kHintRelayout);
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pumpUntil([] { return false; }, 300);
  RECT area = {}, card;
  // The area grows to hold all eight cards; it begins with the first card joined to itself.
  for (int i = 0; i < 8; ++i) {
    item(i)->GetWindowRect(&card);
    UnionRect(&area, i == 0 ? &card : &area, &card);
  }
  InflateRect(&area, 4, 4);
  EXPECT_TRUE(saveScreenArea(area, screenshotPath("kiv-accented-titles.bmp")));
  // On the screen every accented title has ink above the top of its
  // twin's letters: its marks, inside the caption the card drew.
  for (int i = 0; i < 8; i += 2) {
    // Even items are accented and the next one is the twin, so each pair is compared as it appears
    // on the screen.
    const std::unique_ptr<CardCanvas> accented = screenOf(item(i)), plain = screenOf(item(i + 1));
    const auto* twin = static_cast<CImageGroup*>(doc->desktop.GetAt(doc->desktop.FindIndex(i + 1)));
    const int captionBottom = 8 + twin->captionHeight;
    int top = captionBottom;
    // The search goes down row by row and stops after the first row with ink, the top of the
    // twin's tallest letter.
    for (int y = 8; y < captionBottom && top == captionBottom; ++y)
      for (int x = 8; x < plain->width - 8; ++x)
        if (plain->dark(x, y)) top = y;
    // A twin without ink would leave top at the caption's end, and the accented title's own
    // letters would be counted as marks.
    ASSERT_LT(top, captionBottom) << titles[i + 1];
    int marks = 0;
    for (int y = 8; y < top; ++y)
      for (int x = 8; x < accented->width - 8; ++x)
        if (accented->dark(x, y)) ++marks;
    // The count covers the whole title, so two dark pixels anywhere above the twin's letters are
    // enough.
    EXPECT_GE(marks, 2) << titles[i];
  }
  closeDeskFrame(pictures);
}

}  // namespace
