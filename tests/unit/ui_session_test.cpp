// Sessions driven the way a browser drives them: a page request makes the
// session, event posts come back with the session id and the browser cookie,
// and each answer is the batch of what changed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/RefusalLog.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/http/Server.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/KeptBatchRoom.h"
#include "platform/ui/PageRate.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "tests/unit/CapturedLog.h"
#include "tests/unit/ControlProbes.h"
#include "tests/unit/FakeExchange.h"

namespace {

using json = nlohmann::json;

constexpr const char* kFormKey = "ui_session_test/frmUiSession.form";

// Holds the next sessions' starts until released: a test fills the pages
// waiting to start.
class StartGate {
 public:
  void holdNext(int count) {
    std::lock_guard lock(mutex_);
    toHold_ = count;
    released_ = false;
  }
  void pass() {
    std::unique_lock lock(mutex_);
    if (toHold_ == 0) return;
    --toHold_;
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    --waiting_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    toHold_ = 0;
    released_ = true;
    changed_.notify_all();
  }
  // Whether `count` starts wait in the gate within five seconds.
  bool holds(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return waiting_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int toHold_ = 0;
  bool released_ = true;
  int waiting_ = 0;
};

// Lets the gate's starts go at the end of a test, whatever failed.
struct ReleaseTheGate {
  ~ReleaseTheGate();
};

StartGate& startGate() {
  static StartGate gate;
  return gate;
}
ReleaseTheGate::~ReleaseTheGate() {
  startGate().release();
}

// Keeps every session it is asked about at a time-out, as the product's
// hook does.
class TUiSessionMainModule : public ui::MainModule {
 public:
  explicit TUiSessionMainModule(ui::Component* owner) : ui::MainModule(owner) {
    startGate().pass();
  }
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TUiSessionMainModule>("TUiSessionMainModule",
                                               &ui::MainModule::staticClassInfo())
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void onSessionTimeout(bool& extend, std::chrono::milliseconds&) override { extend = true; }
  std::string anotherLogInText() override { return "Sessão encerrada: a conta entrou de novo."; }
};

// The SQLite file the form's connection uses.
std::string databaseFile() {
  static const std::string file = (std::filesystem::temp_directory_path() /
                                   ("ov-ui-session-" + std::to_string(::getpid()) + ".sqlite"))
                                      .string();
  return file;
}

class TfrmUiSession : public ui::Form {
 public:
  explicit TfrmUiSession(ui::Component* owner) : ui::Form(owner) {
    db.SetParams({"DriverID=SQLite", "Database=" + databaseFile()});
  }
  static const ui::ClassInfo& staticClassInfo() {
    using T = TfrmUiSession;
    static const ui::ClassInfo info =
        ui::ClassBuilder<T>("TfrmUiSession", &ui::Form::staticClassInfo())
            .definition(kFormKey)
            .handler("btnHelloClick", &T::btnHelloClick)
            .handler("btnAddClick", &T::btnAddClick)
            .handler("btnFreeClick", &T::btnFreeClick)
            .handler("btnCrowdClick", &T::btnCrowdClick)
            .handler("btnThinClick", &T::btnThinClick)
            .handler("btnMoveClick", &T::btnMoveClick)
            .handler("btnConcealClick", &T::btnConcealClick)
            .handler("btnScriptClick", &T::btnScriptClick)
            .handler("btnThrowClick", &T::btnThrowClick)
            .handler("btnMarkClick", &T::btnMarkClick)
            .handler("htmlAjaxEvent", &T::htmlAjaxEvent)
            .handler("dbgHiddenRecordCount", &T::dbgHiddenRecordCount)
            .handler("dbgHiddenCellClick", &T::dbgHiddenCellClick)
            .handler("btnQueryClick", &T::btnQueryClick)
            .handler("btnBeginClick", &T::btnBeginClick)
            .handler("btnCommitClick", &T::btnCommitClick)
            .handler("btnAskClick", &T::btnAskClick)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void btnHelloClick(ui::Component*) {
    result()->Caption = "Hello " + dynamic_cast<ui::Edit*>(FindComponent("edName"))->Text;
  }
  void btnAddClick(ui::Component*) {
    auto* added = ui::make<ui::Label>(this);
    added->Name = "labAdded";
    added->Caption = "added";
    added->setParent(this);
  }
  void btnFreeClick(ui::Component*) { FindComponent("labDoomed")->Free(); }
  void btnCrowdClick(ui::Component*) {
    for (int i = 0; i < 40; ++i) {
      auto* label = ui::make<ui::Label>(this);
      label->Name = "labCrowd" + std::to_string(i);
      label->setParent(this);
    }
  }
  // Frees all but the last of the crowd.
  void btnThinClick(ui::Component*) {
    for (int i = 0; i < 39; ++i) FindComponent("labCrowd" + std::to_string(i))->Free();
  }
  void btnMoveClick(ui::Component*) {
    dynamic_cast<ui::Control*>(FindComponent("pnOuter"))
        ->setParent(dynamic_cast<ui::Control*>(FindComponent("pnTarget")));
  }
  void btnConcealClick(ui::Component*) {
    auto* inner = dynamic_cast<ui::Control*>(FindComponent("pnInner"));
    inner->ServerOnly = !inner->ServerOnly;
  }
  void btnScriptClick(ui::Component*) {
    result()->Caption = "scripted";
    session()->addScript("first();");
    session()->addScript("second();");
  }
  void btnThrowClick(ui::Component*) {
    result()->Caption = "half done";
    throw std::runtime_error("boom in a handler");
  }
  void btnMarkClick(ui::Component* sender) { result()->Caption = "ran: " + sender->Name; }
  void htmlAjaxEvent(ui::Component* sender, ui::EventArgs& args) {
    result()->Caption = "ajax: " + sender->Name + " " + args.eventName;
  }
  void dbgHiddenRecordCount(ui::Component*, ui::EventArgs& args) {
    result()->Caption = "count: " + args.param("count");
  }
  void dbgHiddenCellClick(ui::Component*, ui::EventArgs&) { result()->Caption = "cell click"; }
  void btnQueryClick(ui::Component*) { result()->Caption = query(); }
  void btnBeginClick(ui::Component*) { db.StartTransaction(); }
  void btnCommitClick(ui::Component*) { db.Commit(); }
  // Reads, asks, and reads again once answered.
  void btnAskClick(ui::Component*) {
    query();
    auto* dialog = ui::make<ui::Form>(this);
    dialog->Name = "frmAsk";
    auto* ok = ui::make<ui::Button>(dialog);
    ok->Name = "btnAskOk";
    ok->ModalResult = ui::mrOk;
    ok->setParent(dialog);
    const int answer = dialog->ShowModal();
    result()->Caption = "answered " + std::to_string(answer) + ", read " + query();
  }

  data::Connection db;

 private:
  ui::Label* result() { return dynamic_cast<ui::Label*>(FindComponent("labResult")); }
  std::string query() { return data::ValueToString(db.ExecSQLScalar("select 40 + 2")); }
};

const char* const kFormText = R"(object frmUiSession: TfrmUiSession
  Caption = 'Session test'
  object labResult: TUniLabel
    Caption = 'ready'
  end
  object labOther: TUniLabel
    Caption = 'untouched'
  end
  object edName: TUniEdit
  end
  object btnHello: TUniButton
    OnClick = btnHelloClick
  end
  object btnAdd: TUniButton
    OnClick = btnAddClick
  end
  object labDoomed: TUniLabel
  end
  object btnFree: TUniButton
    OnClick = btnFreeClick
  end
  object btnCrowd: TUniButton
    OnClick = btnCrowdClick
  end
  object btnThin: TUniButton
    OnClick = btnThinClick
  end
  object btnScript: TUniButton
    OnClick = btnScriptClick
  end
  object btnThrow: TUniButton
    OnClick = btnThrowClick
  end
  object btnShown: TUniButton
    OnClick = btnMarkClick
  end
  object edHidden: TUniEdit
    Visible = False
  end
  object edDisabled: TUniEdit
    Enabled = False
  end
  object edServerOnly: TUniEdit
    ServerOnly = True
    Text = 'select secret from state'
  end
  object btnHidden: TUniButton
    Visible = False
    OnClick = btnMarkClick
  end
  object htmlEvents: TUniHTMLFrame
    Visible = False
    OnAjaxEvent = htmlAjaxEvent
  end
  object dbgHidden: TUniDBGrid
    Visible = False
    OnRecordCount = dbgHiddenRecordCount
    OnCellClick = dbgHiddenCellClick
  end
  object htmlOther: TUniHTMLFrame
    Visible = False
    OnAjaxEvent = htmlAjaxEvent
  end
  object btnDisabled: TUniButton
    Enabled = False
    OnClick = btnMarkClick
  end
  object pnHidden: TUniPanel
    Visible = False
    object edInHidden: TUniEdit
    end
    object btnInHidden: TUniButton
      OnClick = btnMarkClick
    end
  end
  object pnDisabled: TUniPanel
    Enabled = False
    object edInDisabled: TUniEdit
    end
    object btnInDisabled: TUniButton
      OnClick = btnMarkClick
    end
  end
  object pnOuter: TUniPanel
    object pnInner: TUniPanel
      object labDeep: TUniLabel
        Caption = 'deep'
      end
    end
  end
  object pnTarget: TUniPanel
  end
  object btnMove: TUniButton
    OnClick = btnMoveClick
  end
  object btnConceal: TUniButton
    OnClick = btnConcealClick
  end
  object btnQuery: TUniButton
    OnClick = btnQueryClick
  end
  object btnBegin: TUniButton
    OnClick = btnBeginClick
  end
  object btnCommit: TUniButton
    OnClick = btnCommitClick
  end
  object btnAsk: TUniButton
    OnClick = btnAskClick
  end
end
)";

using fake::Answer;
using fake::FakeExchange;

json event(int id, const char* name) {
  json e;
  e["id"] = id;
  e["name"] = name;
  return e;
}

json change(int id, const char* prop, json value) {
  json c;
  c["id"] = id;
  c["props"][prop] = std::move(value);
  return c;
}

json postOf(json events, json changes = json::array()) {
  json post;
  post["events"] = std::move(events);
  post["changes"] = std::move(changes);
  return post;
}

// Ids of an answer's list ("create", "destroy", ...); empty when missing.
std::vector<int> idsIn(const json& batch, const char* list) {
  std::vector<int> ids;
  if (!batch.contains(list)) return ids;
  for (const auto& item : batch[list])
    ids.push_back(item.is_object() ? item["id"].get<int>() : item.get<int>());
  return ids;
}

class UiSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::registerPlatformClasses();
    ui::RegisterClass(TfrmUiSession::staticClassInfo());
    ui::registerDefinition(kFormKey, kFormText);
    // The only session classes of this binary.
    ui::registerMainFormClass(TfrmUiSession::staticClassInfo());
    ui::registerMainModuleClass(TUiSessionMainModule::staticClassInfo());
  }

