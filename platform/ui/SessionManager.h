// Sessions of the server: the application's session classes, the sessions
// alive, the worker threads that run their events, the reaper of idle
// sessions, and the browser runtime's routes ("/" and "/ov/...").
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/http/Server.h"
#include "platform/ui/Component.h"
#include "platform/ui/KeptBatchRoom.h"
#include "platform/ui/PageRate.h"
#include "platform/ui/StartPlaces.h"
#include "platform/ui/WorkerPool.h"

namespace ui {

class Session;
class ServerModule;

// The classes a session is made of, registered by the application at start.
void registerMainModuleClass(const ClassInfo& info);
void registerModuleClass(const ClassInfo& info);
void registerLoginFormClass(const ClassInfo& info);
void registerMainFormClass(const ClassInfo& info);

struct SessionClasses {
  const ClassInfo* mainModule = nullptr;
  std::vector<const ClassInfo*> modules;
  const ClassInfo* loginForm = nullptr;
  const ClassInfo* mainForm = nullptr;
};
SessionClasses sessionClasses();

// Style sheets and scripts of the files folder that every page loads.
enum class LibraryKind { StyleSheet, Script };
void registerLibrary(LibraryKind kind, std::string path, bool desktop = true, bool mobile = true);
struct Library {
  LibraryKind kind;
  std::string path;  // below the files folder: "vendor/jquery/jquery.min.js"
  bool desktop, mobile;
};
std::vector<Library> registeredLibraries();
// Scripts of the browser runtime that add control classes ("js/ov-grid.js"),
// loaded right after the runtime itself.
void registerRuntimeExtension(std::string path);
std::vector<std::string> runtimeExtensions();

// What the session monitor shows of a session.
struct SessionSummary {
  std::string id;
  std::string user;  // the application's monitor text
  std::string remoteHost;
  long long idleSeconds = 0;
};

class SessionManager {
 public:
  // runnableThreads: workers that may run at once; 0 for one per usable CPU.
  explicit SessionManager(ServerModule& module, int runnableThreads = 0);
  ~SessionManager();

  // Answers "/" and "/ov/..."; false when the path is not ours.
  bool handle(const std::shared_ptr<http::Exchange>& exchange);
  // What to do with the body of a request to "/" or "/ov/...", from its
  // head; nothing when the path is not ours. Called on an I/O thread.
  std::optional<http::BodyPlan> planBody(const http::Request& head) const;

  ServerModule& serverModule() { return module_; }
  WorkerPool& workers() { return workers_; }
  // What the pages keep of their answers until they confirm them; the
  // reaper lets go of what went out long enough ago.
  KeptBatchRoom& keptBatches() { return keptBatches_; }
  size_t sessionCount() const;
  std::shared_ptr<Session> find(const std::string& id) const;
  // Called by a session that ended.
  void remove(const std::string& id);
  // Ends every session (server shutdown); returns once they were freed, or
  // once their frees stopped coming for a while (a turn that never returns).
  void closeAll();
  // Counts a session from its first member to its last, so that the stop
  // knows when the sessions it ended are freed.
  class Held {
   public:
    explicit Held(SessionManager& manager) : count_(manager.sessionsHeld_) { ++count_; }
    ~Held() { --count_; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    std::atomic<int>& count_;
  };
  // Checks idle sessions now (the reaper does it every few seconds).
  void reap();
  // The sessions alive, for the session monitor, oldest activity first.
  std::vector<SessionSummary> list() const;
  // Ends one session as its own end would (its browser then gets the
  // session-end page), also one whose turn never came back; false when
  // there is no such session.
  bool terminate(const std::string& id);
  // Whether a live session of the request's browser showed the picture at
  // `path` (Session::allowPicture).
  bool pictureShown(const http::Request& request, std::string_view path) const;
  // Gives session `id` a new id for its posts (at log-in) and returns it:
  // the id its page had until then no longer posts, save a heartbeat
  // already on its way. The session's own id (its files and resources)
  // stays.
  std::string renewPostId(const std::string& id);
  // What the session-end page of ended session `id` (its own id or the one
  // its page posts with) says in place of the server's words; "" for those.
  // The last few thousand are kept.
  std::string endNotice(const std::string& id) const;
  void keepEndNotice(const std::string& id, std::string notice);
  // Session::establish, Session::claimAccount and Session::noteNoCompany
  // of session `id`.
  void noteEstablished(const std::string& id);
  bool claimAccount(const std::string& id, const std::string& account);
  void noteNoCompany(const std::string& id);
  // The live sessions an account that can enter no company holds at most
  // (never more than MaxSessionsPerAccount, and no limit when that is off).
  static constexpr int kSessionsWithoutCompany = 2;

