// A database of one test's own, on a kind the test set-up serves
// (tests/db/servers.sh), holding the product's schema and seed: a new
// Firebird file beside the server's, a new PostgreSQL or MariaDB database,
// or a SQLite file in the test's folder. The session is connected to it;
// drop() removes it again once the session's connection is closed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/EmbeddedDatabase.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Random.h"
#include "platform/data/Connection.h"
#include "tests/db/DatabaseTargets.h"
#include "tests/recordsdb/SessionDatabase.h"

namespace core {
extern const char* const kFirebirdSchemaSql;
extern const char* const kFirebirdSeedSql;
}  // namespace core

namespace dbtest {

class ProductDatabase {
 public:
  // Fails the test (fatally) when the kind's server is not there.
  void make(core::Tmm& m, core::tdm_ov& dm, Target kind, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    kind_ = kind;
    const std::string tag = base::randomHex(4) + std::to_string(::getpid());
    std::string why;
    if (!configureSessionDatabase(m, kind, folder, "product_" + tag, why)) GTEST_FAIL() << why;
    std::string envPath;
    auto env = serverFacts(envPath);
    std::string scripts;
    switch (kind) {
      case Target::FIREBIRD_TCP:
        fbFile_ = m.CONFIG_DATABASE_NAME;
        break;
      case Target::PGSQL:
        database_ = "ovtest_product_" + tag;
        admin_.SetParams({"DriverID=PG",
                          "Server=" + fs::path(env["PG_DATA"]).parent_path().string(),
                          "Port=" + env["PG_PORT"], "Database=postgres", "User_Name=postgres"});
        admin_.ExecSQL("create database " + database_ + " owner " + env["PG_USER"]);
        m.CONFIG_DATABASE_NAME = database_;
        scripts = "postgresql";
        break;
      case Target::MYSQL:
        database_ = "ovtest_product_" + tag;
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
    ASSERT_TRUE(dm.ov_ProcessFirstConnection(false));
    auto run = [&](const std::string& script) {
      for (const std::string& statement : core::splitSqlScript(script))
        m.SQLConn.ExecSQL(statement);
    };
    if (scripts.empty()) {
      run(core::kFirebirdSchemaSql);
      run(core::kFirebirdSeedSql);
    } else {
      run(readFile(fs::path(OV_SOURCE_DIR) / "db" / scripts / "schema.sql"));
      run(readFile(fs::path(OV_SOURCE_DIR) / "db" / scripts / "seed.sql"));
    }
  }

  void drop() {
    try {
      if (kind_ == Target::PGSQL && !database_.empty())
        admin_.ExecSQL("drop database if exists " + database_ + " with (force)");
      if (kind_ == Target::MYSQL && !database_.empty())
        admin_.ExecSQL("drop database " + database_);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    admin_.Close();
    std::error_code ignored;
    if (!fbFile_.empty()) std::filesystem::remove(fbFile_, ignored);
  }

 private:
  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Target kind_ = Target::SQLITE;
  std::string database_, fbFile_;
  data::Connection admin_;
};

}  // namespace dbtest
