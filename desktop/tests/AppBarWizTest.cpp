// The application bar set-up wizard, run modally in the test's process and
// driven page by page through its controls, the way a user would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppBarWiz.h"
#include "AppLinkIds.h"
#include "KivAppTest.h"
#include "OcrEngine.h"
#include "ScreenShot.h"

namespace {

constexpr int kBackButton = ID_WIZBACK;
constexpr int kNextButton = ID_WIZNEXT;
constexpr int kFinishButton = ID_WIZFINISH;

// Cuts the test program's own path after its last backslash and appends the name: C:\t\a.exe with
// LinkProbe.exe gives C:\t\LinkProbe.exe.
std::string besideTest(const char* name) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.rfind('\\') + 1) + name;
}

// One user action on the running wizard: sheet and current page in.
using Step = std::function<void(HWND sheet, HWND page)>;

// Each test starts from a profile with two links to the same probe program: Probe, which is on the
// bar, and Pad, which is only known. A test builds a list of steps, hands it to run, and then
// checks what the wizard wrote to the profile.
class AppBarWizard : public KivAppTest {
 protected:
  void SetUp() override {
    KivAppTest::SetUp();
    probe = besideTest("LinkProbe.exe");
    write("Applications", "Probe", "1");
    write("Probe", "Executable", probe);
    // 1004 makes Probe an image link; the wizard shows it as the TIFF row.
    write("Probe", "FormatID", "1004");
    write("Probe", "StatusText", "Send to the probe");
    // The value 0 keeps Pad off the bar, so the wizard offers it under the available programs. It
    // has a Format but no FormatID, which the wizard writes on Finish.
    write("Applications", "Pad", "0");
    write("Pad", "Executable", probe);
    write("Pad", "Format", "TXT");
    // The converters the engine reports, as it does when it starts.
    for (TextFormatEntry& row : textFormatTable)
      row.engineId = row.code == kTextFormatRtf ? 7 : row.code == kTextFormatAscii ? 3 : row.code == 11 ? 4 : -1;
  }
  void TearDown() override {
    // The table outlives the fixture: rows left with an engine id would offer their formats to the
    // next test as well.
    for (TextFormatEntry& row : textFormatTable) row.engineId = -1;
    KivAppTest::TearDown();
  }

  void write(const char* section, const char* key, const std::string& value) const {
    WritePrivateProfileStringA(section, key, value.c_str(), profile.c_str());
  }
  // An absent key reads as "?", which tells it from a key with an empty value.
  std::string read(const char* section, const char* key) const {
    char value[256];
    GetPrivateProfileStringA(section, key, "?", value, sizeof value, profile.c_str());
    return value;
  }

  // Runs the wizard with the steps taken one after the other, each once
  // the wizard has settled; the result of DoModal.
  INT_PTR run(std::vector<Step> steps) {
    CAppBarWiz wizard;
    // The timer callback can capture nothing, so it reaches the wizard and the steps through
    // statics. They are set anew on each call, as one test may run the wizard twice.
    static CAppBarWiz* running;
    static std::vector<Step>* pending;
    static size_t next;
    running = &wizard;
    pending = &steps;
    next = 0;
    // A timer without a window is served by the message loop inside DoModal, so the steps run
    // while the wizard is up. Timer messages come only when nothing else is queued: a button press
    // posted by one step is handled before the next step starts.
    const UINT_PTR timer = SetTimer(nullptr, 0, 40, [](HWND, UINT, UINT_PTR, DWORD) {
      // A step that pumps messages (a screenshot) is not overtaken.
      static bool busy = false;
      // Ticks that come before the sheet has its window, or after the last step, do nothing.
      if (busy || !running || !running->m_hWnd || next >= pending->size()) return;
      busy = true;
      HWND sheet = running->m_hWnd;
      // The page is asked for at each step, since the step before may have turned to another one.
      HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      (*pending)[next++](sheet, page);
      busy = false;
    });
    const INT_PTR result = wizard.DoModal();
    // The timer has to stop before this method returns, because the statics point at its locals.
    KillTimer(nullptr, timer);
    running = nullptr;
    // A wizard that ends early would otherwise skip the checks in the remaining steps without a
    // failure.
    EXPECT_EQ(next, steps.size()) << "steps left when the wizard ended";
    return result;
  }

