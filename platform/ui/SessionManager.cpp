#include "platform/ui/SessionManager.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>
#include <tuple>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/RefusalLog.h"
#include "platform/base/Text.h"
#include "platform/http/ClientKey.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/FiberWakeup.h"
#include "platform/ui/FileUpload.h"
#include "platform/ui/PageShell.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"

namespace ui {

// ---- registrations ----

namespace {
std::mutex registrationMutex;
SessionClasses& classes() {
  static SessionClasses c;
  return c;
}
std::vector<Library>& libraries() {
  static std::vector<Library> l;
  return l;
}

bool isHexToken(std::string_view s, size_t length) {
  return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}
}  // namespace

void registerMainModuleClass(const ClassInfo& info) {
  std::lock_guard lock(registrationMutex);
  classes().mainModule = &info;
}
void registerModuleClass(const ClassInfo& info) {
  std::lock_guard lock(registrationMutex);
  classes().modules.push_back(&info);
}
void registerLoginFormClass(const ClassInfo& info) {
  std::lock_guard lock(registrationMutex);
  classes().loginForm = &info;
}
void registerMainFormClass(const ClassInfo& info) {
  std::lock_guard lock(registrationMutex);
  classes().mainForm = &info;
}
SessionClasses sessionClasses() {
  std::lock_guard lock(registrationMutex);
  return classes();
}
void registerLibrary(LibraryKind kind, std::string path, bool desktop, bool mobile) {
  std::lock_guard lock(registrationMutex);
  // A page loads each library once, whoever registers it.
  for (const Library& lib : libraries())
    if (lib.path == path) return;
  libraries().push_back({kind, std::move(path), desktop, mobile});
}
std::vector<Library> registeredLibraries() {
  std::lock_guard lock(registrationMutex);
  return libraries();
}
namespace {
std::vector<std::string>& extensions() {
  static std::vector<std::string> e;
  return e;
}
}  // namespace
void registerRuntimeExtension(std::string path) {
  std::lock_guard lock(registrationMutex);
  if (std::find(extensions().begin(), extensions().end(), path) == extensions().end())
    extensions().push_back(std::move(path));
}
std::vector<std::string> runtimeExtensions() {
  std::lock_guard lock(registrationMutex);
  return extensions();
}

// ---- the reaper ----

struct SessionManager::Reaper {
  std::mutex mutex;
  std::condition_variable stop;
  bool stopping = false;
  std::thread thread;
};

namespace {
WorkerPool::Options poolOptions(int runnableThreads) {
  WorkerPool::Options options;
  options.runnableThreads = runnableThreads;
  return options;
}
}  // namespace

SessionManager::SessionManager(ServerModule& module, int runnableThreads)
    : module_(module), workers_(poolOptions(runnableThreads)), reaper_(std::make_unique<Reaper>()) {
  // A connection gives its database link back at its session's boundaries.
  data::SetLedgerLookup([]() -> std::shared_ptr<data::LinkLedger> {
    Session* s = Session::current();
    return s ? s->linkLedger() : nullptr;
  });
  // A handler waiting for a database link parks its fiber, holding no thread.
  data::SetWakeupMaker(&MakeFiberWakeup);
  reaper_->thread = std::thread([this] {
    pthread_setname_np(pthread_self(), "ov-reaper");
    std::unique_lock lock(reaper_->mutex);
    while (!reaper_->stop.wait_for(lock, std::chrono::seconds(5),
                                   [this] { return reaper_->stopping; })) {
      lock.unlock();
      reap();
      keptBatches_.letGoOfDelivered(std::chrono::steady_clock::now());
      lock.lock();
    }
  });
}

SessionManager::~SessionManager() {
  {
    std::lock_guard lock(reaper_->mutex);
    reaper_->stopping = true;
  }
  reaper_->stop.notify_all();
  if (reaper_->thread.joinable()) reaper_->thread.join();
  closeAll();
}

void SessionManager::reap() {
  std::vector<std::shared_ptr<Session>> idle;
  auto now = std::chrono::steady_clock::now();
  {
    std::shared_lock lock(mutex_);
    for (const auto& [id, s] : sessions_)
      if (now - s->lastActivity() > s->idleLimit()) idle.push_back(s);
  }
  for (auto& s : idle) {
    if (!s->busy()) {
      s->idleTimeout();
    } else if (!s->browserPresent()) {
      // Busy past its idle time with its page gone: a dialog nobody will
      // answer, or a turn that never came back.
      base::LogOrigin origin({s->monitorHost(), {}});
      base::logLine(">>> session ended: busy, and its browser is gone");
      endNow(s);
    }
  }
}

size_t SessionManager::sessionCount() const {
  std::shared_lock lock(mutex_);
  return sessions_.size();
}

std::shared_ptr<Session> SessionManager::find(const std::string& id) const {
  std::shared_lock lock(mutex_);
  auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second;
}

void SessionManager::remove(const std::string& id) {
  std::shared_ptr<Session> doomed;
  {
    std::lock_guard lock(mutex_);
    doomed = takeOut(id);
  }
  if (doomed) dispose(std::move(doomed));
}

std::shared_ptr<Session> SessionManager::takeOut(const std::string& id) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  std::shared_ptr<Session> session = std::move(it->second);
  sessions_.erase(it);
  uncount(id);
  if (auto p = postIdOf_.find(id); p != postIdOf_.end()) {
    sessionOfPostId_.erase(p->second);
    postIdOf_.erase(p);
  }
  return session;
}

