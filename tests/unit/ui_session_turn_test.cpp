// A session's turn (its handler, the ready handlers, the freeing of closed
// forms, the boundary hooks, the answer, a task between events) may fail at
// any step: the failure is reported as a handler's is, the post is answered,
// and the session answers its next post. A session ended while posts race
// its end answers each of them 410, and the control panel ends a session
// whose turn does not come back. A turn whose answer cannot be sent ends its
// session. The log names who posted a refused post and which session ended.
// The server's stop frees its sessions on the workers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/base/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "tests/unit/FakeExchange.h"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Faults a test arms; each fires the number of times it is armed for.
struct Faults {
  std::atomic<int> describe{0};  // a label's description, as an answer is made
  std::atomic<int> boundary{0};  // an event boundary hook
};
Faults faults;

bool fire(std::atomic<int>& armed) {
  int n = armed.load();
  while (n > 0)
    if (armed.compare_exchange_weak(n, n - 1)) return true;
  return false;
}

// A label described afresh after every event, which fails while armed.
class FaultyLabel : public ui::Label {
 public:
  using ui::Label::Label;
  bool changesTracked() const override { return false; }
  void describe(ui::PropWriter& out) const override {
    if (fire(faults.describe)) throw std::runtime_error("the label cannot be described");
    ui::Label::describe(out);
  }
};

// A component whose freeing fails.
class FaultyPart : public ui::Component {
 public:
  using ui::Component::Component;
  void destroying() override { throw std::runtime_error("the part cannot be freed"); }
};

void boundaryHook(ui::Session&, ui::EventBoundary) {
  if (fire(faults.boundary)) throw std::runtime_error("the boundary hook failed");
}

// A handler blocked until the test lets it go: a turn that does not come back.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, open = false;
  void pass() {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }
  bool waitEntered() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [this] { return entered; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};
Gate* gate = nullptr;

std::atomic<int> sessionsDestroyed{0};

// The main forms freed, and of them those freed on the thread that stopped
// the sessions.
std::atomic<int> formsFreed{0};
std::atomic<int> formsFreedByTheStop{0};
std::atomic<std::thread::id> stoppingThread;

class TTurnMainModule : public ui::MainModule {
 public:
  using ui::MainModule::MainModule;
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TTurnMainModule>("TTurnMainModule", &ui::MainModule::staticClassInfo())
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void onSessionDestroy() override { ++sessionsDestroyed; }
};

// The form: a result label, a faulty label, and a button per way to fail.
class TfrmTurn : public ui::Form {
 public:
  explicit TfrmTurn(ui::Component* owner) : ui::Form(owner) {
    Name = "frmTurn";
    event("OnCreate") = [this](ui::Component&, ui::EventArgs&) { build(); };
  }
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmTurn>("TfrmTurn", &ui::Form::staticClassInfo()).build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  ~TfrmTurn() override {
    if (std::this_thread::get_id() == stoppingThread.load()) ++formsFreedByTheStop;
    ++formsFreed;
  }

 private:
  void build() {
    result_ = ui::make<ui::Label>(this);
    result_->Name = "labResult";
    result_->setParent(this);
    auto* faulty = ui::make<FaultyLabel>(this);
    faulty->Name = "labFaulty";
    faulty->setParent(this);
    button("btnHello", [this] { result_->Caption = "hello " + std::to_string(++hellos_); });
    button("btnHandler", [] { throw std::runtime_error("the handler failed"); });
    button("btnReady", [this] {
      auto* shown = ui::make<ui::Form>(this);
      shown->Name = "frmReady";
      shown->event("OnReady") = [](ui::Component&, ui::EventArgs&) {
        throw std::runtime_error("the ready handler failed");
      };
      shown->Show();
    });
    button("btnFree", [this] {
      auto* closed = ui::make<ui::Form>(this);
      closed->Name = "frmClosed";
      ui::make<FaultyPart>(closed);
      closed->Show();
      closed->Close();
    });
    button("btnBoundary", [] { faults.boundary = 2; });
    button("btnAnswer", [] { faults.describe = 1; });
    button("btnAnswerTwice", [] { faults.describe = 2; });
    button("btnTask",
           [this] { session()->runTask([] { throw std::runtime_error("the task failed"); }); });
    button("btnWait", [] { gate->pass(); });
  }
  void button(const char* name, std::function<void()> click) {
    auto* b = ui::make<ui::Button>(this);
    b->Name = name;
    b->setParent(this);
    b->event("OnClick") = [click = std::move(click)](ui::Component&, ui::EventArgs&) { click(); };
  }

