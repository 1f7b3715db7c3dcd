/*
 * Keeps the scan jobs of the connected device type as owned objects backed by files in the work
 * folder. The constructor prepares the curve tables and loads the folder, and a load that finds no
 * matching job makes a default one. Making a job current saves the one before it and rebuilds the
 * curve tables from the new job's points. The batch position is kept in file-wide variables rather
 * than in the list.
 */
#include "JobList.h"

#include <cstdio>
#include <string>
#include <vector>

#include "CurveTables.h"
#include "DeviceType.h"
#include "HandleList.h"
#include "IniSettings.h"
#include "LibraryUtils.h"

WORD jobListError = 0;
CJobList* theJobList = nullptr;
ScanSettings* currentSettings = nullptr;

namespace {

const char untitledJob[] = "Untitled Job";

// One batch runs at a time: its first job's position and the cursor.
int batchFirst = -1;
int batchCursor = 0;

// The job file names of the folder in the order the directory search gives
// them; collected first, as visiting them may remove some.
std::vector<std::string> jobFilesIn(const char* folder) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(folder) + "*" + ".job").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    // In a do-while loop, continue jumps to the condition, so the search still moves on.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string path = std::string(folder) + found.cFileName;
    if (path.size() < MAX_PATH) files.push_back(path);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return files;
}

}  // namespace

CJobList::CJobList()
    : m_pCurrentJob(nullptr), m_nNameCounter(0), m_curveTables(nullptr), m_wScannerType(0xFFFF) {
  jobListError = 0;
  // The tables come first, because loading makes a job current and that writes its curves into
  // them.
  InitCurveTables();
  LoadAll();
}

CJobList::~CJobList() {
  RemoveAll();
  FreeGlobal(m_curveTables);
}

void CJobList::InitCurveTables() {
  if (m_curveTables) return;
  m_curveTables = GlobalAllocOrWarn(nullptr, GMEM_MOVEABLE | GMEM_ZEROINIT, CURVE_BLOCK_SIZE);
  BYTE* tables = m_curveTables ? static_cast<BYTE*>(GlobalLock(m_curveTables)) : nullptr;
  if (!tables) return;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    for (int i = 0; i < CURVE_TABLE_SMALL; ++i) tables[c * CURVE_TABLE_SMALL + i] = static_cast<BYTE>(i);
  }
  GlobalUnlock(m_curveTables);
}

void CJobList::LoadAll() {
  // m_wScannerType is set at the end of a complete load, so after a failure the next call for the
  // same device type tries again.
  if (m_wScannerType == GetDeviceType()) return;
  RemoveAll();
  char work[MAX_PATH];
  if (!theIniSettings.GetWorkPath(work, 0) || !EnsureDirectory(nullptr, work, 0)) {
    jobListError = JOB_LIST_NO_WORK_FOLDER;
    return;
  }
  for (const std::string& path : jobFilesIn(work)) {
    if (!CheckFileTag(path.c_str(), TAGGED_FILE_JOB)) continue;
    CJobFile* job = new CJobFile(path.c_str());
    // A job of another device type is dropped along with its file. The object goes first, as
    // destroying a job can save it and so bring the file back.
    if (job->GetSettings()->scannerType != GetDeviceType()) {
      delete job;
      DeleteFileA(path.c_str());
      continue;
    }
    Add(job);
    if (job->IsCurrent()) SetCurrentJob(job);
  }
  if (GetSize() == 0) {
    ScanSettings record = {};
    SetDefaultSettings(&record);
    if (CJobFile* job = NewJob(&record, -1, nullptr)) {
      SetCurrentJob(job);
      job->SetChecked(TRUE);
    }
  }
  m_wScannerType = GetDeviceType();
}

void CJobList::RemoveAll() {
  // Going from last to first, RemoveAt shifts no job still to be visited, so i is the job's true
  // position. It is stored before the delete, which saves the job.
  for (int i = GetUpperBound(); i >= 0; --i) {
    CJobFile* job = GetJob(i);
    if (job->GetIndex() != static_cast<uint32_t>(i)) job->SetIndex(i);
    RemoveAt(i);
    delete job;
  }
  // Cleared directly, as SetCurrentJob would save a job that is already destroyed.
  m_pCurrentJob = nullptr;
}

int CJobList::IndexOf(const CJobFile* job) const {
  for (int i = 0; i < GetSize(); ++i) {
    if (GetJob(i) == job) return i;
  }
  return GetSize();
}