  static http::Request pageRequest(std::string remoteHost = "127.0.0.1") {
    return fake::pageRequest(std::move(remoteHost));
  }

  void SetUp() override {
    fake::Page page = fake::readPage(exchange(fake::pageRequest()));
    token_ = page.token;
    sessionId_ = page.sessionId;
    first_ = page.batch;
    ids_ = page.ids;
    ASSERT_TRUE(ids_.count("frmUiSession"));
  }

  Answer exchange(http::Request request) {
    return fake::send(manager_, std::move(request))->wait();
  }

  Answer rawPost(const json& body, const std::string& token, const std::string& sessionId,
                 const std::string& path = "/ov/event") {
    return exchange(fake::eventRequest(body.dump(), token, sessionId, path));
  }

  // Posts as the session's browser; returns the one batch of the answer.
  json post(const json& body) {
    Answer answer = rawPost(body, token_, sessionId_);
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(std::count(answer.body.begin(), answer.body.end(), '\n'), 1) << answer.body;
    return json::parse(answer.body);
  }

  json click(const std::string& name) {
    return post(postOf(json::array({event(id(name), "click")})));
  }

  int id(const std::string& name) const { return ids_.at(name); }

  // Whether session `id` left the table within five seconds: an ended
  // session leaves it on its own worker.
  bool leaves(const std::string& sessionId) const {
    for (int i = 0; i < 500 && manager_.find(sessionId); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !manager_.find(sessionId);
  }

  // Pages from `threads` threads at once, `pages` each from addresses of
  // their own: the most live sessions seen meanwhile and the answers.
  struct PagesAtOnce {
    std::size_t mostLive = 0;
    std::map<int, int> statuses{{200, 0}, {503, 0}};
  };
  PagesAtOnce pagesAtOnce(int threads, int pages) {
    PagesAtOnce seen;
    std::atomic<bool> done = false;
    std::thread watcher([&] {
      while (!done)
        seen.mostLive = std::max({seen.mostLive, manager_.sessionCount(), manager_.list().size()});
    });
    std::mutex statusesMutex;
    std::vector<std::thread> clients;
    for (int c = 0; c < threads; ++c)
      clients.emplace_back([&, c] {
        for (int i = 0; i < pages; ++i) {
          const int status =
              exchange(pageRequest("10.1." + std::to_string(c) + "." + std::to_string(i))).status;
          std::lock_guard lock(statusesMutex);
          ++seen.statuses[status];
        }
      });
    for (auto& client : clients) client.join();
    done = true;
    watcher.join();
    return seen;
  }

  // `pages` pages sent at once, from the addresses `prefix` + 1, 2, ...,
  // whose starts are held until `held` of them wait (so that none of those
  // admitted may give way meanwhile): the ids of those admitted, the others
  // answered busy. The table never holds more than the cap meanwhile.
  std::vector<std::string> pagesAtOnceHeld(int pages, std::size_t held, const std::string& prefix) {
    startGate().holdNext(pages);
    ReleaseTheGate released;
    std::latch together(pages);
    std::vector<std::shared_ptr<fake::FakeExchange>> sent(pages);
    std::vector<std::thread> senders;
    for (int p = 0; p < pages; ++p)
      senders.emplace_back([&, p] {
        together.arrive_and_wait();
        sent[p] = fake::send(manager_, pageRequest(prefix + std::to_string(p + 1)));
      });
    for (auto& sender : senders) sender.join();
    EXPECT_TRUE(startGate().holds(static_cast<int>(held)));
    const auto cap = static_cast<std::size_t>(module_.MaxSessions);
    EXPECT_LE(manager_.sessionCount(), cap);
    EXPECT_LE(manager_.list().size(), cap);
    startGate().release();
    std::vector<std::string> admitted;
    for (const auto& page : sent) {
      const Answer answer = page->wait();
      if (answer.status == 200)
        admitted.push_back(fake::readPage(answer).sessionId);
      else
        EXPECT_EQ(answer.status, 503);
    }
    return admitted;
  }

  // The session's form, read between events (no event runs then).
  ui::Form* form() const { return manager_.find(sessionId_)->mainForm(); }
  template <class T>
  T* control(const std::string& name) const {
    return dynamic_cast<T*>(form()->FindComponent(name));
  }

  // The labels btnAdd made: one for each time its click ran.
  int labelsAdded() const {
    int added = 0;
    for (int i = 0; i < form()->ComponentCount(); ++i)
      added += form()->Components(i)->Name == "labAdded";
    return added;
  }

  // The props an answer sends for one control; null when it sends none.
  static json updateOf(const json& batch, int id) {
    for (const auto& u : batch.value("update", json::array()))
      if (u["id"] == id) return u["props"];
    return nullptr;
  }

  ui::ServerModule module_;
  ui::SessionManager manager_{module_, 1};
  std::string token_;
  std::string sessionId_;
  json first_;
  std::map<std::string, int> ids_;
};

// A database link is the session's only for an event, for an open
// transaction, and never while a dialog waits.
TEST_F(UiSession, DatabaseLinksGoBackAtEventsEndAndBeforeADialogWaits) {
  auto& db = dynamic_cast<TfrmUiSession*>(form())->db;
  EXPECT_EQ(updateOf(click("btnQuery"), id("labResult"))["caption"], "42");
  EXPECT_TRUE(db.Connected());
  EXPECT_FALSE(db.HoldsLink());

  click("btnBegin");
  EXPECT_TRUE(db.HoldsLink());
  click("btnQuery");
  EXPECT_TRUE(db.HoldsLink());
  click("btnCommit");
  EXPECT_FALSE(db.HoldsLink());

  const json asked = click("btnAsk");
  EXPECT_FALSE(db.HoldsLink());
  int okId = 0;
  for (const auto& c : asked.value("create", json::array()))
    if (c["props"]["name"] == "btnAskOk") okId = c["id"].get<int>();
  ASSERT_NE(okId, 0) << asked.dump();
  const json answered = post(postOf(json::array({event(okId, "click")})));
  EXPECT_EQ(updateOf(answered, id("labResult"))["caption"], "answered 1, read 42");
  EXPECT_FALSE(db.HoldsLink());
  std::error_code ignored;
  std::filesystem::remove(databaseFile(), ignored);
}

TEST_F(UiSession, FirstBatchCreatesTheWholeTreeParentsFirst) {
  EXPECT_FALSE(first_.contains("update"));
  EXPECT_FALSE(first_.contains("destroy"));

  std::set<int> made;
  std::map<int, int> parentOf;
  for (const auto& c : first_["create"]) {
    int parent = c["parent"].get<int>();
    EXPECT_TRUE(parent == 0 || made.count(parent)) << "made before its parent: " << c.dump();
    made.insert(c["id"].get<int>());
    parentOf[c["id"].get<int>()] = parent;
  }

  const std::pair<const char*, const char*> parents[] = {
      {"frmUiSession", nullptr},  {"labResult", "frmUiSession"},   {"btnHidden", "frmUiSession"},
      {"edInHidden", "pnHidden"}, {"btnInDisabled", "pnDisabled"}, {"pnInner", "pnOuter"},
      {"labDeep", "pnInner"},     {"btnMove", "frmUiSession"},
  };
  for (const auto& [child, parent] : parents)
    EXPECT_EQ(parentOf[id(child)], parent ? id(parent) : 0) << child;

  // Every control of the form, hidden ones too, and nothing else.
  std::set<int> controls{form()->id()};
  for (const auto& c : form()->ownedComponents())
    if (auto* control = dynamic_cast<ui::Control*>(c.get()); !control || !control->ServerOnly)
      controls.insert(c->id());
  EXPECT_EQ(made, controls);
  EXPECT_EQ(made.size(), first_["create"].size());

  const json& formProps = first_["create"][0]["props"];
  EXPECT_EQ(first_["create"][0]["cls"], "Form");
  EXPECT_EQ(formProps["shown"], true);
  EXPECT_EQ(formProps["windowMode"], "page");
}

TEST_F(UiSession, AnAnswerCarriesOnlyWhatChanged) {
  json batch = click("btnHello");
  json expected = json::array({{{"id", id("labResult")}, {"props", {{"caption", "Hello "}}}}});
  EXPECT_EQ(batch["update"], expected) << batch.dump();
  EXPECT_FALSE(batch.contains("create"));
  EXPECT_FALSE(batch.contains("destroy"));
  EXPECT_FALSE(batch.contains("scripts"));

  // The same click again changes nothing.
  batch = click("btnHello");
  EXPECT_FALSE(batch.contains("update")) << batch.dump();
}

TEST_F(UiSession, ControlsMadeAndFreedAtRunTime) {
  json added = click("btnAdd");
  ASSERT_EQ(added.value("create", json::array()).size(), 1u) << added.dump();
  const json& made = added["create"][0];
  EXPECT_EQ(made["cls"], "Label");
  EXPECT_EQ(made["parent"], id("frmUiSession"));
  EXPECT_EQ(made["props"]["name"], "labAdded");
  EXPECT_EQ(made["props"]["caption"], "added");
  EXPECT_EQ(made["id"], control<ui::Label>("labAdded")->id());
  EXPECT_FALSE(added.contains("destroy"));
  EXPECT_FALSE(added.contains("update")) << added.dump();

  json freed = click("btnFree");
  EXPECT_EQ(idsIn(freed, "destroy"), std::vector<int>{id("labDoomed")}) << freed.dump();
  EXPECT_FALSE(freed.contains("create"));
}

// Ids are never given twice; many freed at once must leave the others, and
// those made later, reachable by id.
TEST_F(UiSession, ManyFreedComponentsLeaveTheOthersReachable) {
  std::vector<int> crowd = idsIn(click("btnCrowd"), "create");
  ASSERT_EQ(crowd.size(), 40u);
  std::vector<int> gone = idsIn(click("btnThin"), "destroy");
  std::sort(gone.begin(), gone.end());
  EXPECT_EQ(gone, std::vector<int>(crowd.begin(), crowd.end() - 1));

  ui::Session* session = manager_.find(sessionId_).get();
  EXPECT_EQ(session->findById(crowd.back()), form()->FindComponent("labCrowd39"));
  EXPECT_EQ(session->findById(crowd.front()), nullptr);
  // Made after the freeing: a new id, found as well.
  json added = click("btnAdd");
  ASSERT_EQ(idsIn(added, "create").size(), 1u) << added.dump();
  EXPECT_GT(idsIn(added, "create")[0], crowd.back());
  EXPECT_EQ(session->findById(idsIn(added, "create")[0]), form()->FindComponent("labAdded"));

  json hello = post(postOf(json::array({event(id("btnHello"), "click")}),
                           json::array({change(id("edName"), "text", "Ann")})));
  EXPECT_EQ(updateOf(hello, id("labResult")), json({{"caption", "Hello Ann"}})) << hello.dump();
}

TEST_F(UiSession, AMovedControlIsMadeAgainWithEverythingInIt) {
  json batch = click("btnMove");
  // The browser drops the old one with all it holds, so all of it comes again.
  EXPECT_EQ(idsIn(batch, "destroy"), std::vector<int>{id("pnOuter")}) << batch.dump();
  EXPECT_EQ(idsIn(batch, "create"), (std::vector<int>{id("pnOuter"), id("pnInner"), id("labDeep")}))
      << batch.dump();
  std::vector<int> parents;
  for (const auto& c : batch.value("create", json::array()))
    parents.push_back(c["parent"].get<int>());
  EXPECT_EQ(parents, (std::vector<int>{id("pnTarget"), id("pnOuter"), id("pnInner")}));

  // Afterwards the moved tree is known again: nothing more to send.
  batch = click("btnHello");
  EXPECT_FALSE(batch.contains("create")) << batch.dump();
  EXPECT_FALSE(batch.contains("destroy")) << batch.dump();
}

TEST_F(UiSession, BrowserValuesReachOnlyShownEnabledEdits) {
  struct Case {
    const char* edit;
    bool accepted;
  };
  const Case cases[] = {
      {"edName", true},      {"edHidden", false},     {"edDisabled", false},
      {"edInHidden", false}, {"edInDisabled", false},
  };
  for (const auto& c : cases) {
    std::string typed = std::string("typed in ") + c.edit;
    post(postOf(json::array(), json::array({change(id(c.edit), "text", typed)})));
    EXPECT_EQ(control<ui::Edit>(c.edit)->Text, c.accepted ? typed : "") << c.edit;
  }
}

TEST_F(UiSession, AServerOnlyControlNeverReachesTheBrowserNorTakesFromIt) {
  auto* secret = control<ui::Edit>("edServerOnly");
  ASSERT_NE(secret, nullptr);
  EXPECT_EQ(first_.dump().find("select secret"), std::string::npos);
  EXPECT_FALSE(ids_.count("edServerOnly"));

  // Its id guessed: neither a value nor an event gets through, and changing it
  // on the server sends nothing either.
  post(postOf(json::array({event(secret->id(), "click")}),
              json::array({change(secret->id(), "text", "typed")})));
  EXPECT_EQ(secret->Text, "select secret from state");
  secret->Text = "select other from state";
  json batch = click("btnHello");
  EXPECT_EQ(batch.dump().find("select other"), std::string::npos) << batch.dump();
}

TEST_F(UiSession, AControlTurnedServerOnlyLeavesTheBrowserAndComesBackWhole) {
  const std::set<int> inner{id("pnInner"), id("labDeep")};
  auto destroyed = [](const json& batch) {
    std::vector<int> ids = idsIn(batch, "destroy");
    return std::set<int>(ids.begin(), ids.end());
  };
  // Turned by a handler, and between events by the server.
  json hidden = click("btnConceal");
  EXPECT_EQ(destroyed(hidden), inner) << hidden.dump();
  EXPECT_FALSE(hidden.contains("create")) << hidden.dump();
  json shown = click("btnConceal");
  EXPECT_EQ(idsIn(shown, "create"), (std::vector<int>{id("pnInner"), id("labDeep")}))
      << shown.dump();
  EXPECT_FALSE(shown.contains("destroy")) << shown.dump();

  control<ui::Panel>("pnInner")->ServerOnly = true;
  hidden = click("btnHello");
  EXPECT_EQ(destroyed(hidden), inner) << hidden.dump();
}

TEST_F(UiSession, ChangesApplyBeforeTheEventsOfTheSamePost) {
  json batch = post(postOf(json::array({event(id("btnHello"), "click")}),
                           json::array({change(id("edName"), "text", "Ana")})));
  EXPECT_EQ(updateOf(batch, id("labResult")), json({{"caption", "Hello Ana"}})) << batch.dump();
}

// The browser tells a value typed after a post from one the post carried by
// the post an answer names.
TEST_F(UiSession, AnAnswerNamesThePostWhoseChangesItKnows) {
  json numbered = postOf(json::array({event(id("btnHello"), "click")}),
                         json::array({change(id("edName"), "text", "Bia")}));
  numbered["post"] = 41;
  EXPECT_EQ(post(numbered).value("answers", json()), 41);
  EXPECT_FALSE(click("btnHello").contains("answers"));
}

// An answer lost on the way: the page sends the post again with its
// number, or goes on with the next one, still naming the last batch it
// applied. Either way the lost batches come first, as they were, and the
// post is run once.
TEST_F(UiSession, ALostAnswerComesWithTheNextAndThePostSentAgainIsNotRunAgain) {
  auto lines = [](const Answer& answer) {
    std::vector<json> batches;
    std::istringstream in(answer.body);
    for (std::string line; std::getline(in, line);) batches.push_back(json::parse(line));
    return batches;
  };
  auto numbered = [&](long long number, long long applied, json body) {
    body["post"] = number;
    body["seq"] = applied;
    Answer answer = rawPost(body, token_, sessionId_);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return lines(answer);
  };
  const long long applied = first_["seq"];
  const json add = postOf(json::array({event(id("btnAdd"), "click")}));
  const auto lost = numbered(1, applied, add);
  ASSERT_EQ(lost.size(), 1u);
  ASSERT_EQ(idsIn(lost[0], "create").size(), 1u) << lost[0].dump();

  const auto again = numbered(1, applied, add);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0], lost[0]);
  EXPECT_EQ(again[1]["seq"], lost[0]["seq"].get<long long>() + 1);
  EXPECT_EQ(again[1]["answers"], 1);
  EXPECT_FALSE(again[1].contains("create")) << again[1].dump();
  EXPECT_EQ(labelsAdded(), 1);

  // Neither answer read: the next post gets both first, then its own.
  const auto next = numbered(2, applied,
                             postOf(json::array({event(id("btnHello"), "click")}),
                                    json::array({change(id("edName"), "text", "Ana")})));
  ASSERT_EQ(next.size(), 3u);
  EXPECT_EQ(next[0], lost[0]);
  EXPECT_EQ(next[1], again[1]);
  EXPECT_EQ(next[2]["answers"], 2);
  EXPECT_EQ(updateOf(next[2], id("labResult")), json({{"caption", "Hello Ana"}}));
  // Confirmed: only its own.
  const auto confirmed = numbered(3, next[2]["seq"], postOf(json::array()));
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0]["seq"], next[2]["seq"].get<long long>() + 1);
}