  ui::Label* result_ = nullptr;
  int hellos_ = 0;
};

using fake::Answer;

class UiSessionTurn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::registerPlatformClasses();
    ui::registerMainFormClass(TfrmTurn::staticClassInfo());
    ui::registerMainModuleClass(TTurnMainModule::staticClassInfo());
    static bool hooked = false;
    if (!hooked) ui::addEventBoundaryHook(&boundaryHook);
    hooked = true;
  }

  void SetUp() override {
    savedLog_ = base::logFilePath();
    logFile_ =
        fs::temp_directory_path() / ("ov-session-turn-" + std::to_string(::getpid()) + ".log");
    fs::remove(logFile_);
    ASSERT_TRUE(base::openLogFile(logFile_));
    base::setLogToStderr(false);
    page_ = fake::readPage(fake::send(manager_, fake::pageRequest(kAddress))->wait());
  }
  void TearDown() override {
    base::setLogToStderr(true);
    base::closeLogFile();
    if (!savedLog_.empty()) base::openLogFile(savedLog_);
    fs::remove(logFile_);
    faults.describe = 0;
    faults.boundary = 0;
  }

  std::string logText() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Whether a line of the log holds both texts.
  bool logged(const std::string& first, const std::string& second) const {
    std::istringstream lines(logText());
    for (std::string line; std::getline(lines, line);)
      if (line.find(first) != std::string::npos && line.find(second) != std::string::npos)
        return true;
    return false;
  }
  // Whether a line of the log names the page's address and the text.
  bool loggedFromThePage(const std::string& text) const {
    return logged(std::string("[") + kAddress + "]", text);
  }

  http::Request eventPost(const json& body) const {
    http::Request post = fake::eventRequest(body.dump(), page_.token, page_.sessionId);
    post.remoteHost = kAddress;
    return post;
  }
  std::shared_ptr<fake::FakeExchange> send(const json& body) {
    return fake::send(manager_, eventPost(body));
  }
  json clickOn(const std::string& name) const {
    json post;
    post["events"] = json::array({{{"id", page_.ids.at(name)}, {"name", "click"}}});
    post["changes"] = json::array();
    return post;
  }
  Answer click(const std::string& name) { return send(clickOn(name))->wait(); }
  // The batches of an answer, one a line.
  static std::vector<json> batches(const Answer& answer) {
    std::vector<json> out;
    std::istringstream lines(answer.body);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) out.push_back(json::parse(line));
    return out;
  }
  // The result label's caption in an answer, as an update or made afresh.
  std::string resultIn(const Answer& answer) const {
    const int id = page_.ids.at("labResult");
    std::string caption;
    for (const json& b : batches(answer))
      for (const char* list : {"create", "update"})
        for (const auto& c : b.value(list, json::array()))
          if (c["id"] == id && c["props"].contains("caption"))
            caption = c["props"]["caption"].get<std::string>();
    return caption;
  }
  static std::string scriptsOf(const Answer& answer) {
    std::string all;
    for (const json& b : batches(answer))
      for (const auto& s : b.value("scripts", json::array())) all += s.get<std::string>();
    return all;
  }

  static constexpr const char* kAddress = "10.0.3.7";
  ui::ServerModule module_;
  ui::SessionManager manager_{module_, 1};
  fake::Page page_;
  fs::path logFile_, savedLog_;
};

