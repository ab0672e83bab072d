// The embedded database at start: what an earlier start left is reported and
// set aside or kept, never silently accepted, and a start killed at any point
// leaves nothing the next start takes without a word.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/EmbeddedDatabase.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/data/Connection.h"
#include "platform/data/ConnectionPool.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

class EmbeddedStart : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("ov-embedded-" + base::randomHex(6));
    files_ = folder_ / "files";
    fs::create_directories(files_ / "database");
    db_ = files_ / "database" / "ov_db.fdb";
    making_ = files_ / "database" / "ov_db.fdb.making";
    savedLog_ = base::logFilePath();
    base::setLogToStderr(false);
  }

  void TearDown() override {
    data::CloseIdleLinks();
    base::setLogToStderr(true);
    base::closeLogFile();
    if (!savedLog_.empty()) base::openLogFile(savedLog_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Runs the start step in this process; returns what it logged.
  std::string start() {
    const fs::path log = folder_ / ("start-" + std::to_string(++starts_) + ".log");
    EXPECT_TRUE(base::openLogFile(log));
    core::ensureEmbeddedDatabase(files_);
    base::closeLogFile();
    return readFile(log);
  }

  // The database carries the mark and the seed's master user.
  bool complete(const fs::path& file) {
    bool ok = false;
    try {
      data::Connection c(data::DriverKind::FIREBIRD);
      c.SetParams({"Database=" + file.string(), "User_Name=sysdba", "Password=x"});
      const data::Value mark = c.ExecSQLScalar("select rdb$description from rdb$database");
      ok = !data::IsNull(mark) && data::ValueToString(mark) == "ORVENTAPLISTO database complete" &&
           data::ValueToInt(c.ExecSQLScalar("select count(*) from usuarios")) > 0;
      c.Close();
    } catch (const data::DatabaseError&) {
    }
    data::CloseIdleLinks();
    return ok;
  }

  // Files of the database folder whose names begin with prefix.
  std::vector<fs::path> filesStarting(const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(files_ / "database"))
      if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path());
    return out;
  }

  fs::path folder_, files_, db_, making_, savedLog_;
  int starts_ = 0;
};

void emptyDatabase(const fs::path& file) {
  data::Connection::CreateFirebirdDatabase(file.string(), "sysdba", "x");
}

TEST_F(EmbeddedStart, FilesFoundAreReportedAndOnlyEmptyOrInvalidOnesAreMadeAgain) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& db, const fs::path& making)> leave;
    const char* logged;
    const char* asidePrefix;  // "" when nothing is set aside
    bool madeAgain;
  };
  const std::string garbage(64 * 1024, 'x');
  const Case cases[] = {
      {"not a database",
       [&](const fs::path& db, const fs::path&) { std::ofstream(db, std::ios::binary) << garbage; },
       "is not a valid database", "ov_db.fdb.invalid-", true},
      {"never finished, no rows", [](const fs::path& db, const fs::path&) { emptyDatabase(db); },
       "was never finished and holds no rows", "ov_db.fdb.unfinished-", true},
      {"not marked but holding rows",
       [](const fs::path& db, const fs::path&) {
         emptyDatabase(db);
         data::Connection c(data::DriverKind::FIREBIRD);
         c.SetParams({"Database=" + db.string(), "User_Name=sysdba", "Password=x"});
         c.ExecSQL("create table notes (id integer)");
         c.ExecSQL("insert into notes values (1)");
         c.ExecSQL("insert into notes values (2)");
         c.Close();
       },
       "is not marked complete but holds 2 rows", "", false},
      {"an interrupted start's file",
       [&](const fs::path&, const fs::path& making) {
         std::ofstream(making, std::ios::binary) << garbage;
       },
       "was stopped while it made the embedded database", "ov_db.fdb.making.unfinished-", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(files_ / "database");
    fs::create_directories(files_ / "database");
    c.leave(db_, making_);
    data::CloseIdleLinks();
    const std::string log = start();
    EXPECT_TRUE(has(log, c.logged)) << log;
    EXPECT_EQ(complete(db_), c.madeAgain) << log;
    EXPECT_FALSE(fs::exists(making_));
    if (*c.asidePrefix) {
      const auto aside = filesStarting(c.asidePrefix);
      ASSERT_EQ(aside.size(), 1u) << log;
      if (std::string(c.name) != "never finished, no rows") {
        EXPECT_EQ(readFile(aside.front()), garbage);
      }
    } else {
      EXPECT_EQ(filesStarting("ov_db.fdb").size(), 1u);
    }
    // A complete database is taken without a word.
    if (c.madeAgain) {
      EXPECT_EQ(start(), "");
    }
  }
}

// Interrupted first starts, one after another, leave only the last few of
// their files behind; nothing else beside the database goes.
TEST_F(EmbeddedStart, OnlyTheLastInterruptedMakingsAreKept) {
  const std::string kept[] = {"ov_db.fdb.making.unfinished-400",
                              "ov_db.fdb.making.unfinished-400-1"};
  const std::string dropped[] = {"ov_db.fdb.making.unfinished-90",
                                 "ov_db.fdb.making.unfinished-300"};
  const std::string others[] = {"ov_db.fdb.unfinished-10", "ov_db.fdb.making.unfinished-x"};
  for (const auto* names : {&kept, &dropped, &others})
    for (const std::string& name : *names)
      std::ofstream(files_ / "database" / name, std::ios::binary) << name;
  std::ofstream(making_, std::ios::binary) << "an interrupted start's";
  const std::string log = start();
  EXPECT_TRUE(complete(db_)) << log;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(files_ / "database" / name)) << name;
  for (const std::string& name : others)
    EXPECT_TRUE(fs::exists(files_ / "database" / name)) << name;
  for (const std::string& name : dropped) {
    EXPECT_FALSE(fs::exists(files_ / "database" / name)) << name;
    EXPECT_TRUE(has(log, name)) << log;
  }
  // This start's own file is the newest of the three kept.
  EXPECT_EQ(filesStarting("ov_db.fdb.making.unfinished-").size(), 4u);  // 3 kept and "-x"
}

