// Record deletion on every database kind, through a real record screen: the
// grid row goes with the rows that refer to it, in one transaction, with
// the key bound (text keys too), and nothing at all when any delete is
// refused; the compound key list of the grid query, by which one row of a
// compound key is edited and deleted alone.
// The server kinds use the database tests' servers (tests/db/servers.sh);
// each test makes its own tables, named uniquely for the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/EmbeddedDatabase.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "records/frame/BaseRecordFrame.h"
#include "tests/db/DatabaseTargets.h"

namespace core {
// The Firebird schema script; for that kind SetUp runs only its VIEW_DB_STRUCTURE statement.
extern const char* const kFirebirdSchemaSql;
}  // namespace core

namespace {

namespace fs = std::filesystem;
using dbtest::Target;

// Fixture that gives each test a real session with its main module and data module, connected to
// the kind under test, and records every table it makes so TearDown can drop it.
class RecordDeletion : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    // Class registration is process-wide, so call_once performs it only in the first test.
    static std::once_flag once;
    std::call_once(once, [] {
      ui::registerPlatformClasses();
      core::registerCoreDefinitions();
      ui::registerModuleClass(core::tdm_ov::staticClassInfo());
      ui::registerMainModuleClass(core::Tmm::staticClassInfo());
      records::registerRecordFrames();
    });
    // The tag prefixes every table, trigger, file and folder of the test; the leading "d" makes
    // the name begin with a letter even when the hex begins with a digit.
    tag_ = "d" + base::randomHex(3);
    // The folder name carries both the tag and the process id, so parallel runs do not share
    // files.
    folder_ = fs::temp_directory_path() / ("ov-recdel-" + tag_ + std::to_string(::getpid()));
    fs::create_directories(folder_ / "files" / "images" / "messages");
    server_.setPaths(folder_, folder_ / "files");
    // The server log goes to this test's folder and stops echoing to stderr; TearDown restores
    // both settings.
    ASSERT_TRUE(base::openLogFile(folder_ / "server.log"));
    base::setLogToStderr(false);
    session_ = std::make_unique<ui::Session>(manager_, base::randomHex(16), base::randomHex(16));
    session_->start(http::Request{});
    // The session scope is entered before mm() and dm_ov() are read below.
    scope_.emplace(session_.get());
    m_ = core::mm();
    dm_ = core::dm_ov();
    ASSERT_TRUE(m_ && dm_);
    // The connection settings must be in place before the first connection is processed.
    configure();
    ASSERT_TRUE(dm_->ov_ProcessFirstConnection(false));
    // For Firebird, the view is created from the schema script's own statement, and nothing else
    // from that script is run.
    if (GetParam() == Target::FIREBIRD_TCP)
      for (const std::string& statement : core::splitSqlScript(core::kFirebirdSchemaSql))
        if (statement.starts_with("CREATE VIEW VIEW_DB_STRUCTURE")) m_->SQLConn.ExecSQL(statement);
  }

  // Tables are dropped newest first, so tables that refer to others go before the tables they
  // refer to; errors are swallowed so one failed drop does not stop the cleanup.
  void TearDown() override {
    if (m_) {
      for (auto it = tables_.rbegin(); it != tables_.rend(); ++it) {
        try {
          m_->SQLConn.ExecSQL("drop table " + *it);
        } catch (const std::exception&) {
        }
      }
      // These run after the tables are gone, for objects such as a PostgreSQL trigger function
      // that would otherwise still be in use.
      for (const std::string& statement : afterDrops_) {
        try {
          m_->SQLConn.ExecSQL(statement);
        } catch (const std::exception&) {
        }
      }
      // The connection is closed before the session and its scope are released, and before the
      // Firebird file is removed.
      m_->SQLConn.Close();
    }
    scope_.reset();
    session_.reset();
    base::setLogToStderr(true);
    base::closeLogFile();
    std::error_code ignored;
    if (!fbFile_.empty()) fs::remove(fbFile_, ignored);
    fs::remove_all(folder_, ignored);
  }

  // Fills the main module's database settings for the kind; the server kinds read host, port,
  // user, password and database from the facts returned by serverFacts.
  void configure() {
    core::Tmm& m = *m_;
    std::string path;
    auto env = dbtest::serverFacts(path);
    auto server = [&](const std::string& prefix, const char* kind) {
      // A test fails when there are no facts at all or when the facts carry an error entry for
      // this kind's prefix.
      if (env.empty() || env.count(prefix + "_ERROR"))
        GTEST_FAIL() << kind << ": no server (" << path << ") " << env[prefix + "_ERROR"];
      m.CONFIG_DATABASE_FIREDAC = kind;
      m.CONFIG_DATABASE_HOST_IP = env[prefix + "_HOST"];
      m.CONFIG_DATABASE_PORT = std::stoi(env[prefix + "_PORT"]);
      m.CONFIG_DATABASE_USERNAME = env[prefix + "_USER"];
      m.CONFIG_DATABASE_PASSWORD = env[prefix + "_PASSWORD"];
      m.CONFIG_DATABASE_NAME = env[prefix + "_DATABASE"];
    };
    switch (GetParam()) {
      case Target::FIREBIRD_TCP:
        server("FB", "FIREBIRD");
        // Firebird gets a new database file named by the tag, placed beside the server's
        // configured database; it is removed in TearDown.
        fbFile_ = (fs::path(env["FB_DATABASE"]).parent_path() / (tag_ + ".fdb")).string();
        data::Connection::CreateFirebirdDatabase(fbFile_, m.CONFIG_DATABASE_USERNAME,
                                                 m.CONFIG_DATABASE_PASSWORD,
                                                 m.CONFIG_DATABASE_HOST_IP, m.CONFIG_DATABASE_PORT);
        m.CONFIG_DATABASE_NAME = fbFile_;
        break;
      case Target::PGSQL:
        server("PG", "PGSQL");
        break;
      case Target::MYSQL:
        server("MYSQL", "MYSQL");
        break;
      // SQLite uses a file inside the test's own folder, removed with the folder.
      default:
        m.CONFIG_DATABASE_FIREDAC = "SQLITE";
        m.CONFIG_DATABASE_NAME = (folder_ / "records.sqlite").string();
        break;
    }
  }

  // Creates a table named tag_suffix; each '@' in the column text becomes "tag_", so with tag
  // "d0f3" the reference "@forn" names "d0f3_forn", another table of the same test.
  std::string table(const std::string& suffix, const std::string& columns) {
    const std::string name = tag_ + "_" + suffix;
    std::string sql = "create table " + name + " " + columns;
    for (size_t at; (at = sql.find("@")) != std::string::npos;) sql.replace(at, 1, tag_ + "_");
    // On MySQL, InnoDB is named explicitly, so foreign keys and transactions apply.
    if (GetParam() == Target::MYSQL) sql += " ENGINE=InnoDB";
    m_->SQLConn.ExecSQL(sql);
    // Recorded in creation order so TearDown can drop the tables in reverse.
    tables_.push_back(name);
    return name;
  }

  // A record screen of the table, listed as it opens.
  records::TfrmBaseCRUD* screen(const std::string& name, const std::string& sqlTemplate = "") {
    // The search table and its primary key are set on the main module before the frame is created
    // and fired.
    m_->varC_Table_Search = name;
    m_->varC_PK_MasterTable = dm_->ov_GetPrimaryKey(name);
    auto* host = ui::make<ui::Form>(nullptr);
    host->Name = "frmHost";
    host->Show();
    auto* frame = ui::create<records::TfrmBaseCRUD>(host);
    frame->Name = "frmCad" + name;
    frame->setParent(host);
    frame->sqlMaster.SetSQL(sqlTemplate);
    // Create runs before ready, as when a screen opens.
    frame->fireCreate();
    frame->fireReady();
    return frame;
  }

  // A rule of the database that refuses every delete of the table's rows,
  // as a trigger of each kind writes it.
  void refuseDeletes(const std::string& t) {
    // Trigger, exception or function names use the tag so they cannot clash between runs.
    const std::string rule = tag_ + "_keep";
    const std::string message = "'kept by a rule'";
    switch (GetParam()) {
      case Target::FIREBIRD_TCP:
        m_->SQLConn.ExecSQL("create exception " + rule + " " + message);
        m_->SQLConn.ExecSQL("create trigger " + rule + " for " + t +
                            " before delete as begin exception " + rule + "; end");
        break;
      case Target::PGSQL:
        m_->SQLConn.ExecSQL("create function " + rule +
                            "() returns trigger as $$ begin raise exception " + message +
                            "; end $$ language plpgsql");
        // The function outlives the tables, so its drop is queued for after them.
        afterDrops_.push_back("drop function " + rule + "()");
        m_->SQLConn.ExecSQL("create trigger " + rule + " before delete on " + t +
                            " for each row execute procedure " + rule + "()");
        break;
      case Target::MYSQL:
        m_->SQLConn.ExecSQL("create trigger " + rule + " before delete on " + t +
                            " for each row signal sqlstate '45000' set message_text = " + message);
        break;
      default:
        m_->SQLConn.ExecSQL("create trigger " + rule + " before delete on " + t +
                            " begin select raise(abort, " + message + "); end");
        break;
    }
  }

  long long count(const std::string& t) {
    return data::ValueToInt(m_->SQLConn.ExecSQLScalar("select count(*) from " + t));
  }

  // Deletes the screen's grid row of that key, answering yes beforehand.
  bool deleteRow(records::TfrmBaseCRUD* frame, const std::string& key, const data::Value& value) {
    // Locate makes the row current; a missing row is reported and the delete is still tried.
    if (!frame->sqlSearchMaster.Locate(key, {value})) ADD_FAILURE() << "no row " << key;
    // Answers the delete confirmation with yes in advance.
    m_->varB_Yes = true;
    try {
      return dm_->ov_DeleteActiveRecord(frame->stateEdit("ed_Table_ItemSel").Text, frame->sqlMaster,
                                        frame->sqlSearchMaster, 1, false);
    } catch (const ui::EAbort&) {
      return false;
    }
  }

  ui::ServerModule server_;
  ui::SessionManager manager_{server_, 1};
  std::unique_ptr<ui::Session> session_;
  std::optional<ui::CurrentSessionScope> scope_;
  core::Tmm* m_ = nullptr;
  core::tdm_ov* dm_ = nullptr;
  fs::path folder_;
  std::string tag_, fbFile_;
  std::vector<std::string> tables_;
  std::vector<std::string> afterDrops_;  // run once the tables are gone
};

