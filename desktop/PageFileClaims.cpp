/*
 * Collects the names and paths of the pages in the given stacks, then answers whether a file
 * belongs to one of them. The cheap name test runs first, on the long name and then on the 8.3
 * alias, and file identities are compared when both miss. Sorting and identity lookup wait until a
 * question needs them.
 */
#include "PageFileClaims.h"

#include <algorithm>

#include "Image.h"
#include "ImageGroup.h"

void CPageFileClaims::AddStacks(const CObList& stacks) {
  for (POSITION at = stacks.GetHeadPosition(); at;) {
    const CImageGroup* stack = static_cast<const CImageGroup*>(stacks.GetNext(at));
    for (POSITION pos = stack->pages.GetHeadPosition(); pos;) {
      const CString& path = static_cast<const CImage*>(stack->pages.GetNext(pos))->path;
      CString name = CKivApp::FileNameOf(path);
      name.MakeUpper();
      if (!name.IsEmpty()) names.push_back(name);
      paths.push_back(path);
    }
  }
  // New names land unsorted at the end and new paths have no identity yet, so both caches are
  // dropped; otherwise the binary search would run over unsorted names.
  sorted = identified = false;
  identities.clear();
}

BOOL CPageFileClaims::named(const CString& name) const {
  if (name.IsEmpty()) return FALSE;
  if (!sorted) {
    std::sort(names.begin(), names.end());
    sorted = true;
  }
  CString key(name);
  key.MakeUpper();
  return std::binary_search(names.begin(), names.end(), key);
}

BOOL CPageFileClaims::opened(const char* path) const {
  CKivApp::FileIdentity file = {};
  if (!CKivApp::IdentifyFile(path, file)) return FALSE;
  if (!identified) {
    for (const CString& page : paths) {
      CKivApp::FileIdentity identity = {};
      if (CKivApp::IdentifyFile(page, identity)) identities.push_back(identity);
    }
    identified = true;
  }
  return std::find(identities.begin(), identities.end(), file) != identities.end();
}

BOOL CPageFileClaims::StandsFor(const char* path) const {
  if (named(CKivApp::FileNameOf(path))) return TRUE;
  // A page path spelled with the alias, in a folder that is gone, names
  // the file only through the alias.
  char shortPath[MAX_PATH] = "";
  const DWORD length = ::GetShortPathNameA(path, shortPath, MAX_PATH);
  // Zero means the call failed, and MAX_PATH or more that the buffer was too small; shortPath is
  // read in neither case.
  if (length > 0 && length < MAX_PATH) {
    const char* slash = ::strrchr(shortPath, '\\');
    if (named(CString(slash ? slash + 1 : shortPath))) return TRUE;
  }
  return opened(path);
}