void SessionManager::dispose(std::shared_ptr<Session> session) {
  // The last owner frees the session's components, a page's worth of work
  // that belongs on a worker, not on the caller's thread.
  workers_.submit([doomed = std::move(session)]() mutable { doomed.reset(); });
}

void SessionManager::closeAll() {
  {
    // Told under the table's lock, which a session's end takes to leave the
    // table: this thread holds no session of its own, so each is freed by its
    // end on a worker (dispose), many at once, not here one by one.
    std::shared_lock lock(mutex_);
    for (const auto& [id, s] : sessions_) s->close();
  }
  // Running events finish and the ended sessions are freed, however many:
  // nothing of theirs may outlive the server they answer through. The wait
  // goes on while they go, and ends after a second in which none went.
  constexpr auto kStep = std::chrono::milliseconds(20);
  constexpr int kStillSteps = 50;
  int held = sessionsHeld_.load();
  for (int still = 0; held > 0 && still < kStillSteps;) {
    std::this_thread::sleep_for(kStep);
    const int now = sessionsHeld_.load();
    still = now < held ? 0 : still + 1;
    held = now;
  }
}

std::vector<SessionSummary> SessionManager::list() const {
  std::vector<std::shared_ptr<Session>> all;
  {
    std::shared_lock lock(mutex_);
    for (const auto& [id, s] : sessions_) all.push_back(s);
  }
  auto now = std::chrono::steady_clock::now();
  std::vector<SessionSummary> out;
  for (const auto& s : all)
    out.push_back(
        {s->id(), s->monitorUser(), s->monitorHost(),
         std::chrono::duration_cast<std::chrono::seconds>(now - s->lastActivity()).count()});
  std::sort(out.begin(), out.end(), [](const SessionSummary& a, const SessionSummary& b) {
    return a.idleSeconds > b.idleSeconds;
  });
  return out;
}

bool SessionManager::terminate(const std::string& id) {
  auto session = find(id);
  if (!session) return false;
  // The id's first characters, as the monitor shows them: the whole id may
  // be the one its page posts with.
  const std::string user = session->monitorUser();
  base::logLine(">>> session " + session->id().substr(0, 8) +
                (user.empty() ? std::string(" (no one logged in)") : " of user \"" + user + "\"") +
                " ended from the control panel");
  endNow(session);
  return true;
}

void SessionManager::endNow(const std::shared_ptr<Session>& session) {
  // It ends at its next turn, as its own end would; it leaves the table and
  // the caps now, so that a session whose turn never comes back is gone all
  // the same, and its page's posts learn it (410).
  session->close();
  remove(session->id());
}

// ---- routes ----

std::shared_ptr<Session> SessionManager::authorised(const http::Request& request,
                                                    const std::string& id) const {
  auto session = find(id);
  if (!session) return nullptr;
  // The session id alone is not enough: the browser must hold the token the
  // session was made for, in its HttpOnly cookie.
  if (request.cookie(kBrowserCookie) != session->browserToken()) return nullptr;
  session->heard();
  return session;
}