// The purchases refer to suppliers without a cascade and the items cascade from the purchases;
// deleting supplier 1 must remove purchases 10 and 11 and items 100 and 101, leaving one row in
// each table.
TEST_P(RecordDeletion, ASupplierGoesWithItsPurchasesAndTheirItems) {
  const std::string forn = table("forn", "(codigo integer not null primary key, nome varchar(40))");
  const std::string compras = table(
      "compras",
      "(codigo integer not null primary key, codiforn integer, foreign key (codiforn) references "
      "@forn (codigo))");
  const std::string itens =
      table("itens",
            "(codigo integer not null primary key, codicompra integer, foreign key (codicompra) "
            "references @compras (codigo) on delete cascade)");
  for (const char* sql : {"insert into @forn (codigo, nome) values (1, 'A')",
                          "insert into @forn (codigo, nome) values (2, 'B')",
                          "insert into @compras (codigo, codiforn) values (10, 1)",
                          "insert into @compras (codigo, codiforn) values (11, 1)",
                          "insert into @compras (codigo, codiforn) values (20, 2)",
                          "insert into @itens (codigo, codicompra) values (100, 10)",
                          "insert into @itens (codigo, codicompra) values (101, 11)",
                          "insert into @itens (codigo, codicompra) values (200, 20)"}) {
    std::string text = sql;
    // Only the first '@' is replaced, which is enough because each statement has one.
    text.replace(text.find('@'), 1, tag_ + "_");
    m_->SQLConn.ExecSQL(text);
  }
  records::TfrmBaseCRUD* frame = screen(forn);
  EXPECT_EQ(frame->sqlSearchMaster.RecordCount(), 2);
  EXPECT_TRUE(deleteRow(frame, "codigo", std::int64_t{1}));
  EXPECT_EQ(count(forn), 1);
  EXPECT_EQ(count(compras), 1);
  EXPECT_EQ(count(itens), 1);
  // The grid reads the rows again.
  EXPECT_EQ(frame->sqlSearchMaster.RecordCount(), 1);
  // No update errors are left counted after a successful delete.
  EXPECT_EQ(m_->varI_ApplyUpdateErrors, 0);
}

