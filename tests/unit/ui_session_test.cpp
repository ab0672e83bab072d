// Sessions driven the way a browser drives them: a page request makes the
// session, event posts come back with the session id and the browser cookie,
// and each answer is the batch of what changed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/Connection.h"
#include "platform/http/Server.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace {

using json = nlohmann::json;

constexpr const char* kFormKey = "ui_session_test/frmUiSession.form";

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
            .handler("btnMoveClick", &T::btnMoveClick)
            .handler("btnScriptClick", &T::btnScriptClick)
            .handler("btnThrowClick", &T::btnThrowClick)
            .handler("btnMarkClick", &T::btnMarkClick)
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
  void btnMoveClick(ui::Component*) {
    dynamic_cast<ui::Control*>(FindComponent("pnOuter"))
        ->setParent(dynamic_cast<ui::Control*>(FindComponent("pnTarget")));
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
  object btnHidden: TUniButton
    Visible = False
    OnClick = btnMarkClick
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

struct Answer {
  int status = 0;
  http::HeaderList headers;
  std::string body;

  std::string header(std::string_view name) const {
    for (const auto& [k, v] : headers)
      if (k == name) return v;
    return {};
  }
};

// Records the answer, whichever way the session gives it.
class FakeExchange : public http::Exchange {
 public:
  explicit FakeExchange(http::Request request) : request_(std::move(request)) {}

  const http::Request& request() const override { return request_; }
  void respond(http::Response response) override {
    std::lock_guard lock(mutex_);
    if (answered_ || streaming_) return;
    answer_.status = response.status;
    answer_.headers = response.headers;
    answer_.body = std::string(response.bodyText());
    answered_ = true;
    done_.notify_all();
  }
  void beginStream(int status, http::HeaderList headers) override {
    std::lock_guard lock(mutex_);
    if (answered_ || streaming_) return;
    answer_.status = status;
    answer_.headers = std::move(headers);
    streaming_ = true;
  }
  void writeChunk(std::string data) override {
    std::lock_guard lock(mutex_);
    if (streaming_ && !answered_) answer_.body += data;
  }
  void endStream() override {
    std::lock_guard lock(mutex_);
    if (!streaming_ || answered_) return;
    answered_ = true;
    done_.notify_all();
  }

  // The whole answer. The limit only keeps a stuck session from hanging the
  // run; answers normally come at once.
  Answer wait() {
    std::unique_lock lock(mutex_);
    if (!done_.wait_for(lock, std::chrono::seconds(10), [this] { return answered_; }))
      throw std::runtime_error("the request was never answered");
    return answer_;
  }

 private:
  http::Request request_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool answered_ = false;
  bool streaming_ = false;
  Answer answer_;
};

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
    // The only session class of this binary.
    ui::registerMainFormClass(TfrmUiSession::staticClassInfo());
  }

  void SetUp() override {
    http::Request page;
    page.method = "GET";
    page.target = page.path = "/";
    page.remoteHost = "127.0.0.1";
    page.headers = {{"User-Agent", "unit test"}};
    Answer answer = exchange(std::move(page));
    ASSERT_EQ(answer.status, 200) << answer.body;

    std::string cookie = answer.header("Set-Cookie");
    std::string prefix = std::string(ui::kBrowserCookie) + "=";
    ASSERT_EQ(cookie.rfind(prefix, 0), 0u) << cookie;
    token_ = cookie.substr(prefix.size(), cookie.find(';') - prefix.size());

    const std::string bootTag = "id=\"ov-boot\">";
    size_t start = answer.body.find(bootTag);
    ASSERT_NE(start, std::string::npos) << answer.body;
    start += bootTag.size();
    size_t end = answer.body.find("</script>", start);
    json boot = json::parse(answer.body.substr(start, end - start));
    sessionId_ = boot.at("session").get<std::string>();
    first_ = boot.at("batch");
    for (const auto& c : first_.value("create", json::array()))
      ids_[c["props"]["name"].get<std::string>()] = c["id"].get<int>();
    ASSERT_TRUE(ids_.count("frmUiSession"));
  }

  Answer exchange(http::Request request) {
    auto fake = std::make_shared<FakeExchange>(std::move(request));
    if (!manager_.handle(fake))
      throw std::runtime_error("the manager did not take " + fake->request().path);
    return fake->wait();
  }

  Answer rawPost(const json& body, const std::string& token, const std::string& sessionId) {
    http::Request post;
    post.method = "POST";
    post.target = post.path = "/ov/event";
    post.remoteHost = "127.0.0.1";
    if (!sessionId.empty()) post.headers.emplace_back("X-OV-Session", sessionId);
    if (!token.empty())
      post.headers.emplace_back("Cookie", std::string(ui::kBrowserCookie) + "=" + token);
    post.body = body.dump();
    return exchange(std::move(post));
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

  // The session's form, read between events (no event runs then).
  ui::Form* form() const { return manager_.find(sessionId_)->mainForm(); }
  template <class T>
  T* control(const std::string& name) const {
    return dynamic_cast<T*>(form()->FindComponent(name));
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
  for (const auto& c : form()->ownedComponents()) controls.insert(c->id());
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

TEST_F(UiSession, ChangesApplyBeforeTheEventsOfTheSamePost) {
  json batch = post(postOf(json::array({event(id("btnHello"), "click")}),
                           json::array({change(id("edName"), "text", "Ana")})));
  EXPECT_EQ(updateOf(batch, id("labResult")), json({{"caption", "Hello Ana"}})) << batch.dump();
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

TEST_F(UiSession, APostNeedsTheBrowserOfTheSession) {
  json body = postOf(json::array({event(id("btnShown"), "click")}));
  struct Case {
    const char* what;
    std::string token;
    std::string session;
  };
  const Case cases[] = {
      {"no cookie", "", sessionId_},
      {"another browser", std::string(32, 'a'), sessionId_},
      {"no session id", token_, ""},
      {"unknown session", token_, std::string(32, '0')},
  };
  for (const auto& c : cases) {
    Answer answer = rawPost(body, c.token, c.session);
    EXPECT_EQ(answer.status, 410) << c.what;
  }
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ready");

  EXPECT_EQ(rawPost(body, token_, sessionId_).status, 200);
  EXPECT_EQ(control<ui::Label>("labResult")->Caption, "ran: btnShown");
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

}  // namespace
