// The service data module's database routines inside a session, on every
// database kind: the first connection and its pooled definition, the key
// cache, the record reader, counts, next keys, existence tests, field reads,
// failures (a clear message for the user, the SQL in the log only, the
// password nowhere) and pictures in blob columns.
//
// Embedded Firebird runs as the default installation does: the configuration
// defaults and the database the server makes at its first start. The server
// kinds use the database tests' servers (tests/db/servers.sh, a CTest
// fixture); a kind whose server did not start fails with the reason. Every
// test makes its own tables, with names unique to the run.
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/DatabaseConnection.h"
#include "core/EmbeddedDatabase.h"
#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "core/SqlCatalogue.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "toolkit/FormValidation.h"

#include "tests/db/DatabaseTargets.h"
#include "tests/recordsdb/SessionDatabase.h"

namespace core {
// Compiled in from db/firebird by the build.
extern const char* const kFirebirdSchemaSql;
}  // namespace core

namespace {

namespace fs = std::filesystem;
using core::tdm_ov;
using core::Tmm;

using dbtest::Target;
using dbtest::targetName;

// t<6 hex>: short enough for Firebird's 31-character names with a suffix.
std::string runId() {
  static const std::string id = [] {
    std::mt19937 rng(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06x", static_cast<unsigned>(rng() & 0xFFFFFF));
    return "t" + std::string(buf);
  }();
  return id;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

void registerSessionClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    ui::registerPlatformClasses();
    core::registerCoreDefinitions();
    ui::registerModuleClass(tdm_ov::staticClassInfo());
    ui::registerMainModuleClass(Tmm::staticClassInfo());
  });
}

