/*
 * Routes TWAIN calls to the source manager's own handling or to the library of an open source. An
 * application opens a session, opens sources within it, and its further calls are forwarded by the
 * Id in dest. Calls from a source arrive as notices, which are queued and handed out when the
 * application next passes an event. Failures leave a condition in the session, or in one shared
 * field without a session, for the status question to fetch. lock_ guards this state and is
 * released before open sources are called, because they may call back.
 */
#include "SourceManager.h"

#include <algorithm>
#include <cstring>

#include "SelectSourceDialog.h"
#include "TwainText.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

bool sameProduct(const TW_IDENTITY& a, const TW_IDENTITY& b) {
  return twainString(a.ProductName) == twainString(b.ProductName);
}

}  // namespace

SourceManager& SourceManager::instance() {
  static SourceManager manager;
  return manager;
}

// Returns shared ownership, so the session outlives a close on another thread while a call still
// uses it. Ids start at 1, so an application still carrying Id 0 finds nothing.
SourceManager::SessionPtr SourceManager::sessionOf(const TW_IDENTITY* app) {
  if (!app) return nullptr;
  Guard guard(lock_);
  auto found = sessions_.find(app->Id);
  return found == sessions_.end() ? nullptr : found->second;
}

// The caller's reference keeps the source object, and with it the loaded library, alive until the
// call into it has returned.
std::shared_ptr<SourceManager::OpenSource> SourceManager::openSourceOf(Session& session,
                                                                      const TW_IDENTITY* source) {
  if (!source) return nullptr;
  Guard guard(lock_);
  for (const auto& open : session.sources)
    if (open->source.identity.Id == source->Id) return open;
  return nullptr;
}

// Some callers hold lock_ already, which works because the mutex is recursive.
TW_UINT16 SourceManager::fail(Session* session, TW_UINT16 condition) {
  Guard guard(lock_);
  (session ? session->condition : sessionlessCondition_) = condition;
  return TWRC_FAILURE;
}

TW_UINT16 SourceManager::failed(TW_IDENTITY* origin, TW_UINT16 condition) noexcept {
  try {
    return fail(sessionOf(origin).get(), condition);
  } catch (...) {
    return TWRC_FAILURE;
  }
}

TW_UINT16 SourceManager::entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group,
                               TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (!origin) return fail(nullptr, TWCC_BADPROTOCOL);
  // Here the roles are swapped: origin is the source and dest the application, so this comes
  // before origin is looked up as a session.
  if (group == DG_CONTROL && dat == DAT_NULL) return notice(origin, dest, msg);
  if (group == DG_CONTROL && dat == DAT_PARENT) return parent(origin, msg, data);

  const SessionPtr session = sessionOf(origin);
  // Answered without a session too, so that an application whose open failed can learn why. With a
  // dest the question is meant for that source and is forwarded.
  if (group == DG_CONTROL && dat == DAT_STATUS && !dest) return status(session.get(), data);
  if (!session) return fail(nullptr, TWCC_SEQERROR);
  if (group == DG_CONTROL && dat == DAT_IDENTITY)
    return identity(session, origin, dest, msg, static_cast<TW_IDENTITY*>(data));
  if (group == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT)
    return processEvent(session, origin, dest, data);
  return forward(session, origin, dest, group, dat, msg, data);
}

