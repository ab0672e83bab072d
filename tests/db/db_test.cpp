// Database tests of the data layer: the same cases on every database kind
// (embedded Firebird, Firebird over TCP, PostgreSQL, MariaDB, SQLite). The
// servers are started by servers.sh (a CTest fixture) and described in the
// file named by $OV_DB_ENV; a kind whose server did not start fails here with
// the reason servers.sh recorded. Every test makes its own tables, with names
// unique to the run, and drops them afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/Catalogue.h"
#include "platform/data/Connection.h"
#include "platform/data/ConnectionPool.h"
#include "platform/data/DataSource.h"
#include "platform/data/ForwardCursor.h"
#include "platform/data/LinkLedger.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/data/RowChanged.h"
#include "platform/data/TextFold.h"

#include "tests/db/DatabaseTargets.h"

namespace data {
namespace {

namespace fs = std::filesystem;

using dbtest::Target;
using dbtest::targetName;

// A name no other run or test shares: t<6 hex>_<tag>, short enough for
// Firebird's 31-character identifiers.
std::string RunId() {
  static const std::string id = [] {
    std::mt19937 rng(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06x", static_cast<unsigned>(rng() & 0xFFFFFF));
    return std::string(buf);
  }();
  return id;
}

class DbTest : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    static int serial = 0;
    folder_ = fs::temp_directory_path() /
              ("ov-dbtest-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(folder_);
    if (GetParam() == Target::FIREBIRD_EMBEDDED) {
      Connection::CreateFirebirdDatabase((folder_ / "test.fdb").string(), "SYSDBA", "masterkey");
    }
    if (GetParam() == Target::FIREBIRD_TCP) {
      // A database of its own on the server: Firebird refuses concurrent DDL
      // in one database ("update conflicts"), and tests run side by side.
      std::string envPath;
      auto env = dbtest::serverFacts(envPath);
      if (env.count("FB_PORT") && !env.count("FB_ERROR")) {
        fbFile_ = (fs::path(env["FB_DATABASE"]).parent_path() /
                   ("t" + RunId() + "-" + std::to_string(::getpid()) + "-" +
                    std::to_string(serial) + ".fdb"))
                      .string();
        Connection::CreateFirebirdDatabase(fbFile_, env["FB_USER"], env["FB_PASSWORD"],
                                           env["FB_HOST"], std::stoi(env["FB_PORT"]));
      }
    }
    std::string why;
    if (!Configure(conn_, &why)) GTEST_FAIL() << why;
    conn_.Open();
    ASSERT_TRUE(conn_.Connected());
  }

  void TearDown() override {
    if (conn_.InTransaction()) conn_.Rollback();
    for (auto it = tables_.rbegin(); it != tables_.rend(); ++it) {
      try {
        conn_.ExecSQL("drop table " + *it);
      } catch (const DatabaseError&) {
      }
    }
    conn_.Close();
    // The servers' databases are shared by every test in this process: the
    // next test starts with a pool of its own, not this one's links and peak.
    CloseIdleLinks();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    // The server's file, on this machine.
    if (!fbFile_.empty()) fs::remove(fbFile_, ignored);
  }

  // Points a connection at this test's database.
  bool Configure(Connection& c, std::string* why) {
    std::string envPath;
    auto env = dbtest::serverFacts(envPath);
    auto server = [&](const std::string& prefix, const char* driver, const char* what) {
      if (env.empty()) {
        *why = std::string(what) + ": no server facts in '" + envPath +
               "'; run tests/db/servers.sh start (CTest does) or set OV_DB_ENV";
        return false;
      }
      if (env.count(prefix + "_ERROR")) {
        *why = std::string(what) + " server did not start: " + env[prefix + "_ERROR"];
        return false;
      }
      if (!env.count(prefix + "_PORT")) {
        *why = std::string(what) + ": no port in '" + envPath + "'";
        return false;
      }
      const std::string database =
          prefix == "FB" && !fbFile_.empty() ? fbFile_ : env[prefix + "_DATABASE"];
      c.SetParams({std::string("DriverID=") + driver, "Server=" + env[prefix + "_HOST"],
                   "Port=" + env[prefix + "_PORT"], "Database=" + database,
                   "User_Name=" + env[prefix + "_USER"], "Password=" + env[prefix + "_PASSWORD"],
                   "CharacterSet=utf8"});
      return true;
    };
    switch (GetParam()) {
      case Target::FIREBIRD_EMBEDDED:
        c.SetParams({"DriverID=FB", "Database=" + (folder_ / "test.fdb").string(),
                     "User_Name=SYSDBA", "Password=masterkey", "Protocol=TCPIP",
                     "CharSet=WIN1252"});
        return true;
      case Target::FIREBIRD_TCP:
        return server("FB", "FB", "Firebird");
      case Target::PGSQL:
        return server("PG", "PG", "PostgreSQL");
      case Target::MYSQL:
        return server("MYSQL", "Mysql", "MariaDB");
      case Target::SQLITE:
        c.SetParams({"DriverID=SQLite", "Database=" + (folder_ / "test db.sqlite").string()});
        return true;
    }
    return false;
  }

  DriverKind Kind() const { return conn_.Kind(); }

  // A table for this test, dropped afterwards.
  std::string NewTable(const std::string& tag, const std::string& columns) {
    const std::string name = "t" + RunId() + "_" + tag;
    conn_.ExecSQL("create table " + name + " (" + columns + ")");
    tables_.push_back(name);
    return name;
  }

  // Type names that differ between kinds.
  std::string Type(const std::string& what) const {
    const DriverKind k = Kind();
    if (what == "memo") return k == DriverKind::FIREBIRD ? "blob sub_type text" : "text";
    if (what == "blob") {
      return k == DriverKind::PGSQL ? "bytea" : (k == DriverKind::MYSQL ? "longblob" : "blob");
    }
    if (what == "timestamp") return k == DriverKind::MYSQL ? "datetime(3)" : "timestamp";
    if (what == "double") return k == DriverKind::MYSQL ? "double" : "double precision";
    if (what == "identity") {
      switch (k) {
        case DriverKind::FIREBIRD:
          return "integer generated by default as identity primary key";
        case DriverKind::PGSQL:
          return "serial primary key";
        case DriverKind::MYSQL:
          return "integer auto_increment primary key";
        case DriverKind::SQLITE:
          return "integer primary key";
      }
    }
    return what;
  }

  int Count(const std::string& table, const std::string& where = "") {
    return static_cast<int>(
        ValueToInt(conn_.ExecSQLScalar("select count(*) from " + table + where)));
  }

  Connection conn_;
  fs::path folder_;
  std::string fbFile_;  // this test's database on the Firebird server
  std::vector<std::string> tables_;
};

// ---- parameters ----------------------------------------------------------

TEST_P(DbTest, ParametersSkipLiteralsCommentsAndCasts) {
  const std::string t =
      NewTable("par", "id integer primary key, name varchar(40), note varchar(40)");
  conn_.ExecSQL("insert into " + t + " (id, name, note) values (:id, :name, 'a:b')",
                {std::int64_t{1}, std::string("x:y")});
  conn_.ExecSQL("insert into " + t + " (id, name, note) values (:id, :name, :note)",
                {std::int64_t{2}, std::string("second"), Value{}});

  Query q(&conn_);
  q.SetSQL("select id, name, ':lit' as lit from " + t +
           " where name = :Name /* :notme */ and note = 'a:b' -- :nor me\n"
           " and id = :id");
  ASSERT_EQ(q.ParamCount(), 2);
  q.ParamByName("NAME") = "x:y";  // names ignore case
  q.ParamByName("id") = 1;
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("lit").AsString(), ":lit");
  EXPECT_EQ(q.FieldByName("name").AsString(), "x:y");

