// Many sessions failing their log-in against PostgreSQL (max_connections 100,
// as servers.sh starts it) while a valid user logs in: the sessions stay
// alive, each gives its database link back at the end of its event, and the
// pool never lends more than its size.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/EmbeddedDatabase.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/data/Connection.h"
#include "platform/data/ConnectionPool.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

#include "tests/db/DatabaseTargets.h"

namespace {

namespace fs = std::filesystem;
using core::Tmm;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PooledLogins : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::once_flag once;
    std::call_once(once, [] {
      ui::registerPlatformClasses();
      core::registerCoreDefinitions();
      ui::registerModuleClass(core::tdm_ov::staticClassInfo());
      ui::registerMainModuleClass(Tmm::staticClassInfo());
    });
    std::string envPath;
    facts_ = dbtest::serverFacts(envPath);
    if (facts_.empty() || facts_.count("PG_ERROR") || !facts_.count("PG_PORT"))
      GTEST_FAIL() << "PostgreSQL is not available: " << facts_["PG_ERROR"] << " (" << envPath
                   << ")";
    folder_ = fs::temp_directory_path() / ("ov-pooled-login-" + base::randomHex(6));
    files_ = folder_ / "files";
    fs::create_directories(files_);
    server_.setPaths(folder_, files_);
    ASSERT_TRUE(base::openLogFile(folder_ / "server.log"));
    base::setLogToStderr(false);

    // A database of this test's own, made through the server's socket as
    // its superuser, with the product's schema and seed.
    database_ = "ov_pool_" + base::randomHex(6);
    admin_.SetParams({"DriverID=PG", "Server=" + fs::path(facts_["PG_DATA"]).parent_path().string(),
                      "Port=" + facts_["PG_PORT"], "Database=postgres", "User_Name=postgres"});
    admin_.ExecSQL("create database " + database_ + " owner " + facts_["PG_USER"]);
    data::Connection setup;
    setup.SetParams(params());
    for (const char* script : {"schema.sql", "seed.sql"})
      for (const std::string& statement :
           core::splitSqlScript(readFile(fs::path(OV_SOURCE_DIR) / "db/postgresql" / script)))
        setup.ExecSQL(statement);
    setup.Close();
    data::CloseIdleLinks();
  }

  void TearDown() override {
    sessions_.clear();
    data::CloseIdleLinks();
    if (!database_.empty()) {
      try {
        admin_.ExecSQL("drop database if exists " + database_ + " with (force)");
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
    admin_.Close();
    base::setLogToStderr(true);
    base::closeLogFile();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::vector<std::string> params() {
    return {"DriverID=PG",
            "Server=" + facts_["PG_HOST"],
            "Port=" + facts_["PG_PORT"],
            "Database=" + database_,
            "User_Name=" + facts_["PG_USER"],
            "Password=" + facts_["PG_PASSWORD"]};
  }

  // A session as a browser's first page makes it, pointed at the database.
  ui::Session& newSession() {
    sessions_.push_back(
        std::make_unique<ui::Session>(manager_, base::randomHex(16), base::randomHex(16)));
    ui::Session& s = *sessions_.back();
    // Each session from an address of its own: failures from one address
    // would wait for the log-in throttle.
    http::Request request;
    const size_t n = sessions_.size();
    request.remoteHost = "10.1." + std::to_string(n / 256) + "." + std::to_string(n % 256);
    s.start(request);
    ui::CurrentSessionScope scope(&s);
    Tmm& m = *core::mm();
    m.CONFIG_DATABASE_FIREDAC = "PGSQL";
    m.CONFIG_DATABASE_HOST_IP = facts_["PG_HOST"];
    m.CONFIG_DATABASE_PORT = std::stoi(facts_["PG_PORT"]);
    m.CONFIG_DATABASE_USERNAME = facts_["PG_USER"];
    m.CONFIG_DATABASE_PASSWORD = facts_["PG_PASSWORD"];
    m.CONFIG_DATABASE_NAME = database_;
    // The session texts come with the language, which no page chose here.
    m.MSG_INVALID_USER = "Usuário inválido / Não Cadastrado";
    return s;
  }

  // One log-in event of a session: the handler, then the event's end.
  static std::string logIn(ui::Session& s, const std::string& email, const std::string& password) {
    ui::CurrentSessionScope scope(&s);
    Tmm& m = *core::mm();
    m.varB_LoginProcessed = false;
    m.varC_LastErrorMsg.clear();
    core::dm_ov()->ov_ProcessLogin(email, password, false);
    s.eventBoundary();
    return m.varB_LoginProcessed ? "logged in" : m.varC_LastErrorMsg;
  }

  int serverConnections() {
    return static_cast<int>(data::ValueToInt(admin_.ExecSQLScalar(
        "select count(*) from pg_stat_activity where datname = :name", {database_})));
  }

  std::map<std::string, std::string> facts_;
  fs::path folder_, files_;
  std::string database_;
  data::Connection admin_;
  ui::ServerModule server_;
  ui::SessionManager manager_{server_, 1};
  std::vector<std::unique_ptr<ui::Session>> sessions_;
};

TEST_F(PooledLogins, ThreeHundredFailingSessionsLeaveRoomForAValidUser) {
  const data::PoolLimits limits = data::GetPoolLimits();
  ASSERT_EQ(limits.size, 20);
  constexpr int kSessions = 300;
  std::vector<ui::Session*> failing;
  for (int i = 0; i < kSessions; ++i) failing.push_back(&newSession());
  ui::Session& valid = newSession();
  std::string invalidUser;
  {
    ui::CurrentSessionScope scope(failing.front());
    invalidUser = core::mm()->MSG_INVALID_USER;
  }
  ASSERT_FALSE(invalidUser.empty());

  std::atomic<int> next{0};
  std::vector<std::string> answers(kSessions);
  std::vector<std::thread> threads;
  for (int t = 0; t < 24; ++t)
    threads.emplace_back([&] {
      for (int i; (i = next++) < kSessions;)
        answers[i] = logIn(*failing[i], "nobody" + std::to_string(i) + "@example.com", "wrong");
    });
  // A valid user logs in while they fail.
  while (next < kSessions / 3) std::this_thread::yield();
  EXPECT_EQ(logIn(valid, "admin@example.com", "admin"), "logged in");
  for (auto& t : threads) t.join();

  for (int i = 0; i < kSessions; ++i) EXPECT_EQ(answers[i], invalidUser) << "session " << i;
  data::Connection probe;
  probe.SetParams(params());
  const data::PoolFigures figures = data::PoolFiguresOf(probe);
  EXPECT_GT(figures.peak, 0);  // the sessions' pool, found by the same settings
  EXPECT_LE(figures.peak, limits.size);
  EXPECT_EQ(figures.lent, 0);
  EXPECT_EQ(figures.timeouts, 0);
  EXPECT_LE(serverConnections(), limits.size);
  // Every session is still alive and connected, holding no link.
  for (ui::Session* s : failing) {
    ui::CurrentSessionScope scope(s);
    EXPECT_TRUE(core::mm()->SQLConn.Connected());
    EXPECT_FALSE(core::mm()->SQLConn.HoldsLink());
  }
  EXPECT_EQ(logIn(valid, "admin@example.com", "admin"), "logged in")
      << readFile(folder_ / "server.log");
}

}  // namespace