class CoreDb : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    registerSessionClasses();
    static int serial = 0;
    ++serial;
    tag_ = runId() + "_" + std::to_string(serial);
    folder_ = fs::temp_directory_path() /
              ("ov-coredb-" + std::to_string(::getpid()) + "-" + std::to_string(serial));
    fs::remove_all(folder_);
    files_ = folder_ / "files";
    fs::create_directories(files_ / "database");
    dbtest::writeMessageIcons(files_);
    server_.setPaths(folder_, files_);

    savedLog_ = base::logFilePath();
    ASSERT_TRUE(base::openLogFile(folder_ / "server.log"));
    base::setLogToStderr(false);

    session_ = std::make_unique<ui::Session>(manager_, base::randomHex(16), base::randomHex(16));
    session_->start(http::Request{});
    scope_.emplace(session_.get());
    m_ = core::mm();
    dm_ = core::dm_ov();
    ASSERT_NE(m_, nullptr);
    ASSERT_NE(dm_, nullptr);
    core::FDManager().clear();
    browser();  // what the start sent

    std::string why;
    if (!configure(why)) GTEST_FAIL() << why;
  }

  void TearDown() override {
    if (m_ && dm_) {
      for (auto it = tables_.rbegin(); it != tables_.rend(); ++it) {
        try {
          m_->SQLConn.ExecSQL("drop table " + *it);
        } catch (const std::exception&) {
        }
      }
      m_->SQLConn.Close();
    }
    scope_.reset();
    session_.reset();
    // A failure shows the server log of its test.
    if (HasFailure()) std::fputs(log().c_str(), stderr);
    base::setLogToStderr(true);
    base::closeLogFile();
    if (!savedLog_.empty()) base::openLogFile(savedLog_);
    std::error_code ignored;
    if (!fbFile_.empty()) fs::remove(fbFile_, ignored);
    fs::remove_all(folder_, ignored);
  }

  // The session's database settings for the kind under test, as the
  // configuration file would give them.
  bool configure(std::string& why) {
    Tmm& m = *m_;
    switch (GetParam()) {
      case Target::FIREBIRD_EMBEDDED:
        // The defaults of a fresh installation, and its database.
        m.CONFIG_DATABASE_FIREDAC = "FIREBIRD";
        m.CONFIG_DATABASE_HOST_IP = "127.0.0.1";
        m.CONFIG_DATABASE_PORT = 3050;
        m.CONFIG_DATABASE_USERNAME = "sysdba";
        m.CONFIG_DATABASE_PASSWORD = core::kDefaultDatabasePassword;
        m.CONFIG_DATABASE_NAME = "ov_db.fdb";
        core::ensureEmbeddedDatabase(files_);
        if (!fs::exists(files_ / "database" / "ov_db.fdb")) {
          why = "the embedded database was not made; see the log " +
                (folder_ / "server.log").string();
          return false;
        }
        return true;
      case Target::SQLITE:
        // A path with a blank, and a password the file must not need.
        m.CONFIG_DATABASE_FIREDAC = "SQLITE";
        m.CONFIG_DATABASE_HOST_IP = "";
        m.CONFIG_DATABASE_PORT = 0;
        m.CONFIG_DATABASE_USERNAME = "";
        m.CONFIG_DATABASE_PASSWORD = "sqlite-" + base::randomHex(8);
        m.CONFIG_DATABASE_NAME = (folder_ / "test db.sqlite").string();
        return true;
      default:
        if (!dbtest::configureSessionDatabase(m, GetParam(), folder_, tag_, why)) return false;
        if (GetParam() == Target::FIREBIRD_TCP) fbFile_ = m.CONFIG_DATABASE_NAME;
        return true;
    }
  }

  bool firebird() const {
    return GetParam() == Target::FIREBIRD_EMBEDDED || GetParam() == Target::FIREBIRD_TCP;
  }
  // A database of this test alone, where fixed table names are free.
  bool ownDatabase() const { return firebird() || GetParam() == Target::SQLITE; }

  // Connects as the log-in does; Firebird TCP databases get the catalogue
  // view that the embedded one has from its schema.
  void connect() {
    ASSERT_TRUE(dm_->ov_ProcessFirstConnection(false)) << log();
    if (GetParam() == Target::FIREBIRD_TCP)
      for (const std::string& statement : core::splitSqlScript(core::kFirebirdSchemaSql))
        if (statement.starts_with("CREATE VIEW VIEW_DB_STRUCTURE")) m_->SQLConn.ExecSQL(statement);
  }

  // A table for this test, dropped afterwards; columns "(...)" in the
  // kind's dialect.
  std::string table(const std::string& suffix, const std::string& columns) {
    const std::string name =
        ownDatabase() && suffix == "planocontas" ? suffix : tag_ + "_" + suffix;
    m_->SQLConn.ExecSQL("create table " + name + " " + columns);
    tables_.push_back(name);
    return name;
  }

  std::string blobType() const {
    switch (GetParam()) {
      case Target::FIREBIRD_EMBEDDED:
      case Target::FIREBIRD_TCP:
        return "blob sub_type 0";
      case Target::PGSQL:
        return "bytea";
      case Target::MYSQL:
        return "longblob";
      case Target::SQLITE:
        return "blob";
    }
    return "";
  }

  // The people table most cases read: codigo, nome, foto.
  std::string people() {
    return table(
        "k1", "(codigo integer not null primary key, nome varchar(40), foto " + blobType() + ")");
  }

  // What the browser gets with the next answer (scripts, forms, alerts), as
  // the texts it decodes.
  std::string browser() {
    std::string out;
    auto walk = [&](auto& self, const nlohmann::json& j) -> void {
      if (j.is_string()) {
        out += j.get<std::string>() + "\n";
      } else if (j.is_structured()) {
        for (const auto& item : j) self(self, item);
      }
    };
    walk(walk, nlohmann::json::parse(session_->resetBatch()));
    return out;
  }
  std::string log() const { return readFile(folder_ / "server.log"); }

  // The session speaks `code`, with the shipped message files.
  void useLanguage(const char* code) {
    const fs::path messages = files_ / "translate" / "messages";
    if (!fs::exists(messages)) {
      fs::create_directories(messages.parent_path());
      fs::copy(fs::path(OV_FILES_DIR) / "translate" / "messages", messages,
               fs::copy_options::recursive);
    }
    m_->CONFIG_LANGUAGE = code;
    core::ov_ConfigTranslateMessages();
  }

  ui::ServerModule server_;
  ui::SessionManager manager_{server_, 1};
  std::unique_ptr<ui::Session> session_;
  std::optional<ui::CurrentSessionScope> scope_;
  Tmm* m_ = nullptr;
  tdm_ov* dm_ = nullptr;
  fs::path folder_, files_, savedLog_;
  std::string tag_, fbFile_;
  std::vector<std::string> tables_;
};