  // One name used twice is one parameter.
  q.SetSQL("select count(*) as n from " + t + " where id = :k or id = :k + 1");
  ASSERT_EQ(q.ParamCount(), 1);
  q.ParamByName("k") = 1;
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 2);

  if (Kind() == DriverKind::PGSQL) {
    q.SetSQL("select id::text as idtext, :v::integer + 1 as next from " + t + " where id = :id");
    ASSERT_EQ(q.ParamCount(), 2);
    q.ParamByName("v") = "41";
    q.ParamByName("id") = 2;
    q.Open();
    EXPECT_EQ(q.FieldByName("idtext").AsString(), "2");
    EXPECT_EQ(q.FieldByName("next").AsInteger(), 42);
  }

  // A missing parameter is an error naming it.
  try {
    q.ParamByName("nosuchparam");
    FAIL() << "no error for a missing parameter";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("nosuchparam"), std::string::npos) << e.what();
  }
}

// ---- types ---------------------------------------------------------------

struct TypeCase {
  const char* column;
  const char* type;  // or a key of DbTest::Type
  Value value;
  bool (*category)(FieldType);
  const char* text;    // AsString of the value read back
  bool sqlite = true;  // SQLite keeps it exactly
};

bool IsFixed(FieldType t) {
  return IsFixedPointType(t);
}
bool IsFloatOnly(FieldType t) {
  return t == FieldType::ftFloat;
}
bool IsDate(FieldType t) {
  return t == FieldType::ftDate;
}
bool IsTime(FieldType t) {
  return t == FieldType::ftTime;
}
bool IsStamp(FieldType t) {
  return t == FieldType::ftDateTime || t == FieldType::ftTimeStamp;
}
bool IsBool(FieldType t) {
  return t == FieldType::ftBoolean;
}
bool IsBlob(FieldType t) {
  return t == FieldType::ftBlob;
}
bool IsText(FieldType t) {
  return IsStringType(t);
}
bool IsInt(FieldType t) {
  return IsIntegerType(t);
}

const std::string kLongText(5000, 'z');

std::vector<TypeCase> TypeCases() {
  return {
      {"c_int", "integer", std::int64_t{-42}, IsInt, "-42"},
      {"c_big", "bigint", std::int64_t{9007199254740993}, IsInt, "9007199254740993"},
      {"c_small", "smallint", std::int64_t{7}, IsInt, "7"},
      {"c_money", "numeric(15,2)", *Decimal::Parse("1234567890123.45"), IsFixed,
       "1234567890123.45"},
      {"c_wide", "numeric(18,4)", *Decimal::Parse("12345678901234.5678"), IsFixed,
       "12345678901234.5678", false},
      {"c_dbl", "double", 2.5, IsFloatOnly, "2.5"},
      {"c_vc", "varchar(40)", std::string("Ação ü € 日本"), IsText, "Ação ü € 日本"},
      {"c_ch", "char(5)", std::string("ab"), IsText, "ab"},
      {"c_memo", "memo", kLongText, IsText, kLongText.c_str()},
      {"c_date", "date", DateTime::Date(2024, 2, 29), IsDate, "2024-02-29"},
      {"c_time", "time", DateTime::Time(13, 45, 10), IsTime, "13:45:10"},
      {"c_ts", "timestamp", DateTime{2024, 2, 29, 13, 45, 10, 123}, IsStamp,
       "2024-02-29 13:45:10.123"},
      {"c_bool", "boolean", true, IsBool, "True"},
      {"c_blob", "blob", Bytes{0, 1, 2, 255, 0, 10}, IsBlob, nullptr},
  };
}

TEST_P(DbTest, ValuesOfEveryTypeRoundTripAsFieldsOfTheirCategory) {
  const std::vector<TypeCase> cases = TypeCases();
  std::string columns = "id integer primary key";
  for (const auto& c : cases) columns += std::string(", ") + c.column + " " + Type(c.type);
  const std::string t = NewTable("types", columns);

  auto check = [&](Query& q, const char* how) {
    SCOPED_TRACE(how);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.column);
      Field& f = q.FieldByName(c.column);
      EXPECT_TRUE(c.category(f.DataType())) << FieldTypeName(f.DataType());
      ASSERT_FALSE(f.IsNull());
      if (Kind() == DriverKind::SQLITE && !c.sqlite) continue;
      if (c.text) {
        EXPECT_EQ(f.AsString(), c.text);
      } else {
        EXPECT_EQ(f.AsBytes(), std::get<Bytes>(c.value));
      }
    }
  };

  // Written through parameters of a statement...
  std::string names = "id", marks = ":id";
  std::vector<Value> values{std::int64_t{1}};
  for (const auto& c : cases) {
    names += std::string(", ") + c.column;
    marks += std::string(", :") + c.column;
    values.push_back(c.value);
  }
  conn_.ExecSQL("insert into " + t + " (" + names + ") values (" + marks + ")", values);
  Query q(&conn_);
  q.SetSQL("select * from " + t + " where id = :id");
  q.ParamByName("id") = 1;
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  check(q, "statement parameters");

  // ...and through fields of a dataset with cached updates.
  q.SetCachedUpdates(true);
  q.Append();
  q.FieldByName("id").SetAsInteger(2);
  for (const auto& c : cases) q.FieldByName(c.column).SetValue(c.value);
  q.Post();
  ASSERT_EQ(q.ApplyUpdates(), 0) << q.RowErrors().front().message;
  q.CommitUpdates();
  q.Close();
  q.ParamByName("id") = 2;
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  check(q, "dataset fields");

  // Null of every type.
  conn_.ExecSQL("insert into " + t + " (id) values (3)");
  q.Close();
  q.ParamByName("id") = 3;
  q.Open();
  for (const auto& c : cases) EXPECT_TRUE(q.FieldByName(c.column).IsNull()) << c.column;
}

TEST_P(DbTest, FieldLookupIgnoresCase) {
  const std::string t =
      NewTable("look", "Id integer primary key, FullName varchar(30), code char(4)");
  conn_.ExecSQL("insert into " + t + " values (1, 'Ana', 'x')");
  Query q(&conn_);
  q.SetSQL("select id, fullname, code from " + t);
  q.Open();
  for (const char* name : {"ID", "id", "Id", "FULLNAME", "fullName"}) {
    EXPECT_NE(q.FindField(name), nullptr) << name;
  }
  EXPECT_EQ(q.FieldByName("FULLNAME").AsString(), "Ana");
  EXPECT_EQ(q.FieldByName("CODE").AsString(), "x");  // CHAR padding trimmed
  EXPECT_EQ(q.FindField("missing"), nullptr);
  try {
    q.FieldByName("missing_col");
    FAIL() << "no error for a missing field";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("missing_col"), std::string::npos);
  }
}

// A name typed in capitals finds the stored one with its accents, and not a
// name that differs only by its accents.
TEST_P(DbTest, CaseInsensitiveLookupFindsAccentedNames) {
  const std::string t = NewTable("acc", "id integer primary key, name varchar(40)");
  const std::vector<std::pair<int, std::string>> rows = {
      {1, "JOSE ARAUJO"}, {2, "José Araújo"}, {3, "Ana Lúcia"}};
  for (const auto& [id, name] : rows)
    conn_.ExecSQL("insert into " + t + " values (:i, :n)", {std::int64_t{id}, name});
  Query q(&conn_);
  q.SetSQL("select id, name from " + t + " order by id");
  q.Open();
  struct Case {
    const char* wanted;
    LocateOptions options;
    int id;  // 0: not found
  };
  const Case cases[] = {
      {"JOSÉ ARAÚJO", {true, false}, 2},  {"josé araújo", {true, false}, 2},
      {"JOSÉ ARAÚJO", {false, false}, 0}, {"JOSÉ AR", {true, true}, 2},
      {"ANA LÚCIA", {true, false}, 3},    {"ANA LUCIA", {true, false}, 0},
  };
  for (const Case& c : cases) {
    q.First();
    const bool found = q.Locate("name", {std::string(c.wanted)}, c.options);
    EXPECT_EQ(found, c.id != 0) << c.wanted;
    if (found && c.id) {
      EXPECT_EQ(q.FieldByName("id").AsInteger(), c.id) << c.wanted;
    }
  }
}