TEST_F(UiSessionTurn, AFailureAtAnyStepIsReportedAndTheNextPostIsAnswered) {
  struct Case {
    const char* button;
    const char* failure;  // as the log and the page read it
    bool shown;           // the boundary hooks' failures are the platform's: logged only
  };
  const Case cases[] = {
      {"btnHandler", "the handler failed", true},
      {"btnReady", "the ready handler failed", true},
      {"btnFree", "the part cannot be freed", true},
      {"btnBoundary", "the boundary hook failed", false},
      {"btnAnswer", "the label cannot be described", true},
      {"btnAnswerTwice", "the label cannot be described", true},
      {"btnTask", "the task failed", true},
  };
  int hellos = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const Answer failed = click(c.button);
    EXPECT_EQ(failed.status, 200) << failed.body;
    // A task runs after the post's answer: its failure goes with the next.
    const Answer next = click("btnHello");
    ASSERT_EQ(next.status, 200) << next.body;
    EXPECT_EQ(resultIn(next), "hello " + std::to_string(++hellos)) << next.body;
    const std::string shown = scriptsOf(failed) + scriptsOf(next);
    EXPECT_EQ(shown.find(c.failure) != std::string::npos, c.shown) << failed.body << next.body;
    EXPECT_TRUE(loggedFromThePage(c.failure)) << logText();
    EXPECT_TRUE(manager_.find(page_.sessionId));
  }
}

// An answer that cannot be made is made again from the whole tree; failing
// again, the page gets the error alone and the whole tree with the next
// answer.
TEST_F(UiSessionTurn, AnAnswerThatCannotBeMadeSendsTheWholeTreeAfter) {
  const Answer once = click("btnAnswer");
  ASSERT_EQ(batches(once).size(), 1u) << once.body;
  EXPECT_TRUE(batches(once)[0].value("reset", false)) << once.body;

  const Answer twice = click("btnAnswerTwice");
  ASSERT_EQ(batches(twice).size(), 1u) << twice.body;
  EXPECT_FALSE(batches(twice)[0].contains("create")) << twice.body;
  const Answer after = click("btnHello");
  EXPECT_TRUE(batches(after)[0].value("reset", false)) << after.body;
  EXPECT_EQ(resultIn(after), "hello 1");
}