std::shared_ptr<Session> SessionManager::sessionOfPost(const http::Request& request,
                                                       bool& former) const {
  std::string id(request.header("X-OV-Session"));
  if (id.empty()) id = request.queryParam("s");
  return authorised(request, sessionIdOfPost(id, request.path, former));
}

std::string SessionManager::sessionIdOfPost(const std::string& postId, std::string_view path,
                                            bool& former) const {
  former = false;
  std::shared_lock lock(mutex_);
  if (auto it = sessionOfPostId_.find(postId); it != sessionOfPostId_.end()) return it->second;
  // A session given a new post id no longer posts under its first one; a
  // heartbeat sent before the page learnt the new id only keeps it alive,
  // and the post that renewed it, sent again when its answer was lost, gets
  // that answer (the session checks that it is one sent again). The path is
  // read only here: every post passes the lines above.
  if (postIdOf_.contains(postId) && path != "/ov/alive") {
    former = path == "/ov/event";
    return former ? postId : std::string();
  }
  return postId;
}

std::string SessionManager::endNotice(const std::string& id) const {
  std::lock_guard lock(noticesMutex_);
  auto it = endNotices_.find(id);
  return it == endNotices_.end() ? std::string() : it->second;
}

void SessionManager::keepEndNotice(const std::string& id, std::string notice) {
  // A page that learns of the end from a refused post names the id it
  // posts with.
  std::vector<std::string> ids{id};
  {
    std::shared_lock lock(mutex_);
    if (auto p = postIdOf_.find(id); p != postIdOf_.end()) ids.push_back(p->second);
  }
  constexpr std::size_t kMostNotices = 4096;
  std::lock_guard lock(noticesMutex_);
  for (const std::string& key : ids) {
    if (!endNotices_.insert_or_assign(key, notice).second) continue;
    noticeOrder_.push_back(key);
    if (noticeOrder_.size() > kMostNotices) {
      endNotices_.erase(noticeOrder_.front());
      noticeOrder_.pop_front();
    }
  }
}

std::string SessionManager::renewPostId(const std::string& id) {
  std::string renewed = base::randomHex(16);
  std::lock_guard lock(mutex_);
  if (!sessions_.contains(id)) return renewed;
  auto& current = postIdOf_[id];
  if (!current.empty()) sessionOfPostId_.erase(current);
  current = renewed;
  sessionOfPostId_[renewed] = id;
  return renewed;
}

namespace {
// A post another site's page made: its Origin names another host, or the
// browser says it crossed sites. The session cookie rides along with such a
// post, so it is refused before the session sees it; events must also carry
// the session header, which a cross-site form cannot set.
std::optional<http::Response> foreignPostRefusal(const http::Request& request) {
  std::string_view origin = request.header("Origin");
  bool foreign = request.header("Sec-Fetch-Site") == "cross-site";
  if (!origin.empty()) {
    const size_t scheme = origin.find("://");
    const std::string_view host =
        scheme == std::string_view::npos ? std::string_view() : origin.substr(scheme + 3);
    // Behind a trusted proxy the browser's host may come as X-Forwarded-Host.
    const bool ours = !host.empty() && (base::iequals(host, request.header("Host")) ||
                                        (!request.forwardedFor.empty() &&
                                         base::iequals(host, request.header("X-Forwarded-Host"))));
    foreign = foreign || !ours;
  }
  if (!foreign && request.path == "/ov/event" && request.header("X-OV-Session").empty())
    foreign = true;
  if (!foreign) return std::nullopt;
  // planBody refuses on an I/O thread, before any handler set the origin.
  base::LogOrigin from({request.remoteHost, request.forwardedFor});
  base::logRefusal("foreign post", http::clientKey(request.clientAddress()),
                   ">>> post to " + request.path + " refused: foreign origin or no session header");
  return http::Response::text(403, "Forbidden\n");
}
bool declaresBody(const http::Request& head) {
  const std::string_view length = head.header("Content-Length");
  return !head.header("Transfer-Encoding").empty() ||
         (!length.empty() && length.find_first_not_of('0') != std::string_view::npos);
}
// Every post of a page but an upload, events too: the largest event a screen
// sends is a record saved with all its fields full, some 5 KiB, and most are
// under 1 KiB.
constexpr std::uint64_t kPostBodyLimit = 64 * 1024;
}  // namespace

