// Handlers that wait: a dialog waiting for its answer parks its fiber and
// holds no thread; a handler stuck in the kernel does not hold up other
// sessions; what a handler takes for its thread's travels with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/data/Connection.h"
#include "platform/data/LinkLedger.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/HandlerFiber.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "tests/unit/FakeExchange.h"

namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// ---- the fiber itself ----

TEST(HandlerFiber, ExceptionStateSessionAndLogOriginFollowTheHandler) {
  ui::ServerModule module;
  ui::SessionManager manager(module, 1);
  auto session = std::make_shared<ui::Session>(manager, "s1", "t1");

  std::unique_ptr<ui::HandlerFiber> parked;
  std::string rethrown, hostAfter;
  ui::Session* sessionAfter = nullptr;
  int uncaughtAfter = -1;
  auto fiber = std::make_unique<ui::HandlerFiber>();
  fiber->assign([&] {
    base::LogOrigin origin({"10.0.0.7", ""});
    ui::CurrentSessionScope scope(session.get());
    try {
      throw std::runtime_error("the handler's own");
    } catch (const std::exception&) {
      ui::HandlerFiber::park([&](std::unique_ptr<ui::HandlerFiber> f) {
        parked = std::move(f);
        return std::unique_ptr<ui::HandlerFiber>();
      });
      hostAfter = base::currentLogOrigin().remoteHost;
      sessionAfter = ui::Session::current();
      try {
        throw;
      } catch (const std::runtime_error& e) {
        rethrown = e.what();
      }
    }
    uncaughtAfter = std::uncaught_exceptions();
  });

  EXPECT_EQ(ui::HandlerFiber::enter(std::move(fiber)), nullptr);
  ASSERT_TRUE(parked);
  // The thread is clean while the handler is parked...
  EXPECT_EQ(ui::Session::current(), nullptr);
  EXPECT_EQ(base::currentLogOrigin().remoteHost, "");
  EXPECT_FALSE(std::current_exception());
  // ...and its own exceptions do not reach the parked handler.
  try {
    throw std::logic_error("the thread's");
  } catch (const std::exception&) {
  }

  std::thread other([&] {
    auto ended = ui::HandlerFiber::enter(std::move(parked));
    EXPECT_TRUE(ended);  // idle again, ready for another task
    EXPECT_EQ(ui::Session::current(), nullptr);
    EXPECT_FALSE(std::current_exception());
  });
  other.join();
  EXPECT_EQ(rethrown, "the handler's own");
  EXPECT_EQ(hostAfter, "10.0.0.7");
  EXPECT_EQ(sessionAfter, session.get());
  EXPECT_EQ(uncaughtAfter, 0);
}

TEST(HandlerFiber, ParkingOffAFiberIsRefused) {
  EXPECT_FALSE(ui::HandlerFiber::onFiber());
  EXPECT_THROW(ui::HandlerFiber::park([](auto f) { return f; }), std::logic_error);
}

// ---- sessions whose handlers wait ----

constexpr const char* kMainKey = "ui_dialog_wait_test/frmWaitMain.form";
constexpr const char* kQuestionKey = "ui_dialog_wait_test/frmWaitQuestion.form";

std::atomic<int> slowHandlersIn{0};
// Holds the slow handler until the test lets it go.
std::binary_semaphore slowHandlerGoes{0};
std::atomic<int> askHandlersUnwound{0};

// What the asking and the holding handler saw, for the test of a handler
// that goes on on another thread.
struct Seen {
  std::thread::id thread;
  ui::Session* session = nullptr;
};
std::mutex seenMutex;
std::condition_variable holdReleased;
bool holdRelease = false;
std::atomic<bool> holding{false};
Seen askBefore, askAfter, holdAfter;

// Not inlined: the C library declares the thread's id a constant, and the
// compiler would read it once for both sides of a wait.
[[gnu::noinline]] Seen seenNow() {
  return {std::this_thread::get_id(), ui::Session::current()};
}

