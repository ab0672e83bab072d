// A test session on a database of its own that holds the product's schema
// and seed (db/<kind>/), on the servers the test set-up started
// (tests/db/servers.sh) or in a SQLite file: PostgreSQL and MariaDB get a
// database made for the test and dropped after it, Firebird a database file
// of its own beside the server's. The screens of the product's tables run
// over it as they run over the embedded database.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/EmbeddedDatabase.h"
#include "platform/base/Random.h"
#include "platform/data/ConnectionPool.h"
#include "platform/data/Query.h"
#include "tests/core/core_session_fixture.h"
#include "tests/db/DatabaseTargets.h"
#include "tests/recordsdb/SessionDatabase.h"

namespace dbtest {

class ProductSchemaDb : public core::CoreSessionTest, public ::testing::WithParamInterface<Target> {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    const std::string tag = base::randomHex(6);
    std::string why;
    if (!configureSessionDatabase(*m_, GetParam(), folder_, "ov_product_" + tag, why))
      GTEST_FAIL() << why;
    std::string folder;
    switch (GetParam()) {
      case Target::PGSQL: {
        std::string envPath;
        auto facts = serverFacts(envPath);
        database_ = "ov_screens_" + tag;
        // Made through the server's socket, owned by the test's user.
        admin_.SetParams(
            {"DriverID=PG",
             "Server=" + std::filesystem::path(facts["PG_DATA"]).parent_path().string(),
             "Port=" + facts["PG_PORT"], "Database=postgres", "User_Name=postgres"});
        admin_.ExecSQL("create database " + database_ + " owner " + facts["PG_USER"]);
        m_->CONFIG_DATABASE_NAME = database_;
        folder = "postgresql";
        break;
      }
      case Target::MYSQL: {
        // The test user may make databases named "<its database>_...".
        database_ = m_->CONFIG_DATABASE_NAME + "_" + tag;
        admin_.SetParams({"DriverID=Mysql", "Server=" + m_->CONFIG_DATABASE_HOST_IP,
                          "Port=" + std::to_string(m_->CONFIG_DATABASE_PORT),
                          "Database=" + m_->CONFIG_DATABASE_NAME,
                          "User_Name=" + m_->CONFIG_DATABASE_USERNAME,
                          "Password=" + m_->CONFIG_DATABASE_PASSWORD});
        admin_.ExecSQL("create database " + database_);
        m_->CONFIG_DATABASE_NAME = database_;
        folder = "mysql";
        break;
      }
      case Target::FIREBIRD_TCP:
        folder = "firebird";
        break;
      default:
        folder = "sqlite";
        break;
    }
    m_->varB_Use_FireDac = true;
    ASSERT_TRUE(dm_->ov_ProcessFirstConnection(false));
    useMasterUser();
    m_->varI_Code_Company = 1;
    for (const char* script : {"schema.sql", "seed.sql"})
      for (const std::string& statement : core::splitSqlScript(
               readFile(std::filesystem::path(OV_SOURCE_DIR) / "db" / folder / script)))
        m_->SQLConn.ExecSQL(statement);
  }

  void TearDown() override {
    if (m_) m_->SQLConn.Close();
    data::CloseIdleLinks();
    if (!database_.empty()) {
      try {
        admin_.ExecSQL("drop database if exists " + database_ +
                       (GetParam() == Target::PGSQL ? " with (force)" : ""));
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      admin_.Close();
    }
    if (GetParam() == Target::FIREBIRD_TCP && m_) {
      std::error_code ignored;
      std::filesystem::remove(m_->CONFIG_DATABASE_NAME, ignored);
    }
  }

  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The first column of a query's rows, as texts.
  std::vector<std::string> column(const std::string& sql) {
    data::Query q(&m_->SQLConn);
    q.SetSQL(sql);
    q.Open();
    std::vector<std::string> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.Fields(0).AsString());
    return out;
  }

  std::string database_;
  data::Connection admin_;
};

inline std::string productKindName(const ::testing::TestParamInfo<Target>& info) {
  return targetName(info.param);
}

}  // namespace dbtest
