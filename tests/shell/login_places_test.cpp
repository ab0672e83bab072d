// The log-in screen in sessions the server makes, with small caps. A
// session is at work only once its user enters a company: until then it
// gives way to a newcomer when the pages not at work hold their share, and
// ends at a page's short idle time once its browser is gone. A log-in of an
// account whose every session is busy goes no further: the page keeps its
// post id and its log-in screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/EmbeddedDatabase.h"
#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/PasswordDigest.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/data/Connection.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "shell/LoginScreen.h"
#include "tests/unit/FakeExchange.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A page of the log-in screen as its browser holds it: the id its posts go
// under, which a log-in renews.
struct Browser {
  fake::Page page;
  std::string postId;
};

class LogInPlaces : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::registerPlatformClasses();
    core::registerCoreDefinitions();
    ui::registerModuleClass(core::tdm_ov::staticClassInfo());
    ui::registerMainModuleClass(core::Tmm::staticClassInfo());
    // No main screen: a company entered leaves the session on this screen.
    registerLoginScreen();
  }

  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("ov-login-places-" + base::randomHex(6));
    // No style sheets nor scripts: the session reads no configuration, and
    // its database is the one each log-in below names.
    fs::create_directories(folder_ / "files");
    module_.setPaths(folder_, folder_ / "files");
    module_.UnestablishedTimeout = 300ms;
    ASSERT_TRUE(base::openLogFile(folder_ / "server.log"));
    base::setLogToStderr(false);

    // The product's schema and seed, and a user with two companies: his
    // log-in stops at the list of companies.
    data::Connection db;
    db.SetParams({"DriverID=SQLite", "Database=" + database()});
    db.ExecSQL("pragma synchronous = off");  // seeded a statement at a time
    for (const char* script : {"schema.sql", "seed.sql"})
      for (const std::string& statement :
           core::splitSqlScript(readFile(fs::path(OV_SOURCE_DIR) / "db/sqlite" / script)))
        db.ExecSQL(statement);
    db.ExecSQL(
        "insert into empresas (codigo, descricao, cnpj) values (2, 'SEGUNDA', '22'), "
        "(3, 'TERCEIRA', '33')");
    db.ExecSQL(
        "insert into usuarios (codigo, codiemp, nome, email, senha, master) values "
        "(6, 1, 'FABIO LIMA', 'fabio@example.com', :s, 'N')",
        {core::passwordDigest("FABIO LIMAsenha1")});
    db.ExecSQL("insert into usuarios_empresa (codiuser, codiemp) values (6, 2), (6, 3)");
    db.Close();
    manager_ = std::make_unique<ui::SessionManager>(module_, 1);
  }

  void TearDown() override {
    manager_.reset();
    if (HasFailure()) std::fputs(readFile(folder_ / "server.log").c_str(), stderr);
    base::setLogToStderr(true);
    base::closeLogFile();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string database() const { return (folder_ / "places.sqlite").string(); }

  Browser open(const std::string& address) {
    fake::Page page = fake::readPage(fake::send(*manager_, fake::pageRequest(address))->wait());
    return {page, page.sessionId};
  }

  std::shared_ptr<ui::Session> session(const Browser& b) const {
    return manager_->find(b.page.sessionId);
  }

  // Runs `work` in the browser's session, between its events.
  void within(const Browser& b, std::function<void(ui::Session&)> work) {
    auto s = session(b);
    ASSERT_TRUE(s);
    std::promise<void> done;
    s->runTask([&, s] {
      work(*s);
      done.set_value();
    });
    ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
  }

  // Logs in from the log-in screen and, if asked, presses Enter on the
  // first company of the list: whether the log-in got through, and the next
  // answer the page gets, whose new post id the browser keeps.
  bool logIn(Browser& b, const std::string& email, const std::string& password, bool enter,
             json* answer = nullptr) {
    bool in = false;
    json next;
    within(b, [&](ui::Session& s) {
      core::Tmm& m = *core::mm();
      m.CONFIG_DATABASE_FIREDAC = "SQLITE";
      m.CONFIG_DATABASE_NAME = database();
      m.VALUE_YES = "S";
      core::MessageSettings texts;
      texts.folder = fs::path(OV_FILES_DIR) / "translate" / "messages";
      m.CONFIG_LANGUAGE = "en_US";
      core::ov_ConfigTranslateMessages(m, texts);
      TfrmLogin& screen = *frmLogin();
      dynamic_cast<ui::Edit*>(screen.FindComponent("edUserName"))->Text = email;
      dynamic_cast<ui::Edit*>(screen.FindComponent("edPassword"))->Text = password;
      screen.btnLog_InClick(nullptr);
      in = m.varB_LoginProcessed;
      if (in && enter) screen.btnEnterClick(nullptr);
      next = json::parse(s.changesBatch());
    });
    if (next.contains("session")) b.postId = next["session"].get<std::string>();
    if (answer) *answer = next;
    return in;
  }

  // Whether `done` holds within ten seconds.
  static bool within10s(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    return done();
  }

  // Whether the session ended by the time it runs the work queued until
  // now. No post asks: a post would tell it that its page is still there.
  bool endedByNow(const Browser& b) {
    const auto s = session(b);
    if (!s) return true;
    auto ran = std::make_shared<std::atomic<bool>>(false);
    s->runTask([ran] { *ran = true; });
    EXPECT_TRUE(within10s([&] { return *ran || !session(b); }));
    return !*ran;
  }

  // The status of an empty post from the page.
  int post(const Browser& b) {
    return fake::send(*manager_, fake::eventRequest(json::object().dump(), b.page.token, b.postId))
        ->wait()
        .status;
  }

  fs::path folder_;
  ui::ServerModule module_;
  std::unique_ptr<ui::SessionManager> manager_;
};