class TfrmWaitQuestion : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmWaitQuestion>("TfrmWaitQuestion", &ui::Form::staticClassInfo())
            .definition(kQuestionKey)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TfrmWaitMain : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo() {
    using T = TfrmWaitMain;
    static const ui::ClassInfo info =
        ui::ClassBuilder<T>("TfrmWaitMain", &ui::Form::staticClassInfo())
            .definition(kMainKey)
            .handler("btnAskClick", &T::btnAskClick)
            .handler("btnSlowClick", &T::btnSlowClick)
            .handler("btnHelloClick", &T::btnHelloClick)
            .handler("btnHoldClick", &T::btnHoldClick)
            .handler("btnQueryClick", &T::btnQueryClick)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void btnAskClick(ui::Component*) {
    struct Unwound {
      ~Unwound() { ++askHandlersUnwound; }
    } unwound;
    auto* question = ui::create<TfrmWaitQuestion>(nullptr);
    question->fireCreate();
    askBefore = seenNow();
    int answer = question->ShowModal();
    askAfter = seenNow();
    result().Caption = answer == ui::mrYes ? "answer yes" : "answer other";
  }
  void btnSlowClick(ui::Component*) {
    ++slowHandlersIn;
    // Like a database that takes its time: the thread sleeps in the kernel.
    slowHandlerGoes.acquire();
    result().Caption = "slow done";
  }
  void btnHelloClick(ui::Component*) { result().Caption = "hello"; }
  static inline std::string databaseFile;
  // Reads the database, asks, and reads it again.
  void btnQueryClick(ui::Component*) {
    if (!db_) {
      db_ = std::make_unique<data::Connection>();
      db_->SetParams({"DriverID=SQLite", "Database=" + databaseFile});
    }
    db_->ExecSQLScalar("select 1");
    auto* question = ui::create<TfrmWaitQuestion>(nullptr);
    question->fireCreate();
    question->ShowModal();
    db_->ExecSQLScalar("select 2");
    result().Caption = db_->Connected() ? "read twice" : "closed";
  }
  // Holds its worker thread until the test lets it go on.
  void btnHoldClick(ui::Component*) {
    std::unique_lock lock(seenMutex);
    holding = true;
    holdReleased.wait_for(lock, 10s, [] { return holdRelease; });
    holdAfter = seenNow();
  }

 private:
  ui::Label& result() { return *dynamic_cast<ui::Label*>(FindComponent("labResult")); }
  std::unique_ptr<data::Connection> db_;
};

const char* const kMainText = R"(object frmWaitMain: TfrmWaitMain
  object labResult: TUniLabel
    Caption = 'ready'
  end
  object btnAsk: TUniButton
    OnClick = btnAskClick
  end
  object btnSlow: TUniButton
    OnClick = btnSlowClick
  end
  object btnHello: TUniButton
    OnClick = btnHelloClick
  end
  object btnHold: TUniButton
    OnClick = btnHoldClick
  end
  object btnQuery: TUniButton
    OnClick = btnQueryClick
  end
end
)";

const char* const kQuestionText = R"(object frmWaitQuestion: TfrmWaitQuestion
  BorderStyle = bsDialog
  object btnYes: TUniButton
    Caption = 'Yes'
    ModalResult = mrYes
  end
end
)";

std::mutex boundaryMutex;
std::vector<std::pair<std::string, ui::EventBoundary>> boundaries;

void recordBoundary(ui::Session& session, ui::EventBoundary where) {
  std::lock_guard lock(boundaryMutex);
  boundaries.emplace_back(session.id(), where);
}

// A browser of its own: a session and its posts.
struct Browser {
  ui::SessionManager& manager;
  fake::Page page;

  explicit Browser(ui::SessionManager& m)
      : manager(m), page(fake::readPage(fake::send(m, fake::pageRequest())->wait())) {}

  std::shared_ptr<fake::FakeExchange> click(int id) {
    json post;
    post["events"] = json::array({{{"id", id}, {"name", "click"}}});
    return fake::send(manager, fake::eventRequest(post.dump(), page.token, page.sessionId));
  }
  std::shared_ptr<fake::FakeExchange> click(const std::string& name) {
    return click(page.ids.at(name));
  }
};