// ---- cached updates --------------------------------------------------------

class CachedUpdatesTest : public DbTest {
 protected:
  void MakeTables() {
    groups_ = NewTable("grp", "id integer primary key, title varchar(20)");
    items_ = NewTable("item",
                      "id integer primary key, name varchar(30) not null, qty numeric(15,2), "
                      "grp_id integer references " +
                          groups_ + "(id)");
    conn_.ExecSQL("insert into " + groups_ + " values (1, 'tools')");
    for (int i = 1; i <= 3; ++i) {
      conn_.ExecSQL("insert into " + items_ + " values (:id, :name, :qty, 1)",
                    {std::int64_t{i}, "item" + std::to_string(i), Decimal(i * 150, 2)});
    }
  }
  // Joined and computed columns come along, read-only.
  void OpenItems(Query& q) {
    q.SetSQL("select i.id, i.name, i.qty, i.grp_id, g.title, i.qty * 2 as dbl from " + items_ +
             " i left join " + groups_ + " g on g.id = i.grp_id order by i.id");
    q.SetCachedUpdates(true);
    q.Open();
  }
  std::map<std::int64_t, std::string> Names() {
    std::map<std::int64_t, std::string> out;
    for (const auto& row : conn_.Execute("select id, name from " + items_).rows) {
      out[ValueToInt(row[0])] = ValueToString(row[1]);
    }
    return out;
  }
  std::string groups_, items_;
};

// An update finds its row only while each column it writes still holds what
// was read: a row another session changed meanwhile is refused, never
// overwritten, and rows nobody else touched save again and again whatever
// the column types (fractions of a second the kind keeps, numbers with
// decimals, dates, memos and blobs).
TEST_P(CachedUpdatesTest, AnUpdateOfARowAnotherSessionChangedIsRefused) {
  const std::string t =
      NewTable("opt", "id integer primary key, name varchar(20), note " + Type("memo") + ", pic " +
                          Type("blob") + ", amount numeric(15,2), dia date, stamp " +
                          Type("timestamp") + ", ratio " + Type("double"));
  conn_.ExecSQL(
      "insert into " + t +
          " (id, name, note, pic, amount, dia, stamp, ratio) values "
          "(1, 'first', :n, :p, :a, :d, current_timestamp, 0.1)",
      {std::string("a note"), Bytes{1, 2, 3}, Decimal(1050, 2), DateTime::Date(2026, 3, 1)});
  Connection other;
  std::string why;
  ASSERT_TRUE(Configure(other, &why)) << why;
  other.Open();

  Query q(&conn_);
  q.SetSQL("select * from " + t);
  q.SetCachedUpdates(true);
  q.Open();
  auto save = [&](const std::function<void()>& change) {
    q.Edit();
    change();
    q.Post();
    const int failed = q.ApplyUpdates(-1);
    if (failed == 0) q.CommitUpdates();
    return failed;
  };
  // Every column, then some again: what was written is what is compared.
  EXPECT_EQ(save([&] {
              q.FieldByName("name").SetAsString("second");
              q.FieldByName("note").SetAsString("another note");
              q.FieldByName("pic").SetValue(Bytes{4, 5});
              q.FieldByName("amount").SetValue(Decimal(2075, 2));
              q.FieldByName("dia").SetValue(DateTime::Date(2026, 4, 2));
              q.FieldByName("stamp").SetValue(DateTime{2026, 4, 2, 10, 20, 30, 456});
              q.FieldByName("ratio").SetValue(0.3);
            }),
            0)
      << q.RowErrorText();
  EXPECT_EQ(save([&] {
              q.FieldByName("name").SetAsString("third");
              q.FieldByName("amount").SetValue(Decimal(3000, 2));
              q.FieldByName("dia").SetValue(DateTime::Date(2026, 5, 3));
              q.FieldByName("stamp").SetValue(DateTime{2026, 5, 3, 0, 0, 0, 0});
            }),
            0)
      << q.RowErrorText();

  // Another session saves the name; this one's save of the name is refused.
  other.ExecSQL("update " + t + " set name = 'theirs' where id = 1");
  EXPECT_EQ(save([&] { q.FieldByName("name").SetAsString("mine"); }), 1);
  ASSERT_EQ(q.RowErrors().size(), 1u);
  EXPECT_TRUE(IsRowChangedError(q.RowErrors()[0].message)) << q.RowErrors()[0].message;
  q.CancelUpdates();
  EXPECT_EQ(ValueToString(conn_.ExecSQLScalar("select name from " + t + " where id = 1")),
            "theirs");
  // The same for a number and a date another session saved.
  other.ExecSQL("update " + t + " set amount = 1, dia = :d where id = 1",
                {DateTime::Date(2027, 1, 1)});
  EXPECT_EQ(save([&] { q.FieldByName("amount").SetValue(Decimal(5, 0)); }), 1);
  q.CancelUpdates();
  EXPECT_EQ(save([&] { q.FieldByName("dia").SetValue(DateTime::Date(2028, 1, 1)); }), 1);
  q.CancelUpdates();
  EXPECT_EQ(ValueToInt(conn_.ExecSQLScalar("select amount from " + t + " where id = 1")), 1);
  other.Close();
}

TEST_P(CachedUpdatesTest, InsertEditDeleteAreApplied) {
  MakeTables();
  Query q(&conn_);
  OpenItems(q);
  ASSERT_EQ(q.RecordCount(), 3);
  EXPECT_TRUE(q.FieldByName("title").ReadOnly());
  EXPECT_TRUE(q.FieldByName("dbl").ReadOnly());
  EXPECT_FALSE(q.FieldByName("name").ReadOnly());

  ASSERT_TRUE(q.Locate("id", {std::int64_t{2}}));
  q.Edit();
  q.FieldByName("name").SetAsString("renamed");
  q.FieldByName("qty").SetAsCurrency(Decimal(123456, 2));
  // The application may switch read-only off and change a joined column:
  // the change stays in memory and is never written.
  q.FieldByName("title").SetReadOnly(false);
  q.FieldByName("title").SetAsString("never written");
  q.Post();
  ASSERT_TRUE(q.Locate("id", {std::int64_t{3}}));
  q.Delete();
  q.Append();
  q.FieldByName("id").SetAsInteger(10);
  q.FieldByName("name").SetAsString("new");
  q.FieldByName("grp_id").SetAsInteger(1);
  q.Post();
  EXPECT_EQ(q.ChangeCount(), 3);
  EXPECT_EQ(q.RecordCount(), 3);
  // Nothing reached the database yet.
  EXPECT_EQ(Names(),
            (std::map<std::int64_t, std::string>{{1, "item1"}, {2, "item2"}, {3, "item3"}}));

  ASSERT_EQ(q.ApplyUpdates(0), 0);
  q.CommitUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(Names(),
            (std::map<std::int64_t, std::string>{{1, "item1"}, {2, "renamed"}, {10, "new"}}));
  EXPECT_EQ(ValueToString(conn_.ExecSQLScalar("select qty from " + items_ + " where id = 2")),
            "1234.56");
  EXPECT_EQ(ValueToString(conn_.ExecSQLScalar("select title from " + groups_)), "tools");
}