// A log-in renews the page's post id in the answer to its post. When that
// answer is lost, the page sends the post again under the id it knows: it
// gets the answer, with the new id, and is not run again; a new post under
// that id does not run.
TEST_F(UiSession, ThePostThatRenewedTheIdSentAgainUnderTheFormerGetsItsAnswer) {
  const long long applied = first_["seq"];
  json add = postOf(json::array({event(id("btnAdd"), "click")}));
  add["seq"] = applied;
  add["post"] = 1;
  const Answer lost = rawPost(add, token_, sessionId_);
  ASSERT_EQ(lost.status, 200) << lost.body;
  manager_.find(sessionId_)->renewPostId();  // as the log-in does in its post

  const Answer again = rawPost(add, token_, sessionId_);
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.body.substr(0, lost.body.size()), lost.body) << "the lost answer first";
  const std::string renewed =
      json::parse(again.body.substr(again.body.find('\n') + 1)).value("session", "");
  EXPECT_FALSE(renewed.empty()) << again.body;
  json next = postOf(json::array({event(id("btnAdd"), "click")}));
  next["seq"] = applied;
  next["post"] = 2;
  EXPECT_EQ(rawPost(next, token_, sessionId_).status, 410) << "a new post under the former id";
  EXPECT_EQ(rawPost(add, std::string(32, 'a'), sessionId_).status, 410) << "another browser";
  EXPECT_EQ(rawPost(add, token_, sessionId_, "/ov/tree").status, 410);
  EXPECT_EQ(labelsAdded(), 1);
  EXPECT_EQ(rawPost(next, token_, renewed).status, 200);
}