// A session whose answers cannot be made turn after turn ends: its page is
// told, and its place is freed.
TEST_F(UiSessionTurn, ASessionThatCannotAnswerEndsAndTellsItsPage) {
  faults.describe = 1000;
  Answer last;
  for (int turn = 0; turn < 3; ++turn) last = click("btnHello");
  EXPECT_EQ(last.status, 200);
  ASSERT_EQ(batches(last).size(), 1u) << last.body;
  EXPECT_EQ(batches(last)[0]["end"]["url"], "/ov/end?s=" + page_.sessionId) << last.body;
  for (int i = 0; i < 500 && manager_.find(page_.sessionId); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(manager_.find(page_.sessionId));
  EXPECT_EQ(click("btnHello").status, 410);
}

// A post or a task's request that reaches a session after its end answered
// the posts that waited is answered 410 too, never left to the server's 500.
TEST_F(UiSessionTurn, WhatReachesASessionAfterItsEndIsAnswered410) {
  auto session = manager_.find(page_.sessionId);
  ASSERT_TRUE(session);
  session->close();
  for (int i = 0; i < 500 && manager_.find(page_.sessionId); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(manager_.find(page_.sessionId));

  auto post =
      std::make_shared<fake::FakeExchange>(fake::eventRequest("{}", page_.token, page_.sessionId));
  session->post(post);
  EXPECT_EQ(post->wait().status, 410);
  auto tree = std::make_shared<fake::FakeExchange>(
      fake::eventRequest("{}", page_.token, page_.sessionId, "/ov/tree"));
  session->runTask([] {}, tree);
  EXPECT_EQ(tree->wait().status, 410);
}

// "End session" of the control panel ends a session whose turn does not
// come back: it leaves the table and the caps at once, its page learns it,
// and it is freed once the turn returns.
TEST_F(UiSessionTurn, TheControlPanelEndsASessionWhoseTurnDoesNotComeBack) {
  Gate waiting;
  gate = &waiting;
  json post;
  post["events"] = json::array({{{"id", page_.ids.at("btnWait")}, {"name", "click"}}});
  auto stuck = send(post);
  ASSERT_TRUE(waiting.waitEntered());
  const int destroyedBefore = sessionsDestroyed.load();

  EXPECT_TRUE(manager_.terminate(page_.sessionId));
  EXPECT_FALSE(manager_.find(page_.sessionId));
  EXPECT_EQ(manager_.sessionCount(), 0u);
  EXPECT_EQ(click("btnHello").status, 410);

  waiting.release();
  const Answer answer = stuck->wait();
  EXPECT_EQ(answer.status, 200);
  for (int i = 0; i < 500 && sessionsDestroyed.load() == destroyedBefore; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sessionsDestroyed.load(), destroyedBefore + 1);
  gate = nullptr;
}

// At the server's stop every session ends and is freed by its end on a
// worker, many at once: the thread that stops them frees none one by one,
// and goes on (to stop the server they answer through) once all are freed.
TEST_F(UiSessionTurn, TheStopFreesTheSessionsOnTheWorkers) {
  constexpr int kPages = 20;
  for (int i = 1; i < kPages; ++i)
    fake::readPage(fake::send(manager_, fake::pageRequest(kAddress))->wait());
  ASSERT_EQ(manager_.sessionCount(), static_cast<size_t>(kPages));
  const int freedBefore = formsFreed.load();
  stoppingThread = std::this_thread::get_id();

  manager_.closeAll();
  stoppingThread = std::thread::id();
  EXPECT_EQ(manager_.sessionCount(), 0u);
  EXPECT_EQ(formsFreed.load(), freedBefore + kPages);
  EXPECT_EQ(formsFreedByTheStop.load(), 0);
}

// A connection that cannot carry a session's answer; a refusal still goes.
class UnanswerableExchange : public fake::FakeExchange {
 public:
  using fake::FakeExchange::FakeExchange;
  void respond(http::Response response) override {
    if (response.status == 200) throw std::runtime_error("the answer cannot be sent");
    fake::FakeExchange::respond(std::move(response));
  }
};

// A turn whose answer cannot be sent, not even bare, ends the session: its
// post is refused, the session is freed, and its page's next post learns it.
TEST_F(UiSessionTurn, ASessionWhoseAnswerCannotBeSentEnds) {
  const int destroyedBefore = sessionsDestroyed.load();
  auto unanswerable = std::make_shared<UnanswerableExchange>(eventPost(clickOn("btnHello")));
  ASSERT_TRUE(manager_.handle(unanswerable));
  EXPECT_EQ(unanswerable->wait().status, 410);
  for (int i = 0; i < 500 && sessionsDestroyed.load() == destroyedBefore; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sessionsDestroyed.load(), destroyedBefore + 1);
  EXPECT_FALSE(manager_.find(page_.sessionId));
  EXPECT_EQ(click("btnHello").status, 410);
  EXPECT_TRUE(loggedFromThePage("its turn failed: the answer cannot be sent")) << logText();
}

// What each route takes as a body, from its head: pages and their files take
// none (a page asked for with one is no browser's, and gets no page), a
// page's posts up to their limit, at most four of them at once.
TEST_F(UiSessionTurn, TheRoutesBodiesArePlannedFromTheHead) {
  struct Case {
    const char* what;
    http::Request head;
    std::uint64_t limit;
    int refusal;  // 0: none
  };
  auto page = [](std::vector<std::pair<std::string, std::string>> headers) {
    http::Request head = fake::pageRequest();
    for (auto& header : headers) head.headers.push_back(std::move(header));
    return head;
  };
  http::Request file = fake::pageRequest();
  file.path = "/ov/res/x/y";
  const Case cases[] = {
      {"a page", page({}), 0, 0},
      {"a page, an empty body declared", page({{"Content-Length", "0"}}), 0, 0},
      {"a page with a body", page({{"Content-Length", "65536"}}), 0, 400},
      {"a page with a chunked body", page({{"Transfer-Encoding", "chunked"}}), 0, 400},
      {"a page's file", file, 0, 0},
      {"an event", fake::eventRequest({}, page_.token, page_.sessionId), 64 * 1024, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto plan = manager_.planBody(c.head);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->limit, c.limit);
    EXPECT_EQ(plan->refusal ? plan->refusal->status : 0, c.refusal);
  }
  const http::Request event = fake::eventRequest({}, page_.token, page_.sessionId);
  std::vector<std::shared_ptr<const void>> holds;
  for (int i = 0; i < 4; ++i) holds.push_back(manager_.planBody(event)->hold);
  const auto fifth = manager_.planBody(event);
  ASSERT_TRUE(fifth->refusal);
  EXPECT_EQ(fifth->refusal->status, 429);
  holds.pop_back();
  const auto again = manager_.planBody(event);
  EXPECT_FALSE(again->refusal) << "a post answered gives its place back";
  EXPECT_TRUE(again->hold);
}

// A page or client refused again and again for the same reason leaves one
// line, however often it asks: each is still answered as before.
TEST_F(UiSessionTurn, RefusalsRepeatedAtWillLeaveOneLine) {
  auto linesWith = [this](const std::string& text) {
    std::istringstream lines(logText());
    int n = 0;
    for (std::string line; std::getline(lines, line);) n += line.find(text) != std::string::npos;
    return n;
  };
  json farAhead = clickOn("btnHello");
  farAhead["post"] = 1'000'000;
  http::Request foreign = eventPost(clickOn("btnHello"));
  foreign.remoteHost = "10.0.3.8";
  foreign.headers.emplace_back("Origin", "http://evil.example");
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(send(farAhead)->wait().status, 409);
    const auto plan = manager_.planBody(foreign);
    ASSERT_TRUE(plan && plan->refusal);
    EXPECT_EQ(plan->refusal->status, 403);
  }
  EXPECT_EQ(linesWith("post 1000000 refused: not among the next after 0"), 1) << logText();
  EXPECT_EQ(linesWith("[10.0.3.8] >>> post to /ov/event refused: foreign origin"), 1) << logText();
  EXPECT_EQ(resultIn(click("btnHello")), "hello 1");
}

// The log says who. A post refused from its head alone, before any handler
// runs, names its client and the one a trusted proxy named. An end from the
// control panel names the session by its id's first characters, as the
// monitor shows it, and its user; it never writes an id a page posts with.
TEST_F(UiSessionTurn, LogLinesSayWho) {
  struct Refused {
    const char* what;
    const char* forwardedFor;
    const char* origin;  // "" for none
    bool sessionHeader;
    const char* from;  // as the line names it
  };
  const Refused refused[] = {
      {"a foreign origin through a proxy", "203.0.113.9", "http://evil.example", true,
       "[10.0.3.7 for 203.0.113.9]"},
      {"no session header", "", "", false, "[10.0.3.7]"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    http::Request head =
        fake::eventRequest({}, page_.token, r.sessionHeader ? page_.sessionId : std::string());
    head.remoteHost = kAddress;
    head.forwardedFor = r.forwardedFor;
    if (*r.origin) head.headers.emplace_back("Origin", r.origin);
    const auto plan = manager_.planBody(head);
    ASSERT_TRUE(plan && plan->refusal);
    EXPECT_EQ(plan->refusal->status, 403);
    EXPECT_TRUE(logged(r.from, "refused: foreign origin or no session header")) << logText();
  }

  const fake::Page visitor =
      fake::readPage(fake::send(manager_, fake::pageRequest(kAddress))->wait());
  manager_.find(page_.sessionId)->setMonitorUser("ana@example.com");
  const std::string postId = manager_.renewPostId(page_.sessionId);
  ASSERT_TRUE(manager_.terminate(page_.sessionId));
  ASSERT_TRUE(manager_.terminate(visitor.sessionId));
  const std::string log = logText();
  EXPECT_TRUE(logged("session " + page_.sessionId.substr(0, 8) + " of user \"ana@example.com\"",
                     "ended from the control panel"))
      << log;
  EXPECT_TRUE(logged("session " + visitor.sessionId.substr(0, 8) + " (no one logged in)",
                     "ended from the control panel"))
      << log;
  for (const std::string& id : {page_.sessionId, postId, visitor.sessionId})
    EXPECT_EQ(log.find(id), std::string::npos) << id << "\n" << log;
}

}  // namespace
