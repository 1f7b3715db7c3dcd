// Which page stands for a file: the one answer that the emptying of the
// recycle bin and the choice of a new page file name both take, so that
// neither deletes or hands out a file a page opens.
#pragma once
#include <vector>

#include "ClassLib.h"
#include "KivApp.h"

class CPageFileClaims {
 public:
  // The pages of every stack of a list (a document's desktop or its bin).
  void AddStacks(const CObList& stacks);
  // A page stands for the file of its own file name (the long name or the
  // 8.3 alias of the file at path), whatever folder the page's path
  // spells, and for the file its path opens, compared by volume and file
  // index and never by the path's text.
  BOOL StandsFor(const char* path) const;

 private:
  BOOL named(const CString& name) const;
  BOOL opened(const char* path) const;
  // The pages' file names in upper case, sorted once asked.
  mutable std::vector<CString> names;
  mutable bool sorted = false;
  std::vector<CString> paths;
  // What the pages' paths open, looked up once a file is not named.
  mutable std::vector<CKivApp::FileIdentity> identities;
  mutable bool identified = false;
};
