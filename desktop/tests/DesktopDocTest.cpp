// The desktop document with its stacks, pages and folders, in the test's
// process over the real image library; archives are read back byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FileDialog.h"
#include "FlushLog.h"
#include "Image.h"
#include "ImageGroup.h"
#include "ImageLibrary.h"
#include "KivApp.h"
#include "KivDoc.h"
#include "KivIds.h"
#include "KivView.h"
#include "MainFrame.h"
#include "ScreenShot.h"
#include "KivAppTest.h"
#include "MainFrameSupport.h"
#include "TempFolder.h"
#include "TestImages.h"
#include "DesktopArchiveBytes.h"

namespace {

using namespace desktop_archive;

// The long form of a path that exists, as messages show paths.
std::string longPathOf(const std::string& path) {
  // The buffer starts empty and the result of the call is not looked at, so the path has to exist
  // when this runs. Expected messages about a page file are built while that file is still on the
  // disk.
  char longPath[MAX_PATH] = "";
  GetLongPathNameA(path.c_str(), longPath, MAX_PATH);
  return longPath;
}

// Base fixture of the desktop tests. Each test gets a fresh document in doc, built on the
// application object that KivAppTest sets up; a test that plays a later program run resets doc or
// builds a second CKivDoc over the same archive file. Message boxes are not shown but collected in
// boxes, so the tests clear that list before the step whose messages they compare.
class DesktopDoc : public KivAppTest {
 protected:
  void SetUp() override {
    KivAppTest::SetUp();
    doc = std::make_unique<CKivDoc>();
  }
  void TearDown() override {
    // The document goes first, while the application object it works with is still set up: the
    // reverse of the order in SetUp.
    doc.reset();
    KivAppTest::TearDown();
    // A main window that went posted WM_QUIT: it must not end a later test's dialog.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Reads the desktop file from the disk at every call, so it shows what the last successful save
  // wrote, not what the document holds in memory.
  Bytes archive() const { return TempFolder::readFile(std::string(app.archivePath)); }
  // What a load says of the copy it kept of the archive as it was read.
  std::string keptAs(const char* copyName) const {
    // Only the folder is turned into its long form and the copy's name is appended as text. So the
    // expected message can be built before the load that makes the copy, as the case tables do.
    return " The desktop file is kept as it was read in " + longPathOf(std::string(app.desktopFolder)) + "\\" +
           copyName + ".";
  }

  // Builds a stack whose pages are titled "A/1", "A/2" and so on, with a path where no image is
  // expected. The first page is made with the stack and the loop starts at 2, so pages = 1 skips
  // it. The page titles matter: stacking and unstacking turn them into stack titles, which lets a
  // test follow each page. The stack comes back as a bare pointer that the caller puts into the
  // document's list.
  CImageGroup* stack(const char* title, int pages = 1) {
    auto* s = new CImageGroup(title, new CImage(CString(title) + "/1", "C:\\none\\a.xxx", 1, 0, 0, kNoImage), 0);
    for (int i = 2; i <= pages; ++i) {
      CString name;
      name.Format("%s/%d", title, i);
      s->AddPage(new CImage(name, "C:\\none\\a.xxx", 1, 0, 0, kNoImage));
    }
    return s;
  }
  // Titles from head to tail. GetNext returns the element at pos and moves pos on, to null after
  // the last one, so an empty list gives an empty vector. The cast is unchecked: the list must
  // hold nothing but CImageGroup objects.
  std::vector<std::string> titles(const CObList& list) const {
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(std::string(static_cast<CImageGroup*>(list.GetNext(pos))->title));
    return out;
  }
  // The order of the arguments is the order of selection: select({p1, p3, p4}) numbers them 1, 2
  // and 3, while a stack selected alone holds -1. DeselectAll comes first so that numbers of an
  // earlier selection do not run on.
  void select(std::initializer_list<CImageGroup*> stacks) {
    doc->DeselectAll();
    for (CImageGroup* s : stacks) doc->AddToSelection(s);
  }

  std::unique_ptr<CKivDoc> doc;
  MessageBoxHandler previousBox;
};

// Emptying the bin also saves the desktop, even when the bin holds nothing. Many tests here use
// EmptyRecycleBin as their way to force a save.
TEST_F(DesktopDoc, FreshDesktopWritesTheKnownBytes) {
  doc->EmptyRecycleBin();
  Bytes expected;
  // The 14 bytes before the folders: the version 1 in the first byte, the number of selected
  // stacks as a DWORD at offset 6, the number of desktop stacks as a WORD at offset 10 and, with
  // no stacks between, the number of stacks in the bin as a WORD at offset 12.
  append(expected, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const Bytes folders = defaultFolderRecord();
  expected.insert(expected.end(), folders.begin(), folders.end());
  // The nine names have 62 characters, each name costs a length byte and a DWORD more, and a DWORD
  // count leads them: 4 + 62 + 9 * 5 = 111 bytes of folders after the 14 bytes of header make 125.
  EXPECT_EQ(expected.size(), 125u);
  EXPECT_EQ(archive(), expected);
}

TEST_F(DesktopDoc, ImportedBitmapIsCopiedAndArchived) {
  writeImage(folder.file("NAME.BMP"), 20, 20, IMAGE_FORMAT_BMP);
  ASSERT_TRUE(doc->ImportImageFile(folder.file("NAME.BMP").c_str(), "NAME.BMP", 0));
  const std::string page = std::string(app.desktopFolder) + "\\img00001.xxx";
  EXPECT_TRUE(TempFolder::exists(page));
  Bytes expected;
  // One stack is selected (offset 6) and one stack lies on the desktop (offset 10). Then comes the
  // tag of a class met for the first time: 0xFFFF, the schema 8 and the length 11 of the name that
  // follows.
  append(expected, {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0xFF, 0xFF, 8, 0, 11, 0});
  for (char c : std::string("CImageGroup")) expected.push_back(c);
  appendString(expected, "Copy of Name.bmp");
  // The selection order -1 of a stack selected alone, then nine zero bytes: a DWORD, the folder as
  // a DWORD and the length byte of an empty text path. The WORD 1 counts the pages, and the tag of
  // the page class with its 6-letter name begins.
  append(expected, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF, 8, 0, 6, 0});
  for (char c : std::string("CImage")) expected.push_back(c);
  appendString(expected, "Copy of Name.bmp");
  appendString(expected, page);
  // Six DWORDs close the page record, the first of them the linked mark, 0 for a page whose file
  // the program copied. The WORD after the loop is the empty recycle bin.
  for (int i = 0; i < 6; ++i) appendDword(expected, 0);
  append(expected, {0, 0});
  const Bytes folders = defaultFolderRecord();
  expected.insert(expected.end(), folders.begin(), folders.end());
  EXPECT_EQ(archive(), expected);

  // Loaded again, nothing is selected; saved, the file says so.
  auto again = std::make_unique<CKivDoc>();
  doc.reset();
  ASSERT_TRUE(again->OnOpenDocument(app.archivePath));
  EXPECT_EQ(again->selectedCount, 0);
  ASSERT_EQ(again->desktop.GetCount(), 1);
  EXPECT_EQ(static_cast<CImageGroup*>(again->desktop.GetHead())->selectionOrder, 0);
  ASSERT_TRUE(again->OnSaveDocument(app.archivePath));
  const Bytes saved = archive();
  // Offsets 6 to 9 are the selected count. The stack's selection order starts at 46: 12 bytes of
  // header up to the stack count, 6 + 11 for the class tag and 1 + 16 for the title "Copy of
  // Name.bmp". Both were nonzero in the archive written after the import, so a load that kept the
  // old selection would show up in one of them.
  EXPECT_EQ(Bytes(saved.begin() + 6, saved.begin() + 10), Bytes(4, 0));
  EXPECT_EQ(Bytes(saved.begin() + 46, saved.begin() + 50), Bytes(4, 0));
}

TEST_F(DesktopDoc, MultiPageTiffBecomesOneStackOfNumberedPages) {
  const std::string path = folder.file("SCAN.TIF");
  // Writing to the same TIFF path again adds a page. The widths 16, 17 and 18 tell the pages
  // apart, so page i must have the width 15 + i below and a wrong order would be seen.
  for (int i = 0; i < 3; ++i) writeImage(path, 16 + i, 16, IMAGE_FORMAT_TIFF);
  ASSERT_TRUE(doc->ImportImageFile(path.c_str(), "SCAN.TIF", 0));
  ASSERT_EQ(doc->desktop.GetCount(), 1);
  auto* s = static_cast<CImageGroup*>(doc->desktop.GetHead());
  EXPECT_EQ(std::string(s->title), "Multiple pages of Scan.tif");
  ASSERT_EQ(s->GetPageCount(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(std::string(s->GetPage(i)->title), "Copy of Scan.tif " + std::to_string(i) + "/3");
    int w, h, bits, x, y;
    s->GetPage(i)->GetInfo(&w, &h, &bits, &x, &y);
    EXPECT_EQ(w, 15 + i);
  }
  // The class library writes a class name once and refers to it afterwards by number. Classes and
  // objects are numbered together: 1 is the stack's class, 2 the stack, 3 the page class. Pages
  // two and three therefore begin with 0x8003, stored as 03 80, followed by the length 20 of a
  // title such as "Copy of Scan.tif 2/3". Three pages give two such references.
  const Bytes bytes = archive();
  int tags = 0;
  for (size_t i = 0; i + 2 < bytes.size(); ++i)
    if (bytes[i] == 0x03 && bytes[i + 1] == 0x80 && bytes[i + 2] == 20) ++tags;
  EXPECT_EQ(tags, 2);
}

TEST_F(DesktopDoc, RecycleBinGivesBatchesBackInTheirOrder) {
  CImageGroup* a = stack("A");
  CImageGroup* b = stack("B");
  CImageGroup* c = stack("C");
  CImageGroup* d = stack("D");
  for (CImageGroup* s : {a, b, c, d}) doc->desktop.AddTail(s);
  select({a, b, c});
  // A removal walks the desktop from the head and puts each stack at the head of the bin, so A, B,
  // C lie there as C, B, A. The removal of D is a batch of its own in front of them, and
  // RetrieveLast takes back one whole batch from the head, appending it to the desktop in the
  // order of the bin.
  doc->DoRemove();
  select({d});
  doc->DoRemove();
  EXPECT_TRUE(doc->desktop.IsEmpty());
  EXPECT_EQ(titles(doc->recycleBin), (std::vector<std::string>{"D", "C", "B", "A"}));
  EXPECT_TRUE(doc->CanPerform(kBinNotEmpty));
  doc->RetrieveLast();
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"D"}));
  doc->RetrieveLast();
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"D", "C", "B", "A"}));
  EXPECT_EQ(doc->selectedCount, 0);

  // The older batch (B, A as they lie in the bin: A then B) comes back first.
  select({a, b});
  // The desktop is now D, C, B, A. Although A was selected before B, the removal follows the
  // desktop and meets B first, which leaves A in front of B in the bin.
  doc->DoRemove();
  select({c});
  doc->DoRemove();
  EXPECT_EQ(titles(doc->recycleBin), (std::vector<std::string>{"C", "A", "B"}));
  // The batches come back from the oldest to the newest, yet inside a batch the order of the bin
  // is kept: the bin C, A, B gives A, B and then C behind the D that stayed on the desktop.
  doc->RetrieveAll();
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"D", "A", "B", "C"}));
  EXPECT_FALSE(doc->CanPerform(kBinNotEmpty));
}

TEST_F(DesktopDoc, StackingUnstackingAndMovingToAFolder) {
  CImageGroup* a = stack("A");
  CImageGroup* p1 = stack("p1", 2);
  CImageGroup* p3 = stack("p3");
  CImageGroup* p4 = stack("p4");
  CImageGroup* b = stack("B");
  for (CImageGroup* s : {a, p1, p3, p4, b}) doc->desktop.AddTail(s);
  select({p1, p3, p4});
  EXPECT_TRUE(doc->CanPerform(kSeveralSelected | kNotSearchResults));
  EXPECT_FALSE(doc->CanPerform(kOneSelected));
  EXPECT_TRUE(doc->CanPerform(kSomeMultiPage));
  EXPECT_FALSE(doc->CanPerform(kNoMultiPage));
  // With TRUE the stack selected first stays in its place and takes the pages of the others in
  // selection order: p1's two pages, then p3's and p4's, make four. The result is a selection of
  // one, hence the order -1 and the count 1.
  doc->StackSelected(TRUE);
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"A", "p1/1...", "B"}));
  ASSERT_EQ(p1->GetPageCount(), 4);
  EXPECT_EQ(std::string(p1->GetPage(3)->title), "p3/1");
  EXPECT_EQ(p1->selectionOrder, -1);
  EXPECT_EQ(doc->selectedCount, 1);

  // Each page becomes a stack under its own title in the place of the old stack, and nothing stays
  // selected. After this p1 is not used again: the stacks are looked up in the list anew.
  doc->UnstackSelected();
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"A", "p1/1", "p1/2", "p3/1", "p4/1", "B"}));
  EXPECT_EQ(doc->selectedCount, 0);

  // A drop of X on Y: X's pages first, in Y's place.
  select({a, b});
  // With FALSE the result takes the place of the last stack selected, not of the first: A's page
  // leads, but the new stack stands at the end, where B was.
  doc->StackSelected(FALSE);
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"p1/1", "p1/2", "p3/1", "p4/1", "A/1..."}));

  // Three selected, the second already in folder 5: the others go to the end, reversed.
  CImageGroup* first = static_cast<CImageGroup*>(doc->desktop.GetHead());
  CImageGroup* second = static_cast<CImageGroup*>(doc->desktop.GetAt(doc->desktop.FindIndex(1)));
  CImageGroup* third = static_cast<CImageGroup*>(doc->desktop.GetAt(doc->desktop.FindIndex(2)));
  // The middle stack is in the target folder before the move, so it must neither change its place
  // nor lose its selection. The first and third go to the end of the list with the third in front,
  // which gives p3/1 before p1/1.
  second->folderId = 5;
  select({first, second, third});
  doc->MoveSelectedToFolder(5);
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"p1/2", "p4/1", "A/1...", "p3/1", "p1/1"}));
  // It keeps its number 2 although number 1 was moved away. Code that looks for the first selected
  // stack must therefore not count on an order of 1; the next test starts from such a selection.
  EXPECT_EQ(second->selectionOrder, 2);
  EXPECT_EQ(first->folderId, 5);
}

