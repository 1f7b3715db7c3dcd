#include "KivDoc.h"

#include "KivApp.h"
#include "KivIds.h"

IMPLEMENT_DYNCREATE(CKivDoc, CDocument)

CKivDoc::CKivDoc() = default;

CKivDoc::~CKivDoc() = default;

BOOL CKivDoc::ImportImageFile(const char*, const char*, int) {
  // Stacks arrive with the desktop's stack model; until then a file given
  // to the program cannot be taken in.
  ShowMessageBox(IDP_LOAD_FAILED, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

void CKivDoc::DoFax() {}

void CKivDoc::Serialize(CArchive&) {}
