// A database of one test's own, of one kind of the test set-up
// (tests/db/servers.sh), holding the product's schema and seed: a Firebird
// file beside the server's, a PostgreSQL or MariaDB database made for the
// test, or a SQLite file in the test's folder. The session connects to it;
// drop() removes it again.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/EmbeddedDatabase.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Random.h"
#include "platform/data/Connection.h"
#include "platform/data/ConnectionPool.h"
#include "tests/db/DatabaseTargets.h"
#include "tests/recordsdb/SessionDatabase.h"

namespace core {
extern const char* const kFirebirdSchemaSql;
extern const char* const kFirebirdSeedSql;
}  // namespace core

namespace dbtest {

class ProductDatabase {
 public:
  // Makes the database, connects the session and loads schema and seed;
  // false (with the reason) when the kind's server is missing.
  bool make(Target target, core::Tmm& m, core::tdm_ov& dm, const std::filesystem::path& folder,
            const std::string& stem, std::string& why) {
    target_ = target;
    const std::string tag = stem + "_" + base::randomHex(4) + std::to_string(::getpid());
    if (!configureSessionDatabase(m, target, folder, tag, why)) return false;
    std::string envPath;
    auto env = serverFacts(envPath);
    std::string scripts;
    switch (target) {
      case Target::FIREBIRD_TCP:
        fbFile_ = m.CONFIG_DATABASE_NAME;
        break;
      case Target::PGSQL:
        database_ = "ovtest_" + tag;
        admin_.SetParams({"DriverID=PG",
                          "Server=" + std::filesystem::path(env["PG_DATA"]).parent_path().string(),
                          "Port=" + env["PG_PORT"], "Database=postgres", "User_Name=postgres"});
        admin_.ExecSQL("create database " + database_ + " owner " + env["PG_USER"]);
        m.CONFIG_DATABASE_NAME = database_;
        scripts = "postgresql";
        break;
      case Target::MYSQL:
        database_ = "ovtest_" + tag;
        admin_.SetParams({"DriverID=MySQL", "Server=" + m.CONFIG_DATABASE_HOST_IP,
                          "Port=" + env["MYSQL_PORT"], "Database=" + m.CONFIG_DATABASE_NAME,
                          "User_Name=" + m.CONFIG_DATABASE_USERNAME,
                          "Password=" + m.CONFIG_DATABASE_PASSWORD});
        admin_.ExecSQL("create database " + database_ +
                       " character set utf8mb4 collate utf8mb4_unicode_ci");
        m.CONFIG_DATABASE_NAME = database_;
        scripts = "mysql";
        break;
      default:
        scripts = "sqlite";
        break;
    }
    m.varB_Use_FireDac = true;
    if (!dm.ov_ProcessFirstConnection(false)) {
      why = "no connection: " + m.varC_LastErrorMsg;
      return false;
    }
    auto run = [&](const std::string& script) {
      for (const std::string& statement : core::splitSqlScript(script))
        m.SQLConn.ExecSQL(statement);
    };
    if (scripts.empty()) {
      run(core::kFirebirdSchemaSql);
      run(core::kFirebirdSeedSql);
    } else {
      run(read(std::filesystem::path(OV_SOURCE_DIR) / "db" / scripts / "schema.sql"));
      run(read(std::filesystem::path(OV_SOURCE_DIR) / "db" / scripts / "seed.sql"));
    }
    return true;
  }

  // After the session's connection closed.
  void drop() {
    data::CloseIdleLinks();
    try {
      if (target_ == Target::PGSQL && !database_.empty())
        admin_.ExecSQL("drop database if exists " + database_ + " with (force)");
      if (target_ == Target::MYSQL && !database_.empty())
        admin_.ExecSQL("drop database " + database_);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    admin_.Close();
    std::error_code ignored;
    if (!fbFile_.empty()) std::filesystem::remove(fbFile_, ignored);
  }

 private:
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Target target_ = Target::SQLITE;
  std::string database_;
  std::filesystem::path fbFile_;
  data::Connection admin_;
};

}  // namespace dbtest