TEST_P(CoreDb, FirstConnectionSetsUpTheKindAndItsPooledDefinition) {
  Tmm& m = *m_;
  const std::string kind = m.CONFIG_DATABASE_FIREDAC;
  ASSERT_NO_FATAL_FAILURE(connect());
  EXPECT_TRUE(m.varB_OperationProcessed);
  EXPECT_TRUE(m.varB_Use_FireDac);
  EXPECT_TRUE(m.SQLConn.Connected());
  EXPECT_EQ(m.DATABASE_ACTIVE, kind + "SQLConn");
  EXPECT_EQ(m.varC_UserPassAdmin, core::kDefaultAdminDigest);
  EXPECT_EQ(m.APP_PATH_BD, firebird() ? files_.string() + "/database/" : "");
  // The default installation opens its file in this process.
  EXPECT_EQ(m.SQLConn.Param("Server").empty(),
            GetParam() == Target::FIREBIRD_EMBEDDED || GetParam() == Target::SQLITE);

  const std::string name = "ov_Pool_SQLConn_" + kind;
  EXPECT_EQ(dm_->SQLConnConnectionDefName, name);
  const auto definition = core::FDManager().find(name);
  ASSERT_TRUE(definition);
  EXPECT_TRUE(definition->pooled);
  EXPECT_EQ(definition->driverID, core::poolDriverOfKind(kind));
  EXPECT_EQ(definition->params, m.SQLConn.Params());
  const fs::path file = files_ / "database" / name;
  const std::string text = readFile(file);
  EXPECT_TRUE(text.starts_with("[" + name + "]\nDriverID=")) << text;
  EXPECT_TRUE(has(text, "\nPooled=True\n")) << text;
  EXPECT_FALSE(has(text, m.CONFIG_DATABASE_PASSWORD)) << text;
  EXPECT_FALSE(has(base::asciiLower(text), "password")) << text;

  // Another call with the same kind keeps the list and only reopens.
  const std::vector<std::string> params = m.SQLConn.Params();
  const std::string host = m.CONFIG_DATABASE_HOST_IP;
  m.CONFIG_DATABASE_HOST_IP = "203.0.113.9";
  m.SQLConn.Close();
  EXPECT_TRUE(dm_->ov_ConnectFireDAC(kind, m.SQLConn, false));
  EXPECT_EQ(m.SQLConn.Params(), params);
  EXPECT_EQ(dm_->SQLConnConnectionDefName, "");
  m.CONFIG_DATABASE_HOST_IP = host;

  // The next first connection sets up again, but the definition exists: the
  // file is neither written nor needed.
  fs::remove(file);
  EXPECT_TRUE(dm_->ov_ProcessFirstConnection(false));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(dm_->SQLConnConnectionDefName, "");

  if (GetParam() == Target::FIREBIRD_EMBEDDED) {
    // The database the server made: its master user and company are there.
    EXPECT_GE(dm_->ov_GetTotRecords(true, "USUARIOS", ""), 1);
    EXPECT_GE(dm_->ov_GetTotRecords(true, "empresas", ""), 1);
    EXPECT_EQ(dm_->ov_GetPrimaryKey("usuarios"), "codigo");

    // Another kind within the session (the settings screen's test) sets the
    // connection up again; a SQLite file then lands in the database folder
    // that the Firebird set-up named.
    m.CONFIG_DATABASE_FIREDAC = "SQLITE";
    m.CONFIG_DATABASE_NAME = "other.sqlite";
    EXPECT_TRUE(dm_->ov_ConnectFireDAC("SQLITE", m.SQLConn, false)) << log();
    EXPECT_EQ(m.DATABASE_ACTIVE, "SQLITESQLConn");
    EXPECT_EQ(m.SQLConn.Params(),
              (std::vector<std::string>{"DataBase=" + m.APP_PATH_BD + "other.sqlite",
                                        "DriverID=SQLite", "OpenMode=CreateUTF8"}));
    EXPECT_TRUE(fs::exists(files_ / "database" / "other.sqlite"));
    EXPECT_TRUE(fs::exists(files_ / "database" / "ov_Pool_SQLConn_SQLITE"));
  }
  EXPECT_FALSE(has(log(), m.CONFIG_DATABASE_PASSWORD));
}