// A folder move can leave the selection without an order 1: stacking takes
// the lowest order, and a Shift+click without an anchor starts at the stack
// clicked.
TEST_F(DesktopDoc, SelectionWithoutAnAnchorStartsAtTheLowestOrderOrTheClick) {
  CImageGroup* a = stack("A");
  CImageGroup* b = stack("B");
  CImageGroup* c = stack("C");
  CImageGroup* d = stack("D");
  for (CImageGroup* s : {a, b, c, d}) doc->desktop.AddTail(s);
  // The state that a folder move leaves behind, set by hand. selectedCount has to agree with the
  // number of stacks whose order is not 0, here B and D.
  b->selectionOrder = 2;
  d->selectionOrder = 3;
  doc->selectedCount = 2;
  // The lowest order, 2, makes B the stack that receives. D's page is appended to it, and the
  // selection is numbered anew with -1 for the one stack left.
  doc->StackSelected(TRUE);
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"A", "B/1...", "C"}));
  ASSERT_EQ(b->GetPageCount(), 2);
  EXPECT_EQ(std::string(b->GetPage(2)->title), "D/1");
  EXPECT_EQ(b->selectionOrder, -1);

  // Again a selection without an anchor: only C is selected, with order 3. SelectRange finds no
  // order 1 or -1 to start from, so the range is A alone and C loses its mark.
  b->selectionOrder = 0;
  c->selectionOrder = 3;
  doc->selectedCount = 1;
  doc->SelectRange(a);
  EXPECT_EQ(a->selectionOrder, -1);
  EXPECT_EQ(b->selectionOrder, 0);
  EXPECT_EQ(c->selectionOrder, 0);
  EXPECT_EQ(doc->selectedCount, 1);
}

TEST_F(DesktopDoc, UnreadableArchivesOpenEmptyAndKeepTheirPages) {
  writeImage(folder.file("NAME.BMP"), 20, 20, IMAGE_FORMAT_BMP);
  ASSERT_TRUE(doc->ImportImageFile(folder.file("NAME.BMP").c_str(), "NAME.BMP", 0));
  // The document is destroyed before the archive is read and changed, so nothing that it still
  // holds can reach the file later.
  doc.reset();
  const Bytes good = archive();
  const std::string page = std::string(app.desktopFolder) + "\\img00001.xxx";
  struct Case {
    const char* what;
    Bytes bytes;
    std::string message;
  };
  Bytes version2 = good;
  // The first byte is the version. Raising it to 2 while the rest stays as it was shows that the
  // version alone decides which of the two messages appears. The second case cuts the file in half
  // and gets the general message.
  version2[0] = 2;
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  Bytes noPages = good;
  std::vector<Case> cases = {
      {"version 2", version2,
       "Could not load the desktop because it was created by a previous version of this application. An empty "
       "desktop will be opened." + keptAs("_DESKTOP.BAK")},
      {"truncated", truncated, "Could not load the desktop. An empty desktop will be opened." + keptAs("_DESKTOP.BAK")},
  };
  for (const Case& c : cases) {
    TempFolder::writeFile(std::string(app.archivePath), c.bytes);
    boxes.clear();
    auto loaded = std::make_unique<CKivDoc>();
    EXPECT_FALSE(loaded->OnOpenDocument(app.archivePath)) << c.what;
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0], c.message);
    EXPECT_TRUE(loaded->desktop.IsEmpty());
    EXPECT_EQ(app.olderSchemaSeen, 0);
    // The close saves an empty desktop, but the old file and the page stay.
    loaded->SaveModified();
    EXPECT_TRUE(TempFolder::exists(page)) << c.what;
    EXPECT_EQ(TempFolder::readFile(std::string(app.desktopFolder) + "\\_DESKTOP.BAK"), c.bytes) << c.what;
    // Without this the next case would find the name taken, and its copy would go to the next free
    // name instead of the one its message expects.
    DeleteFileA(std::string(std::string(app.desktopFolder) + "\\_DESKTOP.BAK").c_str());
  }
}

// Page files go with their pages only: the close keeps every file, named
// or not, and a new page name skips a file that no page names.
TEST_F(DesktopDoc, CloseDeletesNoPageFile) {
  writeImage(folder.file("NAME.BMP"), 20, 20, IMAGE_FORMAT_BMP);
  ASSERT_TRUE(doc->ImportImageFile(folder.file("NAME.BMP").c_str(), "NAME.BMP", 0));
  const std::string desktop = std::string(app.desktopFolder);
  // Two more files in the Desktop folder: img00002.xxx belongs to no page, and linked.xxx belongs
  // to a linked page. The close must leave both of them with the file of the imported page.
  TempFolder::writeFile(desktop + "\\img00002.xxx", {1});
  TempFolder::writeFile(desktop + "\\linked.xxx", {1});
  doc->desktop.AddTail(new CImageGroup("L", new CImage("L", (desktop + "\\linked.xxx").c_str(), 1, 1, 0, kNoImage), 0));
  ASSERT_TRUE(doc->SaveModified());
  EXPECT_EQ(TempFolder::readFile(desktop + "\\img00002.xxx"), (Bytes{1}));
  EXPECT_TRUE(TempFolder::exists(desktop + "\\linked.xxx"));
  EXPECT_TRUE(TempFolder::exists(desktop + "\\img00001.xxx"));
  char next[MAX_PATH] = "";
  // Number 1 is the imported page's and number 2 is taken on the disk, though no page names it, so
  // the next name is number 3. A name chosen from the pages alone would overwrite img00002.xxx.
  ASSERT_TRUE(app.MakeImageFileName(next));
  EXPECT_EQ(std::string(next), desktop + "\\img00003.xxx");
}

TEST_F(DesktopDoc, ThousandPagesStopAnImportAtTheFirstPageTooMany) {
  // The 999 pages share one path outside the Desktop folder, so a file img*.xxx found there
  // afterwards could come from the import alone. The two pages of the TIFF would bring the desktop
  // to 1001.
  CImageGroup* big = stack("big", 999);
  doc->desktop.AddTail(big);
  const std::string path = folder.file("TWO.TIF");
  for (int i = 0; i < 2; ++i) writeImage(path, 16, 16, IMAGE_FORMAT_TIFF);
  EXPECT_FALSE(doc->ImportImageFile(path.c_str(), "TWO.TIF", 0));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, 36), "There are too many images on the des");
  EXPECT_EQ(doc->desktop.GetCount(), 1);
  // A refused import is refused whole: FindFirstFile finds no match, so a page copied before the
  // limit was reached has not left its file behind, and the desktop still holds one stack.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(app.desktopFolder) + "\\img*.xxx").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST_F(DesktopDoc, FilesWithoutImagesAreTriedAsOneAndRefused) {
  // A TIFF whose first directory offset is 0 holds no image at all.
  const Bytes noDirectory = {'I', 'I', 42, 0, 0, 0, 0, 0};
  const Bytes text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  // Three ways to hold no image: a TIFF header without a directory, text under a bitmap's name,
  // and a file of no bytes. Each must give one message, no stack and no page file.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {{"EMPTY.TIF", noDirectory}, {"TEXT.BMP", text}, {"ZERO.PCX", {}}};
  for (const auto& c : cases) {
    const std::string path = folder.file(c.name);
    TempFolder::writeFile(path, c.bytes);
    boxes.clear();
    EXPECT_FALSE(doc->ImportImageFile(path.c_str(), c.name, 0)) << c.name;
    EXPECT_EQ(boxes, (std::vector<std::string>{"Could not load the image."})) << c.name;
    EXPECT_EQ(doc->desktop.GetCount(), 0) << c.name;
    // The failing import has taken its progress display down again. One left on the stack would
    // outlive the import that put it there.
    EXPECT_TRUE(app.progressStack.IsEmpty()) << c.name;
  }
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(app.desktopFolder) + "\\img*.xxx").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST_F(DesktopDoc, CopyFileDataCopiesWholeFilesAndLeavesNoPartialTarget) {
  // Larger than three of its 65000-byte buffers, with an uneven tail.
  Bytes big(3 * 65000 + 1234);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 31 + i / 65000);
  const std::string source = folder.file("scan.tmp"), target = folder.file("copy.tif");
  TempFolder::writeFile(source, big);
  // The source may still be open for writing elsewhere: it is read shared.
  HANDLE writer = CreateFileA(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CopyFileData(source.c_str(), target.c_str()));
  CloseHandle(writer);
  EXPECT_EQ(TempFolder::readFile(target), big);
  // A shorter file over a longer target truncates it.
  TempFolder::writeFile(source, Bytes{1, 2, 3});
  EXPECT_TRUE(CopyFileData(source.c_str(), target.c_str()));
  EXPECT_EQ(TempFolder::readFile(target), (Bytes{1, 2, 3}));
  // An empty source is a success with an empty target, not a failure: reading zero bytes at once
  // means the end of the file.
  TempFolder::writeFile(source, Bytes{});
  EXPECT_TRUE(CopyFileData(source.c_str(), target.c_str()));
  EXPECT_TRUE(TempFolder::readFile(target).empty());
  // Failures: no source, a target that cannot be made, a target that is a folder.
  EXPECT_FALSE(CopyFileData(folder.file("missing.tmp").c_str(), folder.file("none.tif").c_str()));
  EXPECT_FALSE(TempFolder::exists(folder.file("none.tif")));
  EXPECT_FALSE(CopyFileData(source.c_str(), folder.file("no folder\\x.tif").c_str()));
  EXPECT_FALSE(CopyFileData(source.c_str(), std::string(app.desktopFolder).c_str()));
  EXPECT_TRUE(GetFileAttributesA(app.desktopFolder) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(DesktopDoc, WriteBackFailureKeepsArchiveAndPageFile) {
  writeImage(folder.file("NAME.BMP"), 20, 20, IMAGE_FORMAT_BMP);
  ASSERT_TRUE(doc->ImportImageFile(folder.file("NAME.BMP").c_str(), "NAME.BMP", 0));
  const Bytes before = archive();
  const std::string page = std::string(app.desktopFolder) + "\\img00001.xxx";
  const Bytes pageBefore = TempFolder::readFile(page);
  select({static_cast<CImageGroup*>(doc->desktop.GetHead())});
  auto* s = static_cast<CImageGroup*>(doc->desktop.GetHead());
  // The turn happens in memory and marks the page as changed. Its file is written at the next
  // save, which is what the fault set below catches.
  ASSERT_TRUE(s->RotateRight());
  char library[MAX_PATH] = "";
  // The image library takes its settings from an ini file beside its DLL, so the path is that of
  // the loaded module with the name replaced. The +1 keeps the backslash at the end of the folder.
  // The error -9 comes out as "Disk full" in the message.
  GetModuleFileNameA(GetModuleHandleA("accuimr5.dll"), library, MAX_PATH);
  std::string settings(library);
  settings = settings.substr(0, settings.find_last_of('\\') + 1) + "accuimr5.ini";
  WritePrivateProfileStringA("Faults", "NextSave", "-9", settings.c_str());
  boxes.clear();
  doc->EmptyRecycleBin();
  // The settings file goes at once, so that no fault is left for the second save below.
  DeleteFileA(settings.c_str());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not save the desktop: the file " + longPathOf(page) +
                         " could not be written (Disk full). The disk is full: make room on it. Then try again.");
  // The changed pages are written before the archive. When a page fails the save stops there: the
  // old archive and the old page file both stay as they were and still fit each other.
  EXPECT_EQ(archive(), before);
  EXPECT_EQ(TempFolder::readFile(page), pageBefore);
  // Saved again, the turned page reaches its file.
  doc->EmptyRecycleBin();
  EXPECT_NE(TempFolder::readFile(page), pageBefore);
  int w, h, bits, x, y;
  s->GetFirstPage()->GetInfo(&w, &h, &bits, &x, &y);
  EXPECT_EQ(w, 20);
}

}  // namespace

