// The business record screens over the product's own schema and seed on
// PostgreSQL, MariaDB and SQLite (the embedded Firebird database is the
// browser tests'): each screen, made by its class name as the launcher
// makes it, lists every seed row of its table on its first search.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/EmbeddedDatabase.h"
#include "platform/base/Random.h"
#include "platform/data/ConnectionPool.h"
#include "platform/ui/FormLoader.h"
#include "records/BaseRecordFrame.h"
#include "records/BusinessScreens.h"
#include "tests/core/core_session_fixture.h"
#include "tests/db/DatabaseTargets.h"

namespace records {
namespace {

using dbtest::Target;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class BusinessScreensDb : public core::CoreSessionTest,
                          public ::testing::WithParamInterface<Target> {
 protected:
  static void SetUpTestSuite() {
    CoreSessionTest::SetUpTestSuite();
    registerRecordFrames();
    registerBusinessScreens();
  }

  void SetUp() override {
    CoreSessionTest::SetUp();
    std::string envPath;
    facts_ = dbtest::serverFacts(envPath);
    std::string folder;
    switch (GetParam()) {
      case Target::PGSQL: {
        if (facts_.empty() || facts_.count("PG_ERROR") || !facts_.count("PG_PORT"))
          GTEST_FAIL() << "PostgreSQL is not available: " << facts_["PG_ERROR"] << " (" << envPath
                       << ")";
        // A database of this test's own, made through the server's socket.
        database_ = "ov_screens_" + base::randomHex(6);
        admin_.SetParams(
            {"DriverID=PG",
             "Server=" + std::filesystem::path(facts_["PG_DATA"]).parent_path().string(),
             "Port=" + facts_["PG_PORT"], "Database=postgres", "User_Name=postgres"});
        admin_.ExecSQL("create database " + database_ + " owner " + facts_["PG_USER"]);
        connect("PG", "PGSQL");
        m_->CONFIG_DATABASE_NAME = database_;
        folder = "postgresql";
        break;
      }
      case Target::MYSQL:
        if (facts_.empty() || facts_.count("MYSQL_ERROR") || !facts_.count("MYSQL_PORT"))
          GTEST_FAIL() << "MariaDB is not available: " << facts_["MYSQL_ERROR"] << " (" << envPath
                       << ")";
        connect("MYSQL", "MYSQL");
        folder = "mysql";
        break;
      default:
        m_->CONFIG_DATABASE_FIREDAC = "SQLITE";
        m_->CONFIG_DATABASE_NAME = (folder_ / "screens.sqlite").string();
        folder = "sqlite";
        break;
    }
    m_->varB_Use_FireDac = true;
    ASSERT_TRUE(dm_->ov_ProcessFirstConnection(false));
    useMasterUser();
    m_->varI_Code_Company = 1;
    // The basic tables' columns and titles, as the Portuguese texts give them.
    m_->ARRAY_BASICS_FLD_ID_NAME = "CODIGO";
    m_->ARRAY_BASICS_FLD_DESCRIPTION_NAME = "DESCRICAO";
    m_->ARRAY_BASICS_FLD_ID_ALIAS = "CÓDIGO";
    m_->ARRAY_BASICS_FLD_DESCRIPTION_ALIAS = "DESCRIÇÃO";
    if (GetParam() == Target::MYSQL) dropProductTables();
    loaded_ = true;
    for (const char* script : {"schema.sql", "seed.sql"})
      for (const std::string& statement : core::splitSqlScript(
               readFile(std::filesystem::path(OV_SOURCE_DIR) / "db" / folder / script)))
        m_->SQLConn.ExecSQL(statement);
  }

  void TearDown() override {
    if (GetParam() == Target::MYSQL && loaded_) dropProductTables();
    if (m_) m_->SQLConn.Close();
    if (!database_.empty()) {
      data::CloseIdleLinks();
      try {
        admin_.ExecSQL("drop database if exists " + database_ + " with (force)");
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      admin_.Close();
    }
  }

  // The shared MariaDB test database holds the product's tables only while
  // this test runs: dropped in the reverse order of their creation, each
  // table before those it refers to.
  void dropProductTables() {
    std::vector<std::string> tables;
    for (const std::string& statement : core::splitSqlScript(
             readFile(std::filesystem::path(OV_SOURCE_DIR) / "db/mysql/schema.sql")))
      if (const auto at = statement.find("CREATE TABLE "); at != std::string::npos)
        tables.push_back(
            statement.substr(at + 13, statement.find_first_of(" (", at + 13) - at - 13));
    for (auto table = tables.rbegin(); table != tables.rend(); ++table)
      m_->SQLConn.ExecSQL("drop table if exists " + *table);
  }

  void connect(const std::string& prefix, const char* kind) {
    m_->CONFIG_DATABASE_FIREDAC = kind;
    m_->CONFIG_DATABASE_HOST_IP = facts_[prefix + "_HOST"];
    m_->CONFIG_DATABASE_PORT = std::stoi(facts_[prefix + "_PORT"]);
    m_->CONFIG_DATABASE_USERNAME = facts_[prefix + "_USER"];
    m_->CONFIG_DATABASE_PASSWORD = facts_[prefix + "_PASSWORD"];
    m_->CONFIG_DATABASE_NAME = facts_[prefix + "_DATABASE"];
  }

  // The screen the launcher opens for the table, created and searched as
  // its ready handler searches; the rows its grid lists.
  int listedRows(const std::string& className, const std::string& table) {
    m_->varC_Table_Search = table;
    m_->varC_PK_MasterTable = dm_->ov_GetPrimaryKey(table);
    auto* host = make<ui::Form>(nullptr, ("frmHost" + table).c_str());
    host->Show();
    const ui::ClassInfo* info = ui::FindAnyClass(className);
    if (!info) throw std::logic_error("no class " + className);
    auto* frame = dynamic_cast<TfrmBaseCRUD*>(ui::instantiate(*info, host));
    if (!frame) throw std::logic_error(className + " is no record screen");
    frame->setParent(host);
    frame->fireCreate();
    frame->btnSearchCRUDClick(nullptr);
    EXPECT_EQ(m_->varC_LastErrorMsg, "") << className;
    return frame->sqlSearchMaster.Active() ? frame->sqlSearchMaster.RecordCount() : -1;
  }

  std::map<std::string, std::string> facts_;
  std::string database_;
  data::Connection admin_;
  bool loaded_ = false;
};

TEST_P(BusinessScreensDb, EachScreenListsTheSeedRowsOfItsTable) {
  struct Screen {
    const char* className;
    const char* table;
    int rows;
  };
  for (const Screen& s : std::vector<Screen>{
           {"TfrmCadCIDADES", "cidades", 10},
           {"TfrmCadFERIADOS", "feriados", 12},
           {"TfrmCadBasics", "ufs", 27},
           {"TfrmCadPRODUTOS", "produtos", 10},
           {"TfrmCadRECIBOS", "recibos", 12},
           {"TfrmCadMOVCAIXA", "movcaixa", 24},
           {"TfrmCadT040001", "t040001", 5},
           {"TfrmCadTB_COMPOUNDPK", "tb_compoundpk", 4},
           {"TfrmCadFORNECEDORES", "fornecedores", 6},
           {"TfrmCadFUNCIONARIOS", "funcionarios", 4},
           {"TfrmCadEMPRESAS", "empresas", 1},
       })
    EXPECT_EQ(listedRows(s.className, s.table), s.rows) << s.className;
}

INSTANTIATE_TEST_SUITE_P(Kinds, BusinessScreensDb,
                         ::testing::Values(Target::PGSQL, Target::MYSQL, Target::SQLITE),
                         [](const auto& info) { return dbtest::targetName(info.param); });

}  // namespace
}  // namespace records