int CJobList::FindTitle(const char* text) const {
  for (int i = 0; i < GetSize(); ++i) {
    if (lstrcmpiA(GetJob(i)->GetTitle(), text) == 0) return i;
  }
  return -1;
}

CJobFile* CJobList::GetCurrentJob() {
  if (!m_pCurrentJob && GetSize() > 0) SetCurrentJob(GetJob(0));
  return m_pCurrentJob;
}

int CJobList::GetCurrentIndex() const { return m_pCurrentJob ? IndexOf(m_pCurrentJob) : 0; }

void CJobList::SetCurrentJob(CJobFile* job) {
  // Setting the same job again leaves the tables as they are, even if its points have changed.
  if (job == m_pCurrentJob) return;
  if (m_pCurrentJob) {
    m_pCurrentJob->Save();
    m_pCurrentJob->SetCurrent(FALSE);
  }
  m_pCurrentJob = job;
  if (!job) return;
  job->SetCurrent(TRUE);
  for (int c = 0; c < CHANNEL_COUNT; ++c) BuildChannelTable(m_curveTables, *job->GetSettings(), c);
}

void CJobList::BuildChannelTable(HGLOBAL block, const ScanSettings& settings, int channel) {
  const int size = CurveTableSize(settings.bitsPerSample);
  const CHandleList* list = GetCurveList(settings, channel);
  if (settings.curveMode != CURVE_MODE_SPLINE)
    BuildSegmentTable(block, channel, list, size);
  else
    BuildSplineTable(block, channel, list, size);
}

CJobFile* CJobList::NewJob(const ScanSettings* record, int position, const char* title) {
  char work[MAX_PATH];
  char path[MAX_PATH];
  if (!theIniSettings.GetWorkPath(work, 0)) return nullptr;
  m_nNameCounter = MakeNumberedFileName(path, work, "tarv", FILE_TYPE_JOB, 0);
  if (m_nNameCounter < 0) return nullptr;

  CJobFile* job = new CJobFile(path);
  if (title) {
    job->SetTitle(title);
  } else {
    char made[JOB_TITLE_SIZE];
    MakeTitle(made);
    job->SetTitle(made);
  }
  // Declared outside the if so that record still points at live data when SetSettings reads it.
  ScanSettings defaults = {};
  if (!record) {
    SetDefaultSettings(&defaults);
    record = &defaults;
  }
  job->SetSettings(record);
  if (position == -1) {
    Add(job);
  } else {
    InsertAt(position, job);
  }
  return job;
}

void CJobList::DeleteJob(CJobFile* job) {
  if (!job) return;
  // The mark must come before the delete, which then removes the job's file instead of saving it.
  job->SetDeleted(TRUE);
  int i = IndexOf(job);
  if (i < GetSize()) RemoveAt(i);
  if (m_pCurrentJob == job) m_pCurrentJob = nullptr;
  delete job;
}

CJobFile* CJobList::JobAtPoint(int x, int y) const {
  for (int i = 0; i < GetSize(); ++i) {
    const ScanSettings* s = GetJob(i)->GetSettings();
    if (x >= s->frameLeft && x < s->frameRight && y >= s->frameTop && y < s->frameBottom) {
      return GetJob(i);
    }
  }
  return nullptr;
}

// The current job opens the batch even when unchecked. With jobs 0, 2 and 3 checked and 2 current,
// the calls give 2, 0, 3 and then null. Positions are remembered, not jobs, so the list must keep
// its order during a batch.
CJobFile* CJobList::NextCheckedJob(BOOL restart) {
  if (restart) {
    batchFirst = m_pCurrentJob ? IndexOf(m_pCurrentJob) : -1;
    batchCursor = 0;
    return m_pCurrentJob;
  }
  for (; batchCursor < GetSize(); ++batchCursor) {
    if (batchCursor != batchFirst && GetJob(batchCursor)->IsChecked()) return GetJob(batchCursor++);
  }
  return nullptr;
}

void CJobList::MakeTitle(char* buffer) const {
  // GetSize() titles cannot take all GetSize() + 1 candidates, so one is free: 2 when 1 and 3 are
  // taken, 1 in an empty list.
  for (int n = 1; n <= GetSize() + 1; ++n) {
    std::snprintf(buffer, JOB_TITLE_SIZE, "%s%d", untitledJob, n);
    if (FindTitle(buffer) < 0) return;
  }
}