namespace {

// Adds a real main frame with its command bar, whose tree control the folder manager fills. The
// frame is destroyed before the base fixture destroys the document; it is not deleted here,
// because an MFC frame window deletes itself when its window goes.
class FolderTree : public DesktopDoc {
 protected:
  void SetUp() override {
    DesktopDoc::SetUp();
    // The window class has to be registered before LoadFrame can create a window of it.
    ASSERT_TRUE(CKivApp::RegisterMainWndClass(GetModuleHandleA(nullptr)));
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    app.m_pMainWnd = frame;
  }
  void TearDown() override {
    frame->DestroyWindow();
    DesktopDoc::TearDown();
  }
  // The direct children of one item in the order shown, as "name=id": the item's text and the
  // folder id kept in its item data. Deeper levels need a call of their own.
  std::vector<std::string> children(HTREEITEM parent) {
    std::vector<std::string> out;
    for (HTREEITEM item = tree().GetChildItem(parent); item; item = tree().GetNextSiblingItem(item))
      out.push_back(std::string(tree().GetItemText(item)) + "=" + std::to_string(tree().GetItemData(item)));
    return out;
  }
  CMainFrame* frame = nullptr;
  // The command bar's folder tree().
  CTreeCtrl& tree() { return frame->commandBar.folderTree; }
};

TEST_F(FolderTree, FreshDesktopFillsTheDefaultFoldersUnderTheRoot) {
  doc->folderManager.FillTree();
  HTREEITEM root = tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(std::string(tree().GetItemText(root)), "Bulletin Board");
  EXPECT_EQ(children(root), (std::vector<std::string>{"Bank=1", "Clippings=2", "Contacts=3", "Home=4", "Investments=5",
                                                      "Medical=6", "Receipts=7", "Taxes=8", "Travel=9"}));
  // One more than the highest id in use, 9. The root is folder 0 and has a name although no record
  // holds one; an id that no folder has gives an empty name.
  EXPECT_EQ(doc->folderManager.NewFolderId(), 10);
  EXPECT_EQ(std::string(doc->folderManager.GetFolderName(4)), "Home");
  EXPECT_EQ(std::string(doc->folderManager.GetFolderName(0)), "Bulletin Board");
  EXPECT_EQ(std::string(doc->folderManager.GetFolderName(77)), "");
}

TEST_F(FolderTree, NestedFoldersAreWrittenAndRebuiltByteForByte) {
  // The folders lie in one flat list, and the two highest bits of the id give its shape.
  // 0x80000000 says that children follow, 0x40000000 marks the last folder of its level, and the
  // rest is the id. Here Bank (1) opens a level, Statements (10) and Loans (0x4000000B, id 11)
  // fill and close it, and Home (4) is the last at the root.
  Bytes record;
  appendDword(record, 4);
  appendString(record, "Bank");
  appendDword(record, 0x80000001u);
  appendString(record, "Statements");
  appendDword(record, 10);
  appendString(record, "Loans");
  appendDword(record, 0x4000000Bu);
  appendString(record, "Home");
  appendDword(record, 0x40000004u);
  Bytes file;
  append(file, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  file.insert(file.end(), record.begin(), record.end());
  TempFolder::writeFile(std::string(app.archivePath), file);
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  // The highest id read is 11, so the next is 12. The count of folders, 4, says nothing about the
  // ids.
  EXPECT_EQ(doc->folderManager.nextId, 12);
  doc->folderManager.FillTree();
  HTREEITEM root = tree().GetRootItem();
  EXPECT_EQ(children(root), (std::vector<std::string>{"Bank=1", "Home=4"}));
  EXPECT_EQ(children(tree().GetChildItem(root)), (std::vector<std::string>{"Statements=10", "Loans=11"}));
  // This save comes after FillTree, so the order, the nesting and the two marks must all come out
  // again as they were read.
  ASSERT_TRUE(doc->OnSaveDocument(app.archivePath));
  EXPECT_EQ(archive(), file);
}

// Ids may have gaps once folders were deleted: 1, 5 and 12 (0x4000000C without its mark) are read
// here, and the next id must be 13. Counting the three folders would give 4 and later run into an
// id in use.
TEST_F(FolderTree, NextIdFollowsTheHighestIdRead) {
  Bytes file;
  append(file, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  appendDword(file, 3);
  appendString(file, "A");
  appendDword(file, 1);
  appendString(file, "B");
  appendDword(file, 5);
  appendString(file, "C");
  appendDword(file, 0x4000000Cu);
  TempFolder::writeFile(std::string(app.archivePath), file);
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  EXPECT_EQ(doc->folderManager.NewFolderId(), 13);
  // Without a tree filled yet the folders read are written back.
  ASSERT_TRUE(doc->OnSaveDocument(app.archivePath));
  EXPECT_EQ(archive(), file);
}

}  // namespace

namespace {

// Answers the large-image dialog from inside its modal loop.
std::string largeShot;
// What the next large-image dialog is answered with: 0 clicks button 1032, which links the file,
// any other value clicks button 1031, which makes a reduced copy.
int largeChoice = 0;
// Set by the timer procedure once it has found the dialog, so a test can tell an answered dialog
// from an import that showed none.
bool largeSeen = false;

// A modal dialog runs its own message loop, and that loop delivers the timer. Until the dialog
// exists the procedure returns and the timer keeps firing. Once found, the timer is killed before
// anything else, so that a dialog is not answered twice.
void CALLBACK answerLargeImage(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", "Loading a large Image");
  if (!dialog) return;
  KillTimer(nullptr, timer);
  largeSeen = true;
  if (!largeShot.empty()) {
    // Paints the dialog and its controls at once. Otherwise the picture could be taken before the
    // dialog has drawn itself.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    saveWindowShot(dialog, screenshotPath(largeShot));
  }
  // The click is sent, so the choice has been made when the call returns. The OK is posted, so
  // this procedure is finished before the dialog acts on it and closes.
  SendDlgItemMessageA(dialog, largeChoice == 0 ? 1032 : 1031, BM_CLICK, 0, 0);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// An import of an image too large for the memory the library is allowed. The limit and the answer
// reach the code from outside: through the library's settings file, and through the timer that
// answers the dialog.
class LargeImage : public DesktopDoc {
 protected:
  void SetUp() override {
    DesktopDoc::SetUp();
    settings = imageLibrarySettings();
    writeImage(folder.file("HUGE.BMP"), 2000, 1500, IMAGE_FORMAT_BMP);
    // 2000 x 1500 x 3 bytes do not fit; a half-size copy does.
    WritePrivateProfileStringA("Memory", "Limit", "4000000", settings.c_str());
    largeSeen = false;
  }
  void TearDown() override {
    DeleteFileA(settings.c_str());
    DesktopDoc::TearDown();
  }
  void import(int choice, const char* shot) {
    largeChoice = choice;
    largeShot = shot;
    // The timer must run before the import starts, because ImportImageFile does not return until
    // its dialog is answered.
    SetTimer(nullptr, 0, 50, answerLargeImage);
    ASSERT_TRUE(doc->ImportImageFile(folder.file("HUGE.BMP").c_str(), "HUGE.BMP", 0));
    EXPECT_TRUE(largeSeen);
  }
  std::string settings;
};

// The factor divides width and height, so the bytes shrink with its square, and the limit is
// 8,388,608. 5000 x 7000 x 3 is 105,000,000: divided by 9 it is still 11,666,667, by 16 it is
// 6,562,500, hence 4. At one bit a pixel 20000 x 20000 is 50,000,000 bytes, hence 3. The 200000 x
// 200000 image would need 120 and gives 0 instead, meaning that no factor is offered.
TEST(LargeImageFactor, SmallestWholeFactorUnderEightMebibytes) {
  const struct {
    int width, height, bits, factor;
  } cases[] = {{5000, 7000, 24, 4}, {2000, 1500, 24, 2}, {50000, 50000, 24, 30}, {100000, 100000, 24, 60},
               {200000, 200000, 24, 0}, {20000, 20000, 1, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(ReductionFactor(c.width, c.height, c.bits), c.factor) << c.width << " x " << c.height << " x " << c.bits;
}

TEST_F(LargeImage, ReducedCopyAtHalfSizeAndHalfTheResolution) {
  import(1, "kiv-large-image.bmp");
  ASSERT_FALSE(doc->desktop.IsEmpty());
  auto* s = static_cast<CImageGroup*>(doc->desktop.GetTail());
  CImage* page = s->GetFirstPage();
  EXPECT_EQ(std::string(page->title), "Reduced copy of Huge.bmp");
  // A reduced copy is a file of the program's own, not a link to the user's. Halving the
  // resolution together with the pixels keeps the size on paper the same.
  EXPECT_EQ(page->linked, 0);
  int w, h, bits, x, y;
  ASSERT_TRUE(page->GetInfo(&w, &h, &bits, &x, &y));
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 750);
  EXPECT_EQ(x, 150);
}

TEST_F(LargeImage, LinkedLargePageIsReadOnlyAndNeverWrittenBack) {
  import(0, "");
  ASSERT_FALSE(doc->desktop.IsEmpty());
  CImage* page = static_cast<CImageGroup*>(doc->desktop.GetTail())->GetFirstPage();
  EXPECT_EQ(std::string(page->path), folder.file("HUGE.BMP"));
  EXPECT_EQ(page->linked, 1);
  EXPECT_EQ(page->readOnly, 1);
  EXPECT_EQ(page->large, 1);
  // The stack is selected and still fails, because one condition that does not hold is enough to
  // refuse a command that asks for several.
  EXPECT_FALSE(doc->CanPerform(kSomeSelected | kNoReadOnly | kNoLarge));
  const Bytes before = TempFolder::readFile(folder.file("HUGE.BMP"));
  // The mark is forced by hand, since commands do not edit a read-only page. Even with it set, the
  // save must leave the user's file alone.
  page->modified = 1;
  doc->EmptyRecycleBin();
  EXPECT_EQ(TempFolder::readFile(folder.file("HUGE.BMP")), before);
}

}  // namespace

namespace {

// A page file of one colour.
void writePlain(const std::string& path, int width, int height, COLORREF colour) {
  // The rows of a bitmap are padded to whole DWORDs: a width of 5 takes 15 bytes and a stride of
  // 16. Without the rounding the rows would be read shifted for widths that do not fit evenly.
  const int stride = (width * 3 + 3) & ~3;
  Bytes dib(40 + stride * height, 0);
  BITMAPINFOHEADER h = {40, width, height, 1, 24, BI_RGB, 0, 200, 200, 0, 0};
  memcpy(dib.data(), &h, 40);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The pixels of a 24-bit bitmap lie as blue, green, red, the reverse of the order in which
      // RGB() takes its arguments. All rows are alike, so it does not matter that a positive
      // height stores them from the bottom up.
      unsigned char* p = &dib[40 + y * stride + x * 3];
      p[0] = GetBValue(colour);
      p[1] = GetGValue(colour);
      p[2] = GetRValue(colour);
    }
  const int image = IMG_import_dib(dib.data());
  ASSERT_EQ(IMG_save_file(image, path.c_str(), IMAGE_FORMAT_BMP), 0);
  IMG_delete_image(image);
}

// A memory DC of width x height, white: of the screen's format, or 8 bits
// over a 256-colour table as a palette screen gives it.
struct MemoryCanvas {
  MemoryCanvas(int width, int height, bool palette = false) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    if (palette) {
      struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
      } info = {};
      // The negative height makes row 0 the top row. The table is a grey ramp with two entries
      // replaced by the exact red and blue the tests paint with, so GetPixel can give those
      // colours back unchanged. Entry 255 stays white for the background.
      info.header = {40, width, -height, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
      for (int i = 0; i < 256; ++i) info.colours[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
      info.colours[1] = {0, 0, 200, 0};  // RGB(200, 0, 0)
      info.colours[2] = {200, 0, 0, 0};  // RGB(0, 0, 200)
      void* bits = nullptr;
      bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    } else {
      // The bitmap is made for the screen's DC, not for the memory DC: a new memory DC holds a
      // monochrome bitmap, and one compatible with it would have one bit a pixel.
      bitmap = CreateCompatibleBitmap(screen, width, height);
    }
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~MemoryCanvas() {
    // A bitmap cannot be deleted while a DC has it selected, so the old one is put back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST_F(DesktopDoc, ThumbnailsFitTheCellAndAreCached) {
  writePlain(folder.file("WIDE.BMP"), 1000, 500, RGB(200, 0, 0));
  writePlain(folder.file("TALL.BMP"), 500, 1000, RGB(0, 0, 200));
  auto* tall = new CImage("tall", folder.file("TALL.BMP").c_str(), 1, 0, 0, kNoImage);
  {
    CImageGroup stack("W", nullptr, 0);
    stack.AddPage(new CImage("wide", folder.file("WIDE.BMP").c_str(), 1, 0, 0, kNoImage));
    MemoryCanvas canvas(94, 130);
    stack.DrawThumbnail(canvas.dc, RECT{0, 0, 94, 130}, FALSE);
    CImage* page = stack.GetFirstPage();
    // The thumbnail leaves 8 pixels at each side of the 94-pixel cell, which gives 78. The 1000 x
    // 500 image is scaled to that width, and its height becomes 78 * 500 / 1000 = 39.
    EXPECT_EQ(page->iconCacheWidth, 78);
    EXPECT_EQ(page->iconCacheHeight, 39);
    ASSERT_NE(page->iconCache, nullptr);
    // The picture starts below the margin, the caption and one more pixel. Row 19 is its middle;
    // row 45 lies past its 39 rows and must still be white.
    const int top = 8 + stack.captionHeight + 1;
    EXPECT_EQ(canvas.at(8 + 39, top + 19), RGB(200, 0, 0));
    EXPECT_EQ(canvas.at(8 + 39, top + 45), RGB(255, 255, 255));
    // From the cache the second time: the image is not loaded again.
    IMG_delete_image(page->handle);
    // With the handle gone, a second drawing can get its pixels from the cache or by loading the
    // file again. The handle is still kNoImage afterwards, so it was the cache.
    page->handle = kNoImage;
    MemoryCanvas again(94, 130);
    stack.DrawThumbnail(again.dc, RECT{0, 0, 94, 130}, FALSE);
    EXPECT_EQ(again.at(8 + 39, top + 19), RGB(200, 0, 0));
    EXPECT_EQ(page->handle, kNoImage);
  }
  MemoryCanvas canvas(78, 100);
  tall->Draw(canvas.dc, RECT{0, 0, 78, 100});
  // For the tall image the height is the limit: 100 rows make it 500 * 100 / 1000 = 50 wide. It is
  // centred at (78 - 50) / 2 = 14, so x = 39 is its middle while 5 and 70 lie outside the columns
  // 14 to 63.
  EXPECT_EQ(tall->iconCacheWidth, 50);
  EXPECT_EQ(tall->iconCacheHeight, 100);
  EXPECT_EQ(canvas.at(14 + 25, 50), RGB(0, 0, 200));
  EXPECT_EQ(canvas.at(5, 50), RGB(255, 255, 255));
  EXPECT_EQ(canvas.at(70, 50), RGB(255, 255, 255));
  delete tall;
}

TEST_F(DesktopDoc, ThumbnailCacheFollowsTheScreensColourDepth) {
  writePlain(folder.file("WIDE.BMP"), 1000, 500, RGB(200, 0, 0));
  CImage page("wide", folder.file("WIDE.BMP").c_str(), 1, 0, 0, kNoImage);
  const RECT cell = {0, 0, 78, 100};
  {
    MemoryCanvas canvas(78, 100, true);
    page.Draw(canvas.dc, cell);
    EXPECT_EQ(page.iconCacheWidth, 78);
    EXPECT_EQ(page.iconCacheHeight, 39);
    // One byte a pixel, rows padded.
    EXPECT_GE(page.iconCacheSize, 78 * 39);
    EXPECT_LE(page.iconCacheSize, 80 * 39);
    EXPECT_EQ(canvas.at(39, 19), RGB(200, 0, 0));
    EXPECT_EQ(canvas.at(39, 60), RGB(255, 255, 255));
  }
  const int paletteSize = page.iconCacheSize;
  // A deeper screen cannot use those bits: the cache is made again.
  {
    MemoryCanvas canvas(78, 100);
    page.Draw(canvas.dc, cell);
    // The size tells that the bits were made anew: at four bytes a pixel the cache takes 78 * 4 *
    // 39 = 12168 bytes, far more than twice the palette version.
    EXPECT_GT(page.iconCacheSize, 2 * paletteSize);
    EXPECT_EQ(canvas.at(39, 19), RGB(200, 0, 0));
  }
  // And back again, without the image: drawn from the file once more.
  IMG_delete_image(page.handle);
  // Neither the image in memory nor the deeper cache can serve the palette canvas now, so the page
  // has to be loaded from its path again. The cache must come back to exactly its earlier size.
  page.handle = kNoImage;
  {
    MemoryCanvas canvas(78, 100, true);
    page.Draw(canvas.dc, cell);
    EXPECT_EQ(page.iconCacheSize, paletteSize);
    EXPECT_EQ(canvas.at(39, 19), RGB(200, 0, 0));
  }
  // A 256-colour page keeps its table's colours on a full-colour screen.
  const int stride = 100;
  // Header, 256 table entries of four bytes and 50 rows of 100 one-byte pixels, a stride that
  // needs no padding. All pixels hold the index 7, whose entry lies at 40 + 7 * 4 = 68 as blue 40,
  // green 160, red 80, so the screen must show RGB(80, 160, 40).
  Bytes dib(40 + 256 * 4 + stride * 50, 0);
  BITMAPINFOHEADER h = {40, 100, 50, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  memcpy(dib.data(), &h, 40);
  dib[40 + 7 * 4 + 0] = 40;   // blue
  dib[40 + 7 * 4 + 1] = 160;  // green
  dib[40 + 7 * 4 + 2] = 80;   // red
  std::fill(dib.begin() + 40 + 256 * 4, dib.end(), 7);
  const int image = IMG_import_dib(dib.data());
  ASSERT_GT(image, 0);
  ASSERT_EQ(IMG_save_file(image, folder.file("INDEXED.BMP").c_str(), IMAGE_FORMAT_BMP), 0);
  IMG_delete_image(image);
  CImage indexed("indexed", folder.file("INDEXED.BMP").c_str(), 1, 0, 0, kNoImage);
  MemoryCanvas canvas(78, 100);
  indexed.Draw(canvas.dc, cell);
  EXPECT_EQ(indexed.iconCacheHeight, 39);
  EXPECT_EQ(canvas.at(39, 19), RGB(80, 160, 40));
}

TEST_F(DesktopDoc, ConversionsAndTurnsReachTheFiles) {
  writeImage(folder.file("PHOTO.BMP"), 640, 480, IMAGE_FORMAT_BMP);
  ASSERT_TRUE(doc->ImportImageFile(folder.file("PHOTO.BMP").c_str(), "PHOTO.BMP", 0));
  auto* s = static_cast<CImageGroup*>(doc->desktop.GetHead());
  CImage* page = s->GetFirstPage();
  // The third argument chooses the conversion. With 777 the 640 x 480 photo comes out as 100 x
  // 100, so its proportions are not kept; with 8 it is written at 8 bits a pixel.
  ASSERT_TRUE(page->SaveAs(folder.file("icon.bmp").c_str(), IMAGE_FORMAT_BMP, 777));
  BITMAPINFOHEADER info = {};
  ASSERT_EQ(IMGLOW_get_fileinfo(folder.file("icon.bmp").c_str(), &info), 0);
  EXPECT_EQ(info.biWidth, 100);
  EXPECT_EQ(info.biHeight, 100);
  ASSERT_TRUE(page->SaveAs(folder.file("grey.bmp").c_str(), IMAGE_FORMAT_BMP, 8));
  ASSERT_EQ(IMGLOW_get_fileinfo(folder.file("grey.bmp").c_str(), &info), 0);
  EXPECT_EQ(info.biBitCount, 8);

  // Four right turns: the same pixels, written back at the next save.
  HGLOBAL dib = IMG_get_dib(page->EnsureLoaded(), nullptr, nullptr, nullptr);
  const auto* before = static_cast<const unsigned char*>(GlobalLock(dib));
  // The pixels are copied out before the turns, because a turn may replace the image behind the
  // handle.
  const Bytes original(before, before + GlobalSize(dib));
  GlobalUnlock(dib);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(s->RotateRight());
  // The mark says that the page was edited, not that it differs: four quarter turns restore every
  // pixel and the page still counts as changed until the save writes it.
  EXPECT_EQ(page->modified, 1);
  doc->EmptyRecycleBin();
  EXPECT_EQ(page->modified, 0);
  const int reloaded = IMG_load_file(page->path);
  dib = IMG_get_dib(reloaded, nullptr, nullptr, nullptr);
  const auto* after = static_cast<const unsigned char*>(GlobalLock(dib));
  // Loaded from the page's file, not taken from memory, so this checks what the save wrote. The
  // first 40 bytes are the header and are left out of the comparison.
  EXPECT_TRUE(std::equal(original.begin() + 40, original.end(), after + 40));
  GlobalUnlock(dib);
  IMG_delete_image(reloaded);
}

}  // namespace

namespace {

TEST_F(DesktopDoc, SampleImagesComeInTurnAsCopiedPages) {
  CreateDirectoryA(folder.file("samples").c_str(), nullptr);
  for (const char* file : {"ocrex.pcx", "vesk.bmp", "fax.pcx", "bcard.pcx", "letter.pcx"})
    ASSERT_TRUE(CopyFileA((std::string("C:\\Tessory\\samples\\") + file).c_str(),
                          folder.file(std::string("samples\\") + file).c_str(), FALSE)) << file;
  // Six calls over five samples: the sixth must be the first one again, which proves that the
  // counter wraps.
  for (int i = 0; i < 6; ++i) doc->OnCmdMsg(ID_ACQUIRE_SAMPLES, CN_COMMAND, nullptr, nullptr);
  const std::vector<std::string> got = titles(doc->desktop);
  ASSERT_EQ(got.size(), 6u);
  // The counter lives as long as the process: the cycle may start anywhere.
  const std::vector<std::string> cycle = {"OCR Example", "Vesk", "Dirty Fax", "Business Card", "Scanned Letter"};
  const auto start = std::find(cycle.begin(), cycle.end(), got[0]);
  ASSERT_NE(start, cycle.end());
  // The first title fixes where the cycle began, and each later one follows from it. With a start
  // at "Scanned Letter", index 4, the next is (4 + 1) % 5 = 0, "OCR Example".
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cycle[(start - cycle.begin() + i) % 5]);
  POSITION pos = doc->desktop.GetHeadPosition();
  while (pos) {
    auto* s = static_cast<CImageGroup*>(doc->desktop.GetNext(pos));
    CImage* page = s->GetFirstPage();
    EXPECT_EQ(page->linked, 0);
    EXPECT_TRUE(page->FileExists());
    int w, h, bits, x, y;
    ASSERT_TRUE(page->GetInfo(&w, &h, &bits, &x, &y));
    if (std::string(s->title) == "OCR Example") {
      EXPECT_EQ(bits, 1);
      EXPECT_EQ(x, 300);
    }
    if (std::string(s->title) == "Vesk") {
      EXPECT_EQ(bits, 24);
    }
  }
}

}  // namespace

namespace {

// Archive pieces written by hand.
void appendPageRecord(Bytes& bytes, const std::string& title) {
  // The six zero DWORDs start with the linked mark, so this is a page the program counts as its
  // own, although its path lies elsewhere and no such image is expected.
  appendString(bytes, title);
  appendString(bytes, "C:\\nowhere\\page.xxx");
  for (int i = 0; i < 6; ++i) appendDword(bytes, 0);
}

// One stack of one page (schema 8 writes a folder and text path).
Bytes stackRecord(unsigned schema, int pages, unsigned folder = 3) {
  Bytes bytes;
  appendClassTag(bytes, "CImageGroup", schema);
  appendString(bytes, "S");
  appendDword(bytes, 0);
  appendDword(bytes, 1);
  // Schema 7 has neither a folder nor a text path, and its page count follows directly. Writing
  // them regardless would make the reader take the folder for the count.
  if (schema >= 8) {
    appendDword(bytes, folder);
    appendString(bytes, "");
  }
  append(bytes, {static_cast<unsigned>(pages), 0});
  for (int i = 0; i < pages; ++i) {
    if (i == 0) {
      appendClassTag(bytes, "CImage", 8);
    } else {
      // A reference to the page class by its number: class 1, stack 2, page class 3, with the high
      // bit that marks a class. The number holds for the first stack of an archive alone, so a
      // stack of several pages has to be written first.
      append(bytes, {0x03, 0x80});
    }
    appendPageRecord(bytes, "P");
  }
  return bytes;
}

// An archive with an empty bin, unlike archiveWith, and with the folder record optional, as
// archives from before folders end after the bin. The stack count fills one byte, which limits it
// to 255.
Bytes archiveOf(std::initializer_list<Bytes> stacks, bool folders) {
  Bytes bytes;
  append(bytes, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<unsigned>(stacks.size()), 0});
  for (const Bytes& s : stacks) bytes.insert(bytes.end(), s.begin(), s.end());
  append(bytes, {0, 0});
  if (folders) {
    const Bytes record = defaultFolderRecord();
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

TEST_F(DesktopDoc, BrokenArchivesAreRefusedWithoutHarm) {
  Bytes unknown;
  appendClassTag(unknown, "CStranger", 8);
  Bytes pageAsStack;
  appendClassTag(pageAsStack, "CImage", 8);
  appendPageRecord(pageAsStack, "P");
  // An object reference instead of a new object. Number 2 is the first stack itself, so accepting
  // it would put one stack into the list twice, and it would later be deleted twice.
  Bytes secondReference = {0x02, 0x00};
  Bytes cut = archiveOf({stackRecord(8, 2)}, true);
  // The folder record is the last 111 bytes, so the cut of 40 falls inside it. Both lists have
  // been read by then, and the failed load still has to leave an empty desktop.
  cut.resize(cut.size() - 40);
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"unknown class", archiveOf({unknown}, true)},
      {"a page where a stack belongs", archiveOf({pageAsStack}, true)},
      {"a stack of no pages", archiveOf({stackRecord(8, 0)}, true)},
      {"a second reference", archiveOf({stackRecord(8, 1), secondReference}, true)},
      {"end of file", cut},
  };
  for (const Case& c : cases) {
    TempFolder::writeFile(std::string(app.archivePath), c.bytes);
    boxes.clear();
    auto loaded = std::make_unique<CKivDoc>();
    EXPECT_FALSE(loaded->OnOpenDocument(app.archivePath)) << c.what;
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0], "Could not load the desktop. An empty desktop will be opened." + keptAs("_DESKTOP.BAK"))
        << c.what;
    EXPECT_TRUE(loaded->desktop.IsEmpty()) << c.what;
    EXPECT_EQ(app.olderSchemaSeen, 0) << c.what;
    DeleteFileA((std::string(app.desktopFolder) + "\\_DESKTOP.BAK").c_str());
  }
  // The well-formed two-page stack loads.
  TempFolder::writeFile(std::string(app.archivePath), archiveOf({stackRecord(8, 2)}, true));
  // The same pieces without damage must load, or the refusals above could come from a mistake in
  // the hand-written bytes. The page's state is -2, as its file does not exist.
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  ASSERT_EQ(doc->desktop.GetCount(), 1);
  EXPECT_EQ(static_cast<CImageGroup*>(doc->desktop.GetHead())->GetPageCount(), 2);
  EXPECT_EQ(static_cast<CImageGroup*>(doc->desktop.GetHead())->folderId, 3);
  EXPECT_EQ(static_cast<CImageGroup*>(doc->desktop.GetHead())->GetFirstPage()->state, -2);
}

TEST_F(DesktopDoc, OlderStacksLandInTheRootWithTheDefaultFolders) {
  TempFolder::writeFile(std::string(app.archivePath), archiveOf({stackRecord(7, 1), stackRecord(7, 1)}, false));
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  EXPECT_EQ(app.olderSchemaSeen, 0);
  ASSERT_EQ(doc->desktop.GetCount(), 2);
  EXPECT_EQ(static_cast<CImageGroup*>(doc->desktop.GetTail())->folderId, 0);
  // No folder record was read, so the count is 0 until the save. That save then ends the file with
  // the 111 bytes of the default folders.
  EXPECT_EQ(doc->folderManager.count, 0);
  // Saved, it is an archive of today with the default folders.
  ASSERT_TRUE(doc->OnSaveDocument(app.archivePath));
  const Bytes saved = archive();
  const Bytes folders = defaultFolderRecord();
  EXPECT_TRUE(std::equal(folders.begin(), folders.end(), saved.end() - folders.size()));
}

}  // namespace

namespace {

TEST_F(DesktopDoc, LoadImageImportsEveryChosenFileWithTheFiltersExtension) {
  writeImage(folder.file("ONE.BMP"), 20, 20, IMAGE_FORMAT_BMP);
  writeImage(folder.file("two.pcx"), 30, 20, IMAGE_FORMAT_PCX);
  // The filter used last is remembered by its number in the profile. The dialog must open with it,
  // and the choice made there is stored again afterwards.
  WritePrivateProfileStringA("LoadImage", "FilterID", "2", profile.c_str());
  std::string filter;
  DWORD shownIndex = 0;
  FileDialogHandler previous = SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    // The filter is a run of strings, each closed by a zero, with an empty string as the end. The
    // walk turns the separators into bars so that it can be compared as one text.
    for (const char* p = ofn.lpstrFilter; *p; p += strlen(p) + 1) filter += std::string(p) + "|";
    shownIndex = ofn.nFilterIndex;
    EXPECT_TRUE(ofn.Flags & OFN_ALLOWMULTISELECT);
    // Two names chosen in the folder: the second typed without extension.
    std::string answer = folder.path();
    answer += '\0';
    answer += "ONE.BMP";
    answer += '\0';
    answer += "two";
    answer += '\0';
    answer += '\0';
    memcpy(ofn.lpstrFile, answer.data(), answer.size());
    ofn.nFilterIndex = 2;
    ofn.Flags |= OFN_READONLY;
    return TRUE;
  });
  doc->OnCmdMsg(ID_FILE_LOAD_IMAGE, CN_COMMAND, nullptr, nullptr);
  // The handler refers to local variables of this test, so it must be replaced before they go.
  SetFileDialogHandler(previous);
  EXPECT_EQ(shownIndex, 2u);
  EXPECT_EQ(filter.substr(0, 44), "Bitmap (*.bmp)|*.bmp|PCX Files (*.pcx)|*.pcx");
  EXPECT_NE(filter.find("All Files (*.*)|*.*|"), std::string::npos);
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"Copy of One.bmp", "Copy of Two.pcx"}));
  EXPECT_EQ(static_cast<CImageGroup*>(doc->desktop.GetTail())->GetFirstPage()->readOnly, 1);
  EXPECT_EQ(GetPrivateProfileIntA("LoadImage", "FilterID", 0, profile.c_str()), 2u);
}

}  // namespace

