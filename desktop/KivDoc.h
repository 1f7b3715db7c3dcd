// The desktop document: the stacks on the desktop, kept in the archive
// "_DESKTOP.KDT" of the Desktop folder.
#pragma once
#include "ClassLib.h"
#include "DocView.h"

class CKivDoc : public CDocument {
  DECLARE_DYNCREATE(CKivDoc)

 public:
  CKivDoc();
  ~CKivDoc() override;

  // An image file as one new stack titled title; FALSE when it cannot be
  // read (the reason has been shown).
  BOOL ImportImageFile(const char* file, const char* title, int readOnly);
  // Faxes the selected stacks.
  void DoFax();

  void Serialize(CArchive& ar) override;
};