// A user who logged in but has not entered a company holds a page's place:
// at the share a newcomer takes it, and once its browser is gone it ends at
// a page's idle time. One who entered a company keeps his place through
// both.
TEST_F(LogInPlaces, OnlyEnteringACompanyPutsTheSessionAtWork) {
  struct Road {
    const char* what;
    bool entersCompany;
    int status;  // of its page's post afterwards: 410 once it ended
  };
  const Road roads[] = {
      {"logged in, at the list of companies", false, 410},
      {"entered a company", true, 200},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    // Two places: pages not at work hold one of them.
    manager_ = std::make_unique<ui::SessionManager>(module_, 1);
    module_.MaxSessions = 2;
    Browser user = open("10.0.0.1");
    ASSERT_TRUE(logIn(user, "fabio@example.com", "senha1", road.entersCompany));
    ASSERT_NE(user.postId, user.page.sessionId) << "a log-in renews the post id";
    ASSERT_EQ(post(user), 200);
    open("10.0.0.2");
    EXPECT_EQ(post(user), road.status) << "after a newcomer came at the share";
  }

  manager_ = std::make_unique<ui::SessionManager>(module_, 1);
  module_.MaxSessions = 0;
  std::vector<Browser> users;
  for (const Road& road : roads) {
    users.push_back(open("10.0.0.1"));
    ASSERT_TRUE(logIn(users.back(), "fabio@example.com", "senha1", road.entersCompany));
  }
  // Their browsers are gone (no post, no heartbeat): once a page opened
  // after them counts as gone, so would they, and once they are idle past
  // a page's idle time the server checks its idle sessions.
  const auto page = session(open("10.0.0.3"));
  ASSERT_TRUE(within10s([&] { return !page->browserPresent(); }));
  for (const Browser& user : users) {
    if (const auto s = session(user)) {
      ASSERT_TRUE(within10s([&] {
        return std::chrono::steady_clock::now() - s->lastActivity() > module_.UnestablishedTimeout;
      }));
    }
  }
  manager_->reap();
  for (size_t i = 0; i < users.size(); ++i)
    EXPECT_EQ(endedByNow(users[i]), roads[i].status == 410)
        << roads[i].what << ", after a page's idle time";
}

// An account may hold one session here: while that one has a dialog open,
// a log-in of the account elsewhere is refused, says why, and leaves its
// page as it was (its post id too); once the dialog is closed the same
// log-in gets in and the first session ends.
TEST_F(LogInPlaces, ALogInOfAnAccountWhoseSessionsAreAllBusyGoesNoFurther) {
  module_.MaxSessionsPerAccount = 1;
  Browser first = open("10.0.0.1");
  ASSERT_TRUE(logIn(first, "fabio@example.com", "senha1", true));
  // A dialog of the first session waits for its person.
  session(first)->runTask([] {
    auto* dialog = ui::make<ui::Form>(frmLogin());
    dialog->Name = "frmWaiting";
    dialog->ShowModal();
  });
  const fake::Answer shown =
      fake::send(*manager_, fake::eventRequest("{}", first.page.token, first.postId))->wait();
  ASSERT_EQ(shown.status, 200);
  ASSERT_NE(shown.body.find("frmWaiting"), std::string::npos) << shown.body;

  Browser second = open("10.0.0.2");
  json answer;
  EXPECT_FALSE(logIn(second, "fabio@example.com", "senha1", true, &answer));
  EXPECT_NE(answer.dump().find("as many open sessions as it may"), std::string::npos)
      << answer.dump();
  EXPECT_FALSE(answer.contains("session")) << "a refused log-in renewed the post id";
  EXPECT_EQ(post(second), 200) << "the page's own post id";
  EXPECT_EQ(post(first), 200) << "the session with the dialog";

  within(first, [](ui::Session&) {
    dynamic_cast<ui::Form*>(frmLogin()->FindComponent("frmWaiting"))->Close();
  });
  ASSERT_TRUE(within10s([&] { return !session(first)->busy(); }));
  EXPECT_TRUE(logIn(second, "fabio@example.com", "senha1", true));
  EXPECT_EQ(post(second), 200);
  EXPECT_EQ(post(first), 410) << "the account's other session ended";
}

}  // namespace
}  // namespace shell