namespace {

TEST_F(DesktopDoc, CommandConditionsFollowTheSelection) {
  EXPECT_TRUE(doc->CanPerform(kNoMultiPage | kNoReadOnly));  // an empty desktop passes the page tests
  // Conditions about some page fail on an empty desktop, those about no page hold. The flags 0 and
  // 0xFFFF are cases of their own: 0 refuses, and 0xFFFF allows, even though it includes the bit
  // of kSomeMultiPage, which fails here alone.
  EXPECT_FALSE(doc->CanPerform(kSomeMultiPage));
  EXPECT_FALSE(doc->CanPerform(0));
  EXPECT_TRUE(doc->CanPerform(0xFFFF));
  CImageGroup* plain = stack("plain");
  CImageGroup* several = stack("several", 3);
  CImageGroup* locked = stack("locked");
  locked->GetFirstPage()->readOnly = 1;
  CImageGroup* large = stack("large");
  large->GetFirstPage()->large = 1;
  for (CImageGroup* s : {plain, several, locked, large}) doc->desktop.AddTail(s);
  // Each row is a selection, the flags asked and the answer. The two rows for the large page
  // differ in one bit: 0x0008 alone passes and 0x0088 does not, so 0x0080 is the condition that a
  // large page fails.
  struct Case {
    std::vector<CImageGroup*> selection;
    UINT flags;
    bool expected;
  } cases[] = {
      {{}, kHasStacks, true},
      {{}, kSomeSelected, false},
      {{plain}, kOneSelected | kNoReadOnly | kNoLarge, true},
      {{plain}, kSeveralSelected, false},
      {{plain, several}, kSeveralSelected | kSomeMultiPage, true},
      {{plain, several}, kNoMultiPage, false},
      {{locked}, 0x00C2, false},
      {{large}, 0x0088, false},
      {{large}, 0x0008, true},
      {{plain}, kOcrAvailable, true},  // the engine beside the test starts
      {{plain}, kMailAvailable, GetProfileIntA("Mail", "MAPI", 0) != 0},  // Simple MAPI when WIN.INI says so
      {{plain}, kBinNotEmpty, false},
  };
  for (const Case& c : cases) {
    doc->DeselectAll();
    for (CImageGroup* s : c.selection) doc->AddToSelection(s);
    // CanPerform returns a BOOL, in which any nonzero value means true, so it is compared with
    // FALSE before it meets a bool.
    EXPECT_EQ(doc->CanPerform(c.flags) != FALSE, c.expected) << std::hex << c.flags << " with " << c.selection.size();
  }
  // Deselecting keeps the numbering without gaps; a lone one holds -1.
  doc->DeselectAll();
  doc->AddToSelection(plain);
  doc->AddToSelection(several);
  doc->AddToSelection(locked);
  // The orders were 1, 2 and 3. With the first gone the others move up to 1 and 2; when one stack
  // is left it changes from a number to -1.
  doc->Deselect(plain);
  EXPECT_EQ(several->selectionOrder, 1);
  EXPECT_EQ(locked->selectionOrder, 2);
  doc->Deselect(several);
  EXPECT_EQ(locked->selectionOrder, -1);
  EXPECT_EQ(doc->selectedCount, 1);
}

}  // namespace