  // Visibility counts too, because a wizard can hide a button that does not apply to a page
  // instead of greying it.
  static bool enabled(HWND sheet, int button) {
    HWND control = GetDlgItem(sheet, button);
    return control && IsWindowVisible(control) && IsWindowEnabled(control);
  }
  // The press is posted, not sent, so the step has returned before the page changes or the wizard
  // ends.
  static void press(HWND sheet, int button) {
    ASSERT_TRUE(enabled(sheet, button)) << button;
    PostMessageA(sheet, PSM_PRESSBUTTON,
                 button == kBackButton ? PSBTN_BACK : button == kNextButton ? PSBTN_NEXT : PSBTN_FINISH, 0);
  }
  static void pick(HWND page, int listId, const char* text) {
    HWND list = GetDlgItem(page, listId);
    const LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_NE(index, LB_ERR) << text;
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // LB_SETCURSEL does not notify the parent, so the notification a user's click would cause is
    // sent by hand; without it the page would not learn of the choice.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  // Returns the entries in the order the list shows them, so comparing the result checks the
  // sorting as well.
  static std::vector<std::string> items(HWND page, int listId) {
    HWND list = GetDlgItem(page, listId);
    std::vector<std::string> out;
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[256] = "";
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  }
  static std::string text(HWND page, int id) {
    char value[512] = "";
    GetDlgItemTextA(page, id, value, sizeof value);
    return value;
  }
  static void shoot(HWND sheet, const char* name) {
    SetWindowPos(sheet, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The condition never holds, so this pumps messages for the full 150 ms and lets pending
    // painting finish before the second redraw and the shot. Timer ticks that arrive meanwhile are
    // turned away by run's busy flag.
    pumpUntil([] { return false; }, 150);
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    saveWindowShot(sheet, screenshotPath(name));
  }

  // The wizard's first steps for the listed program "Pad", which comes up as a
  // text link, made a link of the kind whose button is given.
  static std::vector<Step> padLinkOfKind(int kindButton) {
    // The last of these steps presses Next on the page of kinds, so a step the caller appends
    // starts on the page of formats.
    return {
        [](HWND sheet, HWND) { press(sheet, kNextButton); },
        [](HWND sheet, HWND page) {
          pick(page, IDC_WIZ_AVAILABLE, "Pad");
          press(sheet, kNextButton);
        },
        [kindButton](HWND sheet, HWND page) {
          // Pad's Format of TXT has already selected the text kind; only another kind needs a
          // click.
          EXPECT_EQ(IsDlgButtonChecked(page, IDC_WIZ_KIND_TEXT), BST_CHECKED);
          if (kindButton != IDC_WIZ_KIND_TEXT) SendDlgItemMessageA(page, kindButton, BM_CLICK, 0, 0);
          press(sheet, kNextButton);
        },
    };
  }

  // Steps from page 1 to page 4 for a new user-defined text link.
  std::vector<Step> toUserDefinedTextLink(bool shots) {
    // The steps run after this method has returned, so they hold copies of shots and of the
    // fixture's pointer, not references to locals.
    return {
        [=](HWND sheet, HWND) {
          EXPECT_TRUE(enabled(sheet, kNextButton));
          EXPECT_FALSE(enabled(sheet, kBackButton));
          if (shots) shoot(sheet, "appbar-wizard-1.bmp");
          press(sheet, kNextButton);
        },
        [=](HWND sheet, HWND page) {
          // The lists are compared only in the run with shots: the test of refused names adds an
          // entry of its own, which would change them.
          if (shots) {
            EXPECT_EQ(items(page, IDC_WIZ_AVAILABLE), (std::vector<std::string>{"Pad", "[User Defined]"}));
            EXPECT_EQ(items(page, IDC_WIZ_BAR_LIST), std::vector<std::string>{"Probe"});
          }
          // With nothing selected there is no program to go on with, so Next stays off until the
          // pick.
          EXPECT_FALSE(enabled(sheet, kNextButton));
          EXPECT_TRUE(enabled(sheet, kBackButton));
          pick(page, IDC_WIZ_AVAILABLE, "[User Defined]");
          EXPECT_EQ(IsDlgButtonChecked(page, IDC_WIZ_ADD), BST_CHECKED);
          if (shots) shoot(sheet, "appbar-wizard-2.bmp");
          press(sheet, kNextButton);
        },
        [=](HWND sheet, HWND page) {
          EXPECT_EQ(text(page, IDC_WIZ_EXECUTABLE), "");
          EXPECT_FALSE(enabled(sheet, kNextButton));
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_WIZ_REMOVE)));
          // A new link starts as an image link, which is why the text kind is clicked further
          // down.
          EXPECT_EQ(IsDlgButtonChecked(page, IDC_WIZ_KIND_IMAGE), BST_CHECKED);
          SetDlgItemTextA(page, IDC_WIZ_EXECUTABLE, probe.c_str());
          EXPECT_TRUE(enabled(sheet, kNextButton));
          EXPECT_NE(SendDlgItemMessageA(page, IDC_WIZ_ICON3, STM_GETICON, 0, 0), 0);
          SendDlgItemMessageA(page, IDC_WIZ_KIND_TEXT, BM_CLICK, 0, 0);
          if (shots) shoot(sheet, "appbar-wizard-3.bmp");
          press(sheet, kNextButton);
        },
    };
  }

  std::string probe;
};

