// Document, view and frame through a single-document template: the order
// things are made in, command routing with update handlers, closing with
// a question, and saving that never leaves a half-written file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ClassLib.h"
#include "DocView.h"
#include "TempFolder.h"

namespace {

// One id ties three parties together: the menu holds it, the view runs it and the document decides
// whether it is enabled.
constexpr UINT kTestCommand = 33001;

// Global because the template creates document, frame and view itself, leaving no chance to hand
// them a log. SetUp empties it before each test.
std::vector<std::string> events;

// Holds a list of numbers as its contents, logs its life in events, and can be told to grey a
// command or to fail partway through a save.
class TestDoc : public CDocument {
  DECLARE_DYNCREATE(TestDoc)

 public:
  TestDoc() { events.push_back("document"); }
  ~TestDoc() override { events.push_back("~document"); }
  // Logged before the base call, which empties the document, so "new" comes ahead of "delete
  // contents".
  BOOL OnNewDocument() override {
    events.push_back("new");
    return CDocument::OnNewDocument();
  }
  // Loading appends to values, so this must empty them fully; otherwise a second load would add to
  // the first, and a failed one would leave its partial result.
  void DeleteContents() override {
    events.push_back("delete contents");
    values.clear();
  }
  // The file is a 4-byte count followed by 4 bytes a value, so three values take 16 bytes. Both
  // branches must keep the same order and types.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << static_cast<DWORD>(values.size());
      for (size_t i = 0; i < values.size(); ++i) {
        // Far enough into the file that the archive has written to it.
        if (failAfter >= 0 && static_cast<int>(i) == failAfter) AfxThrowArchiveException(CArchiveException::generic);
        ar << values[i];
      }
    } else {
      // If the file ends before count values have been read, the extraction throws and the values
      // read so far stay until DeleteContents runs.
      DWORD count = 0;
      ar >> count;
      for (DWORD i = 0; i < count; ++i) {
        LONG v = 0;
        ar >> v;
        values.push_back(v);
      }
    }
  }
  std::vector<LONG> values;
  // Index of the value before which storing throws; -1 lets the save run through.
  int failAfter = -1;
  bool greyed = false;

 protected:
  void OnUpdateTestCommand(CCmdUI* ui) { ui->Enable(!greyed); }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
  ON_UPDATE_COMMAND_UI(kTestCommand, OnUpdateTestCommand)
END_MESSAGE_MAP()

class TestView : public CView {
  DECLARE_DYNCREATE(TestView)

 public:
  TestView() { events.push_back("view"); }
  void OnInitialUpdate() override {
    events.push_back("initial update");
    CView::OnInitialUpdate();
  }
  // Keeps the hints in order of arrival, so the last entry belongs to the latest update.
  void OnUpdate(CView* sender, LPARAM hint, CObject*) override {
    hints.push_back(hint);
    (void)sender;
  }
  void OnDraw(CDC*) override {}
  std::vector<LPARAM> hints;
  int commandsRun = 0;

 protected:
  void OnTestCommand() { ++commandsRun; }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
  ON_COMMAND(kTestCommand, OnTestCommand)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
  DECLARE_DYNCREATE(TestFrame)

 public:
  TestFrame() { events.push_back("frame"); }
  // Only logs and does not call the base class, so the frame is not shown on the desktop.
  void ActivateFrame(int) override { events.push_back("show"); }

 protected:
  // Logged before the base handler, so that whatever is made during creation, such as the view,
  // comes later in the list.
  int OnCreate(LPCREATESTRUCTA cs) {
    events.push_back("frame created");
    return CFrameWnd::OnCreate(cs);
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

class DocView : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    app = std::make_unique<CWinApp>("DocViewTest");
    app->AddDocTemplate(new CSingleDocTemplate(0, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView)));
    // The lambda reads answer when a box comes up, so a test can change its reply between two
    // closes.
    previousBox = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
  }
  // The order matters: IDNO is set first so a modified document cannot hold things up, the
  // document is looked up through app and so goes before it, and the handler stays until nothing
  // is left that could raise a box. Draining the queue keeps leftover messages, a WM_QUIT among
  // them, out of the next test.
  void TearDown() override {
    if (app->m_pMainWnd) {
      answer = IDNO;
      app->m_pMainWnd->DestroyWindow();
    }
    if (CDocument* doc = document()) delete doc;
    app.reset();
    SetMessageBoxHandler(previousBox);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Null when no document is open. The casts hold because SetUp registers just this one template
  // with these classes.
  TestDoc* document() const {
    auto* single = static_cast<CSingleDocTemplate*>(app->GetDocTemplate());
    return static_cast<TestDoc*>(single->GetOnlyDocument());
  }
  CFrameWnd* frame() const { return static_cast<CFrameWnd*>(app->m_pMainWnd); }
  // Needs an open frame, since frame() is null without a main window.
  TestView* view() const { return static_cast<TestView*>(frame()->GetActiveView()); }

  std::unique_ptr<CWinApp> app;
  std::vector<std::string> boxes;
  // By default a question is answered with a veto, so a test that wants a close to go through has
  // to say so.
  int answer = IDCANCEL;
  MessageBoxHandler previousBox;
};