// A query reopened many times writes through each open; once its result
// gains a column (the table grew), the next save writes that column too.
TEST_P(CachedUpdatesTest, ReopenedQueryWritesTheColumnsOfItsLatestResult) {
  const std::string t = NewTable("grow", "id integer primary key, name varchar(20)");
  Query q(&conn_);
  q.SetSQL("select * from " + t + " where id = :id");
  q.SetCachedUpdates(true);
  auto insert = [&](std::int64_t id, const std::string& note) {
    q.Close();
    q.ParamByName("id").SetAsInteger(id);
    q.Open();
    q.Append();
    q.FieldByName("id").SetAsInteger(id);
    q.FieldByName("name").SetAsString("n" + std::to_string(id));
    if (!note.empty()) q.FieldByName("note").SetAsString(note);
    q.Post();
    ASSERT_EQ(q.ApplyUpdates(0), 0) << q.RowErrors().front().message;
    q.CommitUpdates();
  };
  for (std::int64_t id = 1; id <= 3; ++id) insert(id, "");
  EXPECT_EQ(ValueToString(conn_.ExecSQLScalar("select name from " + t + " where id = 3")), "n3");
  // SQLite's kept statement still gives the columns it was prepared with.
  if (Kind() == DriverKind::SQLITE) GTEST_SKIP() << "a kept SQLite statement keeps its columns";
  conn_.ExecSQL("alter table " + t + " add note varchar(20)");
  insert(4, "grown");
  EXPECT_EQ(ValueToInt(conn_.ExecSQLScalar("select count(*) from " + t)), 4);
  EXPECT_EQ(ValueToString(conn_.ExecSQLScalar("select note from " + t + " where id = 4")), "grown");
  EXPECT_EQ(ValueToString(conn_.ExecSQLScalar("select name from " + t + " where id = 3")), "n3");
}

TEST_P(CachedUpdatesTest, FailedRowKeepsItsMessageWhileTheOthersApply) {
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "autocommit");
    for (const auto& tab : {items_, groups_}) {
      if (!tab.empty()) conn_.ExecSQL("drop table " + tab);
    }
    tables_.clear();
    MakeTables();
    Query q(&conn_);
    OpenItems(q);
    if (inTransaction) conn_.StartTransaction();
    ASSERT_TRUE(q.Locate("id", {std::int64_t{1}}));
    q.Edit();
    q.FieldByName("name").SetAsString("first ok");
    q.Post();
    q.Append();  // duplicate key: fails
    q.FieldByName("id").SetAsInteger(2);
    q.FieldByName("name").SetAsString("duplicate");
    q.Post();
    ASSERT_TRUE(q.Locate("id", {std::int64_t{3}}));
    q.Edit();
    q.FieldByName("name").SetAsString("third ok");
    q.Post();

    EXPECT_EQ(q.ApplyUpdates(-1), 1);
    ASSERT_EQ(q.RowErrors().size(), 1u);
    EXPECT_EQ(q.RowErrors()[0].kind, UpdateKind::ukInsert);
    EXPECT_EQ(q.RowErrors()[0].recNo, 2);
    EXPECT_FALSE(q.RowErrors()[0].message.empty());
    // The failed row shows among the changed rows with its message.
    q.SetFilterChanges(rtHasErrors);
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("name").AsString(), "duplicate");
    EXPECT_EQ(q.RowErrorText(), q.RowErrors()[0].message);
    q.SetFilterChanges(rtDefault);
    if (inTransaction) conn_.Commit();
    const auto names = Names();
    EXPECT_EQ(names.at(1), "first ok");
    EXPECT_EQ(names.at(2), "item2");
    EXPECT_EQ(names.at(3), "third ok");
  }
}

TEST_P(CachedUpdatesTest, MaxErrorsStopsAfterTheLimit) {
  MakeTables();
  Query q(&conn_);
  OpenItems(q);
  for (int id : {1, 2, 20}) {  // two duplicates, then a good row
    q.Append();
    q.FieldByName("id").SetAsInteger(id);
    q.FieldByName("name").SetAsString("x");
    q.Post();
  }
  EXPECT_EQ(q.ApplyUpdates(0), 1);  // stops at the first failure
  EXPECT_EQ(Count(items_, " where id = 20"), 0);
  EXPECT_EQ(q.ApplyUpdates(-1), 2);  // retries the rest, the good row goes in
  EXPECT_EQ(Count(items_, " where id = 20"), 1);
}

TEST_P(CachedUpdatesTest, CancelRestoresTheRowsAsRead) {
  MakeTables();
  Query q(&conn_);
  OpenItems(q);
  q.First();
  q.Edit();
  q.FieldByName("name").SetAsString("changed");
  q.Post();
  q.Next();
  q.Delete();
  q.Append();
  q.FieldByName("id").SetAsInteger(30);
  q.FieldByName("name").SetAsString("added");
  q.Post();
  EXPECT_EQ(q.RecordCount(), 3);

  // FilterChanges picks which kinds of rows show.
  struct Visible {
    unsigned types;
    std::vector<std::string> names;
  };
  for (const Visible& v : std::vector<Visible>{{rtDeleted, {"item2"}},
                                               {rtInserted, {"added"}},
                                               {rtModified, {"changed"}},
                                               {rtUnmodified, {"item3"}}}) {
    q.SetFilterChanges(v.types);
    std::vector<std::string> names;
    for (q.First(); !q.Eof(); q.Next()) names.push_back(q.FieldByName("name").AsString());
    EXPECT_EQ(names, v.names) << v.types;
  }
  q.SetFilterChanges(rtDefault);

  q.CancelUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  std::vector<std::string> names;
  for (q.First(); !q.Eof(); q.Next()) names.push_back(q.FieldByName("name").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"item1", "item2", "item3"}));
  EXPECT_EQ(q.ApplyUpdates(), 0);
  EXPECT_EQ(Names().at(1), "item1");
}

TEST_P(CachedUpdatesTest, KeyListedTwiceUnderAnAliasAndItsNameDeletesItsRow) {
  MakeTables();
  Query q(&conn_);
  q.SetSQL("select i.id as \"CÓDIGO\", i.name, i.id from " + items_ + " i order by i.id");
  q.SetCachedUpdates(true);
  q.SetKeyFields("id");
  q.Open();
  ASSERT_TRUE(q.Locate("id", {std::int64_t{2}}));
  q.Delete();
  ASSERT_EQ(q.ApplyUpdates(0), 0);
  q.CommitUpdates();
  EXPECT_EQ(Names(), (std::map<std::int64_t, std::string>{{1, "item1"}, {3, "item3"}}));
}

TEST_P(CachedUpdatesTest, PostAndDeleteWithoutCacheWriteAtOnce) {
  MakeTables();
  Query q(&conn_);
  q.SetSQL("select id, name from " + items_ + " order by id");
  q.Open();
  q.Edit();
  q.FieldByName("name").SetAsString("direct");
  q.Post();
  EXPECT_EQ(Names().at(1), "direct");
  q.Last();
  q.Delete();
  EXPECT_EQ(Count(items_), 2);
  // A failed post keeps the dataset in edit, so nothing typed is lost.
  q.First();
  q.Edit();
  q.FieldByName("name").Clear();  // not null in the table
  EXPECT_THROW(q.Post(), DatabaseError);
  EXPECT_EQ(q.State(), DataSetState::dsEdit);
  q.Cancel();
}

// ---- keys the database numbers ---------------------------------------------

TEST_P(DbTest, NumberedKeysAreReadBackAfterInsert) {
  const std::string t = NewTable("auto", "id " + Type("identity") + ", name varchar(20)");
  for (const bool cached : {true, false}) {
    SCOPED_TRACE(cached ? "cached" : "direct");
    Query q(&conn_);
    q.SetSQL("select id, name from " + t + " order by id");
    q.SetCachedUpdates(cached);
    q.Open();
    const int before = q.RecordCount();
    for (const char* name : {"a", "b"}) {
      q.Append();
      q.FieldByName("name").SetAsString(name);
      q.Post();
    }
    if (cached) {
      ASSERT_EQ(q.ApplyUpdates(), 0);
      q.CommitUpdates();
    }
    ASSERT_EQ(q.RecordCount(), before + 2);
    q.Last();
    const Value last = q.FieldByName("id").Value();
    ASSERT_FALSE(IsNull(last));
    EXPECT_EQ(
        ValueToString(conn_.ExecSQLScalar("select name from " + t + " where id = :id", {last})),
        "b");
    q.Prior();
    EXPECT_NE(q.FieldByName("id").AsInteger(), ValueToInt(last));
  }
}