// Deleting the second child is refused by the grandchild's foreign key, so the whole delete is
// undone: parent, both rows of the first child and the second child all stay.
TEST_P(RecordDeletion, ARefusedChildDeleteLeavesEveryRowAsItWas) {
  const std::string parent = table("pai", "(codigo integer not null primary key)");
  const std::string first = table("filho1",
                                  "(codigo integer not null primary key, codipai integer, foreign "
                                  "key (codipai) references @pai "
                                  "(codigo))");
  const std::string second = table("filho2",
                                   "(codigo integer not null primary key, codipai integer, foreign "
                                   "key (codipai) references @pai "
                                   "(codigo))");
  // The second child's rows are still used: their delete is refused.
  const std::string grandchild = table(
      "neto",
      "(codigo integer not null primary key, codifilho integer, foreign key (codifilho) references "
      "@filho2 (codigo))");
  for (const std::string& sql :
       {"insert into " + parent + " (codigo) values (1)",
        "insert into " + first + " (codigo, codipai) values (1, 1)",
        "insert into " + first + " (codigo, codipai) values (2, 1)",
        "insert into " + second + " (codigo, codipai) values (1, 1)",
        "insert into " + grandchild + " (codigo, codifilho) values (1, 1)"})
    m_->SQLConn.ExecSQL(sql);
  records::TfrmBaseCRUD* frame = screen(parent);
  EXPECT_FALSE(deleteRow(frame, "codigo", std::int64_t{1}));
  EXPECT_EQ(count(parent), 1);
  EXPECT_EQ(count(first), 2);
  EXPECT_EQ(count(second), 1);
  // The refused delete must also end its transaction.
  EXPECT_FALSE(m_->SQLConn.InTransaction());
  // The grid still shows the row, which is still there.
  EXPECT_TRUE(frame->sqlSearchMaster.Locate("codigo", {std::int64_t{1}}));
}

