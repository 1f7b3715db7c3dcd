// The job title dialog: the current job's main settings and a thumbnail of
// its frame, with its title to rename. Modal; the scanner dialog stays
// disabled while it is open.
#pragma once
#include "JobFile.h"
#include "SkinDialog.h"

class JobWindowOwner;

enum : UINT {
  IDD_JOB_TITLE = 215,
  IDC_JOB_TITLE_EDIT = 216,
  IDC_JOB_THUMBNAIL = 217,
  IDC_JOB_WIDTH = 218,
  IDC_JOB_HEIGHT = 219,
  IDC_JOB_RESOLUTION = 220,
  IDC_JOB_VALUE_FIRST = 224,  // 224..239: brightness, contrast, shadow, highlight rows of four
  IDC_JOB_BRIGHTNESS_LABEL = 240,
  IDC_JOB_CONTRAST_LABEL = 241,
  IDC_JOB_SHADOW_LABEL = 190,
  IDC_JOB_HIGHLIGHT_LABEL = 191,
};
enum : int { JOB_TITLE_LENGTH = 48 };

class CJobTitleDlg : public CSkinDialog {
 public:
  CJobTitleDlg(CWnd* parent, JobWindowOwner& owner, CJobFile& job);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  const char* GetTitle() const { return title; }

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void drawValues(CDC* dc);
  void drawValue(CDC* dc, int id, int value, COLORREF colour);
  void DrawThumbnail(CDC* dc);
  void enableMainWindow();

  JobWindowOwner& owner;
  CJobFile& job;
  char title[JOB_TITLE_LENGTH + 1];
  RECT thumbnailRect;
};
