// The source manager: one session per application between MSG_OPENDSM and
// MSG_CLOSEDSM, the sources each has open, the notices those sources sent
// and the application has not yet collected, and its condition code.
//
// Calls into a source are made without holding the lock, because a source
// calls back (MSG_XFERREADY inside the application's own MSG_ENABLEDS).
#pragma once
#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "IdAllocator.h"
#include "SourceCatalog.h"
#include "SourceLibrary.h"
#include "Twain.h"

class SourceManager {
 public:
  static SourceManager& instance();

  TW_UINT16 entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                  TW_UINT16 msg, TW_MEMREF data);
  // What the entry answers when a call ends in an exception.
  TW_UINT16 failed(TW_IDENTITY* origin, TW_UINT16 condition) noexcept;

 private:
  struct OpenSource {
    SourceEntry source;
    SourceLibrary library;
  };
  struct Notice {
    TW_UINT32 sourceId;
    TW_UINT16 message;
  };
  struct Session {
    TW_UINT32 id = 0;
    HWND parent = nullptr;
    DWORD thread = 0;
    std::vector<std::shared_ptr<OpenSource>> sources;
    std::deque<Notice> notices;
    TW_UINT16 condition = TWCC_SUCCESS;
    std::vector<SourceEntry> listed;  // of the last MSG_GETFIRST
    size_t nextListed = 0;
  };
  using SessionPtr = std::shared_ptr<Session>;

  SessionPtr sessionOf(const TW_IDENTITY* app);
  std::shared_ptr<OpenSource> openSourceOf(Session& session, const TW_IDENTITY* source);
  TW_UINT16 fail(Session* session, TW_UINT16 condition);

  TW_UINT16 parent(TW_IDENTITY* origin, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 identity(const SessionPtr& session, TW_IDENTITY* origin, TW_IDENTITY* dest,
                     TW_UINT16 msg, TW_IDENTITY* data);
  TW_UINT16 openSource(const SessionPtr& session, TW_IDENTITY* origin, TW_IDENTITY* data);
  TW_UINT16 closeSource(const SessionPtr& session, TW_IDENTITY* origin, TW_IDENTITY* data);
  TW_UINT16 userSelect(const SessionPtr& session, TW_IDENTITY* origin, TW_IDENTITY* data);
  TW_UINT16 status(Session* session, TW_MEMREF data);
  TW_UINT16 notice(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 msg);
  TW_UINT16 processEvent(const SessionPtr& session, TW_IDENTITY* origin, TW_IDENTITY* dest,
                         TW_MEMREF data);
  TW_UINT16 forward(const SessionPtr& session, TW_IDENTITY* origin, TW_IDENTITY* dest,
                    TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  std::vector<SourceEntry> listSources(TW_IDENTITY* asker);

  std::recursive_mutex lock_;  // recursive: a source asked for its identity may call back
  IdAllocator ids_;
  SourceCatalog catalog_{ids_};
  std::map<TW_UINT32, SessionPtr> sessions_;
  // For calls from applications that have no session (yet).
  TW_UINT16 sessionlessCondition_ = TWCC_SUCCESS;
};
