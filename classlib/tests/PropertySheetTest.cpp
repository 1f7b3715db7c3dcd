// Wizards over the common controls' property sheet: the pages' answers
// decide where Back, Next and Finish lead and what DoModal gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ClassLib.h"
#include "DataExchange.h"
#include "PropertySheet.h"
#include "ScreenShot.h"
#include "TestWindows.h"

namespace {

// The page that can refuse to be left: its Next handler reads the name from the control and stays
// while it is empty.
class NamePage : public CPropertyPage {
 public:
  NamePage() : CPropertyPage(IDD_TEST_PAGE1) {}
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, IDC_TEST_NAME, name); }
  BOOL OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
  }
  // Next only with a name.
  LRESULT OnWizardNext() override {
    // Runs DoDataExchange to bring the control's text into name; without it the test below would
    // judge the text of the previous exchange.
    UpdateData(TRUE);
    ++nextAsked;
    // -1 keeps the wizard on this page, 0 lets it go on. The count above has risen in both cases.
    return name.IsEmpty() ? -1 : 0;
  }
  CString name;
  int nextAsked = 0;
};

class LastPage : public CPropertyPage {
 public:
  LastPage() : CPropertyPage(IDD_TEST_PAGE2) {}
  BOOL OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnWizardFinish() override {
    ++finishAsked;
    // FALSE keeps the sheet open, so Finish can be pressed again; finishAsked counts the refusals
    // too.
    return allowFinish;
  }
  bool allowFinish = false;
  int finishAsked = 0;
};

using Step = std::function<void(HWND sheet)>;

class Wizard : public ::testing::Test {
 protected:
  Wizard() : sheet(IDS_TEST_SHEET) {
    sheet.AddPage(&first);
    sheet.AddPage(&last);
    sheet.SetWizardMode();
  }
  // Runs the wizard, one step per timer tick.
  INT_PTR run(std::vector<Step> steps) {
    // The timer callback is a plain function pointer and can capture nothing, so the run's state
    // is static. Two runs must not overlap.
    static CPropertySheet* running;
    static std::vector<Step>* pending;
    static size_t next;
    running = &sheet;
    pending = &steps;
    next = 0;
    // A timer without a window: its ticks are dispatched by the message loop inside DoModal.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
      // Ticks before the sheet has its window are skipped. The index moves on before the step
      // runs, so a tick arriving inside a step cannot start it again.
      if (running->m_hWnd && next < pending->size()) (*pending)[next++](running->m_hWnd);
    });
    const INT_PTR result = sheet.DoModal();
    KillTimer(nullptr, timer);
    // Fails if the sheet closed before its last step had run.
    EXPECT_EQ(next, steps.size());
    return result;
  }
  // Posted, so the step returns first and the sheet acts afterwards; what a press did is checked
  // in the next step.
  static void press(HWND window, int button) { PostMessageA(window, PSM_PRESSBUTTON, button, 0); }
  HWND page(HWND window) const { return reinterpret_cast<HWND>(SendMessageA(window, PSM_GETCURRENTPAGEHWND, 0, 0)); }

  CPropertySheet sheet;
  NamePage first;
  LastPage last;
};

TEST_F(Wizard, PagesDecideNextAndFinish) {
  const INT_PTR result = run({
      [&](HWND) { EXPECT_EQ(sheet.GetActivePage(), &first); },
      [&](HWND w) { press(w, PSBTN_NEXT); },
      [&](HWND w) {
        EXPECT_EQ(first.nextAsked, 1);
        EXPECT_EQ(sheet.GetActivePage(), &first);
        // This changes the control alone; name follows when Next is asked for the second time.
        SetDlgItemTextA(page(w), IDC_TEST_NAME, "Kestrel");
        press(w, PSBTN_NEXT);
      },
      [&](HWND w) {
        EXPECT_EQ(sheet.GetActivePage(), &last);
        EXPECT_EQ(first.name, "Kestrel");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, ID_WIZFINISH)));
        press(w, PSBTN_FINISH);
      },
      [&](HWND w) {
        EXPECT_EQ(last.finishAsked, 1);
        // The first Finish was refused and the sheet is still up; the second one is let through,
        // which makes two questions in all.
        last.allowFinish = true;
        press(w, PSBTN_FINISH);
      },
  });
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(last.finishAsked, 2);
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  EXPECT_EQ(first.m_hWnd, nullptr);
}

TEST_F(Wizard, CancelOrAPageEndingItAsFinish) {
  EXPECT_EQ(run({[&](HWND w) { press(w, PSBTN_CANCEL); }}), IDCANCEL);
  // A page may end the wizard as Finish; the last page is not asked.
  EXPECT_EQ(run({[&](HWND) { first.GetSheet()->EndDialog(ID_WIZFINISH); }}), ID_WIZFINISH);
  EXPECT_EQ(last.finishAsked, 0);
  // A sheet without pages cannot be shown and gives -1 at once.
  CPropertySheet empty(IDS_TEST_SHEET);
  EXPECT_EQ(empty.DoModal(), -1);
}

}  // namespace
