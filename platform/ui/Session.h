// A browser session.
//
// Each browser page gets a session: its main module, its modules, its forms
// and every component they own. Events run one at a time per session on the
// worker threads, never on an I/O thread, with the session current on that
// thread. After an event the session compares each control with what the
// browser last got and answers with the difference, the scripts added and the
// cookies set.
//
// A modal form that must return an answer blocks its handler: the answer so
// far goes to the browser (the dialog appears) and the handler's fiber handles
// this session's next events until the dialog closes; then the handler goes
// on, and what it changes travels in the answer to the event that closed it.
// While the user has not answered, the fiber is parked: it holds no thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/LinkLedger.h"
#include "platform/http/Message.h"
#include "platform/http/Server.h"
#include "platform/ui/Component.h"
#include "platform/ui/PostsInFlight.h"
#include "platform/ui/SessionManager.h"
#include "platform/ui/UnconfirmedBatches.h"

namespace ui {

class Form;
class SessionManager;
class DataModule;
class HandlerFiber;
class Session;

// Where a session's work pauses: the answer to an event ended, or a handler
// waits for the user in a dialog. What a session holds only for the length
// of an event (a pooled database link) is given back there. Hooks run on the
// session's fiber, with the session current, in the order registered.
enum class EventBoundary { EventEnd, DialogWait };
using EventBoundaryHook = void (*)(Session& session, EventBoundary where);
// Registered at start, before sessions run; at most 8.
void addEventBoundaryHook(EventBoundaryHook hook);

// Thrown into a handler blocked in a dialog when its session ends.
class SessionEnded : public std::exception {
 public:
  const char* what() const noexcept override { return "session ended"; }
};

struct DeviceInfo {
  bool mobile = false, tablet = false, android = false, ios = false, desktop = true, touch = false;
  std::string userAgent;
  double pixelRatio = 1;
  bool portrait = false;
};

struct CookieToSet {
  std::string name;
  std::string value;
  std::string path = "/";
  std::string expires;  // HTTP date; "" for a cookie of the browser session
  // Out of reach of the page's scripts: it travels as a header of an answer
  // (the next one that has not begun yet), never in a batch.
  bool httpOnly = false;
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(SessionManager& manager, std::string id, std::string browserToken);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The session whose event runs on this thread, or null.
  static Session* current();

  const std::string& id() const { return id_; }
  const std::string& browserToken() const { return browserToken_; }
  // Read on the session's own thread; the session monitor uses monitorHost().
  const std::string& remoteHost() const { return remoteHost_; }
  const std::string& forwardedFor() const { return forwardedFor_; }
  const std::string& userAgent() const { return userAgent_; }
  // The browser's first language as "en_US" ("" when it sends none).
  const std::string& browserLanguage() const { return browserLanguage_; }

  // How date and time pickers show and read dates and times ("dd/MM/yyyy",
  // "HH:mm"): dd, MM, yyyy, yy, HH, mm, ss and their one-letter forms.
  std::string dateFormat = "dd/MM/yyyy";
  std::string timeFormat = "HH:mm";
  // How display formats write numbers ("#,##0.00": "1.234,50" in Brazil):
  // the separators of the session's language.
  char decimalSeparator = '.';
  char thousandSeparator = ',';
  // The words of the grids' paging bar in the session's language ("Page 2
  // of 5", and what a grid without rows says).
  struct PagingWords {
    std::string page = "Page";
    std::string of = "of";
    std::string none = "No records";
  };
  PagingWords pagingWords;

  DataModule* mainModule() const { return mainModule_; }
  // A session module by class name, case ignored.
  DataModule* module(std::string_view className) const;
  const std::vector<DataModule*>& modules() const { return modules_; }
  Form* mainForm() const { return mainForm_; }
  Form* loginForm() const { return loginForm_; }

  // Forms and modules without an owner belong to the session.
  Component* adoptRoot(std::unique_ptr<Component> component);
  void freeRoot(Component* component);
  const std::vector<std::unique_ptr<Component>>& roots() const { return roots_; }
  Component* findById(int id) const;
  // The control an exit event's focus went to (the browser's "to": the
  // control that took it, or the one pressed when nothing took it); null
  // when it went to none of the session's controls.
  Control* focusTakenBy(const EventArgs& exit) const;
  // Whether an exit event's focus went back by Shift+Tab (the browser's
  // "back") to the stop before the control left.
  static bool focusWentBack(const EventArgs& exit);
  // Whether the browser holds the control: an answer took it there. One made
  // since goes out with the next answer and is drawn afresh.
  bool browserHolds(const Control& control) const;