TEST_P(CoreDb, KeysOfSingleAndCompoundKeyTablesAreCachedPerTable) {
  const std::string kind = m_->CONFIG_DATABASE_FIREDAC;
  ASSERT_NO_FATAL_FAILURE(connect());
  const std::string single = people();
  const std::string compound =
      table("k2", "(a integer not null, b integer not null, c varchar(20), primary key (a, b))");
  const std::string withoutKey = table("k3", "(codigo integer, x integer)");
  const std::string nothing = table("k4", "(x integer)");

  EXPECT_EQ(dm_->ov_GetPrimaryKey(single), "codigo");
  const std::string compoundKey = dm_->ov_GetPrimaryKey("  " + compound + " ");

  auto cached = [&](const std::string& t) {
    std::vector<std::string> keys;
    dm_->memPK.SetFiltered(false);
    for (dm_->memPK.First(); !dm_->memPK.Eof(); dm_->memPK.Next())
      if (dm_->memPK.FieldByName("table").AsString() == t)
        keys.push_back(dm_->memPK.FieldByName("pk").AsString());
    return keys;
  };
  EXPECT_EQ(cached(single), std::vector<std::string>{"codigo"});
  // Every key column, in the key's declared order on every kind, and the
  // answer is the first. The order is the key's, not the table's.
  EXPECT_EQ(cached(compound), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(compoundKey, "a");
  const std::string reversed =
      table("k6", "(x integer not null, y integer not null, z integer, primary key (y, x))");
  EXPECT_EQ(dm_->ov_GetPrimaryKey(reversed), "y");
  EXPECT_EQ(cached(reversed), (std::vector<std::string>{"y", "x"}));
  std::set<std::string> hidden;
  for (dm_->memGridPK.First(); !dm_->memGridPK.Eof(); dm_->memGridPK.Next())
    hidden.insert(dm_->memGridPK.FieldByName("field").AsString());
  EXPECT_EQ(hidden, (std::set<std::string>{"codigo", "a", "b", "x", "y"}));

  // The tables that refer to one, as the deletion cascade reads them (SQLite
  // has a text of the same shape).
  const std::string referring =
      table("k5", "(codigo integer not null primary key, pessoa integer references " + single +
                      "(codigo))");
  const core::CatalogueStatement fk =
      core::bindCatalogueText(kind, dm_->ov_GetSQL(kind, "fk_tables", 0, 0, ""), {single});
  const data::Result refs = m_->SQLConn.Execute(fk.sql, fk.params);
  ASSERT_EQ(refs.rows.size(), 1u) << fk.sql;
  auto column = [&](const char* name) {
    for (size_t i = 0; i < refs.columns.size(); ++i)
      if (base::iequals(refs.columns[i].name, name))
        return base::asciiLower(base::trim(data::ValueToString(refs.rows[0][i])));
    return std::string("(no column ") + name + ")";
  };
  EXPECT_EQ(column("table_name"), referring);
  EXPECT_EQ(column("field_name"), "pessoa");

  // No key: the "codigo" column stands in; without one the user is told.
  EXPECT_EQ(dm_->ov_GetPrimaryKey(withoutKey), "codigo");
  browser();
  EXPECT_THROW(dm_->ov_GetPrimaryKey(nothing), ui::EAbort);
  EXPECT_TRUE(has(browser(), nothing));

  if (ownDatabase()) {
    // The chart of accounts takes its key rows last to first.
    const std::string accounts = table(
        "planocontas", "(conta integer not null, sub integer not null, primary key (conta, sub))");
    EXPECT_EQ(dm_->ov_GetPrimaryKey(accounts), "sub");
  }

  // Asked again, the answers come from the cache: the database is not used.
  m_->CONFIG_DATABASE_FIREDAC = "NONE";
  m_->SQLConn.Close();
  EXPECT_EQ(dm_->ov_GetPrimaryKey(single), "codigo");
  EXPECT_EQ(dm_->ov_GetPrimaryKey(compound), compoundKey);
  EXPECT_FALSE(m_->SQLConn.Connected());
  // A table not cached yet needs the catalogue, which this kind lacks.
  EXPECT_THROW(dm_->ov_GetPrimaryKey(tag_ + "_other"), std::runtime_error);
  m_->CONFIG_DATABASE_FIREDAC = kind;
  EXPECT_TRUE(dm_->ov_ProcessFirstConnection(false));
}

TEST_P(CoreDb, ReadsCountsNextKeysExistenceAndFields) {
  ASSERT_NO_FATAL_FAILURE(connect());
  const std::string t = people();
  EXPECT_EQ(dm_->ov_GetNextID(true, t, "codigo", ""), 1);  // an empty table

  const std::string insert = "insert into " + t + " (codigo, nome) values (:codigo, :nome)";
  for (const auto& [code, name] :
       std::vector<std::pair<int, std::string>>{{3, "D'Ávila"}, {1, "Ana"}, {2, "Bia"}})
    EXPECT_EQ(dm_->ov_ExecuteQuery(true, insert, {std::int64_t{code}, name}), "") << log();

  EXPECT_EQ(dm_->ov_GetNextID(true, " " + t + " ", "codigo", ""), 4);
  EXPECT_EQ(dm_->ov_GetNextID(true, t, "codigo", "codigo < 3"), 3);
  EXPECT_EQ(dm_->ov_GetTotRecords(true, base::asciiUpper(t), ""), 3);
  EXPECT_EQ(dm_->ov_GetTotRecords(true, t, "nome = 'Bia'"), 1);

  // All rows in the order of the first column; one row with the caller's
  // ordering; "noorder." leaves the statement as it is.
  data::MemTable* rows = dm_->ov_GetRecord(true, true, "select codigo, nome from " + t);
  ASSERT_NE(rows, nullptr) << m_->varC_LastErrorMsg << log();
  std::vector<std::int64_t> codes;
  for (rows->First(); !rows->Eof(); rows->Next()) codes.push_back(rows->Fields(0).AsInteger());
  EXPECT_EQ(codes, (std::vector<std::int64_t>{1, 2, 3}));
  rows = dm_->ov_GetRecord(true, false, "select codigo, nome from " + t + " order by nome desc");
  ASSERT_NE(rows, nullptr) << log();
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(rows->FieldByName("nome").AsString(), "D'Ávila");
  rows = dm_->ov_GetRecord(true, false, "noorder.select nome from " + t + " where codigo = 2");
  ASSERT_NE(rows, nullptr) << log();
  EXPECT_EQ(rows->FieldByName("nome").AsString(), "Bia");

  EXPECT_TRUE(dm_->ov_FieldExists(true, " NOME ", t));
  EXPECT_FALSE(dm_->ov_FieldExists(true, "apelido", t));
  EXPECT_FALSE(dm_->ov_FieldExists(true, "codigo", t + "x"));
  EXPECT_FALSE(dm_->ov_FieldExists(true, "codigo", t + "; drop table " + t));
  EXPECT_TRUE(dm_->ov_TableExists(true, t));
  EXPECT_TRUE(dm_->ov_TableExists(true, base::asciiUpper(t)));
  EXPECT_FALSE(dm_->ov_TableExists(true, t + "x"));
  // "_" is no wildcard: another character in its place names another table.
  std::string lookalike = t;
  lookalike[lookalike.find('_')] = 'x';
  EXPECT_FALSE(dm_->ov_TableExists(true, lookalike));

  struct FieldCase {
    const char *field, *where;
    data::Value expected;
  };
  const FieldCase fields[] = {
      {"nome", "1", std::string("Ana")},      // the first row
      {"nome", "0", std::string("D'Ávila")},  // the last row
      {"nome", "", std::string("D'Ávila")},   // empty counts as "0"
      {"nome", "codigo = 2", std::string("Bia")},
      {"max(codigo)#maior", "1", std::int64_t{3}},
      {"codigo#cod", "nome = 'Ana'", std::int64_t{1}},
      {"nome", "codigo = 99", data::Value{}},  // no row
  };
  for (const FieldCase& c : fields) {
    const data::Value v = dm_->ov_GetFIELD(true, c.field, t, c.where);
    EXPECT_TRUE(data::ValuesEqual(v, c.expected))
        << c.field << " / " << c.where << " gave " << data::ValueToString(v) << log();
  }

  auto* combo = ui::make<ui::ComboBox>(nullptr);
  combo->Text = "Bia";
  dm_->ov_FillComboBox(combo, t, "nome", " where codigo > 1", "");
  EXPECT_EQ(combo->Items, (std::vector<std::string>{"Bia", "D'Ávila"}));
  EXPECT_EQ(combo->ItemIndex, 0);
}

// "valid:not-exists": the typed value is a bound parameter, so a value
// shaped like SQL is only a value; a record being edited does not count.
TEST_P(CoreDb, NotExistsRuleFindsStoredValuesOnly) {
  ASSERT_NO_FATAL_FAILURE(connect());
  const std::string t = people();
  const std::string insert = "insert into " + t + " (codigo, nome) values (:codigo, :nome)";
  for (const auto& [code, name] :
       std::vector<std::pair<int, std::string>>{{1, "Ana"}, {2, "D'Ávila"}})
    ASSERT_EQ(dm_->ov_ExecuteQuery(true, insert, {std::int64_t{code}, name}), "") << log();

  auto* form = ui::make<ui::Form>(nullptr);
  form->Name = "frmPeople";
  auto* status = ui::make<ui::Edit>(form);
  status->Name = "ed_Table_Status";
  status->Text = "I";
  auto* edit = ui::make<ui::Edit>(form);
  edit->Name = "edNome";
  struct Case {
    std::string hint, value;
    bool exists;
  } cases[] = {
      {"[[valid:not-exists<str>|table:" + t + "|field:nome]]", "Ana", true},
      {"[[valid:not-exists<str>|table:" + t + "|field:nome]]", "Bia", false},
      {"[[valid:not-exists<str>|table:" + t + "|field:nome]]", "D'Ávila", true},
      {"[[valid:not-exists<str>|table:" + t + "|field:nome]]", "x' OR '1'='1", false},
      {"[[valid:not-exists|table:" + t + "|field:codigo]]", "2", true},
      {"[[valid:not-exists|table:" + t + "|field:codigo]]", "3", false},
      {"[[valid:not-exists|table:" + t + "|field:codigo]]", "1 or 1=1", false},
      {"[[valid:not-exists<str>|table:" + t + "; drop table x|field:nome]]", "Ana", false},
  };
  for (const Case& c : cases) {
    edit->Hint = c.hint;
    edit->Text = c.value;
    m_->varC_LastErrorMsg.clear();
    EXPECT_EQ(toolkit::ov_RecordExists(form, edit, false), c.exists) << c.value << log();
    EXPECT_EQ(m_->varC_LastErrorMsg, "") << c.value;
  }
}

// A database's failure reaches the user as a plain text of the session's
// language with a reference; the log line under that reference keeps the
// database's own words and the statement, the password masked there too.
TEST_P(CoreDb, AFailingQueryTellsTheUserAPlainTextAndLogsTheDatabaseWordsAndStatement) {
  ASSERT_NO_FATAL_FAILURE(connect());
  for (const char* language : {"pt_BR", "en_US"}) {
    useLanguage(language);
    const bool portuguese = language[0] == 'p';
    const std::string plain = portuguese ? "O banco de dados não pôde concluir a operação."
                                         : "The database could not complete the operation.";
    const std::string secret = "Sekr3t" + base::randomHex(6);
    m_->CONFIG_DATABASE_PASSWORD = secret;
    const std::string missing = tag_ + "_missing";
    const std::string sql =
        "select hidden_col, '" + secret + "' p  from " + missing + " where 1 < 2";
    // Neither the statement, nor the database's words, nor the password.
    auto leaks = [&](const std::string& text) {
      const std::string lower = base::asciiLower(text);
      for (const std::string& word :
           {base::asciiLower(missing), std::string("hidden_col"), std::string("select"),
            std::string("sql"), std::string("table"), std::string("column"), secret})
        if (has(lower, base::asciiLower(word))) return word;
      return std::string();
    };
    browser();

    // The opener, the record reader, the executor and the count: each tells
    // its own reference.
    std::vector<std::string> told;
    dm_->sqlGeneric.SetSQL(sql);
    EXPECT_FALSE(dm_->ov_OpenQuery(dm_->sqlGeneric, false));
    told.push_back(m_->varC_LastErrorMsg);
    EXPECT_EQ(dm_->ov_GetRecord(true, true, sql), nullptr);
    told.push_back(m_->varC_LastErrorMsg);
    told.push_back(dm_->ov_ExecuteQuery(true, "insert into " + missing + " (a) values (:a)",
                                        {std::int64_t{1}}));
    EXPECT_THROW(dm_->ov_GetTotRecords(true, missing, ""), ui::EAbort);
    told.push_back(m_->varC_LastErrorMsg);
    const std::string shown = browser();
    const std::string lines = log();
    std::set<std::string> references;
    for (const std::string& text : told) {
      EXPECT_TRUE(text.starts_with(plain)) << language << ": " << text;
      EXPECT_EQ(leaks(text), "") << language << ": " << text;
      const std::smatch found = [&] {
        std::smatch m;
        static const std::regex reference("([0-9A-F]{8})$");
        std::regex_search(text, m, reference);
        return m;
      }();
      ASSERT_FALSE(found.empty()) << text;
      const std::string reference = found[1];
      references.insert(reference);
      // The reference's log line: the database's words (naming the missing
      // table) and the statement, the password masked.
      const size_t at = lines.find("[ref " + reference + "]");
      ASSERT_NE(at, std::string::npos) << lines;
      const std::string line = lines.substr(at, lines.find('\n', at) - at);
      EXPECT_TRUE(has(base::asciiLower(line), base::asciiLower(missing))) << line;
      EXPECT_TRUE(has(line, " | SQL: ")) << line;
      EXPECT_FALSE(has(line, secret)) << line;
    }
    EXPECT_EQ(references.size(), told.size());
    for (const std::string& word : {missing, std::string("hidden_col"), secret})
      EXPECT_FALSE(has(shown, word)) << shown;
    EXPECT_TRUE(has(shown, plain)) << shown;
    EXPECT_TRUE(has(lines, "select hidden_col, '****' p  from " + missing)) << lines;
    EXPECT_FALSE(has(lines, secret)) << lines;

    // Logged in, the action stops after the report.
    m_->varB_LoginProcessed = true;
    EXPECT_THROW(dm_->ov_OpenQuery(dm_->sqlGeneric, false), ui::EAbort);
    m_->varB_LoginProcessed = false;
    EXPECT_FALSE(has(browser(), "hidden_col"));
    EXPECT_TRUE(m_->SQLConn.Connected());  // the failures left the connection usable
  }

  // A stop asked for by the query itself is shown as it is.
  dm_->sqlGeneric.SetSQL("select 1 from " + people());
  dm_->sqlGeneric.BeforeOpen = [](data::DataSet&) { throw data::EAbortOperation(); };
  EXPECT_FALSE(dm_->ov_OpenQuery(dm_->sqlGeneric, false));
  dm_->sqlGeneric.BeforeOpen = nullptr;
  EXPECT_EQ(m_->varC_LastErrorMsg, "Operation aborted");
}

// A refused save says why in words the user can act on (a key already
// taken, a value too long, a rule broken), never in the database's.
TEST_P(CoreDb, FailedCachedRowsAreReportedInPlainWordsAndTheUpdatesCancelled) {
  ASSERT_NO_FATAL_FAILURE(connect());
  useLanguage("pt_BR");
  const std::string t = table("k2",
                              "(codigo integer not null primary key, nome varchar(5) not null, "
                              "valor integer check (valor >= 0))");
  ASSERT_EQ(
      dm_->ov_ExecuteQuery(true, "insert into " + t + " (codigo, nome) values (1, 'Ana')", {}), "");
  data::Query& q = dm_->sqlGeneric;
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string told;
    bool sqliteRefuses = true;  // SQLite keeps a text of any length
  };
  const Case cases[] = {
      {"a key that is taken",
       [&] {
         q.Append();
         q.FieldByName("codigo").SetAsInteger(1);
         q.FieldByName("nome").SetAsString("Outra");
       },
       "Já existe um registro com este valor."},
      {"a check the value fails",
       [&] {
         q.Edit();
         q.FieldByName("valor").SetAsInteger(-1);
       },
       "Um valor não atende às regras do cadastro"},
      {"a required field left empty",
       [&] {
         q.Edit();
         q.FieldByName("nome").Clear();
       },
       "Um valor não atende às regras do cadastro"},
      {"a text longer than its column",
       [&] {
         q.Edit();
         q.FieldByName("nome").SetAsString("Anabela");
       },
       "Um valor é longo demais para o seu campo.", false},
  };
  for (const Case& c : cases) {
    if (GetParam() == Target::SQLITE && !c.sqliteRefuses) continue;
    q.SetSQL("select codigo, nome, valor from " + t);
    ASSERT_TRUE(dm_->ov_OpenQuery(q, false));
    c.change();
    q.Post();
    const int errors = q.ApplyUpdates();
    ASSERT_EQ(errors, 1) << c.what;
    browser();
    dm_->ov_ApplyUpdatesError(q, errors, "Registro não gravado");
    const std::string shown = browser();
    EXPECT_TRUE(has(shown, "Registro não gravado")) << c.what << ": " << shown;
    EXPECT_TRUE(has(shown, c.told)) << c.what << ": " << shown;
    EXPECT_TRUE(has(m_->varC_LastErrorMsg, c.told)) << c.what << ": " << m_->varC_LastErrorMsg;
    for (const char* word : {"unique", "duplicate", "constraint", "violation", t.c_str()})
      EXPECT_FALSE(has(base::asciiLower(shown), base::asciiLower(word))) << c.what << ": " << shown;
    for (const char* word : {"null", "check", "sql"})
      EXPECT_FALSE(has(base::asciiLower(m_->varC_LastErrorMsg), word)) << m_->varC_LastErrorMsg;
    EXPECT_FALSE(q.UpdatesPending()) << c.what;
    EXPECT_EQ(q.FilterChanges(), data::rtDefault) << c.what;
  }
  // The log keeps the database's words.
  const std::string lines = base::asciiLower(log());
  EXPECT_TRUE(has(lines, "unique") || has(lines, "duplicate")) << lines;
}