// ---- master-detail -----------------------------------------------------------

TEST_P(DbTest, DetailFollowsTheMastersRow) {
  const std::string orders = NewTable("ord", "id integer primary key, customer varchar(20)");
  const std::string lines =
      NewTable("line", "id integer primary key, order_id integer, product varchar(20)");
  conn_.ExecSQL("insert into " + orders + " values (1, 'ana')");
  conn_.ExecSQL("insert into " + orders + " values (2, 'bia')");
  conn_.ExecSQL("insert into " + orders + " values (3, 'caio')");
  int id = 0;
  for (const auto& [order, product] :
       std::vector<std::pair<int, const char*>>{{1, "pen"}, {1, "ink"}, {2, "paper"}}) {
    conn_.ExecSQL("insert into " + lines + " values (:id, :o, :p)",
                  {std::int64_t{++id}, std::int64_t{order}, std::string(product)});
  }
  Query master(&conn_);
  master.SetSQL("select id, customer from " + orders + " order by id");
  DataSource src;
  src.SetDataSet(&master);
  Query detail(&conn_);
  detail.SetSQL("select id, order_id, product from " + lines + " where order_id = :id order by id");
  detail.SetMasterSource(&src);
  detail.SetMasterFields("id");
  detail.SetDetailFields("order_id");
  master.Open();
  detail.Open();

  auto products = [&] {
    std::vector<std::string> out;
    for (detail.First(); !detail.Eof(); detail.Next()) {
      out.push_back(detail.FieldByName("product").AsString());
    }
    return out;
  };
  EXPECT_EQ(products(), (std::vector<std::string>{"pen", "ink"}));
  master.Next();
  EXPECT_EQ(products(), (std::vector<std::string>{"paper"}));
  master.Next();
  EXPECT_TRUE(detail.IsEmpty());
  // A new detail row takes the master's key.
  detail.Append();
  EXPECT_EQ(detail.FieldByName("order_id").AsInteger(), 3);
  detail.FieldByName("id").SetAsInteger(9);
  detail.FieldByName("product").SetAsString("clip");
  detail.Post();
  ASSERT_TRUE(master.Locate("customer", {std::string("ANA")}, {true, false}));
  EXPECT_EQ(products(), (std::vector<std::string>{"pen", "ink"}));
  master.Last();
  EXPECT_EQ(products(), (std::vector<std::string>{"clip"}));
}

// ---- transactions and lost connections ---------------------------------------

// A dataset opened again with new values runs its kept statement; the
// statement must follow the connection when its link is made again, and must
// not keep the database locked between opens.
TEST_P(DbTest, ReopenedQueryFollowsNewValuesTextAndLink) {
  const std::string t = NewTable("reopen", "id integer primary key, name varchar(20)");
  for (int i = 1; i <= 5; ++i)
    conn_.ExecSQL("insert into " + t + " values (" + std::to_string(i) + ", 'n" +
                  std::to_string(i) + "')");
  Query q(&conn_);
  q.SetSQL("select id, name from " + t + " where id > :lo order by id");
  auto firstIds = [&](std::int64_t lo) {
    q.Close();
    q.ParamByName("lo").SetAsInteger(lo);
    q.Open();
    std::vector<std::int64_t> ids;
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(ValueToInt(q.FieldByName("id").Value()));
    return ids;
  };
  EXPECT_EQ(firstIds(1), (std::vector<std::int64_t>{2, 3, 4, 5}));
  EXPECT_EQ(firstIds(3), (std::vector<std::int64_t>{4, 5}));

  // Another connection writes between two opens: nothing is left locked.
  Connection writer;
  std::string why;
  ASSERT_TRUE(Configure(writer, &why)) << why;
  writer.ExecSQL("insert into " + t + " values (6, 'n6')");
  EXPECT_EQ(firstIds(4), (std::vector<std::int64_t>{5, 6}));

  conn_.Close();
  conn_.Open();
  EXPECT_EQ(firstIds(5), (std::vector<std::int64_t>{6}));

  q.Close();
  q.SetSQL("select id, name from " + t + " where id < :hi order by id");
  q.ParamByName("hi").SetAsInteger(3);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("name").AsString(), "n1");
}

// A PostgreSQL link keeps the names of the tables its results come from:
// a rename by another link of this process, or one of its own in a
// transaction, is seen by the next result, and the save writes the new name.
TEST_P(DbTest, ResultColumnsFollowARenamedColumn) {
  if (Kind() != DriverKind::PGSQL) GTEST_SKIP() << "the names are kept by PostgreSQL links";
  const std::string t = NewTable("renamed", "id integer primary key, name varchar(20)");
  conn_.ExecSQL("insert into " + t + " values (1, 'one')");
  auto originOfSecond = [&] {
    Query q(&conn_);
    q.SetSQL("select * from " + t + " order by id");
    q.Open();
    return q.Fields(1).OriginColumn();
  };
  EXPECT_EQ(originOfSecond(), "name");

  Connection other;
  std::string why;
  ASSERT_TRUE(Configure(other, &why)) << why;
  other.ExecSQL("alter table " + t + " rename column name to title");
  EXPECT_EQ(originOfSecond(), "title");

  // Read while the rename was on its way cannot be kept past its commit.
  other.StartTransaction();
  other.ExecSQL("alter table " + t + " rename column title to caption");
  other.Commit();
  EXPECT_EQ(originOfSecond(), "caption");

  Query q(&conn_);
  q.SetSQL("select * from " + t + " where id = 1");
  q.Open();
  q.Edit();
  q.FieldByName("caption").SetAsString("uno");
  q.Post();
  EXPECT_EQ(ValueToString(conn_.ExecSQLScalar("select caption from " + t)), "uno");
}

// The process counts each statement that may change the schema, also one
// run through a stream, and again when its transaction ends: what is kept of
// the catalogue (result column origins, audit columns) is dropped by it.
TEST_P(DbTest, SchemaChangesAreCountedHoweverTheyRun) {
  const std::string t = NewTable("counted", "id integer primary key");
  struct Ignored final : RowSink {
    void Columns(std::vector<ColumnInfo>) override {}
    void Row(std::vector<Value>) override {}
  } ignored;
  std::uint64_t before = SchemaChangesRun();
  conn_.Stream("alter table " + t + " add streamed integer", {}, ignored);
  EXPECT_GT(SchemaChangesRun(), before) << "streamed";

  conn_.StartTransaction();
  conn_.ExecSQL("alter table " + t + " add inside integer");
  before = SchemaChangesRun();
  conn_.Commit();
  EXPECT_GT(SchemaChangesRun(), before) << "at the commit";

  before = SchemaChangesRun();
  conn_.ExecSQL("select count(*) from " + t);
  EXPECT_EQ(SchemaChangesRun(), before) << "a read";
}