std::optional<http::BodyPlan> SessionManager::planBody(const http::Request& head) const {
  const std::string& path = head.path;
  if (path != "/" && path.rfind("/ov/", 0) != 0) return std::nullopt;
  http::BodyPlan plan;
  plan.limit = kPostBodyLimit;
  // Posts belong to a session: without one, the body is not worth reading.
  bool sessionRoute = head.method == "POST" && path != "/ov/end" &&
                      path.rfind("/ov/res/", 0) != 0 && path.rfind("/ov/cache/", 0) != 0;
  if (!sessionRoute) {
    plan.limit = 0;  // pages, their files and their end take no body
    // A page is the dearest answer there is, and no browser asks for one
    // with a body: such a head gets no page.
    if (path == "/" && declaresBody(head))
      plan.refusal = http::Response::text(400, "Bad Request\n");
    return plan;
  }
  if (auto refusal = foreignPostRefusal(head)) {
    plan.refusal = std::move(*refusal);
    return plan;
  }
  bool former = false;
  auto session = sessionOfPost(head, former);
  if (!session) {
    plan.refusal = http::Response::text(410, "Session ended\n");
    return plan;
  }
  if (path == "/ov/upload") {
    plan = uploadBodyPlan(*session, head, uploadReceiveFolder(module_.startPath()));
    if (plan.refusal) return plan;
  }
  plan.hold = session->postsInFlight().take();
  if (!plan.hold) {
    plan.refusal = http::Response::text(429, "Too many posts at once\n");
    plan.refusal->setHeader("Retry-After", "1");
  }
  return plan;
}

bool SessionManager::handle(const std::shared_ptr<http::Exchange>& exchange) {
  const http::Request& request = exchange->request();
  const std::string& path = request.path;

  if (path == "/") {
    if (request.method != "GET" && request.method != "HEAD") {
      exchange->respond(http::Response::text(405, "Method Not Allowed\n"));
      return true;
    }
    newSession(exchange);
    return true;
  }
  if (path.rfind("/ov/", 0) != 0) return false;

  if (path == "/ov/end") {
    exchange->respond(sessionEndPage(module_, request, endNotice(request.queryParam("s"))));
    return true;
  }
  if (path.rfind("/ov/res/", 0) == 0) {
    std::string_view rest = std::string_view(path).substr(8);
    size_t slash = rest.find('/');
    auto session = slash == std::string_view::npos
                       ? nullptr
                       : authorised(request, std::string(rest.substr(0, slash)));
    auto res = session ? session->resource(std::string(rest.substr(slash + 1))) : nullptr;
    if (!res) {
      exchange->respond(http::Response::text(404, "Not Found\n"));
      return true;
    }
    http::Response r;
    r.status = 200;
    r.setHeader("Content-Type", res->second);
    r.setHeader("Cache-Control", "private, max-age=3600");
    r.body = std::shared_ptr<const std::string>(res, &res->first);
    exchange->respond(std::move(r));
    return true;
  }

  if (path.rfind("/ov/cache/", 0) == 0) {
    // /ov/cache/<session>/<token>/<name>: the name is only for the browser.
    std::string_view rest = std::string_view(path).substr(10);
    size_t slash = rest.find('/');
    size_t second = slash == std::string_view::npos ? slash : rest.find('/', slash + 1);
    auto session = second == std::string_view::npos
                       ? nullptr
                       : authorised(request, std::string(rest.substr(0, slash)));
    if (!session || (request.method != "GET" && request.method != "HEAD")) {
      exchange->respond(http::Response::text(404, "Not Found\n"));
      return true;
    }
    // Files are looked up and opened on a worker, not on the I/O thread.
    workers_.submit([exchange, id = session->id(),
                     token = std::string(rest.substr(slash + 1, second - slash - 1))] {
      exchange->respond(cacheFileResponse(id, token));
    });
    return true;
  }

  if (request.method != "POST") {
    exchange->respond(http::Response::text(405, "Method Not Allowed\n"));
    return true;
  }
  if (auto refusal = foreignPostRefusal(request)) {
    exchange->respond(std::move(*refusal));
    return true;
  }
  bool former = false;
  auto session = sessionOfPost(request, former);
  if (!session) {
    exchange->respond(http::Response::text(410, "Session ended\n"));
    return true;
  }
  if (former) {
    session->postSentAgain(exchange);
    return true;
  }
  if (path == "/ov/alive") {
    // Answered here: a heartbeat must not wait behind the session's events.
    http::Response r(200, "application/json",
                     "{\"next\":" + std::to_string(session->heartbeatInterval().count()) + "}");
    r.setHeader("Cache-Control", "no-store");
    exchange->respond(std::move(r));
  } else if (path == "/ov/event") {
    session->post(exchange);
  } else if (path == "/ov/tree") {
    session->runTask(
        [session, exchange] {
          http::Response r(200, "application/x-ndjson; charset=utf-8",
                           session->resetBatch() + "\n");
          r.setHeader("Cache-Control", "no-store");
          exchange->respond(std::move(r));
        },
        exchange);
  } else if (path == "/ov/upload") {
    receiveUpload(session, exchange);
  } else if (path == "/ov/close") {
    session->browserClosed();
    exchange->respond(http::Response::text(204, ""));
  } else {
    exchange->respond(http::Response::text(404, "Not Found\n"));
  }
  return true;
}