TEST_F(DocView, NewDocumentMakesDocumentFrameViewThenUpdatesAndShows) {
  app->OnFileNew();
  EXPECT_EQ(events, (std::vector<std::string>{"document", "frame", "frame created", "view", "new", "delete contents",
                                              "initial update", "show"}));
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->GetActiveDocument(), document());
  EXPECT_EQ(view()->GetDocument(), document());
  EXPECT_EQ(view()->GetParentFrame(), frame());
}

TEST_F(DocView, FailedOpenLeavesAnEmptyDocumentInTheSameFrame) {
  TempFolder folder;
  app->OnFileNew();
  document()->values = {1, 2};
  CFrameWnd* first = frame();
  // The first four bytes are a little-endian count of 9, but only one byte follows, so the load
  // runs out inside the first value.
  TempFolder::writeFile(folder.file("bad.dat"), {9, 0, 0, 0, 1});
  events.clear();
  EXPECT_EQ(app->OpenDocumentFile(folder.file("bad.dat").c_str()), nullptr);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(frame(), first);
  EXPECT_TRUE(document()->values.empty());
  // Emptied before the load and again after it failed.
  EXPECT_EQ(std::count(events.begin(), events.end(), "delete contents"), 2);
}

TEST_F(DocView, UpdateHandlerOfTheDocumentGreysTheViewsCommand) {
  app->OnFileNew();
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kTestCommand, "Test");
  document()->greyed = true;
  // Opening a popup is the moment when the frame asks the update handlers about each item, so the
  // message is sent here without showing the menu.
  frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.m_hMenu), 0);
  EXPECT_TRUE(menu.GetMenuState(kTestCommand, MF_BYCOMMAND) & MF_GRAYED);
  // Sent past the menu, yet the view must not run it: the document's update handler also counts
  // when the command itself arrives.
  frame()->SendMessage(WM_COMMAND, kTestCommand);
  EXPECT_EQ(view()->commandsRun, 0);
  document()->greyed = false;
  frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.m_hMenu), 0);
  EXPECT_FALSE(menu.GetMenuState(kTestCommand, MF_BYCOMMAND) & MF_GRAYED);
  frame()->SendMessage(WM_COMMAND, kTestCommand);
  EXPECT_EQ(view()->commandsRun, 1);
  document()->UpdateAllViews(nullptr, 5);
  EXPECT_EQ(view()->hints.back(), 5);
}

TEST_F(DocView, CloseAsksAndAVetoKeepsEverything) {
  app->OnFileNew();
  document()->SetModifiedFlag();
  // Saved because frame() gives null once the main window is closed.
  HWND window = frame()->m_hWnd;
  answer = IDCANCEL;
  frame()->SendMessage(WM_CLOSE);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(IsWindow(window));
  ASSERT_NE(document(), nullptr);
  // FALSE tells the system that the session may not end, the same veto by another road.
  EXPECT_FALSE(frame()->SendMessage(WM_QUERYENDSESSION));
  EXPECT_TRUE(IsWindow(window));
  answer = IDNO;
  frame()->SendMessage(WM_CLOSE);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(document(), nullptr);
  EXPECT_EQ(events.back(), "~document");
}

TEST_F(DocView, SaveThatThrowsHalfwayLeavesTheOldFile) {
  TempFolder folder;
  const std::string path = folder.file("values.dat");
  app->OnFileNew();
  document()->values = {1, 2, 3};
  ASSERT_TRUE(document()->OnSaveDocument(path.c_str()));
  const std::vector<unsigned char> saved = TempFolder::readFile(path);
  document()->values.assign(5000, 7);
  // By then 4 + 4000 * 4 = 16004 bytes have gone into the archive, so the failure comes in the
  // middle of real output.
  document()->failAfter = 4000;
  EXPECT_FALSE(document()->OnSaveDocument(path.c_str()));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(TempFolder::readFile(path), saved);
  // Nothing else was left beside it.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(folder.file("*").c_str(), &found);
  int files = 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  EXPECT_EQ(files, 1);
  document()->failAfter = -1;
  // The failed save must not spoil the document: it saves again and loads again. 5000 and not
  // 10000 values show that the load emptied it first.
  ASSERT_TRUE(document()->OnSaveDocument(path.c_str()));
  ASSERT_TRUE(document()->OnOpenDocument(path.c_str()));
  EXPECT_EQ(document()->values.size(), 5000u);
}

class RecordingLine : public CCommandLineInfo {
 public:
  // Does not call the base class, so parameters are only listed and not interpreted.
  void ParseParam(const char* text, BOOL isFlag, BOOL isLast) override {
    seen.push_back(std::string(isFlag ? "flag:" : "") + text + (isLast ? " (last)" : ""));
  }
  std::vector<std::string> seen;
};

TEST(CommandLine, SplitsQuotedParametersAndMarksFlags) {
  RecordingLine line;
  AfxParseCommandLine("/fax \"C:\\my files\\a b.tif\" -Desktop plain", line);
  EXPECT_EQ(line.seen, (std::vector<std::string>{"flag:fax", "C:\\my files\\a b.tif", "flag:Desktop", "plain (last)"}));
  CCommandLineInfo standard;
  // The unknown flag is passed over, the first plain parameter becomes the file name, and the
  // second does not replace it.
  AfxParseCommandLine("/x first second", standard);
  EXPECT_EQ(std::string(standard.m_strFileName), "first");
  EXPECT_EQ(standard.m_nShellCommand, CCommandLineInfo::FileOpen);
}

}  // namespace