  // ---- what the handlers add to the answer ----
  void addScript(std::string script);
  void setFocus(Control* control);
  // What was typed in the control was refused as it was left: the browser
  // takes the person back into it if Tab or Enter had moved on meanwhile,
  // as though it had never been left.
  void keepFocusIn(Control& control);
  void setCookie(CookieToSet cookie);
  // The pictures of the server's picture folders (their decoded paths,
  // "/uploads/usuarios/user_7.png") that this session's pages show: such a
  // picture goes only to a browser one of whose sessions showed it. Safe
  // from any thread.
  void allowPicture(std::string path);
  // A new id for the page's posts, sent with the next batch: the id the page
  // had no longer posts. The session's own id() stays. Called at log-in, so
  // that an id seen before cannot act for the user logged in.
  void renewPostId();
  bool pictureAllowed(std::string_view path) const;
  // A cookie of the current request; names are encoded as setCookie does.
  std::string cookie(std::string_view name) const;
  // The current request's cookies in the order the browser sent them: names
  // as encodeCookieName gives them, values decoded ("" for a value with a
  // broken escape, which we never set).
  std::vector<std::pair<std::string, std::string>> requestCookies() const;
  void download(std::string url, std::string fileName);
  // Serves bytes at an unguessable address of this session; returns it.
  std::string publish(std::string bytes, std::string mimeType);
  // A published resource: bytes and type, or null.
  std::shared_ptr<const std::pair<std::string, std::string>> resource(
      const std::string& token) const;
  void setRightToLeft(bool rtl);
  bool rightToLeft() const { return rtl_; }
  // Sends what changed so far and goes on; the browser applies it at once.
  void flush();

  // ---- screen ----
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  const DeviceInfo& device() const { return device_; }

  // ---- time-out and end ----
  std::chrono::milliseconds timeout() const { return timeout_; }
  void setTimeout(std::chrono::milliseconds t) { timeout_ = t; }
  // The application calls establish() once the session holds what a person
  // would miss (its user is at work in it). Until then the session is cheap
  // to lose: it is checked for idleness after the server's shorter
  // UnestablishedTimeout, and a full server ends it for a newcomer unless
  // its page was used within that time; sessions not established hold at
  // most half of the server's places and of each address's, and at that
  // share one of them gives way to a newcomer however it is used (see
  // SessionManager). Any thread.
  void establish();
  bool established() const;
  // Ties the session to an account (the application's name for the user
  // who logged in, "" for none): an account holds at most the server's
  // MaxSessionsPerAccount live sessions. When it holds them all, its other
  // session used longest ago that runs no event ends for this one, as at a
  // time-out; false when none may (the session then has no account).
  bool claimAccount(const std::string& account);
  // The session's account can enter no company: like a visitor's pages, it
  // holds at most two live sessions not at work; one more ends the other
  // that is idle, else used longest ago.
  void noteNoCompany();
  // The idle time after which the session is checked: timeout(), or the
  // server's shorter one while the session is not established.
  std::chrono::milliseconds idleLimit() const;
  // Ends the session: the browser goes to the session-end page.
  void terminate(std::string message = {});
  // Ends the session and opens a new one at "/" in the same browser tab
  // (log-out, a change of language): cookies set in this answer go first.
  void restart();
  bool restarting() const { return restart_; }
  bool terminated() const { return terminated_; }
  const std::string& terminateMessage() const { return terminateMessage_; }
  // The component whose event is being handled, or null.
  Component* currentComponent() const { return currentComponent_; }
  // Whether the event being handled is a press a person made by keys (its
  // "keys" parameter): the focus follows such a press, not a mouse's.
  bool pressedByKeys() const;
  // The message of an exception that no hook handled while the first page
  // was being made ("" when none): the browser gets the error page instead.
  const std::string& startFailure() const { return startFailure_; }