// The first Finish, with an empty name, must bring up a message and leave the wizard open; the
// second, with a name, writes the link.
TEST_F(AppBarWizard, UserDefinedTextLinkIsWrittenAfterANameIsGiven) {
  auto steps = toUserDefinedTextLink(true);
  steps.push_back([&](HWND sheet, HWND page) {
    EXPECT_TRUE(enabled(sheet, kFinishButton));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_WIZ_NAME)));
    // The proposed name is the program's file name in title case without its extension:
    // LinkProbe.exe becomes Linkprobe.
    EXPECT_EQ(text(page, IDC_WIZ_NAME), "Linkprobe");
    EXPECT_EQ(text(page, IDC_WIZ_HINT), "Drag & Drop here to process the images with Linkprobe");
    // Only the formats the engine writes, the ones Save OCR Text As offers.
    EXPECT_EQ(items(page, IDC_WIZ_FORMATS),
              (std::vector<std::string>{"Rich Text Format (*.rtf)", "Text (*.txt)", "Text [ANSI] (*.txt)"}));
    // Nothing chosen before: the first format in sorted order.
    EXPECT_EQ(SendDlgItemMessageA(page, IDC_WIZ_FORMATS, LB_GETCURSEL, 0, 0), 0);
    // This choice becomes FormatID 2 in the profile. Clearing the name prepares the refusal that
    // the next step looks for.
    pick(page, IDC_WIZ_FORMATS, "Rich Text Format (*.rtf)");
    SetDlgItemTextA(page, IDC_WIZ_NAME, "");
    shoot(sheet, "appbar-wizard-4.bmp");
    press(sheet, kFinishButton);
  });
  steps.push_back([&](HWND sheet, HWND page) {
    ASSERT_EQ(boxes, std::vector<std::string>{"Application name is empty."});
    SetDlgItemTextA(page, IDC_WIZ_NAME, "OCR Pad");
    press(sheet, kFinishButton);
  });
  EXPECT_EQ(run(steps), ID_WIZFINISH);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(read("Applications", "OCR Pad"), "1");
  EXPECT_EQ(read("OCR Pad", "Executable"), probe);
  EXPECT_EQ(read("OCR Pad", "FormatID"), "2");
  // The folder number follows the kind of link: 1 for the image link, 2 for text links and 3 for
  // the advanced link in these tests.
  EXPECT_EQ(read("OCR Pad", "Folder"), "2");
  EXPECT_EQ(read("OCR Pad", "AcceptsGroups"), "1");
  EXPECT_EQ(read("OCR Pad", "SaveAsFirst"), "0");
  EXPECT_EQ(read("OCR Pad", "Modified"), "1");
  EXPECT_EQ(read("OCR Pad", "TipText"), "OCR Pad");
  // The tip follows the new name, but the status text keeps the hint made from the program's name.
  EXPECT_EQ(read("OCR Pad", "StatusText"), "Drag & Drop here to process the images with Linkprobe");
  EXPECT_EQ(read("OCR Pad", "MinResolution"), "?");
  EXPECT_EQ(read("OCR Pad", "LaunchFile"), "?");
}

