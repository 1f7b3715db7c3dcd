/*
 * Shows the job list in a list box and turns clicks and buttons into calls on the owner, which
 * does the adding, switching and removing. A line's index serves as the job's index, so both lists
 * must keep the same order and length. New jobs get their line through AddCurrentJobLine, while
 * renaming and deleting edit the lines here. Delete stays disabled unless two jobs exist, so one
 * job always remains after a deletion.
 */
#include "JobManagerDlg.h"

#include "JobList.h"
#include "JobTitleDlg.h"
#include "JobWindowOwner.h"

BEGIN_MESSAGE_MAP(CJobManagerDlg, ToolWindow)
  ON_WM_SHOWWINDOW()
  ON_LBN_SELCHANGE(IDC_JOB_LIST, OnSelectionChange)
  ON_LBN_DBLCLK(IDC_JOB_LIST, OnDoubleClick)
  ON_COMMAND(IDC_JOB_NEW, OnNewJob)
  ON_COMMAND(IDC_JOB_DUPLICATE, OnDuplicateJob)
  ON_COMMAND(IDC_JOB_DELETE, OnDeleteJob)
END_MESSAGE_MAP()

CJobManagerDlg::CJobManagerDlg(CWnd* parent, JobWindowOwner& owner_)
    : ToolWindow(IDD_JOB_MANAGER, parent, Panel{}), owner(owner_) {}

BOOL CJobManagerDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  struct Placed {
    UINT id;
    int x, y, width, height;
  };
  for (const Placed& p : {Placed{IDC_JOB_NEW, 90, 195, 39, 37}, Placed{IDC_JOB_DUPLICATE, 137, 195, 39, 37},
                          Placed{IDC_JOB_DELETE, 184, 195, 39, 37}, Placed{IDC_JOB_LIST, 27, 31, 258, 140}})
    ::MoveWindow(::GetDlgItem(m_hWnd, static_cast<int>(p.id)), p.x, p.y, p.width, p.height, FALSE);
  newButton.SubclassDlgItem(IDC_JOB_NEW, this);
  newButton.LoadBitmaps(386, 387, 386, 388);
  newButton.SetTipId(21260);
  duplicateButton.SubclassDlgItem(IDC_JOB_DUPLICATE, this);
  duplicateButton.LoadBitmaps(389, 390, 389, 391);
  duplicateButton.SetTipId(21262);
  deleteButton.SubclassDlgItem(IDC_JOB_DELETE, this);
  deleteButton.LoadBitmaps(392, 393, 392, 394);
  deleteButton.SetTipId(21261);
  list.SubclassDlgItem(IDC_JOB_LIST, this);
  SubclassControls3d();
  if (theJobList)
    for (int i = 0; i < theJobList->GetSize(); ++i) list.AddString(theJobList->GetJob(i)->GetTitle());
  return TRUE;
}

void CJobManagerDlg::enableDelete() {
  deleteButton.EnableWindow(theJobList && theJobList->GetSize() >= 2);
}

void CJobManagerDlg::OnShowWindow(BOOL show, UINT) {
  Default();
  if (!show) return;
  SelectCurrentJob();
  enableDelete();
}

void CJobManagerDlg::SelectCurrentJob() {
  if (theJobList && list.m_hWnd) list.SetCurSel(theJobList->GetCurrentIndex());
}

// Appends at the end, so the added job must already be current and last in the job list for its
// line to match its index.
void CJobManagerDlg::AddCurrentJobLine() {
  if (!theJobList || !list.m_hWnd) return;
  list.AddString(theJobList->GetCurrentJob()->GetTitle());
  SelectCurrentJob();
  enableDelete();
}

// Runs for the user's choices only: SetCurSel sends no LBN_SELCHANGE, so SelectCurrentJob cannot
// cause another switch. With nothing selected GetCurSel gives a negative value, and the range
// check stops it.
void CJobManagerDlg::OnSelectionChange() {
  const int line = list.GetCurSel();
  if (!theJobList || line < 0 || line >= theJobList->GetSize()) return;
  owner.SwitchToJob(theJobList->GetJob(line), 0, 1);
  owner.RefreshPanelButtons();
}

void CJobManagerDlg::OnDoubleClick() {
  if (!theJobList) return;
  CJobFile* job = theJobList->GetCurrentJob();
  if (!job) return;
  CJobTitleDlg dialog(this, owner, *job);
  if (dialog.DoModal() != IDOK) return;
  job->SetTitle(dialog.GetTitle());
  const int line = theJobList->GetCurrentIndex();
  // A list box cannot change a line's text in place, so the line is replaced at the same index;
  // deleting it drops the selection, which is then set again.
  list.DeleteString(static_cast<UINT>(line));
  list.InsertString(line, job->GetTitle());
  list.SetCurSel(line);
}

void CJobManagerDlg::OnNewJob() {
  // Zeroed first, so a field SetDefaultSettings leaves alone is zero.
  ScanSettings settings = {};
  SetDefaultSettings(&settings);
  owner.AddJob(&settings);
  owner.RefreshToolWindows();
  owner.RefreshPanelButtons();
  enableDelete();
}

void CJobManagerDlg::OnDuplicateJob() {
  if (!currentSettings) return;
  owner.AddJob(currentSettings);
  owner.RefreshToolWindows();
  owner.RefreshPanelButtons();
  enableDelete();
}

// The chosen job becomes current before the old one goes, so the current
// settings never point into a destroyed job.
void CJobManagerDlg::OnDeleteJob() {
  if (!theJobList || theJobList->GetSize() < 2) return;
  CJobFile* removed = theJobList->GetCurrentJob();
  const int line = theJobList->GetCurrentIndex();
  // The next job, or the first when the last one goes: of three jobs, deleting index 1 chooses 2,
  // and deleting index 2 chooses 0.
  const int chosen = line + 1 < theJobList->GetSize() ? line + 1 : 0;
  owner.SwitchToJob(theJobList->GetJob(chosen), 0, 1);
  owner.RemoveJob(removed);
  owner.RefreshToolWindows();
  owner.RefreshPanelButtons();
  list.DeleteString(static_cast<UINT>(line));
  // Selected only after the line is gone, because the lines below it have moved up by one.
  SelectCurrentJob();
  enableDelete();
}
