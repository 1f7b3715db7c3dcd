// The job manager: the scan jobs by title, with buttons to make a new job,
// duplicate the current one and delete it. Choosing a title makes that job
// current; a double click opens the job title dialog.
#pragma once
#include "BubBmpButton.h"
#include "Controls.h"
#include "ToolWindow.h"

class JobWindowOwner;

enum : UINT {
  IDC_JOB_LIST = 211,
  IDC_JOB_NEW = 212,
  IDC_JOB_DUPLICATE = 213,
  IDC_JOB_DELETE = 214,
};

class CJobManagerDlg : public ToolWindow {
 public:
  CJobManagerDlg(CWnd* parent, JobWindowOwner& owner);

  BOOL OnInitDialog() override;

  // The scanner dialog's calls: after a job was added, and after a switch.
  void AddCurrentJobLine() override;
  void SelectCurrentJob() override;

  CListBox& JobList() { return list; }

 protected:
  void OnShowWindow(BOOL show, UINT status);
  void OnSelectionChange();
  void OnDoubleClick();
  void OnNewJob();
  void OnDuplicateJob();
  void OnDeleteJob();
  DECLARE_MESSAGE_MAP()

 private:
  void enableDelete();

  JobWindowOwner& owner;
  CListBox list;
  BubBmpButton newButton;
  BubBmpButton duplicateButton;
  BubBmpButton deleteButton;
};