bool SessionManager::tokenInUse(const std::string& token) const {
  std::shared_lock lock(mutex_);
  return std::any_of(sessions_.begin(), sessions_.end(),
                     [&](const auto& entry) { return entry.second->browserToken() == token; });
}

bool SessionManager::pictureShown(const http::Request& request, std::string_view path) const {
  const std::string token = request.cookie(kBrowserCookie);
  if (!isHexToken(token, 32)) return false;
  std::shared_lock lock(mutex_);
  return std::any_of(sessions_.begin(), sessions_.end(), [&](const auto& entry) {
    return entry.second->browserToken() == token && entry.second->pictureAllowed(path);
  });
}

void SessionManager::uncount(const std::string& sessionId) {
  auto place = places_.find(sessionId);
  if (place == places_.end()) return;
  auto n = perAddress_.find(place->second.address);
  if (n != perAddress_.end()) {
    if (!place->second.established) --n->second.unestablished;
    if (--n->second.all <= 0) perAddress_.erase(n);
  }
  if (!place->second.established) --unestablished_;
  places_.erase(place);
}

void SessionManager::noteStarted(const std::string& id) {
  std::lock_guard lock(mutex_);
  if (auto place = places_.find(id); place != places_.end()) place->second.started = true;
}

void SessionManager::noteEstablished(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto place = places_.find(id);
  if (place == places_.end() || place->second.established) return;
  place->second.established = true;
  --unestablished_;
  if (auto n = perAddress_.find(place->second.address); n != perAddress_.end())
    --n->second.unestablished;
}

bool SessionManager::claimAccount(const std::string& id, const std::string& account) {
  std::shared_ptr<Session> yielding;
  {
    std::lock_guard lock(mutex_);
    auto place = places_.find(id);
    // A session the caps do not count (made outside admit) holds no place.
    if (place == places_.end()) return true;
    if (place->second.account == account) return true;
    place->second.account.clear();
    const int cap = module_.MaxSessionsPerAccount;
    if (!account.empty() && cap > 0) {
      const auto now = std::chrono::steady_clock::now();
      int held = 0;
      std::string chosenId;
      std::chrono::steady_clock::time_point chosenUse;
      for (const auto& [otherId, other] : places_) {
        if (other.account != account) continue;
        auto it = sessions_.find(otherId);
        const auto facts = it == sessions_.end() ? std::nullopt : it->second->yieldFacts(now);
        if (!facts) continue;  // ended already
        ++held;
        if (facts->quiet && (chosenId.empty() || facts->lastUse < chosenUse)) {
          chosenId = otherId;
          chosenUse = facts->lastUse;
        }
      }
      if (held >= cap) {
        if (chosenId.empty()) return false;
        places_[chosenId].account.clear();
        yielding = sessions_[chosenId];
      }
    }
    place->second.account = account;
  }
  if (yielding) {
    base::logLine(">>> session ended: its account logged in once more than it may");
    yielding->closeForAnotherLogIn();
  }
  return true;
}

