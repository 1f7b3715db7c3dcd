// The scan jobs of the connected scanner: every job file of its device type
// in the work folder, in order, with the current job and the curve tables
// built from the current job's point lists. The list owns its jobs.
#pragma once
#include <windows.h>

#include "Collections.h"
#include "JobFile.h"
#include "ScanSettings.h"

class CHandleList;

enum : WORD { JOB_LIST_NO_WORK_FOLDER = 10 };

// 0, or JOB_LIST_NO_WORK_FOLDER after a load that found no usable work folder.
extern WORD jobListError;

class CJobList : public CPtrArray {
 public:
  // Loads the jobs of the current device type; with none, makes one.
  CJobList();
  // Renumbers, saves and destroys every job.
  ~CJobList() override;

  // Loads the work folder's jobs again when the device type changed.
  void LoadAll();
  // Destroys every job (saved, or its file removed), last first, after
  // recording each one's position.
  void RemoveAll();

  CJobFile* GetJob(int i) const { return static_cast<CJobFile*>(GetAt(i)); }
  // The job's position, or the count when the list does not hold it.
  int IndexOf(const CJobFile* job) const;
  // The position of the first job with the title, ignoring case, or -1.
  int FindTitle(const char* text) const;

  // The current job; with none, job 0 becomes current first.
  CJobFile* GetCurrentJob();
  // The current job's position, 0 with none.
  int GetCurrentIndex() const;
  // Saves the previous current job and rebuilds the curve tables from the
  // new one's point lists.
  void SetCurrentJob(CJobFile* job);

  // A job with the next free job file name, a copy of the record and the
  // title (a made-up one with none), inserted at position (-1 appends).
  // Null when all job file names are taken.
  CJobFile* NewJob(const ScanSettings* record, int position, const char* title);
  // Removes the job and its file.
  void DeleteJob(CJobFile* job);

  // The first job whose frame holds the point (thousandths of an inch,
  // right and bottom excluded), or null.
  CJobFile* JobAtPoint(int x, int y) const;
  // The batch: restart remembers the current job as its first and returns
  // it; later calls return the checked jobs after the cursor, other than the
  // first, one by one; null at the end.
  CJobFile* NextCheckedJob(BOOL restart);

  HGLOBAL GetCurveTables() const { return m_curveTables; }
  // "Untitled Job" and the first number no job's title has; buffer holds
  // JOB_TITLE_SIZE characters.
  void MakeTitle(char* buffer) const;
  // Allocates the curve-table block once, each 256-entry table the identity.
  void InitCurveTables();

  // The channel's table in the block from the points: a natural cubic
  // spline through at most SPLINE_MAX_POINTS of them, or straight segments.
  // size is 256 or 4096; a list of fewer than two points gives the identity.
  static void BuildSplineTable(HGLOBAL block, int channel, const CHandleList* list, int size);
  static void BuildSegmentTable(HGLOBAL block, int channel, const CHandleList* list, int size);
  // The channel's table in the block from the record's list, at the size
  // its bits per sample give, smooth or in segments by its curve mode: what
  // a job becoming current gets.
  static void BuildChannelTable(HGLOBAL block, const ScanSettings& settings, int channel);

 private:
  CJobFile* m_pCurrentJob;
  int m_nNameCounter;  // the last numbered-name search's result
  HGLOBAL m_curveTables;
  WORD m_wScannerType;  // the device type the jobs were loaded for
};

// The session's job list (null while no session is open) and the current
// job's settings record, which the whole library reads and the scanner
// dialog edits in place. Whoever switches jobs sets the record pointer.
extern CJobList* theJobList;
extern ScanSettings* currentSettings;