// The caption an answer gives a control; "" when it gives none.
std::string captionIn(const fake::Answer& answer, int id) {
  std::string caption;
  size_t start = 0;
  while (start < answer.body.size()) {
    size_t end = answer.body.find('\n', start);
    json batch = json::parse(answer.body.substr(start, end - start));
    for (const char* list : {"update", "create"})
      for (const auto& item : batch.value(list, json::array()))
        if (item["id"] == id && item["props"].contains("caption"))
          caption = item["props"]["caption"].get<std::string>();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return caption;
}

// The id of a control an answer made, by name; 0 when it made none.
int madeIn(const fake::Answer& answer, const std::string& name) {
  json batch = json::parse(answer.body.substr(0, answer.body.find('\n')));
  for (const auto& item : batch.value("create", json::array()))
    if (item["props"].value("name", "") == name) return item["id"].get<int>();
  return 0;
}

class DialogWait : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::registerPlatformClasses();
    ui::RegisterClass(TfrmWaitMain::staticClassInfo());
    ui::RegisterClass(TfrmWaitQuestion::staticClassInfo());
    ui::registerDefinition(kMainKey, kMainText);
    ui::registerDefinition(kQuestionKey, kQuestionText);
    ui::registerMainFormClass(TfrmWaitMain::staticClassInfo());
    static std::once_flag once;
    std::call_once(once, [] { ui::addEventBoundaryHook(&recordBoundary); });
  }

  template <class Condition>
  static bool eventually(Condition condition, std::chrono::milliseconds limit = 5s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  ui::ServerModule module_;
  ui::SessionManager manager_{module_, 1};
};

TEST_F(DialogWait, ManyWaitingDialogsHoldNoThreadAndAllAreAnsweredAfter) {
  constexpr int kSessions = 300;
  std::vector<Browser> browsers;
  std::vector<int> yesButtons;
  for (int i = 0; i < kSessions; ++i) {
    browsers.emplace_back(manager_);
    fake::Answer shown = browsers.back().click("btnAsk")->wait();
    ASSERT_EQ(shown.status, 200);
    yesButtons.push_back(madeIn(shown, "btnYes"));
    ASSERT_NE(yesButtons.back(), 0) << shown.body;
  }
  // One runnable worker; no thread waits for any of the 300 answers.
  EXPECT_LE(manager_.workers().threadCount(), 2);
  // A new page and another session's event still come at once.
  Browser fresh(manager_);
  EXPECT_EQ(captionIn(fresh.click("btnHello")->wait(), fresh.page.ids.at("labResult")), "hello");

  for (int i = kSessions - 1; i >= 0; --i) {
    fake::Answer answered = browsers[i].click(yesButtons[i])->wait();
    EXPECT_EQ(captionIn(answered, browsers[i].page.ids.at("labResult")), "answer yes") << i;
  }
}

TEST_F(DialogWait, AHandlerStuckInTheKernelDoesNotHoldUpOtherSessions) {
  Browser slow(manager_), quick(manager_);
  slowHandlersIn = 0;
  struct LetGo {
    bool done = false;
    void operator()() {
      if (!std::exchange(done, true)) slowHandlerGoes.release();
    }
    ~LetGo() { (*this)(); }
  } letGo;
  auto slowAnswer = slow.click("btnSlow");
  ASSERT_TRUE(eventually([] { return slowHandlersIn == 1; }));

  // Answered while the slow handler is held, however long that is.
  fake::Answer hello = quick.click("btnHello")->wait();
  EXPECT_EQ(captionIn(hello, quick.page.ids.at("labResult")), "hello");
  EXPECT_FALSE(slowAnswer->answered());
  letGo();
  EXPECT_EQ(captionIn(slowAnswer->wait(), slow.page.ids.at("labResult")), "slow done");
}