  // ---- the session monitor of the control panel (any thread) ----
  // Who uses the session, as the application wants the monitor to show it.
  void setMonitorUser(std::string user);
  std::string monitorUser() const;
  std::string monitorHost() const;

  // ---- used by the platform ----
  // An exception to report as if a handler had let it out (also one caught
  // where it happened, so that what follows still runs): returns whether
  // the server module's hook handled it; when not, the exception is logged
  // and, with alertUser, shown in the browser.
  bool reportException(const std::exception& e, bool alertUser = true);
  // A property member at where is about to change (see Property.h).
  void noteChange(const void* where);
  // A control was made, freed or moved to another parent: the next answer
  // walks every form.
  void noteStructureChange() { structureChanged_ = true; }
  int registerComponent(Component* component);
  void unregisterComponent(Component* component);
  void runModal(Form& form);                 // blocks until the form closes
  void formClosed(Form& form, bool freeIt);  // a form closed (modal or not)

  void setRequestFacts(const http::Request& request);
  // Builds the main module, the modules and the first form; returns the
  // first batch as JSON.
  std::string start(const http::Request& request);
  // Queues a browser post; the session handles it on a worker thread.
  void post(std::shared_ptr<http::Exchange> exchange);
  // How far past the last post run a page's next may be numbered. The page
  // numbers its posts one after another, and one it gave up on (after its
  // tries, some seconds) keeps its number unseen, so a page is never this far
  // ahead. A number past that, or below 0, is refused (409, with the last
  // number run): run, it would leave every later post one already run.
  static constexpr long long kMostPostsAhead = 1024;
  // Queues a post that came under the session's former post id: answered
  // only when it is one already run, sent again, else as from an ended session.
  void postSentAgain(std::shared_ptr<http::Exchange> exchange);
  // Queues a task to run in the session, between its events. A task that
  // answers a request names it: should the session end before the task
  // runs, the request is answered 410 as a post would be.
  void runTask(std::function<void()> task, std::shared_ptr<http::Exchange> answers = nullptr) {
    enqueue(Work{std::move(answers), std::move(task)});
  }
  // The whole tree as one batch (the runtime lost track).
  std::string resetBatch();
  // What the next answer would carry, taken now (benchmarks measure with it).
  std::string changesBatch();
  void browserClosed();
  // Called by the manager when the session was idle for its time-out: a
  // session whose browser is gone ends; otherwise the time-out hook decides.
  void idleTimeout();
  // The browser sent something (an event, a heartbeat, ...). Any thread.
  void heard();
  // Whether the page was heard from lately: within three heartbeats.
  bool browserPresent() const;
  // How often the page says it is still open: a third of the time-out,
  // 1 to 60 seconds.
  std::chrono::seconds heartbeatInterval() const;

  // Upload windows open in the browser, readable from any thread, so that
  // an upload's head can be checked before its body is read.
  struct UploadSlot {
    long long maxBytes = 0;  // 0: no limit of the component's
    std::string tooLargeMessage;
  };
  void openUpload(int componentId, UploadSlot slot);
  void closeUpload(int componentId);
  std::optional<UploadSlot> uploadSlot(int componentId) const;
  // Ends a session that no event holds (server shutdown).
  void close() {
    runTask([this] { terminate(); });
  }
  // Ends the session for another log-in of its account; its session-end
  // page says so (MainModule::anotherLogInText). Any thread.
  void closeForAnotherLogIn();
  std::chrono::steady_clock::time_point lastActivity() const;
  bool busy() const;
  // The session's connections that hold a database link.
  const std::shared_ptr<data::LinkLedger>& linkLedger() const { return links_; }
  // Between events, and before a dialog waits: the database links no
  // transaction holds go back to their pools.
  void eventBoundary() { links_->releaseIdle(); }
  // The page's posts being read or answered; any thread.
  PostsInFlight& postsInFlight() { return postsInFlight_; }