// A forward cursor gives the rows the query gives, one at a time, with the
// model's field settings; a failure part-way leaves the link fit for the
// next statement (the rest of the result is taken or dropped).
TEST_P(DbTest, ForwardCursorReadsTheRowsAQueryReads) {
  const std::string t =
      NewTable("fwd", "id integer primary key, name varchar(200), amount numeric(12,2), due date");
  conn_.StartTransaction();
  for (int i = 1; i <= 300; ++i) {
    // Some names longer than a column buffer starts out.
    const std::string name = i % 7 ? "row " + std::to_string(i) : std::string(150, 'x');
    conn_.ExecSQL("insert into " + t + " values (:id, :name, :amount, :due)",
                  {std::int64_t{i}, i % 11 ? Value{name} : Value{},
                   Decimal(std::int64_t{i} * 125 - 9000, 2), DateTime::Date(2026, 1 + i % 12, 3)});
  }
  conn_.Commit();

  Query q(&conn_);
  q.SetSQL("select id, name, amount, due from " + t + " where id >= :low order by id");
  q.ParamByName("low") = 2;
  q.Open();
  q.FieldByName("name").OnGetText = [](const Field&, std::string& text, bool) { text += "!"; };
  auto texts = [](const DataSet& ds) {
    std::string row;
    for (int i = 0; i < ds.FieldCount(); ++i) {
      const Field& f = ds.Fields(i);
      std::string text = f.IsNull() ? "<null>" : f.AsString();
      if (f.OnGetText) f.OnGetText(f, text, true);
      row += text + "|";
    }
    return row;
  };
  std::vector<std::string> expected;
  for (q.First(); !q.Eof(); q.Next()) expected.push_back(texts(q));
  ASSERT_EQ(expected.size(), 299u);

  for (const char* sql : {"select id, name, amount, due from {t} where id >= :low order by id",
                          "select id, name, amount, due from {t} where id >= 2 order by id"}) {
    std::string text = sql;
    text.replace(text.find("{t}"), 3, t);
    SCOPED_TRACE(text);
    const std::vector<Value> params = text.find(":low") != std::string::npos
                                          ? std::vector<Value>{std::int64_t{2}}
                                          : std::vector<Value>{};
    ForwardCursor rows(conn_, text, params);
    rows.CopyFieldSettings(q);
    std::vector<std::string> read;
    int opened = 0;
    rows.Run([&] { opened += rows.FieldCount() == 4 && rows.Eof(); },
             [&] { read.push_back(texts(rows)); });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(read, expected);
    EXPECT_FALSE(rows.Active());

    // A handler that fails part-way: the error goes on, the link serves on.
    int seen = 0;
    EXPECT_THROW(rows.Run({},
                          [&] {
                            if (++seen == 10) throw std::runtime_error("stop");
                          }),
                 std::runtime_error);
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(Count(t), 300);
  }

  // An empty result still opens; a statement without rows and a bad one fail.
  ForwardCursor none(conn_, "select id from " + t + " where id < 0");
  int opened = 0, each = 0;
  none.Run([&] { ++opened; }, [&] { ++each; });
  EXPECT_EQ(opened + 10 * each, 1);
  ForwardCursor update(conn_, "update " + t + " set name = name where id < 0");
  EXPECT_THROW(update.Run({}, {}), DatabaseError);
  ForwardCursor bad(conn_, "select nothing from " + t);
  EXPECT_THROW(bad.Run({}, {}), DatabaseError);
  EXPECT_EQ(Count(t), 300);
}

TEST_P(DbTest, FetchWindowReadsRowsAsTheyAreNeeded) {
  const std::string t = NewTable("win", "id integer primary key, name varchar(40)");
  conn_.StartTransaction();
  for (int i = 1; i <= 250; ++i)
    conn_.ExecSQL("insert into " + t + " values (:id, :name)",
                  {std::int64_t{i}, Value{"row " + std::to_string(i)}});
  conn_.Commit();

  Query q(&conn_);
  q.SetSQL("select id, name from " + t + " where id >= :low order by id");
  q.ParamByName("low") = 1;
  q.SetFetchWindow(40);
  q.Open();
  EXPECT_FALSE(q.AllRowsFetched());
  EXPECT_FALSE(q.KnownRecordCount());  // not counted at open
  EXPECT_EQ(q.RecordCountAtLeast(), 40);
  EXPECT_FALSE(q.IsEmpty());

  // Walking forward crosses every window, in order, to the end.
  std::vector<std::int64_t> ids;
  for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName("id").AsInteger());
  ASSERT_EQ(ids.size(), 250u);
  for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], std::int64_t(i + 1));
  EXPECT_TRUE(q.OnLastRecord());
  EXPECT_EQ(q.RecNo(), 250);

  // Record numbers reach any row; the count is asked for when needed.
  q.SetRecNo(3);
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 3);
  q.SetRecNo(237);
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 237);
  EXPECT_EQ(q.RecNo(), 237);
  q.First();
  q.Last();
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 250);
  EXPECT_EQ(q.RecordCount(), 250);
  q.SetRecNo(100);
  q.MoveBy(-3);
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 97);
  q.SetRecNo(1000);  // past the end: the last row
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 250);

  // Peeking elsewhere leaves the cursor where it is.
  q.SetRecNo(10);
  q.PrepareRows(180, 30);
  q.PeekRow(200);
  EXPECT_EQ(q.FieldByName("name").AsString(), "row 200");
  EXPECT_EQ(q.RecNo(), 200);
  q.PeekRow(11);
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 11);
  q.EndPeek();
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 10);
  EXPECT_EQ(q.RecNo(), 10);

  // A cached delete stays in the window; moving away keeps it, with every row.
  q.SetCachedUpdates(true);
  q.SetRecNo(5);
  q.Delete();
  EXPECT_EQ(q.RecordCount(), 249);
  q.SetRecNo(200);
  EXPECT_TRUE(q.AllRowsFetched());
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 201);
  EXPECT_EQ(q.ApplyUpdates(), 0);
  q.CommitUpdates();
  EXPECT_EQ(Count(t), 249);

  // Reopened in windows: an edit in the window is applied without reading more.
  q.Close();
  q.Open();
  q.SetRecNo(30);
  q.Edit();
  q.FieldByName("name").SetAsString("edited");
  q.Post();
  EXPECT_EQ(q.ApplyUpdates(), 0);
  q.CommitUpdates();
  EXPECT_FALSE(q.AllRowsFetched());
  EXPECT_EQ(Count(t, " where name = 'edited'"), 1);

  // Finding a row outside the window, and an order made in memory, read every row.
  ASSERT_TRUE(q.Locate("id", {std::int64_t{230}}));
  EXPECT_EQ(q.RecNo(), 229);
  EXPECT_TRUE(q.AllRowsFetched());
  q.Close();
  q.Open();
  q.SetIndexFieldNames("id:D");
  q.First();
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 250);
  EXPECT_EQ(q.RecordCount(), 249);
  q.SetIndexFieldNames("");

  // A result shorter than the window is counted as it is read; a statement
  // without an order of its own is read whole.
  q.Close();
  q.ParamByName("low") = 230;
  q.Open();
  EXPECT_EQ(q.KnownRecordCount(), std::optional<int>(21));
  q.Close();
  q.SetSQL("select id, name from " + t + " where id >= :low");
  q.ParamByName("low") = 1;
  q.Open();
  EXPECT_TRUE(q.AllRowsFetched());
  EXPECT_EQ(q.KnownRecordCount(), std::optional<int>(249));
}

TEST_P(DbTest, TransactionRollsBackOnError) {
  const std::string t = NewTable("tx", "id integer primary key, name varchar(20)");
  conn_.ExecSQL("insert into " + t + " values (1, 'kept')");
  conn_.StartTransaction();
  EXPECT_TRUE(conn_.InTransaction());
  try {
    conn_.ExecSQL("insert into " + t + " values (2, 'undone')");
    conn_.ExecSQL("insert into " + t + " values (1, 'duplicate')");
    conn_.Commit();
    FAIL() << "the duplicate key was accepted";
  } catch (const DatabaseError&) {
    conn_.Rollback();
  }
  EXPECT_FALSE(conn_.InTransaction());
  EXPECT_EQ(Count(t), 1);

  conn_.StartTransaction();
  conn_.ExecSQL("insert into " + t + " values (3, 'committed')");
  conn_.Commit();
  EXPECT_EQ(Count(t), 2);
}