std::shared_ptr<Session> SessionManager::yieldingSession(const std::string* address,
                                                         bool atShare) const {
  // With no address named, the share is taken back from the address that
  // holds most of it: a crowd gives way before a newcomer of another address.
  int crowd = 0;
  if (!address && atShare)
    for (const auto& [at, count] : perAddress_) crowd = std::max(crowd, count.unestablished);
  auto among = [&](int most) {
    return firstToGiveWay(
        [&](const std::string&, const Place& place) {
          if (address && place.address != *address) return false;
          if (most > 0) {
            auto n = perAddress_.find(place.address);
            if (n == perAddress_.end() || n->second.unestablished < most) return false;
          }
          return atShare || place.account.empty();
        },
        !atShare);
  };
  auto chosen = among(crowd);
  // The crowd's pages may all be waiting to start, which never give way:
  // then one of another address does.
  if (!chosen && crowd > 0) chosen = among(0);
  return chosen;
}

std::shared_ptr<Session> SessionManager::firstToGiveWay(
    const std::function<bool(const std::string& id, const Place& place)>& among,
    bool idleOnly) const {
  const auto now = std::chrono::steady_clock::now();
  std::shared_ptr<Session> chosen;
  std::pair<bool, std::chrono::steady_clock::time_point> chosenKey;
  // Only counted sessions: one already chosen is uncounted and on its way out.
  for (const auto& [id, place] : places_) {
    // One still waiting to start was never shown: it keeps its place.
    if (place.established || !place.started || !among(id, place)) continue;
    auto it = sessions_.find(id);
    if (it == sessions_.end()) continue;
    const auto facts = it->second->yieldFacts(now);
    if (!facts || facts->established) continue;
    if (idleOnly && !facts->idle) continue;
    // Logged in or not, a session that is not at work is worth no more
    // than a visitor's page.
    const auto key = std::make_pair(!facts->idle, facts->lastUse);
    if (!chosen || key < chosenKey) {
      chosen = it->second;
      chosenKey = key;
    }
  }
  return chosen;
}

void SessionManager::noteNoCompany(const std::string& id) {
  const int most = std::min(module_.MaxSessionsPerAccount, kSessionsWithoutCompany);
  if (most <= 0) return;
  std::vector<std::shared_ptr<Session>> yielding;
  {
    std::lock_guard lock(mutex_);
    auto place = places_.find(id);
    if (place == places_.end() || place->second.account.empty()) return;
    const std::string account = place->second.account;
    auto other = [&](const std::string& otherId, const Place& p) {
      return otherId != id && p.account == account;
    };
    // Its other live sessions not at work.
    auto held = [&] {
      const auto now = std::chrono::steady_clock::now();
      return std::count_if(places_.begin(), places_.end(), [&](const auto& entry) {
        if (entry.second.established || !other(entry.first, entry.second)) return false;
        auto it = sessions_.find(entry.first);
        if (it == sessions_.end()) return false;
        const auto facts = it->second->yieldFacts(now);
        return facts && !facts->established;
      });
    };
    // Log-ins at once may each have counted the others before they ended any.
    while (held() >= most) {
      auto chosen = firstToGiveWay(other, false);
      if (!chosen) break;
      places_[chosen->id()].account.clear();
      yielding.push_back(std::move(chosen));
    }
  }
  for (const auto& session : yielding) {
    base::logLine(">>> session ended: its account, which enters no company, logged in once more");
    session->closeForAnotherLogIn();
  }
}

bool SessionManager::admit(const std::string& sessionId, const std::string& address,
                           std::shared_ptr<Session>& yielding) {
  std::lock_guard lock(mutex_);
  const int total = module_.MaxSessions;
  const int perAddress = module_.MaxSessionsPerAddress;
  // Sessions nobody works in hold at most half of each cap, so that pages
  // left open can never fill the places newcomers need.
  auto share = [](int cap) { return cap > 0 ? std::max(1, cap / 2) : 0; };
  const AddressCount here =
      perAddress_.contains(address) ? perAddress_.at(address) : AddressCount{};
  // Counted by admissions, so two pages at once cannot both take the last place.
  const bool full = total > 0 && static_cast<int>(places_.size()) >= total;
  const bool addressFull = perAddress > 0 && here.all >= perAddress;
  const bool shareFull = total > 0 && unestablished_ >= share(total);
  const bool addressShareFull = perAddress > 0 && here.unestablished >= share(perAddress);
  if (addressShareFull || addressFull) {
    // An address at its cap gives up one of its own, so it still cannot
    // hold more than its share.
    yielding = yieldingSession(&address, addressShareFull);
    if (!yielding) return false;
  } else if (shareFull || full) {
    yielding = yieldingSession(nullptr, shareFull);
    if (!yielding) return false;
  }
  // Out of the table as well as the counts: it ends at its next turn, which
  // may wait behind other work, and is not counted as live meanwhile.
  if (yielding) takeOut(yielding->id());
  auto& count = perAddress_[address];
  ++count.all;
  ++count.unestablished;
  ++unestablished_;
  places_[sessionId] = Place{address, {}, false};
  return true;
}