 private:
  friend class SessionManager;
  // What the browser holds of a control: its parent and the fingerprints of
  // its properties (a run of heldHashes_).
  struct Known {
    int id = 0;
    int parentId = 0;
    std::uint32_t hashAt = 0;
    std::uint32_t hashCount = 0;
  };
  struct Walk;  // a walk of every form (takeBatch)
  // Where a known control lies in memory, so that a property write can be
  // traced to it; one per known control of every session, so kept small.
  struct Extent {
    Control* control = nullptr;
    std::uint32_t order = 0;        // place in the walk of the forms
    std::uint16_t size = 0;         // 0: unknown, up to the next control
    std::uint16_t offset : 15 = 0;  // of the Control in the whole object
    std::uint16_t tracked : 1 = 0;  // see Control::changesTracked
    std::uintptr_t start() const { return reinterpret_cast<std::uintptr_t>(control) - offset; }
  };
  // A browser post to answer, or a task of the platform (close, time-out);
  // a task's exchange is the request it answers, if any.
  struct Work {
    std::shared_ptr<http::Exchange> exchange;
    std::function<void()> task;
    bool onlySentAgain = false;  // came under the former post id
  };
  // Work the session will never do: its request learns that it ended.
  static void refuseEnded(Work& work);
  // Of a post under the former post id: one that is no post sent again is
  // refused as from an ended session. In the session's turn.
  bool refusedAsNew(Work& work);
  // Whether a post of this number was run: one sent again is answered, not run.
  bool alreadyRun(long long post) const;
  // Whether a post's number is no page's next (kMostPostsAhead); such a post
  // is answered 409 and not run.
  bool outOfOrder(long long post) const;
  void refuseOutOfOrder(long long post);

  bool isHiddenEventFrame(const Control& control) const;
  void enqueue(Work work);
  void drain();
  void handleWork(Work& work);
  Work waitForWork();
  void applyPost(std::string_view body);
  void dispatch(Control& target, EventArgs& args);
  void sessionEvent(EventArgs& args);
  void runHandler(Component& sender, const EventHandler& handler, EventArgs& args);
  void runReadyHandlers();
  void runOwnEvent(Component& target, EventArgs& args);
  void freeDoomed();
  std::string takeBatch(bool reset);
  // The Set-Cookie headers of the HttpOnly cookies waiting for an answer.
  std::vector<std::pair<std::string, std::string>> takeHeaderCookies();
  void endCurrentAnswer();
  // A batch as it goes to the page: kept until confirmed, after any lost
  // ones the page must have first.
  std::shared_ptr<const std::string> outgoing(std::string batch);
  // Answers the turn's post whatever failed before: see Session.cpp.
  void answerPost();
  void collect(Control& control, int parentId, Walk& walk);
  Known* findKnown(int id);
  std::span<std::uint64_t> hashesOf(const Known& known) {
    return {heldHashes_.data() + known.hashAt, known.hashCount};
  }
  // Describes only the controls written since the last answer and those
  // whose changes are not tracked; false when every form must be walked.
  bool collectTouched(std::string& updates);
  void indexKnown();
  void compactComponents();
  void finish();
  // What the server weighs before it ends the session for another; nothing
  // once it ended. Idle: not established, quiet, and its page not used
  // within its idle limit (a page fetched but never shown is never used).
  // lastUse: its page's last post that changed something or raised an
  // event, else its start; the one used longest ago goes first.
  struct YieldFacts {
    bool established = false;
    bool quiet = false;  // runs no event and has no dialog open
    bool idle = false;
    std::chrono::steady_clock::time_point lastUse;
  };
  std::optional<YieldFacts> yieldFacts(std::chrono::steady_clock::time_point now) const;
  // The page's post changed something or raised an event: a person uses it.
  void noteUse();
  std::chrono::milliseconds idleLimitLocked() const;  // queueMutex_ held
  // Hands a parked handler to a worker: there is work for it, or the session
  // ended. Called with queueMutex_ held.
  void wakeParked();
  void eventBoundary(EventBoundary where);

  SessionManager::Held held_;  // first: counts until the last member is gone
  SessionManager& manager_;
  std::string id_;
  std::string browserToken_;
  std::string remoteHost_, forwardedFor_, userAgent_, browserLanguage_;

  std::vector<std::unique_ptr<Component>> roots_;
  // By id, which only grows; a freed component leaves a null until the next
  // answer (see compactComponents).
  std::vector<std::pair<int, Component*>> components_;
  std::size_t freedComponents_ = 0;
  int nextId_ = 1;
  DataModule* mainModule_ = nullptr;
  std::vector<DataModule*> modules_;
  Form* loginForm_ = nullptr;
  Form* mainForm_ = nullptr;
  bool restart_ = false;     // the end sends the browser to "/", not the end page
  std::vector<int> doomed_;  // forms to free after the event