// A page numbers its posts one after another. A number that is none of the
// page's next few is refused with the last one run and runs nothing, and
// the page's posts go on as before: one numbered at the end of the range
// must not leave every later post one already run.
TEST_F(UiSession, APostNumberNotAmongThePagesNextIsRefusedAndRunsNothing) {
  constexpr long long kAhead = ui::Session::kMostPostsAhead;
  const struct {
    const char* what;
    long long number;
    int status;
    int added;  // labels btnAdd made by then
  } cases[] = {
      {"the first", 1, 200, 1},
      {"the next", 2, 200, 2},
      {"sent again", 2, 200, 2},
      {"far ahead", 3 + kAhead, 409, 2},
      {"the end of the range", std::numeric_limits<long long>::max(), 409, 2},
      {"below 0", -1, 409, 2},
      {"0, as from a page that numbers none", 0, 200, 3},
      {"as far ahead as a page may be", 2 + kAhead, 200, 4},
      {"the next after it", 3 + kAhead, 200, 5},
  };
  long long last = 0;
  for (const auto& c : cases) {
    json add = postOf(json::array({event(id("btnAdd"), "click")}));
    add["post"] = c.number;
    const Answer answer = rawPost(add, token_, sessionId_);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    if (c.status == 409)
      EXPECT_EQ(json::parse(answer.body, nullptr, false).value("last", -1LL), last) << c.what;
    else
      last = std::max(last, c.number);
    EXPECT_EQ(labelsAdded(), c.added) << c.what;
  }
}

