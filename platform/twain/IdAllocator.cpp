/*
 * Looks a key up and, when it is new, stores it with a fresh Id; the app and ds prefixes keep both
 * kinds apart in one map.
 */
#include "IdAllocator.h"

#include "TwainText.h"

TW_UINT32 IdAllocator::idFor(const std::string& key) {
  auto found = ids_.find(key);
  if (found != ids_.end()) return found->second;
  const TW_UINT32 id = freshId();
  ids_.emplace(key, id);
  return id;
}

TW_UINT32 IdAllocator::applicationId(const TW_IDENTITY& app) {
  return idFor("app\n" + twainString(app.Manufacturer) + "\n" + twainString(app.ProductFamily) +
               "\n" + twainString(app.ProductName));
}

TW_UINT32 IdAllocator::sourceId(const std::string& path) { return idFor("ds\n" + lowerCase(path)); }