TEST_P(RecordDeletion, ARefusedDeleteOfTheRecordItselfKeepsTheRowsThatReferToIt) {
  const std::string parent = table("pai", "(codigo integer not null primary key)");
  const std::string child = table("filho",
                                  "(codigo integer not null primary key, codipai integer, foreign "
                                  "key (codipai) references @pai (codigo))");
  for (const std::string& sql : {"insert into " + parent + " (codigo) values (1)",
                                 "insert into " + child + " (codigo, codipai) values (1, 1)",
                                 "insert into " + child + " (codigo, codipai) values (2, 1)"})
    m_->SQLConn.ExecSQL(sql);
  // The rule refuses deletes of the parent itself, after the children's rows could already have
  // gone.
  refuseDeletes(parent);
  records::TfrmBaseCRUD* frame = screen(parent);
  // The referring rows go first; the record's own delete is then refused.
  EXPECT_FALSE(deleteRow(frame, "codigo", std::int64_t{1}));
  EXPECT_EQ(count(parent), 1);
  EXPECT_EQ(count(child), 2);
  EXPECT_FALSE(m_->SQLConn.InTransaction());
  EXPECT_TRUE(frame->sqlSearchMaster.Locate("codigo", {std::int64_t{1}}));
}

// As text, '000001' and '1' are different keys, and the third key contains a quote and "--",
// written in SQL with the quote doubled.
TEST_P(RecordDeletion, TextKeysAreBound) {
  const std::string items =
      table("t040001", "(codigo varchar(6) not null primary key, descricao varchar(100))");
  const std::string uses =
      table("uso",
            "(codigo integer not null primary key, item varchar(6), foreign key (item) references "
            "@t040001 (codigo))");
  for (const std::string& sql :
       {"insert into " + items + " (codigo, descricao) values ('000001', 'A')",
        "insert into " + items + " (codigo, descricao) values ('1', 'B')",
        "insert into " + items + " (codigo, descricao) values ('a'' --', 'C')",
        "insert into " + uses + " (codigo, item) values (1, '000001')",
        "insert into " + uses + " (codigo, item) values (2, '1')"})
    m_->SQLConn.ExecSQL(sql);
  records::TfrmBaseCRUD* frame = screen(items);
  EXPECT_TRUE(deleteRow(frame, "codigo", std::string("000001")));
  EXPECT_EQ(count(items), 2);
  EXPECT_EQ(count(uses), 1);  // '1' is another key than '000001'
  // The key passed is the raw text a' --; deleting it leaves only '1'.
  EXPECT_TRUE(deleteRow(frame, "codigo", std::string("a' --")));
  EXPECT_EQ(count(items), 1);

  // By a where clause, bound as well.
  EXPECT_TRUE(dm_->ov_DeleteRecord(uses, " where item = :item", {std::string("1")}));
  EXPECT_EQ(count(uses), 0);
  // The recorded statement still holds the placeholder, so the value was bound rather than written
  // into the text.
  EXPECT_EQ(m_->varC_SQL_GENERIC, " delete from " + uses + " where item = :item");
}