// A page's kept batches go once they were out long enough for a loss to
// have been reported. A page that reports one later finds the gap, asks for
// the whole tree and goes on from it.
TEST_F(UiSession, BatchesLetGoAfterTheyWentOutLeaveAGapTheWholeTreeFills) {
  const long long applied = first_["seq"];
  json add = postOf(json::array({event(id("btnAdd"), "click")}));
  add["seq"] = applied;
  add["post"] = 1;
  const json lost = post(add);
  auto& room = manager_.keptBatches();
  // The room's looks, on the room's clock, each 15 s after the one before:
  // the answer counts as out once the server's send of it has ended, which
  // may come a moment after this client has read it, and goes at the look
  // after the first that found it out.
  auto look = std::chrono::steady_clock::now();
  room.letGoOfDelivered(look);
  EXPECT_GT(room.bytes(), 0u) << "just out";
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (room.bytes() > 0 && std::chrono::steady_clock::now() < giveUp) {
    look += std::chrono::seconds(15);
    room.letGoOfDelivered(look);
    if (room.bytes() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(room.bytes(), 0u);

  json next = postOf(json::array());
  next["seq"] = applied;
  next["post"] = 2;
  const json gap = post(next);
  EXPECT_EQ(gap["seq"], lost["seq"].get<long long>() + 1) << gap.dump();
  const Answer tree = rawPost(json::object(), token_, sessionId_, "/ov/tree");
  ASSERT_EQ(tree.status, 200);
  const json whole = json::parse(tree.body);
  EXPECT_TRUE(whole.value("reset", false));
  EXPECT_EQ(std::count_if(whole["create"].begin(), whole["create"].end(),
                          [](const json& c) { return c["props"]["name"] == "labAdded"; }),
            1);
  next["seq"] = whole["seq"];
  next["post"] = 3;
  EXPECT_EQ(post(next)["seq"], whole["seq"].get<long long>() + 1);
}

TEST_F(UiSession, ALabelTakesNothingFromTheBrowser) {
  json batch =
      post(postOf(json::array(), json::array({change(id("labOther"), "caption", "hacked")})));
  EXPECT_EQ(control<ui::Label>("labOther")->Caption, "untouched");
  EXPECT_FALSE(batch.contains("update")) << batch.dump();
}

TEST_F(UiSession, EventsOfHiddenOrDisabledControlsAreRefused) {
  struct Case {
    const char* button;
    bool runs;
  };
  const Case cases[] = {
      {"btnHidden", false},     {"btnDisabled", false}, {"btnInHidden", false},
      {"btnInDisabled", false}, {"btnShown", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    json batch = click(c.button);
    std::string caption = control<ui::Label>("labResult")->Caption;
    if (c.runs) {
      EXPECT_EQ(caption, std::string("ran: ") + c.button);
      EXPECT_EQ(updateOf(batch, id("labResult")), json({{"caption", caption}}));
    } else {
      EXPECT_EQ(caption, "ready");
      EXPECT_FALSE(batch.contains("update")) << batch.dump();
    }
  }
}

// A grid hidden while its list is empty still gets its rows, and its load is
// counted; a click on it is refused as on any hidden control.
TEST_F(UiSession, AHiddenGridsLoadIsCountedButItsClicksAreRefused) {
  data::MemTable rows;
  rows.AddFieldDef(data::FieldDef{"id", data::FieldType::ftInteger});
  rows.CreateDataSet();
  rows.Append();
  rows.FieldByName("id").SetAsInteger(7);
  rows.Post();
  data::DataSource source;
  source.SetDataSet(&rows);
  auto* grid = control<ui::DBGrid>("dbgHidden");
  grid->SetDataSource(&source);
  struct Detach {
    ui::DBGrid* grid;
    ~Detach() { grid->SetDataSource(nullptr); }
  } detach{grid};
  auto gridEvent = [&](const char* name, json params) {
    json e = event(id("dbgHidden"), name);
    e["params"] = std::move(params);
    return post(postOf(json::array({e})));
  };
  gridEvent("cellclick", {{"col", "0"}, {"row", "0"}});
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ready");
  gridEvent("loaded", {{"load", described(*grid, "load")}});
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "count: 1");
  // Shown, the same click runs (the refusal above was the hidden grid's).
  grid->Visible = true;
  gridEvent("cellclick", {{"col", "0"}, {"row", "0"}});
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "cell click");
}

TEST_F(UiSession, OnlyTheFormsEventFrameTakesAjaxEventsWhileHidden) {
  form()->setEventFrame(control<ui::HTMLFrame>("htmlEvents"));
  auto ajax = [&](const char* frame, const char* name) {
    json e = event(id(frame), name);
    e["params"] = {{"event", "ping"}, {"args", json::array({"a=1"})}};
    return post(postOf(json::array({e})));
  };
  ajax("htmlOther", "ajax");
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ready");
  ajax("htmlEvents", "click");
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ready");
  ajax("htmlEvents", "ajax");
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ajax: htmlEvents ping");
  // A disabled event frame takes nothing.
  control<ui::Label>("labResult")->Caption = "ready";
  control<ui::HTMLFrame>("htmlEvents")->Enabled = false;
  ajax("htmlEvents", "ajax");
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ready");
}

TEST_F(UiSession, APostNeedsTheBrowserOfTheSession) {
  json body = postOf(json::array({event(id("btnShown"), "click")}));
  struct Case {
    const char* what;
    std::string token;
    std::string session;
    int status;
  };
  const Case cases[] = {
      {"no cookie", "", sessionId_, 410},
      {"another browser", std::string(32, 'a'), sessionId_, 410},
      {"no session id", token_, "", 403},  // an event without the session header
      {"unknown session", token_, std::string(32, '0'), 410},
  };
  for (const auto& c : cases) {
    Answer answer = rawPost(body, c.token, c.session);
    EXPECT_EQ(answer.status, c.status) << c.what;
  }
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ready");

  EXPECT_EQ(rawPost(body, token_, sessionId_).status, 200);
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ran: btnShown");
}

// A new page keeps the browser token only when a live session of this server
// holds it (another tab); a token the server never gave out is replaced, and
// over HTTPS the cookie is Secure.
TEST_F(UiSession, ABrowserTokenIsTakenOnlyWhenThisServerIssuedIt) {
  auto withToken = [](const std::string& token, bool secure = false) {
    http::Request page = pageRequest();
    page.headers.emplace_back("Cookie", std::string(ui::kBrowserCookie) + "=" + token);
    page.secure = secure;
    return page;
  };
  const Answer tab = exchange(withToken(token_));
  EXPECT_EQ(tab.status, 200);
  EXPECT_EQ(tab.header("Set-Cookie"), "") << "another tab of the same browser";

  const std::string planted(32, 'b');
  const fake::Page page = fake::readPage(exchange(withToken(planted)));
  EXPECT_NE(page.token, planted);
  EXPECT_NE(page.token, token_);
  EXPECT_EQ(rawPost(postOf(json::array()), planted, page.sessionId).status, 410);

  const Answer secure = exchange(withToken(planted, true));
  EXPECT_NE(secure.header("Set-Cookie").find("; Secure"), std::string::npos);
  EXPECT_EQ(fake::readPage(exchange(pageRequest())).token.size(), 32u);
  EXPECT_EQ(exchange(pageRequest()).header("Set-Cookie").find("Secure"), std::string::npos);
}

// At log-in the page's posts change to a new id: the first one no longer
// posts (a heartbeat already sent under it is still answered), the new one
// still needs the session's browser, and a second renewal retires the first.
TEST_F(UiSession, ARenewedPostIdIsTheOneThatPosts) {
  const json body = postOf(json::array({event(id("btnShown"), "click")}));
  const std::string renewed = manager_.renewPostId(sessionId_);
  EXPECT_NE(renewed, sessionId_);
  EXPECT_EQ(rawPost(body, token_, sessionId_).status, 410);
  EXPECT_EQ(rawPost(body, token_, sessionId_, "/ov/tree").status, 410);
  EXPECT_EQ(rawPost(json::object(), token_, sessionId_, "/ov/alive").status, 200);
  EXPECT_EQ(rawPost(body, std::string(32, 'a'), renewed).status, 410);
  EXPECT_EQ(rawPost(body, token_, renewed).status, 200);
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ran: btnShown");
  const std::string again = manager_.renewPostId(sessionId_);
  EXPECT_EQ(rawPost(body, token_, renewed).status, 410);
  EXPECT_EQ(rawPost(body, token_, again).status, 200);

  // The session's batch tells the page its new id.
  manager_.find(sessionId_)->renewPostId();
  const std::string told =
      json::parse(manager_.find(sessionId_)->resetBatch()).value("session", "");
  EXPECT_EQ(rawPost(body, token_, again).status, 410);
  EXPECT_EQ(rawPost(body, token_, told).status, 200);
}

// A parameter of the wrong type is left out: the rest of the post runs and
// the browser gets no error.
TEST_F(UiSession, BadlyTypedEventParametersAreIgnored) {
  json keydown = event(id("btnHello"), "keydown");
  keydown["params"] = {
      {"keyCode", "abc"}, {"shift", "yes"}, {"ctrl", 1e300}, {"alt", json::array()}};
  json screen = event(0, "screen");
  screen["params"] = {{"width", "wide"}, {"device", R"({"mobile":"yes","pixelRatio":"x"})"}};
  testing::internal::CaptureStderr();
  json batch = post(postOf(json::array({keydown, screen, event(id("btnHello"), "click")})));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(updateOf(batch, id("labResult")), json({{"caption", "Hello "}})) << batch.dump();
  EXPECT_FALSE(batch.contains("scripts")) << batch.dump();
  EXPECT_NE(log.find("event parameter \"keyCode\" of a wrong type ignored"), std::string::npos)
      << log;
  EXPECT_EQ(updateOf(click("btnShown"), id("labResult")), json({{"caption", "ran: btnShown"}}))
      << "the session still answers";
}

// A page repeating what is refused (the same post again, a parameter of the
// wrong type) reaches the server's log once for each kind, whole, and then
// with its count when the server stops.
TEST_F(UiSession, ARefusalRepeatedByAPageIsLoggedOnceWithItsCount) {
  base::RefusalLog::shared().flush();  // what earlier tests left
  testlog::CapturedLog log(std::filesystem::temp_directory_path() /
                           ("ov-page-refusals-" + std::to_string(::getpid()) + ".log"));
  json numbered = postOf(json::array({event(id("btnHello"), "click")}));
  numbered["post"] = 1;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rawPost(numbered, token_, sessionId_).status, 200);
  json keydown = event(id("btnHello"), "keydown");
  keydown["params"] = {{"keyCode", "abc"}};
  for (int i = 0; i < 5; ++i) post(postOf(json::array({keydown})));
  base::RefusalLog::shared().flush();  // as the server's stop does

  const std::string page = "page " + sessionId_.substr(0, 8);
  std::vector<std::string> refusals;
  std::istringstream in(log.text());
  for (std::string line; std::getline(in, line);)
    if (line.find(">>> ") != std::string::npos) refusals.push_back(line.substr(line.find(">>> ")));
  ASSERT_EQ(refusals.size(), 4u) << log.text();
  EXPECT_EQ(refusals[0], ">>> post 1 came again: answered with what it produced, not run again");
  EXPECT_EQ(refusals[1], ">>> event parameter \"keyCode\" of a wrong type ignored");
  const std::string counts = refusals[2] + "\n" + refusals[3];
  EXPECT_NE(counts.find(">>> post sent again for " + page + ": 4 more in the "), std::string::npos)
      << counts;
  EXPECT_NE(counts.find(">>> event parameter of a wrong type for " + page + ": 4 more in the "),
            std::string::npos)
      << counts;
}

// Another site's page can neither post to a session (its browser sends the
// cookie along) nor frame the application's pages.
TEST_F(UiSession, ForeignOriginsCannotPostNorFrame) {
  const json body = postOf(json::array({event(id("btnShown"), "click")}));
  auto postWith = [&](http::HeaderList headers, bool sessionHeader = true) {
    http::Request r = fake::eventRequest(body.dump(), token_, sessionHeader ? sessionId_ : "");
    if (!sessionHeader) r.query = "s=" + sessionId_;
    r.headers.emplace_back("Host", "127.0.0.1:8075");
    for (auto& h : headers) r.headers.push_back(std::move(h));
    return exchange(r).status;
  };
  struct Case {
    const char* what;
    http::HeaderList headers;
    bool sessionHeader;
  };
  const Case refused[] = {
      {"another site", {{"Origin", "http://evil.example"}}, true},
      {"another port", {{"Origin", "http://127.0.0.1:9999"}}, true},
      {"an opaque origin", {{"Origin", "null"}}, true},
      {"a cross-site fetch", {{"Sec-Fetch-Site", "cross-site"}}, true},
      {"no session header", {{"Origin", "http://127.0.0.1:8075"}}, false},
  };
  for (const Case& c : refused) EXPECT_EQ(postWith(c.headers, c.sessionHeader), 403) << c.what;
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ready");
  EXPECT_EQ(postWith({{"Origin", "http://127.0.0.1:8075"}, {"Sec-Fetch-Site", "same-origin"}}),
            200);
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ran: btnShown");

  Answer page = exchange(fake::pageRequest());
  EXPECT_EQ(page.header("X-Frame-Options"), "SAMEORIGIN");
  EXPECT_EQ(page.header("Content-Security-Policy"), "frame-ancestors 'self'");
}

TEST_F(UiSession, ScriptsComeWithTheUpdatesOfTheirEventOnlyOnce) {
  Answer answer =
      rawPost(postOf(json::array({event(id("btnScript"), "click")})), token_, sessionId_);
  ASSERT_EQ(answer.status, 200);
  // The runtime applies an answer in its order: the tree first, the scripts after.
  auto batch = nlohmann::ordered_json::parse(answer.body);
  std::vector<std::string> keys;
  for (const auto& item : batch.items()) keys.push_back(item.key());
  auto at = [&keys](const char* key) {
    return std::find(keys.begin(), keys.end(), key) - keys.begin();
  };
  EXPECT_LT(at("update"), at("scripts")) << answer.body;
  EXPECT_EQ(batch["scripts"], nlohmann::ordered_json({"first();", "second();"}));
  EXPECT_EQ(batch["update"][0]["props"]["caption"], "scripted");

  EXPECT_FALSE(click("btnHello").contains("scripts"));
}