namespace {

TEST_F(DesktopDoc, PageCommandsReportFailuresAndShowTheirResults) {
  writePlain(folder.file("RED.BMP"), 40, 20, RGB(220, 10, 10));
  ASSERT_TRUE(doc->ImportImageFile(folder.file("RED.BMP").c_str(), "RED.BMP", 0));
  auto* good = static_cast<CImageGroup*>(doc->desktop.GetHead());
  CImageGroup* missing = stack("missing");  // its file does not exist
  doc->desktop.AddTail(missing);

  // Rotating a selection whose second stack cannot load: the first turns, then message 171.
  select({good, missing});
  boxes.clear();
  doc->OnCmdMsg(ID_IMAGE_ROTATE_RIGHT, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not rotate the image.");
  int w, h, bits, x, y;
  good->GetFirstPage()->GetInfo(&w, &h, &bits, &x, &y);
  // The 40 x 20 page is 20 wide after its turn, so the first stack was rotated and keeps the
  // change although the second failed. The failure is reported once for the command.
  EXPECT_EQ(w, 20);
  EXPECT_EQ(good->GetFirstPage()->modified, 1);

  // The information box names the page and its header.
  select({good});
  boxes.clear();
  doc->OnCmdMsg(ID_BITMAP_INFO, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, 26), "CAPTION: Copy of Red.bmp\nF");
  // The turned page is not saved yet. The box must describe the image in memory, 20 wide, and not
  // the file, which is still 40 wide.
  EXPECT_NE(boxes[0].find("(From memory)"), std::string::npos);
  EXPECT_NE(boxes[0].find("biWidth = 20\n"), std::string::npos);

  // Printing draws at the page's size on the device, brightened when asked.
  MemoryCanvas canvas(400, 400);
  ASSERT_TRUE(good->RenderPage(canvas.dc, 1, 100, 0, 0));
  EXPECT_EQ(canvas.at(2, 2), RGB(220, 10, 10));
  // The fourth argument brightens. The green part of the colour is 10, low enough to rise visibly,
  // while the red part at 220 could reach its limit.
  ASSERT_TRUE(good->RenderPage(canvas.dc, 1, 100, 60, 0));
  const COLORREF brighter = canvas.at(2, 2);
  EXPECT_GT(GetGValue(brighter), 10);
  // Pages are counted from 1 and this stack has one, so page 2 is refused.
  EXPECT_FALSE(good->RenderPage(canvas.dc, 2, 100, 0, 0));

  // The clipboard gets the page as a bitmap.
  boxes.clear();
  doc->OnCmdMsg(ID_EDIT_COPY_IMAGE, CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(boxes.empty());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  CloseClipboard();
}

}  // namespace

namespace {

// The document seen through a view that shows the search results.
class SearchResults : public FolderTree {
 protected:
  // A view is created in the frame and attached to the document through the create context. It has
  // to be the active view, and searchResults switches it to showing marked stacks instead of those
  // of a folder.
  void SetUp() override {
    FolderTree::SetUp();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CKivView);
    context.m_pCurrentDoc = doc.get();
    view = static_cast<CKivView*>(frame->CreateView(&context));
    ASSERT_NE(view, nullptr);
    frame->SetActiveView(view, FALSE);
    view->searchResults = 1;
  }
  void TearDown() override {
    // The view is detached from the frame and from the document before the base destroys the frame
    // and then the document, the reverse of SetUp.
    frame->SetActiveView(nullptr, FALSE);
    doc->RemoveView(view);
    FolderTree::TearDown();
  }
  CKivView* view = nullptr;
};

TEST_F(SearchResults, SelectAllAndRemoveAllActOnTheStacksShown) {
  CImageGroup* found1 = stack("found1");
  CImageGroup* hidden = stack("hidden");
  CImageGroup* found2 = stack("found2");
  // The found stacks lie in different folders, so the mark of the search must decide what is shown
  // and selected, not the folder.
  found1->folderId = 4;
  found2->folderId = 7;
  found1->searchMark = found2->searchMark = 1;
  for (CImageGroup* s : {found1, hidden, found2}) doc->desktop.AddTail(s);
  EXPECT_FALSE(doc->CanPerform(kNotSearchResults));
  doc->OnCmdMsg(ID_EDIT_SELECT_ALL, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(found1->selectionOrder, 1);
  EXPECT_EQ(found2->selectionOrder, 2);
  EXPECT_EQ(hidden->selectionOrder, 0);
  doc->OnCmdMsg(ID_EDIT_REMOVE_ALL, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"hidden"}));
  // Nothing comes back into the search results.
  doc->RetrieveLast();
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"hidden"}));
  // Now the view shows folder 2. The batch refused before is still whole in the bin and comes back
  // in the bin's order, found2 first, into the folder on view and not into the folders 4 and 7 it
  // came from.
  view->searchResults = 0;
  view->currentFolder = 2;
  doc->RetrieveLast();
  EXPECT_EQ(titles(doc->desktop), (std::vector<std::string>{"hidden", "found2", "found1"}));
  EXPECT_EQ(found1->folderId, 2);
}