  // The answer being built.
  std::vector<std::string> scripts_;
  std::vector<CookieToSet> cookiesToSet_;
  // HttpOnly cookies set, waiting for an answer whose header is still open.
  std::vector<CookieToSet> headerCookies_;
  std::vector<std::pair<std::string, std::string>> requestCookies_;
  bool secure_ = false;    // the browser's requests come over HTTPS
  std::string newPostId_;  // for the next batch
  int focusId_ = 0;
  int keptFocusId_ = 0;
  std::string downloadJson_;
  bool rtl_ = false;
  bool rtlSent_ = false;
  long long seq_ = 0;
  // The number of the browser's post whose changes were applied last: each
  // batch of an answer names it, so the browser can tell what the server knew.
  long long answering_ = 0;
  // The highest post number run: a post sent again with its number (its
  // answer was lost) is not run again but answered with what it produced.
  long long handledPost_ = 0;
  UnconfirmedBatches unconfirmed_;  // in the manager's room
  std::string resent_;              // lost batches that go first in the answer being made
  unsigned long long batchNumber_ = 0;
  std::vector<Known> known_;  // by id
  std::vector<std::uint64_t> heldHashes_;
  std::vector<int> destroyed_;
  std::vector<Control*> walked_;          // the last full walk, in order
  std::vector<Extent> extents_;           // the known controls by address
  std::vector<std::uint32_t> untracked_;  // their indexes in extents_
  std::vector<const void*> touched_;      // property writes since the last answer
  bool touchedOverflow_ = false;
  bool structureChanged_ = true;
  unsigned long long unattributedSeen_ = 0;
  std::shared_ptr<http::Exchange> exchange_;  // the post being answered
  bool streaming_ = false;
  // A batch failed half-way: what the browser holds is unknown, and the next
  // batch sends the whole tree.
  bool resetNext_ = false;
  int failedAnswers_ = 0;  // turns in a row whose answer could not be made
  std::unordered_map<std::string, std::shared_ptr<const std::pair<std::string, std::string>>>
      resources_;

  int screenWidth_ = 0, screenHeight_ = 0;
  DeviceInfo device_;
  Component* currentComponent_ = nullptr;
  const EventArgs* currentArgs_ = nullptr;  // of the event being handled

  // Work waiting for the session, and who does it.
  mutable std::mutex queueMutex_;
  mutable std::mutex picturesMutex_;
  std::set<std::string, std::less<>> pictures_;
  std::vector<Work> inbox_;               // rarely more than one: no deque's block per session
  std::unique_ptr<HandlerFiber> parked_;  // a handler waiting for the user
  bool running_ = false;
  int modalDepth_ = 0;
  std::chrono::steady_clock::time_point lastActivity_;
  std::chrono::steady_clock::time_point lastHeard_;
  std::chrono::steady_clock::time_point started_;
  // The last post that changed something or raised an event.
  std::optional<std::chrono::steady_clock::time_point> lastPost_;
  bool established_ = false;
  std::unordered_map<int, UploadSlot> uploadSlots_;
  std::chrono::milliseconds timeout_{std::chrono::minutes(15)};
  bool terminated_ = false;
  bool destroyed_flag_ = false;
  std::string terminateMessage_;
  std::string endNotice_;  // what its session-end page says, "" for the server's words
  std::string startFailure_;
  std::string monitorUser_, monitorHost_;  // under queueMutex_
  std::shared_ptr<data::LinkLedger> links_ = std::make_shared<data::LinkLedger>();
  PostsInFlight postsInFlight_{4};
};

// Sets the current session of this thread while it lives.
class CurrentSessionScope {
 public:
  explicit CurrentSessionScope(Session* session);
  ~CurrentSessionScope();
  CurrentSessionScope(const CurrentSessionScope&) = delete;
  CurrentSessionScope& operator=(const CurrentSessionScope&) = delete;

 private:
  Session* saved_;
};

// Cookie names as stored in the browser: characters other than letters,
// digits, "-" and "_" are percent-encoded ("a@b.c" is "a%40b%2Ec").
std::string encodeCookieName(std::string_view name);

}  // namespace ui
