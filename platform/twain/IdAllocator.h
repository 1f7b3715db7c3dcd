// Ids the source manager hands out: one per application (by its maker,
// family and product name) and one per source file. An Id never changes in
// a process, so an application that closes and reopens the source manager
// keeps the Id a data source may still hold for it.
#pragma once
#include <map>
#include <string>

#include "Twain.h"

class IdAllocator {
 public:
  TW_UINT32 applicationId(const TW_IDENTITY& app);
  TW_UINT32 sourceId(const std::string& path);
  TW_UINT32 freshId() { return next_++; }

 private:
  TW_UINT32 idFor(const std::string& key);
  std::map<std::string, TW_UINT32> ids_;
  TW_UINT32 next_ = 1;
};