// Two rows share id 1 and differ only in itemdate, so only the full compound key picks one row.
TEST_P(RecordDeletion, EveryKeyColumnOfACompoundKeyInOrderAndTheExactRowEditedAndDeleted) {
  const std::string t =
      table("cpk",
            "(id integer not null, itemdate date not null, description varchar(100), primary key "
            "(id, itemdate))");
  for (const std::string& sql :
       {"insert into " + t + " (id, itemdate, description) values (1, '2026-01-10', 'A')",
        "insert into " + t + " (id, itemdate, description) values (1, '2026-02-10', 'B')"})
    m_->SQLConn.ExecSQL(sql);
  // The master part filters on both key parameters; the grid part after [grid] lists [[allpks]],
  // which must expand to both key columns in key order.
  records::TfrmBaseCRUD* frame = screen(
      t,
      "select tab.* from [[table]] tab where tab.id = :table_pk and tab.itemdate = :table_pk2 "
      "[grid] select [[allpks]], tab.description from [[table]] tab");
  EXPECT_NE(frame->sqlSearchMaster.SQL().find("select tab.id, tab.itemdate, tab.description from"),
            std::string::npos)
      << frame->sqlSearchMaster.SQL();
  // The key fields are joined with ';' in primary key order.
  EXPECT_EQ(frame->sqlMaster.KeyFields(), "id;itemdate");

  // The second row of id 1, opened and changed alone.
  ASSERT_TRUE(frame->sqlSearchMaster.Locate("description", {std::string("B")}));
  // Sets the master's key parameters from the current grid row, so the master opens exactly the
  // row described as B.
  frame->ov_SetRecordKey();
  frame->sqlMaster.Open();
  ASSERT_EQ(frame->sqlMaster.RecordCount(), 1);
  frame->sqlMaster.Edit();
  frame->sqlMaster.FieldByName("description").SetAsString("B2");
  frame->sqlMaster.Post();
  // ApplyUpdates(0) returns the number of failed rows; 0 means the single update went through
  // before CommitUpdates.
  ASSERT_EQ(frame->sqlMaster.ApplyUpdates(0), 0) << frame->sqlMaster.RowErrorText();
  frame->sqlMaster.CommitUpdates();
  data::Query check(&m_->SQLConn);
  check.SetSQL("select description from " + t + " order by itemdate");
  check.Open();
  std::vector<std::string> descriptions;
  for (check.First(); !check.Eof(); check.Next())
    descriptions.push_back(check.FieldByName("description").AsString());
  EXPECT_EQ(descriptions, (std::vector<std::string>{"A", "B2"}));

  // Deleting that row leaves the other row of id 1.
  EXPECT_TRUE(deleteRow(frame, "description", std::string("B")));
  check.Close();
  descriptions.clear();
  // Open positions on the first row, so the loop starts without a separate First call.
  for (check.Open(); !check.Eof(); check.Next())
    descriptions.push_back(check.FieldByName("description").AsString());
  EXPECT_EQ(descriptions, (std::vector<std::string>{"A"}));
}

// Runs every test once per database kind, named by targetName.
INSTANTIATE_TEST_SUITE_P(Kinds, RecordDeletion,
                         ::testing::Values(Target::SQLITE, Target::FIREBIRD_TCP, Target::PGSQL,
                                           Target::MYSQL),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return dbtest::targetName(info.param);
                         });

}  // namespace