// Each name takes two steps on the same page: one presses Finish, and the next looks at the box
// once the posted press has been handled.
TEST_F(AppBarWizard, NamesTakenOrOfTheProgramsOwnAreRefused) {
  // A link that is off the bar still holds its name, and case makes no difference: "ocr pad" is
  // refused because of this entry.
  write("Applications", "OCR Pad", "0");
  auto steps = toUserDefinedTextLink(false);
  // The last three would upset the profile's syntax: an equals sign ends a key, a bracket opens a
  // section and a semicolon starts a comment.
  const char* refused[] = {"ocr pad", "Fax", "mainframe", "Toolbar-Bar0", "A=B", "[Pad]", "; note"};
  for (const char* name : refused) {
    steps.push_back([=](HWND sheet, HWND page) {
      boxes.clear();
      SetDlgItemTextA(page, IDC_WIZ_NAME, name);
      press(sheet, kFinishButton);
    });
    steps.push_back([=](HWND, HWND) {
      EXPECT_EQ(boxes, std::vector<std::string>{"Application name already exists."}) << name;
    });
  }
  steps.push_back([](HWND sheet, HWND) { PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); });
  EXPECT_EQ(run(steps), IDCANCEL);
  // A=B is looked up as A, because that is the key it would have left behind.
  for (const char* name : {"Fax", "A", "[Pad]", "; note"}) EXPECT_EQ(read("Applications", name), "?") << name;
  EXPECT_EQ(read("Fax", "Modified"), "?");
  EXPECT_EQ(read("Applications", "OCR Pad"), "0");
}