TEST_P(CoreDb, PicturesRoundTripThroughABlobColumn) {
  ASSERT_NO_FATAL_FAILURE(connect());
  const std::string t = people();
  ASSERT_EQ(
      dm_->ov_ExecuteQuery(true, "insert into " + t + " (codigo, nome) values (1, 'Ana')", {}), "");
  std::string picture = "\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 3000; ++i) picture.push_back(static_cast<char>(i * 7));
  auto* shown = ui::make<ui::Image>(nullptr);
  shown->LoadFromBytes(picture, "image/png");

  auto stored = [&] { return dm_->ov_GetTotRecords(true, t, "codigo = 1 and foto is not null"); };
  // No condition: nothing is written (it would be every row).
  EXPECT_FALSE(dm_->ov_SaveBlobImg(shown, true, t, "foto", ""));
  EXPECT_FALSE(dm_->ov_SaveBlobImg(shown, true, t + " set nome = null --", "foto", " where 1=1"));
  EXPECT_EQ(stored(), 0);
  EXPECT_FALSE(dm_->ov_SaveBlobImg(shown, true, t, "foto", " where codigo = 99"));
  ASSERT_TRUE(dm_->ov_SaveBlobImg(shown, true, t, "foto", " where codigo = 1")) << log();
  EXPECT_EQ(stored(), 1);

  data::Query& q = dm_->sqlGeneric;
  q.SetSQL("select foto from " + t + " where codigo = 1");
  ASSERT_TRUE(dm_->ov_OpenQuery(q, false));
  auto* loaded = ui::make<ui::Image>(nullptr);
  ASSERT_TRUE(dm_->ov_LoadBlobImg(loaded, true, q, "foto"));
  const std::string prefix = "/ov/res/" + session_->id() + "/";
  ASSERT_TRUE(loaded->Url.starts_with(prefix)) << loaded->Url;
  const auto resource = session_->resource(loaded->Url.substr(prefix.size()));
  ASSERT_TRUE(resource);
  EXPECT_EQ(resource->first, picture);
  EXPECT_EQ(resource->second, "image/png");

  // A null column clears the picture.
  ASSERT_EQ(dm_->ov_ExecuteQuery(true, "update " + t + " set foto = :f where codigo = 1",
                                 {data::Value{}}),
            "");
  ASSERT_TRUE(dm_->ov_OpenQuery(q, false));
  EXPECT_TRUE(dm_->ov_LoadBlobImg(loaded, true, q, "foto"));
  EXPECT_EQ(loaded->Url, "");
  EXPECT_FALSE(dm_->ov_LoadBlobImg(loaded, true, q, "no_such_field"));

  // A picture of the files folder is found; a path out of it is not.
  auto* icon = ui::make<ui::Image>(nullptr);
  icon->Url = "/files/images/messages/error.png";
  EXPECT_TRUE(dm_->ov_SaveBlobImg(icon, true, t, "foto", " where codigo = 1"));
  EXPECT_EQ(data::ValueToBytes(m_->SQLConn.ExecSQLScalar("select foto from " + t)).size(),
            fs::file_size(files_ / "images" / "messages" / "error.png"));
  icon->Url = "/files/../server.log";
  EXPECT_FALSE(dm_->ov_SaveBlobImg(icon, true, t, "foto", " where codigo = 1"));
}