TEST_F(UiSession, AThrowingHandlerDoesNotEndTheSession) {
  json batch = click("btnThrow");
  // What the handler did before it threw still goes out, with the error.
  EXPECT_EQ(updateOf(batch, id("labResult")), json({{"caption", "half done"}})) << batch.dump();
  ASSERT_EQ(batch.value("scripts", json::array()).size(), 1u) << batch.dump();
  EXPECT_NE(batch["scripts"][0].get<std::string>().find("boom in a handler"), std::string::npos);
  EXPECT_FALSE(batch.contains("end"));

  batch = click("btnHello");
  EXPECT_EQ(updateOf(batch, id("labResult")), json({{"caption", "Hello "}})) << batch.dump();
  EXPECT_EQ(manager_.sessionCount(), 1u);
}

// Sessions nobody works in hold at most half of the places, and of each
// address's: a newcomer at that share ends one of them, of its own address
// when that address holds its share, else of the address that holds most;
// first one its page does not use (posts that change nothing and raise no
// event, and heartbeats, are not use), else the one used longest ago, even
// though its page posts, logged in or not. A session at work never gives
// way.
TEST_F(UiSession, PagesNobodyUsesGiveWayToNewcomers) {
  module_.MaxSessions = 10;
  module_.MaxSessionsPerAddress = 4;
  module_.UnestablishedTimeout = std::chrono::minutes(1);
  std::map<std::string, fake::Page> pages;
  auto open = [&](const std::string& name, const char* address) {
    Answer answer = exchange(pageRequest(address));
    ASSERT_EQ(answer.status, 200) << name;
    pages[name] = fake::readPage(answer);
  };
  auto alive = [&](const std::string& name) {
    return manager_.find(pages.at(name).sessionId) != nullptr;
  };
  auto type = [&](const std::string& name) {
    const fake::Page& page = pages.at(name);
    const json typed =
        postOf(json::array(), json::array({change(page.ids.at("edName"), "text", name)}));
    ASSERT_EQ(rawPost(typed, page.token, page.sessionId).status, 200) << name;
  };

  manager_.find(sessionId_)->establish();  // 127.0.0.1, at work
  pages["atWork"] = {token_, sessionId_, first_, ids_};
  open("empty", "10.0.0.3");
  open("typing", "10.0.0.2");
  type("typing");
  // Logged in, but in no company: no more than a visitor's page.
  manager_.find(pages["typing"].sessionId)->claimAccount("typist@example.com");
  // Posted after the typing, but neither post is use.
  const fake::Page& empty = pages["empty"];
  ASSERT_EQ(rawPost(postOf(json::array()), empty.token, empty.sessionId).status, 200);
  ASSERT_EQ(rawPost(json::object(), empty.token, empty.sessionId, "/ov/alive").status, 200);
  open("crowd1", "10.0.0.4");
  type("crowd1");
  open("crowd2", "10.0.0.4");  // 10.0.0.4 at its share of 2
  type("crowd2");

  struct Step {
    const char* newcomer;
    const char* address;
    const char* ended;  // "" for none
  };
  const Step steps[] = {
      {"n1", "10.0.0.5", ""},            // five not at work: the share of ten
      {"crowd3", "10.0.0.4", "crowd1"},  // its own address's, though empty was used before
      {"n2", "10.0.0.6", "crowd2"},      // the address that holds most, though in use
      {"n3", "10.0.0.7", "empty"},       // all alike: the one used longest ago
      {"n4", "10.0.0.8", "typing"},      // before pages with no account, used since
  };
  for (const Step& step : steps) {
    open(step.newcomer, step.address);
    if (*step.ended) {
      EXPECT_TRUE(leaves(pages.at(step.ended).sessionId))
          << step.newcomer << " did not end " << step.ended;
    }
    EXPECT_EQ(manager_.sessionCount(), 6u) << step.newcomer;
  }
  for (const char* kept : {"atWork", "crowd3", "n1", "n2", "n3", "n4"})
    EXPECT_TRUE(alive(kept)) << kept;
}

// At the share a page never used gives way before one used, though it was
// fetched after that one's last use: a page shown posts its screen within
// seconds, so one silent longer was never shown.
TEST_F(UiSession, APageNeverUsedGivesWayBeforeOneUsedLongerAgo) {
  module_.MaxSessions = 4;  // two places for pages nobody works in
  module_.UnestablishedTimeout = std::chrono::minutes(1);
  manager_.find(sessionId_)->establish();
  const fake::Page used = fake::readPage(exchange(pageRequest("10.0.0.2")));
  const json click = postOf(json::array({event(used.ids.at("btnHello"), "click")}));
  ASSERT_EQ(rawPost(click, used.token, used.sessionId).status, 200);
  const fake::Page neverUsed = fake::readPage(exchange(pageRequest("10.0.0.3")));
  // The time a page has to show itself (Session::yieldFacts) must pass, and
  // nothing a test can ask tells when it did.
  std::this_thread::sleep_for(std::chrono::seconds(10));

  ASSERT_EQ(exchange(pageRequest("10.0.0.4")).status, 200);
  EXPECT_TRUE(leaves(neverUsed.sessionId));
  EXPECT_TRUE(manager_.find(used.sessionId));
}