// A database made before a column was added to the schema gets it at the
// next start, its rows kept; then starts are silent again.
TEST_F(EmbeddedStart, ADatabaseMadeBeforeTheRevisionsPlateGetsTheColumnKeepingItsRows) {
  start();
  ASSERT_TRUE(complete(db_));
  auto scalar = [&](const std::string& sql) {
    data::Connection c(data::DriverKind::FIREBIRD);
    c.SetParams({"Database=" + db_.string(), "User_Name=sysdba", "Password=x"});
    const long long value = data::ValueToInt(c.ExecSQLScalar(sql));
    c.Close();
    data::CloseIdleLinks();
    return value;
  };
  const long long revisions = scalar("select count(*) from clientes_revisoes");
  {
    data::Connection c(data::DriverKind::FIREBIRD);
    c.SetParams({"Database=" + db_.string(), "User_Name=sysdba", "Password=x"});
    c.ExecSQL("alter table clientes_revisoes drop placa");
    c.Close();
    data::CloseIdleLinks();
  }
  const std::string log = start();
  EXPECT_TRUE(has(log, "gets column CLIENTES_REVISOES.PLACA")) << log;
  EXPECT_EQ(scalar("select count(*) from clientes_revisoes where placa is null"), revisions);
  EXPECT_GT(revisions, 0);
  EXPECT_EQ(start(), "");
}

// A start killed at several points: when the temporary file appears, while
// it grows, at three quarters of a whole start's time, when the final name
// appears. The next start must report what it finds or find nothing, and end
// with a complete database.
TEST_F(EmbeddedStart, KilledFirstStartsAreNeverAcceptedSilently) {
  int locks = 0;
  // Each process gets lock tables of its own: a killed one leaves its locks
  // taken for good.
  auto spawn = [&](const fs::path& log) {
    const fs::path lock = folder_ / ("lock-" + std::to_string(++locks));
    fs::create_directories(lock);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("FIREBIRD_LOCK", lock.c_str(), 1);
      ::execl(OV_EMBEDDED_START, OV_EMBEDDED_START, files_.c_str(), log.c_str(), nullptr);
      ::_exit(127);
    }
    return pid;
  };
  auto finished = [](pid_t pid, int& status) { return ::waitpid(pid, &status, WNOHANG) == pid; };

  // One whole start, timed, for the timed points.
  const auto begun = Clock::now();
  const pid_t whole = spawn(folder_ / "whole.log");
  int status = 0;
  while (!finished(whole, status)) {
    ASSERT_LT(Clock::now() - begun, std::chrono::seconds(120)) << "the start does not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(complete(db_)) << readFile(folder_ / "whole.log");
  const auto full = Clock::now() - begun;

  struct Point {
    std::string name;
    std::function<bool(Clock::time_point)> reached;
  };
  std::uintmax_t firstSize = 0;
  std::vector<Point> points = {
      {"the temporary file appears", [&](Clock::time_point) { return fs::exists(making_); }},
      {"the temporary file grows",
       [&](Clock::time_point) {
         std::error_code ec;
         const auto size = fs::file_size(making_, ec);
         if (ec) return false;
         if (firstSize == 0) firstSize = size;
         return size > firstSize;
       }},
      {"the final name appears", [&](Clock::time_point) { return fs::exists(db_); }},
  };
  points.insert(points.begin() + 2, {"three quarters of a start", [=](Clock::time_point t0) {
                                       return Clock::now() - t0 >= full * 3 / 4;
                                     }});

  for (const Point& point : points) {
    SCOPED_TRACE(point.name);
    fs::remove_all(files_ / "database");
    fs::create_directories(files_ / "database");
    firstSize = 0;
    const auto t0 = Clock::now();
    const pid_t pid = spawn(folder_ / "killed.log");
    bool exited = false;
    while (!point.reached(t0)) {
      if (finished(pid, status)) {
        exited = true;
        break;
      }
      ASSERT_LT(Clock::now() - t0, std::chrono::seconds(120)) << "the point never came";
      std::this_thread::yield();
    }
    if (!exited) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    const bool leftTemporary = fs::exists(making_);
    const bool leftFinal = fs::exists(db_);
    const bool finalComplete = leftFinal && complete(db_);

    const std::string next = start();
    if (leftTemporary) {
      EXPECT_TRUE(has(next, "was stopped while it made")) << next;
    }
    if (leftFinal && !finalComplete) {
      EXPECT_TRUE(has(next, "ov_db.fdb ")) << next;
    }
    if (!leftFinal) {
      EXPECT_TRUE(has(next, "embedded database ready")) << next;
    }
    EXPECT_TRUE(complete(db_)) << next;
    EXPECT_EQ(start(), "");
  }
}

}  // namespace