TEST_P(CoreDb, AConnectionFailureIsReportedWithoutThePassword) {
  Tmm& m = *m_;
  const std::string secret = "Sekr3t-" + base::randomHex(8);
  const std::string kind = m.CONFIG_DATABASE_FIREDAC;
  switch (GetParam()) {
    case Target::FIREBIRD_EMBEDDED:
      m.CONFIG_DATABASE_NAME = "missing.fdb";
      break;
    case Target::SQLITE:
      m.CONFIG_DATABASE_NAME = (folder_ / "no folder" / "x.sqlite").string();
      break;
    default:
      break;  // the wrong password itself fails
  }
  m.CONFIG_DATABASE_PASSWORD = secret;

  EXPECT_FALSE(dm_->ov_ProcessFirstConnection(false));
  EXPECT_FALSE(m.varB_OperationProcessed);
  std::string shown = browser();
  EXPECT_TRUE(has(shown, kind)) << shown;
  EXPECT_TRUE(has(shown, "Port: " + std::to_string(m.CONFIG_DATABASE_PORT))) << shown;
  // The driver's words stay in the log; the user reads where to find them.
  EXPECT_TRUE(has(shown, "Server log reference: ")) << shown;
  for (const char* word :
       {"unable to open", "password authentication", "Access denied", "I/O error"})
    EXPECT_FALSE(has(shown, word)) << shown;

  // Logged in, the failure stops the action.
  m.varB_LoginProcessed = true;
  EXPECT_THROW(dm_->ov_ProcessFirstConnection(false), ui::EAbort);
  shown += browser();
  m.varB_LoginProcessed = false;

  // A kind without a driver here says so; so does a connection never set up.
  m.CONFIG_DATABASE_FIREDAC = "SQLSERVER";
  EXPECT_FALSE(dm_->ov_ProcessFirstConnection(false));
  std::string other = browser();
  EXPECT_TRUE(has(other, "SQLSERVER")) << other;
  EXPECT_FALSE(has(other, "no driver")) << other;
  EXPECT_TRUE(has(log(), "no driver")) << log();
  m.CONFIG_DATABASE_FIREDAC = kind;
  m.varB_Use_FireDac = false;
  m.DATABASE_ACTIVE.clear();
  EXPECT_FALSE(dm_->ov_ConnectFireDAC(kind, m.SQLConn, false));
  EXPECT_TRUE(m.SQLConn.Params().empty());
  shown += other + browser();

  for (const std::string& text :
       {shown, log(), readFile(files_ / "database" / ("ov_Pool_SQLConn_" + kind))})
    EXPECT_FALSE(has(text, secret)) << text;
}

INSTANTIATE_TEST_SUITE_P(Kinds, CoreDb,
                         ::testing::Values(Target::FIREBIRD_EMBEDDED, Target::FIREBIRD_TCP,
                                           Target::PGSQL, Target::MYSQL, Target::SQLITE),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return targetName(info.param);
                         });

}  // namespace