TEST_F(SearchResults, ShiftClickRunsOverTheShownStacksOnly) {
  CImageGroup* found1 = stack("found1");
  CImageGroup* hidden1 = stack("hidden1");
  CImageGroup* found2 = stack("found2");
  CImageGroup* hidden2 = stack("hidden2");
  CImageGroup* found3 = stack("found3");
  found1->folderId = 3;
  found2->folderId = 0;
  found3->folderId = 5;
  found1->searchMark = found2->searchMark = found3->searchMark = 1;
  for (CImageGroup* s : {found1, hidden1, found2, hidden2, found3}) doc->desktop.AddTail(s);
  struct Case {
    CImageGroup* anchor;
    CImageGroup* clicked;
    std::vector<int> orders;  // found1, hidden1, found2, hidden2, found3
  };
  // The numbers run from the anchor towards the stack clicked, so a range from found3 back to
  // found1 counts 1, 2, 3 from right to left. Hidden stacks inside the range stay 0 and leave no
  // gap in the numbers. A click on the anchor itself leaves it alone with -1.
  const Case cases[] = {
      {found1, found3, {1, 0, 2, 0, 3}},
      {found3, found1, {3, 0, 2, 0, 1}},
      {found2, found3, {0, 0, 1, 0, 2}},
      {found2, found2, {0, 0, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    doc->SelectOnly(c.anchor);
    doc->SelectRange(c.clicked);
    std::vector<int> orders;
    for (CImageGroup* s : {found1, hidden1, found2, hidden2, found3}) orders.push_back(s->selectionOrder);
    EXPECT_EQ(orders, c.orders) << c.anchor->title << " to " << c.clicked->title;
  }
}

}  // namespace

namespace {

// Data safety: what a damaged or hostile archive, a reused name or a failed
// save may cost. Archives here are read and written as the program does.

// Every file of a folder with its bytes.
std::vector<std::pair<std::string, Bytes>> filesIn(const std::string& folderPath, const char* pattern) {
  std::vector<std::pair<std::string, Bytes>> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folderPath + "\\" + pattern).c_str(), &found);
  // A folder that does not exist gives an empty list and not a failure, so two snapshots of a
  // folder that a case does not create compare equal.
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    const std::string path = folderPath + "\\" + found.cFileName;
    files.push_back({found.cFileName, TempFolder::readFile(path)});
  } while (FindNextFileA(search, &found));
  FindClose(search);
  // FindNextFile promises no order, so the list is sorted by name. Two snapshots are then equal
  // exactly when the same names hold the same bytes.
  std::sort(files.begin(), files.end());
  return files;
}

// The fixture for what a damaged archive or a failed save may cost. importPage makes a page with a
// real file, run plays a start and a close of the program, and failNextImageSave lets one save of
// the image library fail.
class DesktopSafety : public DesktopDoc {
 protected:
  std::string desktopFile(const char* name) const { return std::string(app.desktopFolder) + "\\" + name; }
  std::string dataFile(const char* name) const { return std::string(app.dataFolder) + "\\" + name; }
  CImageGroup* importPage(const char* name) {
    writeImage(folder.file(name), 20, 20, IMAGE_FORMAT_BMP);
    EXPECT_TRUE(doc->ImportImageFile(folder.file(name).c_str(), name, 0));
    // An import appends its stack, so the tail is the one just made.
    return static_cast<CImageGroup*>(doc->desktop.GetTail());
  }
  // A program run: the archive opened by a fresh document, then closed.
  bool run(bool expectLoad) {
    // The old document is destroyed before the new one opens the archive, as two runs of the
    // program follow each other. expectLoad covers the load alone; the result is that of the
    // close, which can succeed after a failed load. The document stays in doc for the test to look
    // at.
    doc.reset();
    doc = std::make_unique<CKivDoc>();
    EXPECT_EQ(doc->OnOpenDocument(app.archivePath) != FALSE, expectLoad);
    return doc->SaveModified() != FALSE;
  }
  // The image library's next save fails with error.
  std::string libraryFaults() const {
    char library[MAX_PATH] = "";
    GetModuleFileNameA(GetModuleHandleA("accuimr5.dll"), library, MAX_PATH);
    const std::string path(library);
    return path.substr(0, path.find_last_of('\\') + 1) + "accuimr5.ini";
  }
  void failNextImageSave(int error) {
    // The fault is used up by one save: tests that set it save again without removing it, and the
    // second save succeeds. TearDown deletes the settings file for a fault that was not reached.
    WritePrivateProfileStringA("Faults", "NextSave", std::to_string(error).c_str(), libraryFaults().c_str());
  }
  void TearDown() override {
    DeleteFileA(libraryFaults().c_str());
    DesktopDoc::TearDown();
  }
};

TEST_F(DesktopSafety, DamagedArchiveKeepsItsPageFilesOverTwoStarts) {
  importPage("NAME.BMP");
  const std::string page = desktopFile("img00001.xxx");
  const Bytes pageBytes = TempFolder::readFile(page);
  // A file of an earlier run that no archive names: it stays.
  TempFolder::writeFile(desktopFile("img00099.xxx"), {1});
  ASSERT_TRUE(doc->SaveModified());
  EXPECT_TRUE(TempFolder::exists(desktopFile("img00099.xxx")));
  doc.reset();
  Bytes damaged = archive();
  // Half the archive cannot be read, so the run opens empty and its close writes an empty archive
  // over it. From then on the copy is the one place that still names the page.
  damaged.resize(damaged.size() / 2);
  TempFolder::writeFile(std::string(app.archivePath), damaged);

  boxes.clear();
  EXPECT_TRUE(run(false));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Could not load the desktop. An empty desktop will be opened." +
                                             keptAs("_DESKTOP.BAK")}));
  EXPECT_EQ(TempFolder::readFile(desktopFile("_DESKTOP.BAK")), damaged);
  // The second start reads the empty desktop; no page file goes.
  boxes.clear();
  EXPECT_TRUE(run(true));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(TempFolder::readFile(page), pageBytes);
  // A page made and removed in that run goes with the emptied bin.
  doc.reset();
  doc = std::make_unique<CKivDoc>();
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  CImageGroup* made = importPage("OTHER.BMP");
  const std::string other = std::string(made->GetFirstPage()->path);
  EXPECT_NE(other, page);
  doc->SelectOnly(made);
  doc->DoRemove();
  // The page was made and removed in one run, so the emptied bin deletes its file. This is the
  // deletion that must still work while the unnamed files beside it stay.
  ASSERT_TRUE(doc->SaveModified());
  EXPECT_FALSE(TempFolder::exists(other));
  EXPECT_EQ(TempFolder::readFile(page), pageBytes);
  // A second damaged archive keeps the first backup and gets one of its own.
  TempFolder::writeFile(std::string(app.archivePath), {1, 0});
  EXPECT_TRUE(run(false));
  EXPECT_EQ(TempFolder::readFile(desktopFile("_DESKTOP.BAK")), damaged);
  EXPECT_EQ(TempFolder::readFile(desktopFile("_DESKTOP.B01")), (Bytes{1, 0}));
  // Once the user removed the backups, the unnamed page files still stay.
  DeleteFileA(desktopFile("_DESKTOP.BAK").c_str());
  DeleteFileA(desktopFile("_DESKTOP.B01").c_str());
  EXPECT_TRUE(run(true));
  EXPECT_EQ(TempFolder::readFile(page), pageBytes);
  EXPECT_TRUE(TempFolder::exists(desktopFile("img00099.xxx")));
}

TEST_F(DesktopSafety, PageWithAMistypedPathIsReportedAndTheRealFileKept) {
  importPage("ONE.BMP");
  importPage("TWO.BMP");
  const std::string page = desktopFile("img00001.xxx");
  const Bytes pageBytes = TempFolder::readFile(page);
  doc.reset();
  // One flipped bit in the first page's path: img00001 becomes img00000.
  Bytes mutated = archive();
  const std::string name = "img00001.xxx";
  auto at = std::search(mutated.begin(), mutated.end(), name.begin(), name.end());
  ASSERT_NE(at, mutated.end());
  // Index 7 is the last digit of the name, and '1' ^ 1 is '0'. The search finds the first place of
  // the name, which is the first page's path.
  at[7] ^= 1;
  TempFolder::writeFile(std::string(app.archivePath), mutated);
  // Each load keeps the file as it read it: the second reads what the
  // first run saved, beside the first copy.
  const std::string kept[] = {keptAs("_DESKTOP.BAK"), keptAs("_DESKTOP.B01")};
  for (int start = 0; start < 2; ++start) {
    boxes.clear();
    EXPECT_TRUE(run(true));
    EXPECT_EQ(boxes, (std::vector<std::string>{"The file of 1 image of the desktop was not found." + kept[start]}))
        << start;
    EXPECT_EQ(TempFolder::readFile(page), pageBytes) << start;
    EXPECT_TRUE(TempFolder::exists(desktopFile("img00002.xxx"))) << start;
  }
  EXPECT_EQ(TempFolder::readFile(desktopFile("_DESKTOP.BAK")), mutated);
  EXPECT_TRUE(TempFolder::exists(desktopFile("_DESKTOP.B01")));
}

// One flipped bit turns a page's path into one that names no page file; a
// finished scan that no page names lies beside it. Neither file goes, at
// the first close nor once the user moved the archive's copies away.
TEST_F(DesktopSafety, DamagedPagePathCostsNoPageFileWhenTheCopiesAreMovedAway) {
  importPage("ONE.BMP");
  const std::string page = desktopFile("img00001.xxx"), scan = desktopFile("img00042.xxx");
  const Bytes pageBytes = TempFolder::readFile(page);
  ASSERT_TRUE(doc->SaveModified());
  doc.reset();
  writeImage(scan, 20, 20, IMAGE_FORMAT_BMP);
  const Bytes scanBytes = TempFolder::readFile(scan);
  Bytes mutated = archive();
  const std::string name = "img00001.xxx";
  auto at = std::search(mutated.begin(), mutated.end(), name.begin(), name.end());
  ASSERT_NE(at, mutated.end());
  // Index 11 is the last letter, and 'x' ^ 1 is 'y', so the path no longer looks like the name of
  // a page file.
  at[11] ^= 1;  // img00001.xxy
  TempFolder::writeFile(std::string(app.archivePath), mutated);
  boxes.clear();
  EXPECT_TRUE(run(true));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("The file of 1 image of the desktop was not found.", 0), 0u) << boxes[0];
  EXPECT_EQ(TempFolder::readFile(desktopFile("_DESKTOP.BAK")), mutated);
  // As the copy's message tells: the copies go out of the Desktop folder.
  const std::string away = folder.file("Copies");
  CreateDirectoryA(away.c_str(), nullptr);
  ASSERT_TRUE(MoveFileA(desktopFile("_DESKTOP.BAK").c_str(), (away + "\\_DESKTOP.BAK").c_str()));
  boxes.clear();
  EXPECT_TRUE(run(true));
  // The page is still missing at this start, but the message names no copy. With the copies gone
  // nothing else points to the two files, and they must stay all the same.
  EXPECT_EQ(boxes, (std::vector<std::string>{"The file of 1 image of the desktop was not found."}));
  EXPECT_EQ(TempFolder::readFile(page), pageBytes);
  EXPECT_EQ(TempFolder::readFile(scan), scanBytes);
  // A new page takes neither name.
  char next[MAX_PATH] = "";
  ASSERT_TRUE(app.MakeImageFileName(next));
  // Number 1 is still on the disk although no page names it. The next free number is 2: the scan's
  // 42 is skipped when it is reached and does not push the numbering past it.
  EXPECT_EQ(std::string(next), desktopFile("img00002.xxx"));
}

TEST_F(DesktopSafety, ArchivePathsOutsideTheProgramsFoldersAreNeverTheirs) {
  const std::string letter = folder.file("letter.bmp"), memo = folder.file("memo.xxx");
  writeImage(letter, 20, 20, IMAGE_FORMAT_BMP);
  writeImage(memo, 20, 20, IMAGE_FORMAT_BMP);
  const Bytes letterBytes = TempFolder::readFile(letter);
  const std::string notes = folder.file("notes.txt"), notesPages = dataFile("notes-01.pda");
  TempFolder::writeFile(notes, {'n'});
  TempFolder::writeFile(notesPages, {'p'});
  // Owned pages outside the Desktop folder (one through ".."), text outside Data.
  const std::string climbing = std::string(app.desktopFolder) + "\\..\\memo.xxx";
  TempFolder::writeFile(std::string(app.archivePath),
                        archiveWith({stackWith(letter, 0, notes)}, {stackWith(climbing, 0, notes)}));
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  auto* shown = static_cast<CImageGroup*>(doc->desktop.GetHead());
  auto* binned = static_cast<CImageGroup*>(doc->recycleBin.GetHead());
  // Both pages were written with the linked mark 0. The load turns them into linked pages and
  // drops the text paths, so that neither a save nor the emptied bin counts these files as the
  // program's.
  EXPECT_EQ(shown->GetFirstPage()->linked, 1);
  EXPECT_EQ(binned->GetFirstPage()->linked, 1);
  EXPECT_STREQ(shown->textPath, "");
  EXPECT_STREQ(binned->textPath, "");
  // Turned and saved, emptied from the bin: nothing outside changes.
  ASSERT_TRUE(shown->RotateRight());
  ASSERT_TRUE(doc->EmptyRecycleBin());
  doc.reset();
  EXPECT_EQ(TempFolder::readFile(letter), letterBytes);
  EXPECT_TRUE(TempFolder::exists(memo));
  EXPECT_TRUE(TempFolder::exists(notes));
  EXPECT_TRUE(TempFolder::exists(notesPages));

  // A load that fails part way deletes no file, not even the Data folder's.
  const std::string text = dataFile("00001.txt"), textPages = dataFile("00001-01.pda");
  TempFolder::writeFile(text, {'t'});
  TempFolder::writeFile(textPages, {'p'});
  const std::string own = desktopFile("img00001.xxx");
  writeImage(own, 20, 20, IMAGE_FORMAT_BMP);
  const Bytes whole = archiveWith({stackWith(own, 0, text)}, {stackWith(own, 0, text)});
  // Cut inside the desktop stack's page, inside the bin stack's page, and
  // in the folder record after both lists.
  auto after = [&](size_t occurrence) {
    auto at = whole.begin();
    for (size_t i = 0; i < occurrence; ++i) at = std::search(at + 1, whole.end(), text.begin(), text.end());
    return static_cast<size_t>(at - whole.begin()) + text.size() + 4;
  };
  const struct {
    const char* what;
    size_t length;
  } cuts[] = {{"desktop page", after(1)}, {"bin page", after(2)}, {"folder record", whole.size() - 20}};
  for (const auto& cut : cuts) {
    TempFolder::writeFile(std::string(app.archivePath), Bytes(whole.begin(), whole.begin() + cut.length));
    doc.reset();
    doc = std::make_unique<CKivDoc>();
    EXPECT_FALSE(doc->OnOpenDocument(app.archivePath)) << cut.what;
    // Destroyed before the checks, because the stacks read before the cut could delete their files
    // when they go.
    doc.reset();
    EXPECT_TRUE(TempFolder::exists(text)) << cut.what;
    EXPECT_TRUE(TempFolder::exists(textPages)) << cut.what;
    EXPECT_TRUE(TempFolder::exists(own)) << cut.what;
  }
}