TW_UINT16 SourceManager::parent(TW_IDENTITY* origin, TW_UINT16 msg, TW_MEMREF data) {
  Guard guard(lock_);
  if (msg == MSG_OPENDSM) {
    const TW_UINT32 id = ids_.applicationId(*origin);
    // The same maker, family and name give the same Id, so a second open is refused while the
    // first session stands.
    if (sessions_.count(id)) return fail(sessions_[id].get(), TWCC_SEQERROR);
    auto session = std::make_shared<Session>();
    session->id = id;
    session->parent = data ? *static_cast<HWND*>(data) : nullptr;
    // Kept for notice, which posts to this thread when the parent window cannot be reached.
    session->thread = GetCurrentThreadId();
    sessions_[id] = session;
    origin->Id = id;
    sessionlessCondition_ = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  auto found = sessions_.find(origin->Id);
  Session* session = found == sessions_.end() ? nullptr : found->second.get();
  if (msg != MSG_CLOSEDSM) return fail(session, TWCC_BADPROTOCOL);
  if (!session) return fail(nullptr, TWCC_SEQERROR);
  // Sources still open would be left without anyone to close them.
  if (!session->sources.empty()) return fail(session, TWCC_SEQERROR);
  sessions_.erase(found);
  return TWRC_SUCCESS;
}

std::vector<SourceEntry> SourceManager::listSources(TW_IDENTITY* asker) {
  Guard guard(lock_);
  return catalog_.list(asker);
}

TW_UINT16 SourceManager::identity(const SessionPtr& session, TW_IDENTITY* origin,
                                  TW_IDENTITY* dest, TW_UINT16 msg, TW_IDENTITY* data) {
  if (!data) return fail(session.get(), TWCC_BADVALUE);
  switch (msg) {
    case MSG_OPENDS:
      return openSource(session, origin, data);
    case MSG_CLOSEDS:
      return closeSource(session, origin, data);
    case MSG_USERSELECT:
      return userSelect(session, origin, data);
    case MSG_GETDEFAULT: {
      const auto sources = listSources(origin);
      const SourceEntry* chosen = SourceCatalog::defaultOf(sources);
      if (!chosen) return fail(session.get(), TWCC_NODS);
      *data = chosen->identity;
      return TWRC_SUCCESS;
    }
    case MSG_GETFIRST:
    case MSG_GETNEXT: {
      // MSG_GETFIRST takes a snapshot that MSG_GETNEXT walks, so sources installed meanwhile do
      // not shift the position. Without a snapshot MSG_GETNEXT ends at once, as the empty list has
      // size 0.
      auto sources = msg == MSG_GETFIRST ? listSources(origin) : std::vector<SourceEntry>();
      Guard guard(lock_);
      if (msg == MSG_GETFIRST) {
        session->listed = std::move(sources);
        session->nextListed = 0;
      }
      if (session->nextListed >= session->listed.size()) return TWRC_ENDOFLIST;
      *data = session->listed[session->nextListed++].identity;
      return TWRC_SUCCESS;
    }
    case MSG_GET:
      // A source's own identity, asked of the open source itself.
      if (dest) return forward(session, origin, dest, DG_CONTROL, DAT_IDENTITY, msg, data);
      break;
  }
  return fail(session.get(), TWCC_BADPROTOCOL);
}

TW_UINT16 SourceManager::openSource(const SessionPtr& session, TW_IDENTITY* origin,
                                    TW_IDENTITY* data) {
  const auto sources = listSources(origin);
  const SourceEntry* chosen = nullptr;
  for (const auto& source : sources) {
    // A nonzero Id decides alone; with Id 0 the product name is compared, and the first match in
    // list order wins.
    if (data->Id ? source.identity.Id == data->Id : sameProduct(source.identity, *data)) {
      chosen = &source;
      break;
    }
  }
  // An empty identity asks for the default source.
  if (!chosen && data->Id == 0 && data->ProductName[0] == '\0')
    chosen = SourceCatalog::defaultOf(sources);
  if (!chosen) return fail(session.get(), TWCC_NODS);

  auto open = std::make_shared<OpenSource>();
  open->source = *chosen;
  {
    Guard guard(lock_);
    for (const auto& other : session->sources)
      if (other->source.identity.Id == chosen->identity.Id)
        return fail(session.get(), TWCC_SEQERROR);
  }
  if (!open->library.load(open->source.path)) return fail(session.get(), TWCC_NODS);
  {
    // Registered first: the source may send a notice while it opens.
    Guard guard(lock_);
    session->sources.push_back(open);
  }
  *data = open->source.identity;
  // Called with lock_ released, so a notice sent from another thread during the open does not
  // block.
  const TW_UINT16 rc = open->library.entry()(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, data);
  if (rc == TWRC_SUCCESS) return rc;

  // Pass the source's reason on as ours: the application asks us, since the
  // source it could ask is not open.
  TW_STATUS reason{TWCC_BUMMER, 0};
  // Asked while open still holds the library. TWCC_BUMMER stands if the source writes nothing into
  // reason.
  open->library.entry()(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &reason);
  Guard guard(lock_);
  // Searched for again, because the vector may have changed while the lock was released.
  session->sources.erase(std::find(session->sources.begin(), session->sources.end(), open));
  session->condition = reason.ConditionCode;
  return rc;
}

TW_UINT16 SourceManager::closeSource(const SessionPtr& session, TW_IDENTITY* origin,
                                     TW_IDENTITY* data) {
  const auto open = openSourceOf(*session, data);
  if (!open) return fail(session.get(), TWCC_NODS);
  const TW_UINT16 rc =
      open->library.entry()(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, data);
  // A source that refuses to close stays registered, so the application can try again.
  if (rc != TWRC_SUCCESS) return rc;
  Guard guard(lock_);
  auto& sources = session->sources;
  // open still refers to the source and is destroyed after guard, so its library is not freed
  // under the lock.
  sources.erase(std::find(sources.begin(), sources.end(), open));
  auto& notices = session->notices;
  const TW_UINT32 closed = open->source.identity.Id;
  // The Id is kept per path, so a notice left here would reach the application after it reopens
  // the same source.
  notices.erase(std::remove_if(notices.begin(), notices.end(),
                               [closed](const Notice& n) { return n.sourceId == closed; }),
                notices.end());
  return rc;
}

TW_UINT16 SourceManager::userSelect(const SessionPtr& session, TW_IDENTITY* origin,
                                    TW_IDENTITY* data) {
  const auto sources = listSources(origin);
  const SourceEntry* preselected = SourceCatalog::defaultOf(sources);
  if (!preselected) return fail(session.get(), TWCC_NODS);
  std::vector<std::string> names;
  for (const auto& source : sources) names.push_back(twainString(source.identity.ProductName));
  // defaultOf returned a pointer into sources, so the difference is the row to highlight. The lock
  // is not held while the dialog is open.
  const int chosen = selectSource(session->parent, names,
                                  static_cast<int>(preselected - sources.data()));
  if (chosen < 0) return TWRC_CANCEL;
  SourceCatalog::rememberDefault(sources[chosen]);
  *data = sources[chosen].identity;
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::status(Session* session, TW_MEMREF data) {
  Guard guard(lock_);
  // A reference, so the reset below reaches the stored field: a condition is told once and then
  // reads TWCC_SUCCESS.
  TW_UINT16& condition = session ? session->condition : sessionlessCondition_;
  if (!data) return fail(session, TWCC_BADVALUE);
  auto* out = static_cast<TW_STATUS*>(data);
  out->ConditionCode = condition;
  out->Reserved = 0;
  condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::notice(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 msg) {
  const SessionPtr session = sessionOf(dest);
  if (!session) return fail(nullptr, TWCC_BADDEST);
  if (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ && msg != MSG_CLOSEDSOK)
    return fail(session.get(), TWCC_BADPROTOCOL);
  HWND window;
  DWORD thread;
  {
    Guard guard(lock_);
    // A source may still carry the Id 0 of its own identity record; then it
    // is known by its name, or as the only source the application has open.
    std::shared_ptr<OpenSource> from;
    // An Id match replaces an earlier name match, while a name counts only until something is
    // found. With two sources of one name and the Id of the second, the loop takes the first and
    // then the second.
    for (const auto& open : session->sources)
      if (open->source.identity.Id == origin->Id ||
          (!from && sameProduct(open->source.identity, *origin)))
        from = open;
    if (!from && session->sources.size() == 1) from = session->sources.front();
    if (!from) return fail(session.get(), TWCC_BADDEST);
    // Queued under our Id rather than the one in origin, since processEvent selects by ours.
    // Window and thread are copied so that the posts happen without the lock.
    session->notices.push_back({from->source.identity.Id, msg});
    window = session->parent;
    thread = session->thread;
  }
  // Wake the application's message loop so that it asks MSG_PROCESSEVENT.
  if (!(IsWindow(window) && PostMessageA(window, WM_NULL, 0, 0)))
    PostThreadMessageA(thread, WM_NULL, 0, 0);
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::processEvent(const SessionPtr& session, TW_IDENTITY* origin,
                                      TW_IDENTITY* dest, TW_MEMREF data) {
  if (!data) return fail(session.get(), TWCC_BADVALUE);
  const auto open = openSourceOf(*session, dest);
  if (!open) return fail(session.get(), TWCC_BADDEST);
  // The source sees every event first (its dialog may need it).
  const TW_UINT16 rc =
      open->library.entry()(origin, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, data);
  auto* event = static_cast<TW_EVENT*>(data);
  // A message of the source's own goes out first; a queued notice waits for a later event.
  if (rc == TWRC_DSEVENT && event->TWMessage != MSG_NULL) return rc;
  Guard guard(lock_);
  auto& notices = session->notices;
  const TW_UINT32 id = open->source.identity.Id;
  // Takes the oldest notice of this source and leaves those of others in place. A call hands out
  // one at most, so of two waiting notices the second needs another event.
  auto next = std::find_if(notices.begin(), notices.end(),
                           [id](const Notice& n) { return n.sourceId == id; });
  if (next == notices.end()) return rc;
  event->TWMessage = next->message;
  notices.erase(next);
  return TWRC_DSEVENT;
}

TW_UINT16 SourceManager::forward(const SessionPtr& session, TW_IDENTITY* origin,
                                 TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                 TW_MEMREF data) {
  const auto open = openSourceOf(*session, dest);
  if (!open) return fail(session.get(), TWCC_BADDEST);
  // The source's answer goes back unchanged and no condition is stored here; after a failure the
  // application asks the source itself for its status.
  return open->library.entry()(origin, group, dat, msg, data);
}
