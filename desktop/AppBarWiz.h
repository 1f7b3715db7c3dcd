// "Application Bar Setup": a four-page wizard that adds an application
// link to the bar (one of the known programs or a user-defined one),
// changes a link's program, kind, name, format and hint, or removes it.
// It writes the profile's application list directly.
#pragma once
#include "ClassLib.h"
#include "Controls.h"
#include "DataExchange.h"
#include "PropertySheet.h"

class CAppBarWiz;

class CAppBarWizPage1 : public CPropertyPage {
  DECLARE_DYNAMIC(CAppBarWizPage1)

 public:
  CAppBarWizPage1();
  BOOL OnSetActive() override;
};

class CAppBarWizPage2 : public CPropertyPage {
  DECLARE_DYNAMIC(CAppBarWizPage2)

 public:
  CAppBarWizPage2();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  // Fields, in this order.
  int choice;  // 0 add, 1 modify, -1 not yet chosen
  CListBox availableList;
  CListBox barList;

 protected:
  void OnAdd();
  void OnModify();
  void OnAvailableChange();
  void OnBarChange();
  DECLARE_MESSAGE_MAP()

 private:
  void setChoice(int value);
};

class CAppBarWizPage3 : public CPropertyPage {
  DECLARE_DYNAMIC(CAppBarWizPage3)

 public:
  CAppBarWizPage3();
  ~CAppBarWizPage3() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  // Fields, in this order.
  int kindChoice;  // 0 image, 1 text, 2 advanced
  CString executable;
  CButton removeButton;
  CStatic iconView;

 protected:
  void OnExecutableChange();
  void OnBrowse();
  void OnRemove();
  DECLARE_MESSAGE_MAP()

 private:
  void updateIcon();
  HICON shownIcon = nullptr;
};

class CAppBarWizPage4 : public CPropertyPage {
  DECLARE_DYNAMIC(CAppBarWizPage4)

 public:
  CAppBarWizPage4();
  ~CAppBarWizPage4() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;

  // Fields, in this order.
  CEdit nameEdit;
  CString appName;
  CStatic iconView;
  CListBox formatList;
  CString hint;

 private:
  void fillFormats();
  HICON shownIcon = nullptr;
};

class CAppBarWiz : public CPropertySheet {
  DECLARE_DYNAMIC(CAppBarWiz)

 public:
  explicit CAppBarWiz(CWnd* parent = nullptr);

  // A name the list can take for a new link: not one of the program's
  // own profile sections, and nothing that would not read back.
  static BOOL IsUsableName(const char* name);

  // Fields after the base, in this order.
  CAppBarWizPage1 page1;
  CAppBarWizPage2 page2;
  CAppBarWizPage3 page3;
  CAppBarWizPage4 page4;
  int adding;
  int userDefined;
  CString name;
  CString executable;
  int kind;  // 1 image, 2 text, 3 advanced
  int formatId;
  CString statusText;
};