void SessionManager::newSession(const std::shared_ptr<http::Exchange>& exchange) {
  const http::Request& request = exchange->request();
  const std::string client = http::clientKey(request.clientAddress());
  const PageRate::Rate rate{module_.PagesPerMinutePerAddress, module_.PageBurstPerAddress};
  if (const int wait = pageRate_.take(client, rate); wait > 0) {
    exchange->respond(tooManyPagesPage(module_, wait));
    return;
  }
  // What waits to start is bounded, so a flood of pages can neither queue
  // work without end ahead of people's clicks nor hold memory for it; and it
  // is shared among clients, so a flood's pages wait behind a newcomer's.
  const ServerModule& module = module_;
  StartPlaces::Page page{
      client, pageRate_.pagesLately(client, rate),
      [this, exchange, client](StartPlaces::Place place) {
        // Another page's start freed the place, on its worker: this start
        // is work of its own.
        workers_.submit([this, exchange, client, place = std::move(place)]() mutable {
          startSession(exchange, client, std::move(place));
        });
      },
      [&module, exchange] { exchange->respond(pagesWaitingPage(module)); }};
  if (auto place = startPlaces_.take(std::move(page), module_.MaxStartingPages))
    startSession(exchange, client, std::move(place));
}

void SessionManager::startSession(const std::shared_ptr<http::Exchange>& exchange,
                                  const std::string& client, StartPlaces::Place startPlace) {
  const http::Request& request = exchange->request();
  const std::string id = base::randomHex(16);
  std::shared_ptr<Session> yielding;
  if (!admit(id, client, yielding)) {
    exchange->respond(serverBusyPage(module_));
    return;
  }
  if (yielding) {
    yielding->close();
    dispose(std::move(yielding));
  }
  std::string token = request.cookie(kBrowserCookie);
  // A token is taken only from a browser this server gave it to (one of its
  // live sessions holds it): one a page or another site planted is replaced.
  const bool newToken = !isHexToken(token, 32) || !tokenInUse(token);
  if (newToken) token = base::randomHex(16);
  auto session = std::make_shared<Session>(*this, id, token);
  {
    std::lock_guard lock(mutex_);
    sessions_[id] = session;
  }
  // Held by the start until it is done: its place among the pages waiting,
  // and the busy page for the browser should the start not make the page
  // (the session gave its place to a newcomer, and may have ended, first).
  struct Start {
    Start(std::shared_ptr<const void> held, std::shared_ptr<http::Exchange> answer,
          const ServerModule& server)
        : place(std::move(held)), exchange(std::move(answer)), module(server) {}
    ~Start() { exchange->respond(serverBusyPage(module)); }  // ignored once answered
    std::shared_ptr<const void> place;
    std::shared_ptr<http::Exchange> exchange;
    const ServerModule& module;
  };
  auto start = std::make_shared<Start>(std::move(startPlace), exchange, module_);
  // The session's own code runs on a worker, one event at a time, like any
  // other event of it.
  session->runTask([this, session, start, token, newToken] {
    const auto& exchange = start->exchange;
    if (!find(session->id())) return;
    std::string batch = session->start(exchange->request());
    start->place.reset();  // before the answer: a page answered no longer waits
    noteStarted(session->id());
    if (!session->startFailure().empty()) {
      // The page could not be made: the error page, and the session goes.
      exchange->respond(exceptionPage(module_, session->startFailure(), "/"));
      session->terminate();
      return;
    }
    http::Response page = pageShell(module_, exchange->request(), session->id(), batch,
                                    session->heartbeatInterval().count());
    if (newToken)
      page.headers.emplace_back("Set-Cookie", std::string(kBrowserCookie) + "=" + token +
                                                  "; Path=/; HttpOnly; SameSite=Strict" +
                                                  (exchange->request().secure ? "; Secure" : ""));
    exchange->respond(std::move(page));
  });
}

}  // namespace ui