// Below their share, pages in use keep their places: a server whose other
// places are taken by people at work answers busy until a page idles.
TEST_F(UiSession, AServerFullOfPeopleAnswersBusyUntilAPageIdlesPastItsTime) {
  module_.MaxSessions = 4;
  module_.UnestablishedTimeout = std::chrono::minutes(1);
  manager_.find(sessionId_)->establish();
  for (int i = 0; i < 2; ++i)
    manager_.find(fake::readPage(exchange(pageRequest("10.0.0.9"))).sessionId)->establish();
  fake::Page typing = fake::readPage(exchange(pageRequest("10.0.0.2")));
  const json typed =
      postOf(json::array(), json::array({change(typing.ids.at("edName"), "text", "a")}));
  ASSERT_EQ(rawPost(typed, typing.token, typing.sessionId).status, 200);

  Answer busy = exchange(pageRequest("10.0.0.3"));
  EXPECT_EQ(busy.status, 503);
  EXPECT_NE(busy.body.find("Server busy"), std::string::npos);
  EXPECT_EQ(busy.header("Retry-After"), "60");

  // Once its page has been used for nothing for the short idle time, the
  // log-in page gives way; the sessions at work, idle as long, do not.
  module_.UnestablishedTimeout = std::chrono::milliseconds(300);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 503;
  while (status == 503 && std::chrono::steady_clock::now() < deadline) {
    status = exchange(pageRequest("10.0.0.3")).status;
    if (status == 503) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(status, 200);
  for (int i = 0; i < 500 && manager_.find(typing.sessionId); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(manager_.find(typing.sessionId));
  EXPECT_TRUE(manager_.find(sessionId_));
}

// One host holds a whole IPv6 /64: its pages from 2,000 of its addresses,
// named by a trusted proxy, hold one address's share, and newcomers of
// another /64 or address still come in.
TEST_F(UiSession, AnIPv6HostHoldsOneAddresssShare) {
  module_.MaxSessions = 40;
  module_.MaxSessionsPerAddress = 10;
  auto through = [](const std::string& client) {
    http::Request page = pageRequest("10.9.9.9");  // the proxy
    page.forwardedFor = client;
    return page;
  };
  char client[64];
  for (int i = 0; i < 2000; ++i) {
    std::snprintf(client, sizeof client, "2001:db8:1:2:%x:%x::1", i / 7, i % 7 + 1);
    ASSERT_EQ(exchange(through(client)).status, 200) << client;
  }
  auto fromHost = [&] {
    const auto sessions = manager_.list();
    return std::count_if(sessions.begin(), sessions.end(),
                         [](const ui::SessionSummary& s) { return s.remoteHost == "10.9.9.9"; });
  };
  // Pages that gave way leave on their own workers.
  for (int i = 0; i < 500 && fromHost() > 5; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(fromHost(), 5) << "the share of one address (10 / 2)";

  for (const char* newcomer : {"2001:db8:1:3::1", "::ffff:10.0.0.5", "10.0.0.6"})
    EXPECT_EQ(exchange(through(newcomer)).status, 200) << newcomer;
  EXPECT_TRUE(manager_.find(sessionId_));
  for (int i = 0; i < 500 && fromHost() > 8; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(fromHost(), 8);
}

// An account that can enter no company holds no more than a visitor's pages:
// at most two live sessions; one more ends the other used longest ago,
// whatever it does (a dialog open too). Its session at work, other accounts,
// and a server with no cap per account are not touched.
TEST_F(UiSession, AnAccountThatEntersNoCompanyHoldsTwoSessions) {
  module_.MaxSessionsPerAccount = 10;
  std::map<std::string, fake::Page> pages;
  for (const char* name : {"p1", "p2", "p3", "p4", "p5", "work", "other"})
    pages[name] = fake::readPage(exchange(pageRequest("10.0.2.1")));
  auto session = [&](const std::string& name) { return manager_.find(pages.at(name).sessionId); };
  auto press = [&](const std::string& name, const char* button) {
    const fake::Page& page = pages.at(name);
    const json click = postOf(json::array({event(page.ids.at(button), "click")}));
    ASSERT_EQ(rawPost(click, page.token, page.sessionId).status, 200) << name;
  };
  session("work")->claimAccount("nobody@example.com");
  session("work")->establish();
  session("other")->claimAccount("else@example.com");
  session("other")->noteNoCompany();

  struct Step {
    const char* page;
    const char* p2Presses;  // before the log-in, "" for nothing
    const char* ended;      // "" for none
  };
  const Step steps[] = {
      {"p1", "", ""},         {"p2", "", ""}, {"p3", "", "p1"},
      {"p4", "btnAsk", "p3"},  // p2 pressed a button since: p3 is used longest ago
      {"p5", "", "p2"},        // its dialog open
  };
  for (const Step& step : steps) {
    if (*step.p2Presses) press("p2", step.p2Presses);
    press(step.page, "btnHello");  // the log-in's press
    ASSERT_TRUE(session(step.page)->claimAccount("nobody@example.com")) << step.page;
    session(step.page)->noteNoCompany();
    if (*step.ended) {
      EXPECT_TRUE(leaves(pages.at(step.ended).sessionId))
          << step.page << " did not end " << step.ended;
    }
  }
  for (const char* kept : {"p4", "p5", "work", "other"}) EXPECT_TRUE(session(kept)) << kept;

  module_.MaxSessionsPerAccount = 0;
  for (int i = 0; i < 3; ++i) {
    const fake::Page page = fake::readPage(exchange(pageRequest("10.0.2.2")));
    manager_.find(page.sessionId)->claimAccount("free@example.com");
    manager_.find(page.sessionId)->noteNoCompany();
    pages["free" + std::to_string(i)] = page;
  }
  for (const char* kept : {"p4", "p5", "free0", "free1", "free2"})
    EXPECT_TRUE(session(kept)) << kept << " with no cap per account";
}

// An account holds at most MaxSessionsPerAccount sessions: one more ends
// its session used longest ago (at work or not), and when each has a
// dialog open the claim is refused; other accounts are not touched.
TEST_F(UiSession, AnAccountHoldsABoundedNumberOfSessions) {
  module_.MaxSessionsPerAccount = 2;
  std::map<std::string, fake::Page> pages;
  for (const char* name : {"a1", "a2", "a3", "a4"})
    pages[name] = fake::readPage(exchange(pageRequest("10.0.1.1")));
  pages["other"] = {token_, sessionId_, first_, ids_};
  auto session = [&](const std::string& name) { return manager_.find(pages.at(name).sessionId); };
  auto ask = [&](const std::string& name) {
    const fake::Page& page = pages.at(name);
    const json click = postOf(json::array({event(page.ids.at("btnAsk"), "click")}));
    ASSERT_EQ(rawPost(click, page.token, page.sessionId).status, 200) << name;
  };
  session("a1")->establish();

  struct Claim {
    const char* page;
    const char* account;
    bool granted;
    const char* ended;  // "" for none
  };
  const Claim claims[] = {
      {"a1", "x@example.com", true, ""},
      {"other", "y@example.com", true, ""},
      {"a2", "x@example.com", true, ""},
      {"a2", "x@example.com", true, ""},  // held already
      {"a3", "x@example.com", true, "a1"},
      {"a4", "x@example.com", false, ""},  // a2 and a3 wait in dialogs (below)
  };
  for (const Claim& claim : claims) {
    if (std::string(claim.page) == "a4") {
      ask("a2");
      ask("a3");
    }
    EXPECT_EQ(session(claim.page)->claimAccount(claim.account), claim.granted) << claim.page;
    if (*claim.ended) {
      EXPECT_TRUE(leaves(pages.at(claim.ended).sessionId))
          << claim.page << " did not end " << claim.ended;
    }
  }
  for (const char* kept : {"other", "a2", "a3", "a4"}) EXPECT_TRUE(session(kept)) << kept;
}

// A session ended for another log-in of its account says why on its end
// page, in its main module's words, under its own id and the one its page
// posts with; a session ended otherwise gets the server's page.
TEST_F(UiSession, ASessionEndedForAnotherLogInSaysWhyOnItsEndPage) {
  module_.MaxSessionsPerAccount = 1;
  const std::string postId = manager_.renewPostId(sessionId_);
  ASSERT_TRUE(manager_.find(sessionId_)->claimAccount("x@example.com"));
  const fake::Page next = fake::readPage(exchange(pageRequest("10.0.1.2")));
  ASSERT_TRUE(manager_.find(next.sessionId)->claimAccount("x@example.com"));
  ASSERT_TRUE(leaves(sessionId_));
  manager_.find(next.sessionId)->close();
  ASSERT_TRUE(leaves(next.sessionId));

  auto endPage = [this](const std::string& id) {
    http::Request end = pageRequest();
    end.path = "/ov/end";
    end.query = "s=" + id;
    end.target = end.path + "?" + end.query;
    return exchange(std::move(end)).body;
  };
  for (const std::string& id : {sessionId_, postId})
    EXPECT_NE(endPage(id).find("Sessão encerrada: a conta entrou de novo."), std::string::npos)
        << id;
  const std::string otherwise = endPage(next.sessionId);
  EXPECT_EQ(otherwise.find("Sessão encerrada"), std::string::npos);
  EXPECT_NE(otherwise.find("The session has ended."), std::string::npos) << otherwise;
}

// At a time-out the hook extends a session whose page still sends its
// heartbeat; a session whose browser is gone ends without being asked.
TEST_F(UiSession, ATimeOutEndsOnlySessionsWhoseBrowserIsGone) {
  Answer second = exchange(pageRequest());
  ASSERT_EQ(second.status, 200);
  ASSERT_EQ(manager_.sessionCount(), 2u);
  auto kept = manager_.find(sessionId_);
  ASSERT_TRUE(kept);
  std::string goneId;
  for (const auto& s : manager_.list())
    if (s.id != sessionId_) goneId = s.id;
  auto gone = manager_.find(goneId);
  ASSERT_TRUE(gone);
  // Sessions nobody logged in to are checked after the short idle time; a
  // logged-in one, its browser gone as well, keeps its own time-out.
  module_.UnestablishedTimeout = std::chrono::milliseconds(300);
  fake::Page loggedIn = fake::readPage(exchange(pageRequest()));
  manager_.find(loggedIn.sessionId)->establish();
  ASSERT_EQ(kept->heartbeatInterval(), std::chrono::seconds(1));

  // Past three heartbeat intervals, with the page of one still alive.
  auto until = std::chrono::steady_clock::now() + 3 * kept->heartbeatInterval() +
               std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) {
    Answer alive = rawPost(json::object(), token_, sessionId_, "/ov/alive");
    ASSERT_EQ(alive.status, 200);
    EXPECT_EQ(json::parse(alive.body).value("next", 0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_TRUE(kept->browserPresent());
  EXPECT_FALSE(gone->browserPresent());
  manager_.reap();
  for (int i = 0; i < 500 && manager_.find(goneId); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(manager_.find(goneId)) << "a session whose browser is gone was kept";
  ASSERT_TRUE(manager_.find(sessionId_)) << "a session with its page open was ended";
  EXPECT_TRUE(manager_.find(loggedIn.sessionId)) << "a logged-in session ended before its time";
  EXPECT_EQ(click("btnShown").size() > 0, true);
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ran: btnShown");
}

TEST_F(UiSession, ABrokenPercentEscapeInACookieIsAnAbsentCookie) {
  auto* s = manager_.find(sessionId_).get();
  const std::pair<const char*, const char*> cases[] = {{"a%C3%A9b",
                                                        "a\xC3\xA9"
                                                        "b"},
                                                       {"bad%zz", ""},
                                                       {"cut%4", ""},
                                                       {"end%", ""},
                                                       {"plain", "plain"}};
  for (const auto& [raw, expected] : cases) {
    http::Request r = pageRequest();
    r.headers.emplace_back("Cookie", std::string("theme=") + raw);
    s->setRequestFacts(r);
    EXPECT_EQ(s->cookie("theme"), expected) << raw;
  }
}

// The cookies of a request in the browser's order, values decoded; a
// restart ends the session and sends the browser to "/" for a new one.
TEST_F(UiSession, RequestCookiesInOrderAndARestartToTheRoot) {
  auto s = manager_.find(sessionId_);
  ASSERT_TRUE(s);
  http::Request r = pageRequest();
  r.headers.emplace_back("Cookie", "b=2; a=%C3%A9; bad=%zz");
  s->setRequestFacts(r);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(s->requestCookies(), (Pairs{{"b", "2"}, {"a", "\xC3\xA9"}, {"bad", ""}}));

  s->restart();
  EXPECT_TRUE(s->terminated());
  EXPECT_EQ(json::parse(s->changesBatch())["end"]["url"], "/");
}

// An HttpOnly cookie never reaches the page's scripts: it goes as a header
// of the next answer, while a plain cookie goes in the batch as before.
TEST_F(UiSession, AnHttpOnlyCookieTravelsAsAHeaderNeverInTheBatch) {
  auto s = manager_.find(sessionId_);
  ASSERT_TRUE(s);
  s->setCookie({"ov_mark", "0123abcd", "/", "Fri, 01 Jan 2100 00:00:00 GMT", true});
  s->setCookie({"plain", "seen", "/", ""});
  const Answer answer =
      rawPost(postOf(json::array({event(id("btnShown"), "click")})), token_, sessionId_);
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.header("Set-Cookie"),
            "ov_mark=0123abcd; Path=/; Expires=Fri, 01 Jan 2100 00:00:00 GMT; HttpOnly; "
            "SameSite=Strict");
  EXPECT_EQ(answer.body.find("0123abcd"), std::string::npos) << answer.body;
  const json batch = json::parse(answer.body);
  ASSERT_EQ(batch["cookies"].size(), 1u) << answer.body;
  EXPECT_EQ(batch["cookies"][0]["name"], "plain");
  // The session reads it as the browser now holds it; it is sent once.
  EXPECT_EQ(s->cookie("ov_mark"), "0123abcd");
  EXPECT_EQ(rawPost(postOf(json::array()), token_, sessionId_).header("Set-Cookie"), "");
}

// However many pages come at once, the table never holds more live
// sessions than MaxSessions: a page that gives its place leaves it at once,
// not when its turn to end comes behind the starts of the others.
TEST_F(UiSession, TheSessionCapHoldsAtEveryMomentUnderPagesAtOnce) {
  module_.MaxSessions = 6;
  const PagesAtOnce seen = pagesAtOnce(8, 30);
  EXPECT_LE(seen.mostLive, 6u);
  EXPECT_GT(seen.statuses.at(200), 0) << ::testing::PrintToString(seen.statuses);
  EXPECT_EQ(seen.statuses.at(200) + seen.statuses.at(503), 240)
      << ::testing::PrintToString(seen.statuses);
}

// The same with a single place for pages beside a session at work: each page
// takes the place of the one before, which must be out of the table by then.
TEST_F(UiSession, WithOnePlaceLeftEachPageThatGivesWayLeavesTheTableAtOnce) {
  module_.MaxSessions = 2;
  manager_.find(sessionId_)->establish();
  const PagesAtOnce seen = pagesAtOnce(8, 10);
  EXPECT_LE(seen.mostLive, 2u);
  EXPECT_GT(seen.statuses.at(200), 0) << ::testing::PrintToString(seen.statuses);
  EXPECT_TRUE(manager_.find(sessionId_));
}

// The cap is read under the table's lock: pages sent at once with one place
// left, whose starts are held so that none of them may give way, never come
// in together.
TEST_F(UiSession, PagesAtOnceNeverShareTheLastPlace) {
  module_.MaxSessions = 2;
  manager_.find(sessionId_)->establish();
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const auto admitted = pagesAtOnceHeld(4, 1, "10.3." + std::to_string(round) + ".");
    EXPECT_EQ(admitted.size(), 1u);
    for (const std::string& id : admitted) manager_.terminate(id);
    ASSERT_EQ(manager_.sessionCount(), 1u);
  }
}

// The same with room for several pages, so that the half of the cap kept
// for pages nobody works in is not what refuses: pages sent at once, held
// between their admission and their start, take no more places than are
// left.
TEST_F(UiSession, PagesAtOnceTakeNoMorePlacesThanAreLeft) {
  constexpr std::size_t kCap = 8, kAtWork = 6;
  module_.MaxSessions = static_cast<int>(kCap);
  manager_.find(sessionId_)->establish();
  for (std::size_t i = 1; i < kAtWork; ++i)
    manager_.find(fake::readPage(exchange(pageRequest("10.4.0." + std::to_string(i)))).sessionId)
        ->establish();
  ASSERT_EQ(manager_.sessionCount(), kAtWork);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const auto admitted = pagesAtOnceHeld(8, kCap - kAtWork, "10.5." + std::to_string(round) + ".");
    EXPECT_EQ(admitted.size(), kCap - kAtWork);
    for (const std::string& id : admitted) manager_.terminate(id);
    ASSERT_EQ(manager_.sessionCount(), kAtWork);
  }
}

// Past MaxStartingPages waiting to start, a page waits in line for a place,
// behind other clients' first pages; past as many in line, the page that
// stands last is answered 503 with Retry-After at once and no session is
// made for it. The pages waiting start when their turn comes.
TEST_F(UiSession, PastThePagesWaitingToStartAPageWaitsInLineOrIsRefusedBeforeAnySession) {
  module_.MaxStartingPages = 2;
  startGate().holdNext(2);
  ReleaseTheGate released;
  std::vector<std::shared_ptr<fake::FakeExchange>> started = {
      fake::send(manager_, pageRequest("10.0.4.1")), fake::send(manager_, pageRequest("10.0.4.2"))};
  ASSERT_TRUE(startGate().holds(1));
  const std::size_t sessions = manager_.sessionCount();
  std::vector<std::shared_ptr<fake::FakeExchange>> inLine = {
      fake::send(manager_, pageRequest("10.0.4.1")), fake::send(manager_, pageRequest("10.0.4.1"))};

  const Answer refused = exchange(pageRequest("10.0.4.1"));
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.header("Retry-After"), "2");
  auto newcomer = fake::send(manager_, pageRequest("10.0.4.3"));
  EXPECT_EQ(inLine.back()->wait().status, 503) << "the burst's last in line";
  EXPECT_FALSE(inLine.front()->answered());
  EXPECT_FALSE(newcomer->answered());
  EXPECT_EQ(manager_.sessionCount(), sessions);

  startGate().release();
  for (const auto& page : started) EXPECT_EQ(page->wait().status, 200) << "started";
  EXPECT_EQ(inLine.front()->wait().status, 200) << "in line";
  EXPECT_EQ(newcomer->wait().status, 200) << "newcomer";
  EXPECT_EQ(exchange(pageRequest("10.0.4.4")).status, 200);
}

// A page still waiting for its session to start was never shown: at the
// share of pages nobody works in, one shown gives way, though made after it.
TEST_F(UiSession, APageWaitingToStartNeverGivesWay) {
  module_.MaxSessions = 4;  // two places for pages nobody works in
  manager_.find(sessionId_)->establish();
  startGate().holdNext(1);
  ReleaseTheGate released;
  auto waiting = fake::send(manager_, pageRequest("10.0.6.1"));
  ASSERT_TRUE(startGate().holds(1));
  const fake::Page shown = fake::readPage(exchange(pageRequest("10.0.6.2")));
  ASSERT_EQ(exchange(pageRequest("10.0.6.3")).status, 200);
  EXPECT_FALSE(manager_.find(shown.sessionId));
  startGate().release();
  EXPECT_EQ(waiting->wait().status, 200);
}

// Each client has its rate of new pages: one past it is refused 429 with
// the time to come back and no session is made, while another client, the
// proxy's own address, and another client the same trusted proxy names are
// served.
TEST_F(UiSession, AClientPastItsPageRateIsRefusedWhileOthersAreServed) {
  module_.PagesPerMinutePerAddress = 1;
  module_.PageBurstPerAddress = 3;
  auto through = [](const char* client) {
    http::Request page = pageRequest("10.9.9.9");  // the proxy
    page.forwardedFor = client;
    return page;
  };
  struct Case {
    const char* what;
    http::Request page, other;
  };
  const Case cases[] = {
      {"an address", pageRequest("10.0.5.1"), pageRequest("10.0.5.2")},
      {"a client named by a proxy", through("192.0.2.1"), through("192.0.2.2")},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(exchange(c.page).status, 200) << c.what << " " << i;
    const std::size_t sessions = manager_.sessionCount();
    const Answer refused = exchange(c.page);
    EXPECT_EQ(refused.status, 429) << c.what;
    EXPECT_EQ(refused.header("Retry-After"), "60") << c.what;
    EXPECT_EQ(manager_.sessionCount(), sessions) << c.what;
    EXPECT_EQ(exchange(c.other).status, 200) << c.what;
  }
  EXPECT_EQ(exchange(pageRequest("10.9.9.9")).status, 200) << "the proxy's own address";
}

// The rate's table forgets a client once its bucket is full again, and
// holds a bounded number of clients whatever arrives: past it, new clients
// share one bucket.
TEST(PageRate, ForgetsFullBucketsAndHoldsABoundedNumberOfClients) {
  ui::PageRate rate;
  const ui::PageRate::Rate perSecond{60, 2};
  auto now = ui::PageRate::Clock::now();
  EXPECT_EQ(rate.take("a", perSecond, now), 0);
  EXPECT_EQ(rate.take("a", perSecond, now), 0);
  EXPECT_EQ(rate.take("a", perSecond, now), 1);
  EXPECT_EQ(rate.take("a", perSecond, now + std::chrono::seconds(1)), 0);

  now += std::chrono::minutes(1);
  for (std::size_t i = 0; i < ui::PageRate::kMostClients + 10; ++i)
    rate.take("c" + std::to_string(i), perSecond, now);
  EXPECT_LE(rate.clientsRemembered(), ui::PageRate::kMostClients + 1);
  // Those past the bound came in one bucket, long empty.
  EXPECT_EQ(rate.take("late", perSecond, now), 1);
  // A second on, every bucket is full again, and the table starts over.
  now += std::chrono::seconds(2);
  EXPECT_EQ(rate.take("later", perSecond, now), 0);
  EXPECT_EQ(rate.clientsRemembered(), 1u);
}

}  // namespace