TEST_F(DesktopSafety, NewPagesSkipTheNamesOfPagesWhoseFilesAreMissing) {
  CImageGroup* stale = importPage("ONE.BMP");
  const std::string name = std::string(stale->GetFirstPage()->path);
  // The file is gone but the page still names it. If the new page were given that free name,
  // removing the stale page through the bin would delete the new page's file.
  DeleteFileA(name.c_str());
  CImageGroup* fresh = importPage("TWO.BMP");
  EXPECT_FALSE(CKivApp::SamePath(fresh->GetFirstPage()->path, name.c_str()));
  // The stale page goes through the bin; the new page keeps its file.
  doc->SelectOnly(stale);
  doc->DoRemove();
  ASSERT_TRUE(doc->EmptyRecycleBin());
  EXPECT_TRUE(fresh->GetFirstPage()->FileExists());
}

TEST_F(DesktopSafety, FailedSaveKeepsTheProgramOpenAndTheBinsFiles) {
  CImageGroup* turned = importPage("ONE.BMP");
  CImageGroup* removed = importPage("TWO.BMP");
  const std::string removedFile = std::string(removed->GetFirstPage()->path);
  const Bytes before = archive();
  ASSERT_TRUE(turned->RotateRight());
  doc->SelectOnly(removed);
  doc->DoRemove();
  // The turned page's write-back fails: so does the archive.
  failNextImageSave(-9);
  boxes.clear();
  EXPECT_FALSE(doc->SaveModified());
  // The question about the bin comes first and is answered with yes, then the save fails. So the
  // bin may be emptied only once the archive is written: its stack and its file must both still be
  // there.
  EXPECT_EQ(boxes, (std::vector<std::string>{"There are deleted images in the recycle bin.\nDiscard them and exit?\n\n"
                                             "Their files in the Desktop folder will be deleted.",
                                             "Could not save the desktop: the file " +
                                                 longPathOf(std::string(turned->GetFirstPage()->path)) +
                                                 " could not be written (Disk full). The disk is full: make room on "
                                                 "it. Then try again."}));
  EXPECT_EQ(archive(), before);
  EXPECT_TRUE(TempFolder::exists(removedFile));
  EXPECT_EQ(doc->recycleBin.GetCount(), 1);
  // Saved the next time, the bin's file goes after the archive dropped it.
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_FALSE(TempFolder::exists(removedFile));
  EXPECT_TRUE(doc->recycleBin.IsEmpty());
}

// Another program holds a turned page's file, or the desktop file itself:
// the close says which file could not be written and why, and keeps the
// program open; once the file is free the next close saves.
TEST_F(DesktopSafety, HeldFileIsNamedWhenTheDesktopCannotBeSaved) {
  struct Case {
    const char* what;
    bool archiveHeld;
    DWORD share;
  };
  // The viewer shares reading and writing but not deletion, so its file cannot be replaced. The
  // second holder shares nothing, so the desktop file cannot be opened at all.
  const Case cases[] = {
      {"a viewer of the page's file", false, FILE_SHARE_READ | FILE_SHARE_WRITE},
      {"a program that holds the desktop file without sharing it", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CImageGroup* turned = importPage("ONE.BMP");
    const std::string page = std::string(turned->GetFirstPage()->path);
    const std::string held = c.archiveHeld ? std::string(app.archivePath) : page;
    // Read before the handle is opened, and compared after it is closed, because a file held
    // without sharing cannot be read by the test either.
    const Bytes before = archive(), pageBefore = TempFolder::readFile(page);
    ASSERT_TRUE(turned->RotateRight());
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    boxes.clear();
    EXPECT_FALSE(doc->SaveModified());
    CloseHandle(holder);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Could not save the desktop: the file " + longPathOf(held) +
                           " could not be written (Sharing violation). Another program uses the file: close that "
                           "program. Then try again.");
    EXPECT_EQ(archive(), before);
    // Checked for the held page alone. With the desktop file held, the page comes before it in the
    // save and may have been written by then.
    if (!c.archiveHeld) {
      EXPECT_EQ(TempFolder::readFile(page), pageBefore);
    }
    // A save that fails has removed the temporary files it wrote in the Desktop folder.
    EXPECT_TRUE(filesIn(std::string(app.desktopFolder), "*.tmp").empty());
    boxes.clear();
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(TempFolder::readFile(page), pageBefore);
  }
}

// Another program holds the file of a page in the bin: emptying the bin
// keeps that page in the bin, in the archive too, names the file and says
// why; the bin's other files go. Once the file is free, the next emptying
// deletes it.
TEST_F(DesktopSafety, BinPageWhoseFileIsHeldStaysInTheBinAndIsNamed) {
  CImageGroup* first = importPage("ONE.BMP");
  CImageGroup* second = importPage("TWO.BMP");
  const std::string heldFile = std::string(first->GetFirstPage()->path);
  const std::string freeFile = std::string(second->GetFirstPage()->path);
  // Copied as text, since the stacks are gone once the bin is emptied or the document destroyed.
  const std::vector<std::string> heldStack = {std::string(first->title)};
  doc->SelectAllInFolder();
  doc->DoRemove();
  // Sharing allows reading only, so the deletion of this file fails with a sharing violation while
  // the other file of the bin can go.
  HANDLE viewer = CreateFileA(heldFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
  boxes.clear();
  // It still succeeds, because the desktop itself was saved. The page that could not be deleted
  // goes back into the bin, and the archive must say so too, which the next start below checks.
  EXPECT_TRUE(doc->EmptyRecycleBin());
  CloseHandle(viewer);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Could not delete the file " + longPathOf(heldFile) +
                          " of an image in the recycle bin (Sharing violation). Another program uses the file: close "
                          "that program. The image stays in the recycle bin: empty the bin again afterwards.");
  EXPECT_TRUE(TempFolder::exists(heldFile));
  EXPECT_FALSE(TempFolder::exists(freeFile));
  EXPECT_EQ(titles(doc->recycleBin), heldStack);
  // The next start finds it in the bin still; its close, asked, empties it.
  doc.reset();
  doc = std::make_unique<CKivDoc>();
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  EXPECT_EQ(titles(doc->recycleBin), heldStack);
  boxes.clear();
  EXPECT_TRUE(doc->SaveModified());
  // One box, the question whether to discard the bin. With the file free again no second message
  // follows.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(TempFolder::exists(heldFile));
  EXPECT_TRUE(doc->recycleBin.IsEmpty());
}