TEST_F(DialogWait, EndingASessionUnwindsItsWaitingHandler) {
  Browser browser(manager_);
  askHandlersUnwound = 0;
  ASSERT_NE(madeIn(browser.click("btnAsk")->wait(), "btnYes"), 0);
  EXPECT_EQ(askHandlersUnwound, 0);
  ASSERT_TRUE(manager_.terminate(browser.page.sessionId));
  EXPECT_TRUE(eventually([] { return askHandlersUnwound == 1; }));
  EXPECT_TRUE(eventually([&] { return manager_.find(browser.page.sessionId) == nullptr; }));
}

// A handler parks on a worker, that worker takes another session's handler,
// and the first goes on on another worker and ends its event there: each
// keeps its own session, before and after.
TEST_F(DialogWait, AHandlerGoingOnOnAnotherThreadLeavesThatThreadsSessionAlone) {
  Browser asker(manager_), holder(manager_);
  holding = false;
  holdRelease = false;
  int yes = madeIn(asker.click("btnAsk")->wait(), "btnYes");
  ASSERT_NE(yes, 0);
  auto held = holder.click("btnHold");
  ASSERT_TRUE(eventually([] { return holding.load(); }));

  // The holding worker sleeps in the kernel: the pool takes another for the answer.
  fake::Answer answered = asker.click(yes)->wait();
  EXPECT_EQ(captionIn(answered, asker.page.ids.at("labResult")), "answer yes");
  {
    std::lock_guard lock(seenMutex);
    holdRelease = true;
  }
  holdReleased.notify_all();
  held->wait();

  std::lock_guard lock(seenMutex);
  ASSERT_EQ(holdAfter.thread, askBefore.thread) << "the holder runs where the asker parked";
  EXPECT_NE(askAfter.thread, askBefore.thread) << "the asker goes on on another worker";
  EXPECT_EQ(askBefore.session, manager_.find(asker.page.sessionId).get());
  EXPECT_EQ(askAfter.session, askBefore.session);
  EXPECT_EQ(holdAfter.session, manager_.find(holder.page.sessionId).get());
}

// A session holds a database link only while an event runs: it gives the
// link back before a dialog waits and when the event ends, and the
// connection stays open.
TEST_F(DialogWait, DatabaseLinksGoBackBeforeADialogWaitsAndWhenTheEventEnds) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("ov-dialog-wait-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  TfrmWaitMain::databaseFile = (folder / "links.sqlite").string();
  Browser browser(manager_);
  const auto ledger = manager_.find(browser.page.sessionId)->linkLedger();
  int yes = madeIn(browser.click("btnQuery")->wait(), "btnYes");
  ASSERT_NE(yes, 0);
  EXPECT_EQ(ledger->held(), 0u) << "the waiting dialog holds no link";
  fake::Answer answered = browser.click(yes)->wait();
  EXPECT_EQ(captionIn(answered, browser.page.ids.at("labResult")), "read twice");
  EXPECT_EQ(ledger->held(), 0u) << "the ended event holds no link";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST_F(DialogWait, BoundariesComeBeforeADialogWaitsAndWhenTheEventEnds) {
  Browser browser(manager_);
  auto mine = [&] {
    std::vector<ui::EventBoundary> seen;
    std::lock_guard lock(boundaryMutex);
    for (const auto& [id, where] : boundaries)
      if (id == browser.page.sessionId) seen.push_back(where);
    return seen;
  };
  // Making the first page was the session's first event.
  ASSERT_TRUE(eventually([&] { return mine().size() == 1; }));
  size_t before = 1;
  int yes = madeIn(browser.click("btnAsk")->wait(), "btnYes");
  EXPECT_TRUE(eventually([&] { return mine().size() == before + 1; }));
  browser.click(yes)->wait();
  ASSERT_TRUE(eventually([&] { return mine().size() == before + 2; }));
  auto seen = mine();
  EXPECT_EQ(seen[before], ui::EventBoundary::DialogWait);
  EXPECT_EQ(seen[before + 1], ui::EventBoundary::EventEnd);
}

}  // namespace