 private:
  // A page: refused at once, before any session is made, when its client is
  // past its page rate; else it takes a place among the pages waiting for
  // their start (StartPlaces), waiting in line or refused when there is none.
  void newSession(const std::shared_ptr<http::Exchange>& exchange);
  // A page that holds its start place: refused when the caps leave no place,
  // else a session is made and starts on a worker.
  void startSession(const std::shared_ptr<http::Exchange>& exchange, const std::string& client,
                    StartPlaces::Place startPlace);
  // Takes a session out of the table and the caps' counts; null when it is
  // not there. Called with mutex_ held.
  std::shared_ptr<Session> takeOut(const std::string& id);
  // Frees a session taken out of the table on a worker: the worker still
  // inside it holds its own reference until it returns.
  void dispose(std::shared_ptr<Session> session);
  // Ends a session from outside it and takes it off the table at once.
  void endNow(const std::shared_ptr<Session>& session);
  // Counts a new session against the caps; false when a cap is reached and
  // no session may give its place. One that must is set in `yielding`,
  // already out of the table, so the table never holds more than the caps:
  // the caller ends it.
  bool admit(const std::string& sessionId, const std::string& address,
             std::shared_ptr<Session>& yielding);
  // The session not established that gives its place to a newcomer: among
  // those of `address`, or of all when it is null. Below the share of
  // sessions not established only an idle one with no account, the one used
  // longest ago; at the share any of them, of the address that holds most of
  // them when none is named, whoever holds it: first the idle, then the one
  // used longest ago. Called with mutex_ held.
  std::shared_ptr<Session> yieldingSession(const std::string* address, bool atShare) const;
  struct Place;
  // Of the sessions not established that `among` lets through (only the
  // idle when idleOnly), the idle first, then the one used longest ago; null
  // when there is none. Called with mutex_ held.
  std::shared_ptr<Session> firstToGiveWay(
      const std::function<bool(const std::string& id, const Place& place)>& among,
      bool idleOnly) const;
  // The session's page was made (Place::started).
  void noteStarted(const std::string& id);
  // Takes a session out of the caps' counts. Called with mutex_ held.
  void uncount(const std::string& sessionId);
  // Whether a live session holds this browser token.
  bool tokenInUse(const std::string& token) const;
  std::shared_ptr<Session> authorised(const http::Request& request, const std::string& id) const;
  // The session a post is for. `former` tells whether it came under the id
  // the session had before log-in renewed it: such an event post may only
  // be one sent again, whose answer was lost.
  std::shared_ptr<Session> sessionOfPost(const http::Request& request, bool& former) const;
  // The session a post's id stands for; "" when that id may not post.
  std::string sessionIdOfPost(const std::string& postId, std::string_view path, bool& former) const;

  ServerModule& module_;
  std::atomic<int> sessionsHeld_{0};  // outlives the workers, which free sessions
  KeptBatchRoom keptBatches_;         // outlives the sessions, which keep batches in it
  WorkerPool workers_;
  PageRate pageRate_;
  // Pages whose session has not started yet, and those waiting for a place.
  StartPlaces startPlaces_;
  // Every post looks its session up; only a new or ended session writes.
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
  // What the caps count of a live session, by session id.
  struct Place {
    std::string address;  // the client's key (http::clientKey)
    std::string account;  // Session::claimAccount
    bool established = false;
    // Its page was made: one still waiting to start was never shown, and
    // ending it for a newcomer would only trade one page for another.
    bool started = false;
  };
  struct AddressCount {
    int all = 0;
    int unestablished = 0;
  };
  std::unordered_map<std::string, Place> places_;
  std::unordered_map<std::string, AddressCount> perAddress_;
  int unestablished_ = 0;
  // Renewed post ids: post id -> session id, and session id -> post id.
  std::unordered_map<std::string, std::string> sessionOfPostId_;
  std::unordered_map<std::string, std::string> postIdOf_;
  mutable std::mutex noticesMutex_;
  std::unordered_map<std::string, std::string> endNotices_;
  std::deque<std::string> noticeOrder_;  // their ids, oldest first
  struct Reaper;
  std::unique_ptr<Reaper> reaper_;
};

// The name of the cookie that ties a browser to its sessions.
inline constexpr const char* kBrowserCookie = "ov_browser";

}  // namespace ui