// Two runs share their opening steps, and the second works on the profile the first one changed;
// that is why FormatID is still 1003 after the removal.
TEST_F(AppBarWizard, ExistingLinkIsChangedOrRemoved) {
  const std::vector<Step> toPage3 = {
      [](HWND sheet, HWND) { press(sheet, kNextButton); },
      [](HWND sheet, HWND page) {
        pick(page, IDC_WIZ_BAR_LIST, "Probe");
        EXPECT_EQ(IsDlgButtonChecked(page, IDC_WIZ_MODIFY), BST_CHECKED);
        // Picking in one list clears the other, so the page never has two programs selected at
        // once.
        EXPECT_EQ(SendDlgItemMessageA(page, IDC_WIZ_AVAILABLE, LB_GETCURSEL, 0, 0), LB_ERR);
        press(sheet, kNextButton);
      },
  };
  // Changed: the program's format is preselected and its name kept.
  std::vector<Step> steps = toPage3;
  steps.push_back([&](HWND sheet, HWND page) {
    EXPECT_EQ(text(page, IDC_WIZ_EXECUTABLE), probe);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_WIZ_REMOVE)));
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_WIZ_KIND_IMAGE), BST_CHECKED);
    press(sheet, kNextButton);
  });
  steps.push_back([&](HWND sheet, HWND page) {
    // The name is also the section the link's settings are stored under, and it is fixed for a
    // link that exists already.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_WIZ_NAME)));
    EXPECT_EQ(text(page, IDC_WIZ_NAME), "Probe");
    EXPECT_EQ(text(page, IDC_WIZ_HINT), "Send to the probe");
    EXPECT_EQ(items(page, IDC_WIZ_FORMATS),
              (std::vector<std::string>{"Bitmap (*.bmp)", "JPEG Files (*.jpg)", "PCX Files (*.pcx)", "TIFF Files (*.tif)"}));
    char selected[64] = "";
    const auto index = SendDlgItemMessageA(page, IDC_WIZ_FORMATS, LB_GETCURSEL, 0, 0);
    SendDlgItemMessageA(page, IDC_WIZ_FORMATS, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(selected));
    // The stored 1004 must come back as the TIFF row; picking JPEG then changes it to 1003.
    EXPECT_STREQ(selected, "TIFF Files (*.tif)");
    pick(page, IDC_WIZ_FORMATS, "JPEG Files (*.jpg)");
    press(sheet, kFinishButton);
  });
  EXPECT_EQ(run(steps), ID_WIZFINISH);
  EXPECT_EQ(read("Probe", "FormatID"), "1003");
  EXPECT_EQ(read("Probe", "AcceptsGroups"), "0");
  EXPECT_EQ(read("Probe", "Folder"), "1");
  EXPECT_EQ(read("Probe", "Modified"), "1");
  EXPECT_EQ(read("Applications", "Probe"), "1");

  // Removed: asked first; No keeps it, Yes takes it off the bar and ends
  // the wizard as Finish.
  steps = toPage3;
  steps.push_back([&](HWND, HWND page) {
    // The answer has to be set before the click: BM_CLICK is sent, so the question comes up and is
    // answered within that call.
    answer = IDNO;
    SendDlgItemMessageA(page, IDC_WIZ_REMOVE, BM_CLICK, 0, 0);
  });
  steps.push_back([&](HWND, HWND page) {
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Are you sure you want to remove the application 'Probe' from the Application bar?"});
    EXPECT_EQ(read("Applications", "Probe"), "1");
    answer = IDYES;
    SendDlgItemMessageA(page, IDC_WIZ_REMOVE, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(run(steps), ID_WIZFINISH);
  // Removing a link only sets its list value to 0; its own section keeps the settings.
  EXPECT_EQ(read("Applications", "Probe"), "0");
  EXPECT_EQ(read("Probe", "FormatID"), "1003");
}

// Without a running engine no text format can be offered; a text link
// changed then keeps the format it has instead of losing it.
TEST_F(AppBarWizard, TextLinkKeepsItsFormatWhileTheEngineIsOff) {
  // This undoes the ids SetUp filled in, so no row has a converter and the list of formats stays
  // empty.
  for (TextFormatEntry& row : textFormatTable) row.engineId = -1;
  std::vector<Step> steps = padLinkOfKind(IDC_WIZ_KIND_TEXT);
  steps.push_back([](HWND sheet, HWND page) {
    EXPECT_EQ(items(page, IDC_WIZ_FORMATS).size(), 0u);
    press(sheet, kFinishButton);
  });
  EXPECT_EQ(run(steps), ID_WIZFINISH);
  // Pad started with Format TXT and no FormatID; Finish writes the matching number even though no
  // format could be chosen.
  EXPECT_EQ(read("Pad", "FormatID"), "1");
  EXPECT_EQ(read("Pad", "Folder"), "2");
}

// An advanced link is written with format -1, and Finish must work without a choice in the greyed,
// empty list.
TEST_F(AppBarWizard, AdvancedLinkTakesNoFormatAndSavesFirst) {
  std::vector<Step> steps = padLinkOfKind(IDC_WIZ_KIND_ADVANCED);
  steps.push_back([](HWND sheet, HWND page) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_WIZ_FORMATS)));
    EXPECT_EQ(items(page, IDC_WIZ_FORMATS).size(), 0u);
    press(sheet, kFinishButton);
  });
  EXPECT_EQ(run(steps), ID_WIZFINISH);
  EXPECT_EQ(read("Applications", "Pad"), "1");
  EXPECT_EQ(read("Pad", "FormatID"), "-1");
  EXPECT_EQ(read("Pad", "Folder"), "3");
  EXPECT_EQ(read("Pad", "AcceptsGroups"), "1");
  EXPECT_EQ(read("Pad", "SaveAsFirst"), "1");
}

}  // namespace