// What only a database server has: a link that can be lost, a password.
class ServerDbTest : public DbTest {};

TEST_P(ServerDbTest, LostConnectionIsReopenedOutsideATransaction) {
  std::string idSql, killSql;
  switch (Kind()) {
    case DriverKind::FIREBIRD:
      idSql = "select current_connection from rdb$database";
      killSql = "delete from mon$attachments where mon$attachment_id = :id";
      break;
    case DriverKind::PGSQL:
      idSql = "select pg_backend_pid()";
      killSql = "select pg_terminate_backend(:id)";
      break;
    case DriverKind::MYSQL:
      idSql = "select connection_id()";
      killSql = "kill :id";
      break;
    case DriverKind::SQLITE:
      break;
  }
  Connection killer;
  std::string why;
  ASSERT_TRUE(Configure(killer, &why)) << why;
  auto kill = [&](const Value& id) {
    if (Kind() == DriverKind::MYSQL) {
      // KILL takes no parameter marker; the id is a number read from the server.
      killer.ExecSQL("kill " + std::to_string(ValueToInt(id)));
    } else {
      killer.Execute(killSql, {id});
    }
  };

  const Value first = conn_.ExecSQLScalar(idSql);
  kill(first);
  // The next statement finds the link gone, reconnects and runs.
  const Value second = conn_.ExecSQLScalar(idSql);
  EXPECT_NE(ValueToInt(second), ValueToInt(first));
  EXPECT_TRUE(conn_.Connected());

  // Inside a transaction the failure is reported: the transaction is gone.
  conn_.StartTransaction();
  kill(conn_.ExecSQLScalar(idSql));
  EXPECT_THROW(conn_.ExecSQLScalar(idSql), DatabaseError);
  conn_.Rollback();
  EXPECT_FALSE(conn_.InTransaction());
  EXPECT_NO_THROW(conn_.ExecSQLScalar(idSql));
}

TEST_P(ServerDbTest, PasswordsStayOutOfErrors) {
  const std::string secret = "Wr0ng-S3cret-Pw";
  Connection c;
  std::string why;
  ASSERT_TRUE(Configure(c, &why)) << why;
  c.SetParam("Password", secret);
  if (GetParam() == Target::FIREBIRD_EMBEDDED) {
    // The embedded engine trusts the process; a failing create shows the rule.
    try {
      Connection::CreateFirebirdDatabase((folder_ / "test.fdb").string(), "SYSDBA", secret);
      FAIL() << "created over an existing file";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
    }
    return;
  }
  try {
    c.Open();
    FAIL() << "connected with a wrong password";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
  }
}

// ---- catalogue ----------------------------------------------------------------