TEST_F(DesktopSafety, DamagedArchiveThatCannotBeBackedUpIsNotOverwritten) {
  const Bytes damaged = {1, 0, 0};
  TempFolder::writeFile(std::string(app.archivePath), damaged);
  // Held open without sharing, the archive can be neither read nor copied.
  HANDLE held = CreateFileA(app.archivePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  boxes.clear();
  ASSERT_FALSE(doc->OnOpenDocument(app.archivePath));
  CloseHandle(held);
  ASSERT_EQ(boxes.size(), 1u);
  const std::string said = "Could not load the desktop. An empty desktop will be opened. Could not keep a copy of the "
                           "desktop file as " + longPathOf(std::string(app.desktopFolder)) + "\\_DESKTOP.BAK (";
  EXPECT_EQ(boxes[0].substr(0, said.size()), said);
  EXPECT_NE(boxes[0].find("(Sharing violation). Another program uses the file: close that program. The desktop file "
                          "stays as it is, and changes to the desktop will not be saved. Close the program and start "
                          "it again once the copy can be made."),
            std::string::npos) << boxes[0];
  importPage("ONE.BMP");
  // The desktop could neither be read nor copied, so saving is off for this run even after the
  // other handle is closed. The import and the close succeed without writing the archive and
  // without another message.
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_EQ(archive(), damaged);
  EXPECT_FALSE(TempFolder::exists(desktopFile("_DESKTOP.BAK")));
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DesktopSafety, StartRemovesWhatKilledSavesLeftBehind) {
  const char* leftovers[] = {"sav1A2B.tmp", "savFFFF.tmp", "img12.tmp"};
  for (const char* name : leftovers) TempFolder::writeFile(desktopFile(name), Bytes(4096, 7));
  TempFolder::writeFile(desktopFile("img00001.xxx"), {1});
  TempFolder::writeFile(desktopFile("notes.tmp"), {1});
  // Names decide: temporary files beginning with sav or img are leftovers of a save. Another .tmp
  // file in the folder is not the program's to delete, and page files do not match.
  app.DeleteLeftoverTemporaryFiles();
  for (const char* name : leftovers) EXPECT_FALSE(TempFolder::exists(desktopFile(name))) << name;
  EXPECT_TRUE(TempFolder::exists(desktopFile("img00001.xxx")));
  EXPECT_TRUE(TempFolder::exists(desktopFile("notes.tmp")));
}

TEST_F(DesktopSafety, SaveImageAsAsksAboutTheRealNameAndKeepsTheOldFileOnFailure) {
  CImageGroup* page = importPage("ONE.BMP");
  doc->SelectOnly(page);
  const std::string target = folder.file("letter.bmp");
  const Bytes old = {'o', 'l', 'd'};
  TempFolder::writeFile(target, old);
  int dialogs = 0;
  std::string defaultExtension;
  FileDialogHandler previous = SetFileDialogHandler([&](OPENFILENAMEA& ofn) {
    defaultExtension = ofn.lpstrDefExt ? ofn.lpstrDefExt : "";
    // Typed without an extension, with the bitmap row: the second time
    // the dialog comes back, it is cancelled.
    if (++dialogs > 1) return FALSE;
    lstrcpynA(ofn.lpstrFile, folder.file("letter").c_str(), ofn.nMaxFile);
    ofn.nFilterIndex = 1;
    return TRUE;
  });
  answer = IDNO;
  boxes.clear();
  EXPECT_FALSE(doc->DoSaveImage());
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(defaultExtension, "bmp");
  // The name typed was "letter", but the question must be about letter.bmp, the file that would
  // really be replaced. Asked about the bare name, the program would find nothing there and
  // overwrite the bitmap unasked.
  EXPECT_EQ(boxes, (std::vector<std::string>{target + " already exists.\nDo you want to replace it?"}));
  EXPECT_EQ(TempFolder::readFile(target), old);
  // Replaced when the user says so; a failing save keeps the old file.
  dialogs = 0;
  answer = IDYES;
  failNextImageSave(-9);
  boxes.clear();
  EXPECT_FALSE(doc->DoSaveImage());
  // The question about replacing is the first box, the failure the last. The fault is used up by
  // it, so the save that follows succeeds.
  EXPECT_EQ(boxes.back(), "Could not save to the disk - Disk is full.");
  EXPECT_EQ(TempFolder::readFile(target), old);
  dialogs = 0;
  EXPECT_TRUE(doc->DoSaveImage());
  EXPECT_NE(TempFolder::readFile(target), old);
  SetFileDialogHandler(previous);
  // No temporary file is left beside it.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(folder.file("*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

}  // namespace

namespace {

TEST_F(DesktopSafety, PagesTakenForSomebodyElsesFilesTakeNoEdits) {
  // An owned page whose path lies outside the Desktop folder, and a linked
  // page that an earlier version saved without its read-only mark.
  const std::string letter = folder.file("letter.bmp"), scan = folder.file("scan.bmp");
  writeImage(letter, 30, 20, IMAGE_FORMAT_BMP);
  writeImage(scan, 30, 20, IMAGE_FORMAT_BMP);
  // One page is owned but lies outside the Desktop folder, the other is linked, and both have a 0
  // where the read-only mark is stored. The load has to bring both to linked and read-only.
  TempFolder::writeFile(std::string(app.archivePath), archiveWith({stackWith(letter, 0), stackWith(scan, 1)}, {}));
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  ASSERT_TRUE(CKivApp::RegisterMainWndClass(GetModuleHandleA(nullptr)));
  CMainFrame* frame = openMainFrame(app, doc.get());
  ASSERT_NE(frame, nullptr);
  for (POSITION pos = doc->desktop.GetHeadPosition(); pos;) {
    CImageGroup* s = static_cast<CImageGroup*>(doc->desktop.GetNext(pos));
    EXPECT_EQ(s->GetFirstPage()->linked, 1);
    EXPECT_EQ(s->GetFirstPage()->readOnly, 1);
    doc->SelectOnly(s);
    // Refused as the commands refuse any read-only page: what the menu
    // gives goes nowhere, and the picture stays what its file holds.
    for (UINT command : {ID_IMAGE_ROTATE_RIGHT, ID_IMAGE_FLIP_HORIZONTAL, ID_IMAGE_INVERT, ID_IMAGE_CROP})
      SendMessageA(frame->m_hWnd, WM_COMMAND, command, 0);
    EXPECT_FALSE(doc->CanPerform(0x00C2));
    EXPECT_FALSE(doc->CanPerform(0x00E8));
    EXPECT_EQ(s->GetFirstPage()->modified, 0);
    int w = 0, h = 0, bits = 0, x = 0, y = 0;
    s->GetFirstPage()->GetInfo(&w, &h, &bits, &x, &y);
    EXPECT_EQ(w, 30);
  }
  frame->DestroyWindow();
  // This fixture has no frame of its own, so the test destroys its frame and clears the
  // application's pointer, which would otherwise point to a window that is gone.
  app.m_pMainWnd = nullptr;
}

}  // namespace

namespace {

// Page paths as a moved program folder, another spelling of the Desktop
// folder or a damaged archive give them.

std::string shortPathOf(const std::string& path) {
  char shortPath[MAX_PATH] = "";
  GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  return shortPath;
}

TEST_F(DesktopSafety, PageFilesOutliveEveryOtherSpellingOfTheirPaths) {
  enum Spelling { kMoved, kLongForm, kShortForm, kFlippedFolder, kFlippedExtension, kTwoNamingOne, kOldFolderThere };
  const struct Case {
    const char* what;
    Spelling spelling;
    bool programInLongForm;
    // Zero means the program recognises its pages without a word. A missing file or two pages on
    // one file are reported at both starts. Pages found in an old program folder are reported at
    // the first start alone.
    size_t boxes[2];  // shown by the first and the second start
  } cases[] = {
      {"moved program folder", kMoved, false, {0, 0}},
      {"long form of the Desktop folder", kLongForm, false, {0, 0}},
      {"short form of the Desktop folder", kShortForm, true, {0, 0}},
      {"one bit flipped in the folder", kFlippedFolder, false, {0, 0}},
      {"one bit flipped in the extension", kFlippedExtension, false, {1, 1}},
      {"two pages naming one file", kTwoNamingOne, false, {1, 1}},
      {"old program folder still there", kOldFolderThere, false, {1, 0}},
  };
  int number = 0;
  for (const Case& c : cases) {
    // A program folder of its own with a long name, taken in its short
    // form as the program takes it, or in its long form.
    const std::string made = folder.file("Tessory Program " + std::to_string(++number));
    ASSERT_TRUE(CreateDirectoryA(made.c_str(), nullptr));
    const std::string longRoot = longPathOf(made);
    const std::string shortRoot = shortPathOf(longRoot);
    // Needs a volume that makes short names. Where it does not, both forms are equal, and the
    // cases about spelling would prove nothing.
    ASSERT_NE(shortRoot, longRoot) << c.what;
    app.SetProgramFolder(((c.programInLongForm ? longRoot : shortRoot) + "\\").c_str());
    for (const CString& sub : {app.tempFolder, app.desktopFolder, app.dataFolder}) CreateDirectoryA(sub, nullptr);
    const std::string oldDesktop = longRoot + "\\Old\\Desktop";
    std::vector<Bytes> stacks;
    for (int i = 1; i <= 3; ++i) {
      const std::string name = "img0000" + std::to_string(i) + ".xxx";
      writeImage(desktopFile(name.c_str()), 20 + i, 20, IMAGE_FORMAT_BMP);
      std::string path = shortRoot + "\\Desktop\\" + name;
      switch (c.spelling) {
        case kMoved:
          path = "C:\\OldPlace\\Tessory\\Desktop\\" + name;
          break;
        case kLongForm:
          path = longRoot + "\\Desktop\\" + name;
          break;
        case kShortForm:
          break;
        case kFlippedFolder:
          path = longRoot + "\\Desjtop\\" + name;  // 'k' ^ 1
          break;
        case kFlippedExtension:
          if (i == 1) path = shortRoot + "\\Desktop\\img00001.xyx";  // 'x' ^ 1
          break;
        case kTwoNamingOne:
          // The third page names the second page's file, so img00002.xxx has two pages and
          // img00003.xxx none. Neither may be deleted.
          if (i == 3) path = shortRoot + "\\Desktop\\img00002.xxx";  // '3' ^ 1
          break;
        case kOldFolderThere:
          CreateDirectoryA((longRoot + "\\Old").c_str(), nullptr);
          CreateDirectoryA(oldDesktop.c_str(), nullptr);
          // Other sizes than the images in the new Desktop folder, so a file written over its
          // namesake in the other folder changes the snapshot.
          writeImage(oldDesktop + "\\" + name, 30 + i, 30, IMAGE_FORMAT_BMP);
          path = oldDesktop + "\\" + name;
          break;
      }
      stacks.push_back(stackWith(path, 0));
    }
    TempFolder::writeFile(std::string(app.archivePath), archiveWith(stacks, {}));
    // Taken after all files are in place and before the first start. Both starts must leave both
    // folders as they are now, whatever the paths in the archive say.
    const auto pages = filesIn(std::string(app.desktopFolder), "img*.xxx");
    const auto oldPages = filesIn(oldDesktop, "img*.xxx");
    for (int start = 0; start < 2; ++start) {
      boxes.clear();
      EXPECT_TRUE(run(true)) << c.what;
      EXPECT_EQ(boxes.size(), c.boxes[start]) << c.what << ", start " << start;
      EXPECT_EQ(filesIn(std::string(app.desktopFolder), "img*.xxx"), pages) << c.what << ", start " << start;
      EXPECT_EQ(filesIn(oldDesktop, "img*.xxx"), oldPages) << c.what << ", start " << start;
    }
    // A moved desktop is the program's own again, in its Desktop folder.
    if (c.spelling == kMoved || c.spelling == kFlippedFolder) {
      int i = 0;
      for (POSITION pos = doc->desktop.GetHeadPosition(); pos;) {
        const CImage* page = static_cast<CImageGroup*>(doc->desktop.GetNext(pos))->GetFirstPage();
        const std::string name = "img0000" + std::to_string(++i) + ".xxx";
        EXPECT_EQ(page->linked, 0) << c.what;
        // Compared as paths and not as text, because the program folder may be in its short form
        // on one side and in its long form on the other.
        EXPECT_TRUE(CKivApp::SamePath(page->path, desktopFile(name.c_str()).c_str())) << c.what << " " << page->path;
      }
    }
  }
}

// A desktop file whose pages are in doubt is kept as it was read whatever
// older copies lie beside it: in the next free name, which the message
// names; a copy that already holds it as it is serves.
TEST_F(DesktopSafety, DesktopFileWithPagesInDoubtIsKeptBesideAnOlderCopy) {
  const std::string page = std::string(importPage("ONE.BMP")->GetFirstPage()->path);
  ASSERT_TRUE(doc->SaveModified());
  doc.reset();
  const Bytes older = {'o', 'l', 'd'};
  // The usual name is taken by a copy with other bytes. It may be the last trace of an earlier
  // desktop, so it must not be overwritten.
  TempFolder::writeFile(desktopFile("_DESKTOP.BAK"), older);
  DeleteFileA(page.c_str());
  const Bytes read = archive();
  boxes.clear();
  doc = std::make_unique<CKivDoc>();
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  EXPECT_EQ(boxes, std::vector<std::string>{"The file of 1 image of the desktop was not found." +
                                            keptAs("_DESKTOP.B01")});
  EXPECT_EQ(TempFolder::readFile(desktopFile("_DESKTOP.B01")), read);
  EXPECT_EQ(TempFolder::readFile(desktopFile("_DESKTOP.BAK")), older);
  // Read again as it is, the file is named where it is already kept.
  boxes.clear();
  // The document before it is dropped without a save, so the archive still has the bytes it had.
  // The copy in _DESKTOP.B01 already holds them and is named again instead of making a second one.
  doc = std::make_unique<CKivDoc>();
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  EXPECT_EQ(boxes, std::vector<std::string>{"The file of 1 image of the desktop was not found." +
                                            keptAs("_DESKTOP.B01")});
  EXPECT_FALSE(TempFolder::exists(desktopFile("_DESKTOP.B02")));
  // A copy with the same bytes past the first free name is found there too.
  DeleteFileA(desktopFile("_DESKTOP.B01").c_str());
  for (const char* other : {"_DESKTOP.B01", "_DESKTOP.B02"}) TempFolder::writeFile(desktopFile(other), older);
  // The same bytes lie behind a free name, _DESKTOP.B03. All names have to be compared before a
  // free one is used, or a further copy would be made at each start.
  TempFolder::writeFile(desktopFile("_DESKTOP.B05"), read);
  boxes.clear();
  doc = std::make_unique<CKivDoc>();
  ASSERT_TRUE(doc->OnOpenDocument(app.archivePath));
  EXPECT_EQ(boxes, std::vector<std::string>{"The file of 1 image of the desktop was not found." +
                                            keptAs("_DESKTOP.B05")});
  EXPECT_FALSE(TempFolder::exists(desktopFile("_DESKTOP.B03")));
}

TEST_F(DesktopSafety, CopyOfADamagedArchiveIsOnTheDiskBeforeTheArchiveIsWritten) {
  importPage("ONE.BMP");
  doc.reset();
  Bytes damaged = archive();
  damaged.resize(damaged.size() / 2);
  TempFolder::writeFile(std::string(app.archivePath), damaged);
  // Created before the run, so that it records the flushes and moves of both the load and the
  // close. The positions in its list are compared as points in time.
  FlushLog log;
  EXPECT_TRUE(run(false));
  EXPECT_EQ(TempFolder::readFile(desktopFile("_DESKTOP.BAK")), damaged);
  // Written under a name of its own, flushed whole, moved into place through
  // the cache: all before the archive is replaced.
  const std::string copy = desktopFile("_DESKTOP.BAK");
  const int flushed = log.lastFlushOf(copy), moved = log.lastMoveOf(copy);
  ASSERT_GE(flushed, 0);
  // The flush covers the whole copy, so it came after the last byte was written and not in
  // between.
  EXPECT_EQ(log.flushedLength(copy), damaged.size());
  ASSERT_GT(moved, flushed);
  EXPECT_TRUE(log.entries[moved].writeThrough);
  EXPECT_GT(log.lastMoveOf(std::string(app.archivePath)), moved);
  // No temporary file is left behind.
  EXPECT_TRUE(filesIn(std::string(app.desktopFolder), "*.tmp").empty());
}

TEST_F(DesktopSafety, DamagedArchiveMessagesNameTheCopyOrSayWhatToDo) {
  const std::string page = desktopFile("img00001.xxx");
  writeImage(page, 20, 20, IMAGE_FORMAT_BMP);
  const Bytes pageBytes = TempFolder::readFile(page);
  const Bytes damaged = {1, 0};
  TempFolder::writeFile(std::string(app.archivePath), damaged);
  // A hundred damaged starts took every name a copy can have.
  TempFolder::writeFile(desktopFile("_DESKTOP.BAK"), {'o'});
  // _DESKTOP.BAK and the numbers 01 to 99 make a hundred names, all with other bytes than the
  // damaged archive, so neither a free name nor a matching copy is left.
  for (int k = 1; k < 100; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "_DESKTOP.B%02d", k);
    TempFolder::writeFile(desktopFile(name), {'o'});
  }
  const std::string full =
      "Could not load the desktop. An empty desktop will be opened. No copy of the desktop file can be kept: the "
      "Desktop folder " + longPathOf(std::string(app.desktopFolder)) +
      " already holds the copies _DESKTOP.BAK and _DESKTOP.B01 to _DESKTOP.B99. The desktop file stays as it is, and "
      "changes to the desktop will not be saved. Close the program, move those copies out of the Desktop folder and "
      "start the program again.";
  for (int start = 0; start < 2; ++start) {
    boxes.clear();
    EXPECT_TRUE(run(false));
    EXPECT_EQ(boxes, std::vector<std::string>{full}) << start;
    // Without a copy the damaged archive is the only record of the pages, so the close leaves it
    // as it is, at the second start as at the first.
    EXPECT_EQ(archive(), damaged) << start;
    EXPECT_EQ(TempFolder::readFile(page), pageBytes) << start;
  }
  // With one name free again the copy is kept there, and the message says where.
  DeleteFileA(desktopFile("_DESKTOP.B42").c_str());
  boxes.clear();
  EXPECT_TRUE(run(false));
  EXPECT_EQ(boxes, std::vector<std::string>{"Could not load the desktop. An empty desktop will be opened." +
                                            keptAs("_DESKTOP.B42")});
  EXPECT_EQ(TempFolder::readFile(desktopFile("_DESKTOP.B42")), damaged);
  EXPECT_EQ(TempFolder::readFile(page), pageBytes);
}

}  // namespace