TEST_P(DbTest, CatalogueDescribesTablesKeysAndReferences) {
  const std::string parent = NewTable("par",
                                      "a integer not null, b integer not null, "
                                      "label varchar(10), primary key (a, b)");
  const std::string child = NewTable("chi",
                                     "id integer primary key, pa integer, pb integer, "
                                     "amount numeric(12,3), foreign key (pa, pb) "
                                     "references " +
                                         parent + " (a, b)");
  Catalogue cat(conn_);
  const auto tables = cat.Tables();
  auto has = [&](const std::string& t) {
    for (const auto& n : tables) {
      if (EqualsFolded(n, t)) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(parent));
  EXPECT_TRUE(has(child));
  ASSERT_TRUE(cat.FindTable(parent));

  const auto key = cat.PrimaryKey(parent);
  ASSERT_EQ(key.size(), 2u);
  EXPECT_TRUE(EqualsFolded(key[0], "a"));
  EXPECT_TRUE(EqualsFolded(key[1], "b"));

  const auto cols = cat.Columns(child);
  ASSERT_EQ(cols.size(), 4u);
  EXPECT_TRUE(EqualsFolded(cols[0].name, "id"));
  EXPECT_TRUE(cols[0].primaryKey);
  EXPECT_TRUE(IsIntegerType(cols[0].type));
  EXPECT_TRUE(IsFixedPointType(cols[3].type)) << FieldTypeName(cols[3].type);
  EXPECT_EQ(cols[3].scale, 3);

  const auto fks = cat.ForeignKeys(child);
  ASSERT_EQ(fks.size(), 1u);
  EXPECT_TRUE(EqualsFolded(fks[0].referencedTable, parent));
  ASSERT_EQ(fks[0].columns.size(), 2u);
  EXPECT_TRUE(EqualsFolded(fks[0].columns[1], "pb"));
  EXPECT_TRUE(EqualsFolded(fks[0].referencedColumns[1], "b"));
  // A name is a value, never SQL.
  EXPECT_TRUE(cat.Columns("x' or '1'='1").empty());
}

// ---- memory tables ---------------------------------------------------------------

TEST_P(DbTest, MemTableIndexFilterAndCopy) {
  const std::string t = NewTable("mem",
                                 "id integer primary key, name varchar(20), grp char(1), "
                                 "qty integer");
  const std::vector<std::tuple<int, const char*, const char*, int>> rows = {
      {1, "beta", "a", 3}, {2, "Alpha", "b", 1}, {3, "alpha", "a", 2}, {4, "Gamma", "a", 1}};
  for (const auto& [id, name, grp, qty] : rows) {
    conn_.ExecSQL("insert into " + t + " values (:i, :n, :g, :q)",
                  {std::int64_t{id}, std::string(name), std::string(grp), std::int64_t{qty}});
  }
  Query q(&conn_);
  q.SetSQL("select id, name, grp, qty from " + t + " order by id");
  q.Open();
  MemTable m;
  m.CopyDataSet(q);
  ASSERT_EQ(m.RecordCount(), 4);
  EXPECT_EQ(m.FieldByName("grp").AsString(), "a");

  auto ids = [&m] {
    std::vector<std::int64_t> out;
    for (m.First(); !m.Eof(); m.Next()) out.push_back(m.FieldByName("id").AsInteger());
    return out;
  };
  struct Order {
    const char* index;
    bool caseInsensitive;
    std::vector<std::int64_t> ids;
  };
  for (const Order& o : std::vector<Order>{{"name", false, {2, 4, 3, 1}},
                                           {"name:N;id:D", false, {3, 2, 1, 4}},
                                           {"name;id:D", true, {3, 2, 1, 4}},
                                           {"qty:D;name", false, {1, 3, 2, 4}},
                                           {"", false, {1, 2, 3, 4}}}) {
    m.SetIndexCaseInsensitive(o.caseInsensitive);
    m.SetIndexFieldNames(o.index);
    EXPECT_EQ(ids(), o.ids) << o.index;
  }

  struct FilterCase {
    const char* filter;
    std::vector<std::int64_t> ids;
  };
  for (const FilterCase& f : std::vector<FilterCase>{{"grp='a'", {1, 3, 4}},
                                                     {"grp = 'a' and qty=1", {4}},
                                                     {"qty>1 AND grp<>'b'", {1, 3}},
                                                     {"name='alpha'", {3}}}) {
    m.SetFilter(f.filter);
    m.SetFiltered(true);
    EXPECT_EQ(ids(), f.ids) << f.filter;
  }
  m.SetFiltered(false);
  EXPECT_THROW(
      {
        m.SetFilter("nosuch=1");
        m.SetFiltered(true);
      },
      DatabaseError);
  m.SetFiltered(false);

  // Run-time fields, appended rows, emptied.
  MemTable own;
  own.AddFieldDef("code", FieldType::ftInteger);
  own.AddFieldDef("label", FieldType::ftString, 10, true);
  own.CreateDataSet();
  own.Append();
  own.FieldByName("code").SetAsString("12");
  EXPECT_THROW(own.Post(), DatabaseError);  // label is required
  own.FieldByName("label").SetAsString("x");
  own.Post();
  EXPECT_EQ(own.FieldByName("code").Value(), Value(std::int64_t{12}));
  own.EmptyDataSet();
  EXPECT_TRUE(own.IsEmpty());
}

// ---- events and states -----------------------------------------------------------

TEST_P(DbTest, EventsAndStatesReachDataSources) {
  const std::string t = NewTable("evt", "id integer primary key, name varchar(20)");
  conn_.ExecSQL("insert into " + t + " values (1, 'a')");
  conn_.ExecSQL("insert into " + t + " values (2, 'b')");
  Query q(&conn_);
  q.SetSQL("select id, name from " + t + " order by id");
  std::vector<std::string> log;
  DataSource src;
  src.OnStateChange = [&](DataSource& s) {
    log.push_back(std::string(DataSetStateName(s.State())));
  };
  int scrolls = 0;
  src.OnDataChange = [&](DataSource&, Field* f) {
    if (!f) ++scrolls;
  };
  src.SetDataSet(&q);
  q.BeforePost = [](DataSet& ds) {
    if (ds.FieldByName("name").AsString().empty()) throw EAbortOperation();
  };
  q.Open();
  q.Next();
  q.Edit();
  q.FieldByName("name").SetAsString("");
  EXPECT_THROW(q.Post(), EAbortOperation);  // cancelled by the handler
  EXPECT_EQ(q.State(), DataSetState::dsEdit);
  q.FieldByName("name").SetAsString("ok");
  q.Post();
  EXPECT_EQ(ValueToString(conn_.ExecSQLScalar("select name from " + t + " where id = 2")), "ok");
  EXPECT_EQ(log, (std::vector<std::string>{"dsInactive", "dsBrowse", "dsEdit", "dsBrowse"}));
  EXPECT_GE(scrolls, 2);
  src.SetEnabled(false);
  const int before = scrolls;
  q.First();
  EXPECT_EQ(scrolls, before);
}

// ---- pooled links --------------------------------------------------------

class PoolLimitsScope {
 public:
  explicit PoolLimitsScope(PoolLimits limits) { SetPoolLimits(limits); }
  ~PoolLimitsScope() { SetPoolLimits({}); }
};

// The ledger the connections of these tests enlist in, as a session's would.
std::shared_ptr<LinkLedger> gLedger;

class LedgerScope {
 public:
  LedgerScope() {
    gLedger = std::make_shared<LinkLedger>();
    SetLedgerLookup([] { return gLedger; });
  }
  ~LedgerScope() {
    SetLedgerLookup(nullptr);
    gLedger.reset();
  }
};

TEST_P(DbTest, PoolLendsAtMostItsSizeThenWaitsOrSaysSo) {
  PoolLimitsScope limits({3, std::chrono::milliseconds(200)});
  Connection second, third, fourth;
  std::string why;
  for (Connection* c : {&second, &third, &fourth}) ASSERT_TRUE(Configure(*c, &why)) << why;
  second.Open();
  third.ExecSQLScalar("select count(*) from " + NewTable("pool", "id integer"));
  EXPECT_EQ(PoolFiguresOf(conn_).open, 3);

  try {
    fourth.Open();
    ADD_FAILURE() << "a fourth link was lent";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(),
                 "All 3 connections to the database are in use and none came free within 1 "
                 "second. Please try again in a moment.");
  }
  EXPECT_FALSE(fourth.Connected());

  // A waiter gets the first link given back.
  SetPoolLimits({3, std::chrono::seconds(20)});
  std::string failure;
  std::thread waiter([&] {
    try {
      fourth.ExecSQLScalar("select count(*) from " + tables_.back());
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  third.Close();
  waiter.join();
  EXPECT_EQ(failure, "");
  const PoolFigures figures = PoolFiguresOf(conn_);
  EXPECT_EQ(figures.peak, 3);
  EXPECT_EQ(figures.lent, 3);
  EXPECT_EQ(figures.timeouts, 1);
}

// At a boundary an idle connection gives its link back and stays open; a
// transaction keeps it; what a dataset read stays readable meanwhile.
TEST_P(DbTest, BoundaryGivesBackLinksThatNoTransactionHolds) {
  const std::string t = NewTable("ledger", "id integer primary key, name varchar(20)");
  for (int i = 1; i <= 4; ++i)
    conn_.ExecSQL("insert into " + t + " values (" + std::to_string(i) + ", 'n" +
                  std::to_string(i) + "')");
  PoolLimitsScope limits({2, std::chrono::seconds(20)});
  LedgerScope ledgerScope;
  Connection a, b;
  std::string why;
  ASSERT_TRUE(Configure(a, &why)) << why;
  ASSERT_TRUE(Configure(b, &why)) << why;

  Query q(&a);
  q.SetSQL("select id, name from " + t + " where id > :lo order by id");
  q.ParamByName("lo").SetAsInteger(1);
  q.Open();
  EXPECT_TRUE(a.HoldsLink());
  gLedger->releaseIdle();
  EXPECT_FALSE(a.HoldsLink());
  EXPECT_TRUE(a.Connected());
  EXPECT_EQ(gLedger->held(), 0u);
  std::vector<std::string> names;
  for (q.First(); !q.Eof(); q.Next()) names.push_back(q.FieldByName("name").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"n2", "n3", "n4"}));

  // b gets the link a gave back: the pool does not grow.
  EXPECT_EQ(ValueToInt(b.ExecSQLScalar("select count(*) from " + t)), 4);
  EXPECT_EQ(PoolFiguresOf(conn_).open, 2);
  gLedger->releaseIdle();

  a.StartTransaction();
  a.ExecSQL("insert into " + t + " values (5, 'n5')");
  gLedger->releaseIdle();
  EXPECT_TRUE(a.HoldsLink());
  a.Commit();
  gLedger->releaseIdle();
  EXPECT_FALSE(a.HoldsLink());

  // The kept statement runs again on whichever link the next open gets.
  q.Close();
  q.ParamByName("lo").SetAsInteger(3);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(PoolFiguresOf(conn_).peak, 2);

  // A connection that closes with a transaction open rolls it back first.
  gLedger->releaseIdle();
  b.StartTransaction();
  b.ExecSQL("insert into " + t + " values (6, 'n6')");
  b.Close();
  EXPECT_EQ(Count(t), 5);
}

// An SQLite database in memory lives in its link: it is never given to
// another connection, nor dropped at a boundary.
TEST(PooledLinks, MemoryDatabasesStayWithTheirConnection) {
  LedgerScope ledgerScope;
  Connection a, b;
  for (Connection* c : {&a, &b}) c->SetParams({"DriverID=SQLite", "Database=:memory:"});
  a.ExecSQL("create table kept (id integer)");
  a.ExecSQL("insert into kept values (1)");
  gLedger->releaseIdle();
  EXPECT_EQ(ValueToInt(a.ExecSQLScalar("select count(*) from kept")), 1);
  EXPECT_THROW(b.ExecSQL("select count(*) from kept"), DatabaseError);
}

std::string ParamName(const ::testing::TestParamInfo<Target>& info) {
  return targetName(info.param);
}

const auto kTargets = ::testing::Values(Target::FIREBIRD_EMBEDDED, Target::FIREBIRD_TCP,
                                        Target::PGSQL, Target::MYSQL, Target::SQLITE);
INSTANTIATE_TEST_SUITE_P(AllKinds, DbTest, kTargets, ParamName);
INSTANTIATE_TEST_SUITE_P(AllKinds, CachedUpdatesTest, kTargets, ParamName);
INSTANTIATE_TEST_SUITE_P(ServerKinds, ServerDbTest,
                         ::testing::Values(Target::FIREBIRD_EMBEDDED, Target::FIREBIRD_TCP,
                                           Target::PGSQL, Target::MYSQL),
                         ParamName);

}  // namespace
}  // namespace data
