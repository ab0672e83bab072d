// The database set-up and the SQL catalogue without a database: the texts of
// the catalogue per kind, how their placeholders become bound parameters, the
// statement the record reader runs, the connection's parameter list per kind
// and the pooled definition file. The same routines against live databases
// are in tests/coredb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DatabaseConnection.h"
#include "core/SqlCatalogue.h"

namespace core {
namespace {

using Strings = std::vector<std::string>;

// Each kind must return its own paging keyword and default port text, and an unknown key must
// return "" for every kind. The rows "firebird" and "IB" expect "" for both keys, so a kind
// matches only when written exactly as the upper-case names above, and "IB" has neither entry.
TEST(SqlCatalogue, KeywordsAndValuesPerKind) {
  struct Case {
    const char *kind, *paginate, *port;
  };
  const Case cases[] = {
      {"FIREBIRD", " ROWS ", "3050"},
      {"PGSQL", " LIMIT ", "5432"},
      {"MYSQL", " LIMIT ", "3306"},
      {"SQLSERVER", " OFFSET ", "1433"},
      {"ORACLE", " LIMIT ", "1521"},
      {"SQLITE", " LIMIT ", "0"},
      {"firebird", "", ""},  // kinds are exact
      {"IB", "", ""},
  };
  for (const Case& c : cases) {
    // The paging keywords carry their own blanks on both sides, e.g. " ROWS " for Firebird. That
    // is why the record reader's statements below end in "  ROWS  1 " with doubled spaces.
    EXPECT_EQ(catalogueText(c.kind, "cmd_paginate", "", ""), c.paginate) << c.kind;
    EXPECT_EQ(catalogueText(c.kind, "defaultport", "", ""), c.port) << c.kind;
    EXPECT_EQ(catalogueText(c.kind, "no_such_key", "", ""), "") << c.kind;
  }
}

// The field list is comma-separated, and its last entry may end in ":width". Firebird, SQLite and
// Oracle join the fields with || and drop the width. MySQL, PostgreSQL and SQL Server wrap CONCAT
// in a CAST to varchar of that width. When the width is missing or not a whole number, as in
// "b:wide" or "80:90", the width is 30. An unknown kind gives "".
TEST(SqlCatalogue, ConcatenationOfAFieldList) {
  struct Case {
    const char *kind, *list, *expected;
  };
  const Case cases[] = {
      {"FIREBIRD", "a,b,c", "a||b||c"},
      {"FIREBIRD", "nome,cidade:50", "nome||cidade"},  // the width is dropped
      {"SQLITE", "nome,sobrenome", "nome||sobrenome"},
      {"ORACLE", "x", "x"},
      {"MYSQL", "nome,cidade:50", " CAST( CONCAT(nome,cidade) as varchar(50) )"},
      {"PGSQL", "nome,cidade:50", " CAST( CONCAT(nome,cidade) as varchar(50) )"},
      {"SQLSERVER", "nome,sobrenome", " CAST( CONCAT(nome,sobrenome) as varchar(30) )"},
      {"PGSQL", "a,b:wide", " CAST( CONCAT(a,b) as varchar(30) )"},  // not a number: 30
      {"PGSQL", "a:80:90", " CAST( CONCAT(a) as varchar(30) )"},     // "80:90" is no number
      {"NONE", "a,b", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(catalogueText(c.kind, "cmd_concat", c.list, ""), c.expected)
        << c.kind << " " << c.list;
}

// The texts keep '%s' slots for the table and column names, to be filled later by
// bindCatalogueText. In MySQL's field_exists the table slot has no quotes around it, so that name
// is pasted into the statement. Oracle has only a bare "'%s' " for table_exists and "" for the
// other keys.
TEST(SqlCatalogue, ExistenceAndKeyTexts) {
  struct Case {
    const char *kind, *key, *text;
  };
  const Case cases[] = {
      {"FIREBIRD", "table_exists",
       "select rdb$relation_name from rdb$relations where rdb$relation_name = '%s' "},
      {"PGSQL", "table_exists",
       "select table_name from information_schema.columns where table_name = '%s' limit 1"},
      {"MYSQL", "table_exists", "show tables like '%s' "},
      {"ORACLE", "table_exists", "'%s' "},
      {"SQLSERVER", "table_exists",
       "select TOP 1 * from sysobjects where xtype = 'U' and name = '%s' "},
      {"SQLITE", "table_exists",
       " select * from sqlite_master where type = 'table' and name = '%s' limit 1"},
      {"FIREBIRD", "field_exists",
       "select rdb$field_name from rdb$relation_fields where rdb$relation_fields.rdb$relation_name "
       "= '%s' and rdb$relation_fields.rdb$field_name = '%s' "},
      {"PGSQL", "field_exists",
       "select table_name as tabela, column_name as campo from information_schema.columns where "
       "table_name = '%s' and column_name = '%s' "},
      {"MYSQL", "field_exists", "show columns from %s where field = '%s' "},
      {"SQLSERVER", "field_exists",
       "select column_name from information_schema.columns where table_name = '%s' and "
       "column_name = '%s' "},
      {"ORACLE", "field_exists", ""},
      {"FIREBIRD", "keyfield",
       " select lower(field_name) as name, lower(field_type) as type  from VIEW_DB_STRUCTURE  "
       "where lower(table_name) = '%s'  and primary_key = 'Y' "},
      {"SQLITE", "keyfield", "pragma table_info('%s')"},
      {"ORACLE", "keyfield", ""},
      {"FIREBIRD", "fk_tables",
       " select table_name, field_name, foreign_key, reference_table, field_key  from "
       "VIEW_DB_STRUCTURE  where reference_table = upper('%s')  and foreign_key = 'Y' "},
      {"ORACLE", "fk_tables", ""},
  };
  // "ovdb" is passed as the database name, yet none of the short texts listed above contain it;
  // only the long MySQL key text below uses that argument.
  for (const Case& c : cases)
    EXPECT_EQ(catalogueText(c.kind, c.key, "", "ovdb"), c.text) << c.kind << " " << c.key;

  // The long texts run against the live databases; here what sets them apart.
  const std::string mysqlKey = catalogueText("MYSQL", "keyfield", "", "o'db");
  // The MySQL key text writes the database name into itself as a quoted literal with its quote
  // doubled, so "o'db" becomes 'o''db'. The table name, by contrast, stays a '%s' slot.
  EXPECT_TRUE(mysqlKey.starts_with(" select c.column_name as name,       CASE "));
  EXPECT_TRUE(mysqlKey.ends_with(
      " where c.table_name = '%s'  and c.table_schema = 'o''db' order by k.ordinal_position"));
  // Both list the key columns in the key's order.
  const std::string pgKey = catalogueText("PGSQL", "keyfield", "", "");
  EXPECT_NE(pgKey.find("END AS type   from      information_schema.table_constraints tc"),
            std::string::npos);
  EXPECT_TRUE(pgKey.ends_with(" order by kcu.ordinal_position ")) << pgKey;
  // SQL Server's key text is recognised by its leading column list: the key column's name and its
  // data type.
  EXPECT_TRUE(catalogueText("SQLSERVER", "keyfield", "", "")
                  .starts_with(" Select  KU.column_name as name,  ISC.DATA_TYPE as type "));
  // Each of these kinds' foreign-key texts takes the referenced table through a quoted '%s' slot,
  // so the name is bound as a parameter and never pasted.
  for (const char* kind : {"PGSQL", "MYSQL", "SQLSERVER", "SQLITE"})
    EXPECT_NE(catalogueText(kind, "fk_tables", "", "").find("'%s'"), std::string::npos) << kind;
  EXPECT_NE(catalogueText("SQLITE", "field_exists", "", "").find("pragma_table_info('%s')"),
            std::string::npos);
}

// Each quoted '%s' becomes the next numbered parameter (:ovp1, :ovp2, ...), and its value moves
// into params, so text such as "y'); drop table t; --" stays data. A bare %s is pasted into the
// statement unbound: "clientes" appears in the SQL and only "nome" becomes :ovp1. Firebird wraps
// the parameter in a varchar(255) cast. MySQL's "show tables like" keeps its value inline with "_"
// escaped as "\_", and binds nothing.
TEST(SqlCatalogue, PlaceholdersBecomeBoundParameters) {
  struct Case {
    const char *kind, *text;
    Strings values;
    const char* sql;
    Strings params;
  };
  const Case cases[] = {
      {"PGSQL",
       "where a = '%s' and b = '%s' ",
       {"x", "y'); drop table t; --"},
       "where a = :ovp1 and b = :ovp2 ",
       {"x", "y'); drop table t; --"}},
      {"FIREBIRD",
       "where r = upper('%s') ",
       {"t"},
       "where r = upper(cast(:ovp1 as varchar(255))) ",
       {"t"}},
      {"MYSQL",
       "show columns from %s where field = '%s' ",
       {"clientes", "nome"},
       "show columns from clientes where field = :ovp1 ",
       {"nome"}},
      {"SQLITE",
       "pragma table_info('%s')",
       {"x y"},
       "select * from pragma_table_info(:ovp1)",
       {"x y"}},
      {"SQLITE", "", {"t"}, "", {}},
      {"MYSQL", "show tables like '%s' ", {"t_1"}, "show tables like 't\\_1' ", {}},
  };
  // The bound values are turned back into text so the expected lists can stay plain strings.
  for (const Case& c : cases) {
    const CatalogueStatement st = bindCatalogueText(c.kind, c.text, c.values);
    EXPECT_EQ(st.sql, c.sql) << c.text;
    Strings params;
    for (const data::Value& v : st.params) params.push_back(data::ValueToString(v));
    EXPECT_EQ(params, c.params) << c.text;
  }
  // A name pasted into the text must be a plain identifier.
  for (const char* bad : {"t; drop table x", "a b", "", "1t"})
    EXPECT_THROW(bindCatalogueText("MYSQL", "show columns from %s where field = '%s' ", {bad, "f"}),
                 std::invalid_argument)
        << bad;
  // A LIKE value is written into the statement rather than bound, so a quote in it throws instead
  // of being escaped.
  EXPECT_THROW(bindCatalogueText("MYSQL", "show tables like '%s' ", {"t'"}), std::invalid_argument);
  // Two slots but only one value throws rather than leaving a slot unfilled.
  EXPECT_THROW(bindCatalogueText("PGSQL", "'%s' '%s'", {"one"}), std::invalid_argument);
}

TEST(RecordReader, OrderingAndSingleRowRules) {
  struct Case {
    const char* kind;
    bool all;
    const char *sql, *expected;
  };
  const Case cases[] = {
      {"FIREBIRD", true, "select * from t", "select * from t order by 1"},
      {"FIREBIRD", false, "select * from t", "select * from t  ROWS  1 "},
      {"PGSQL", false, "select * from t", "select * from t  LIMIT  1 "},
      {"SQLITE", false, "select * from t", "select * from t  LIMIT  1 "},
      {"MYSQL", true, "select * from t order by nome", "select * from t order by nome"},
      {"MYSQL", false, "select * from t order by nome", "select * from t order by nome  LIMIT  1 "},
      {"PGSQL", false, "select * from t order by 10", "select * from t order by 10  LIMIT  1 "},
      {"PGSQL", false, "select * from t ORDER BY 1", "select * from t ORDER BY 1  LIMIT  1 "},
      {"FIREBIRD", true, "noorder.select * from t", "select * from t"},
      {"FIREBIRD", false, "noorder.select * from t", "select * from t  ROWS  1 "},
      {"SQLITE", true, "noorder.select * from pragma_table_info(:p)",
       "select * from pragma_table_info(:p)"},
      {"SQLITE", true, "pragma table_info('t')", "pragma table_info('t')"},
      {"MYSQL", false, "show columns from t", "show columns from t"},
      {"MYSQL", false, "show tables like 'x'", "show tables like 'x'"},
      {"MYSQL", false, "show keys from t", "show keys from t  LIMIT  1 "},
      {"SQLSERVER", false, "select * from t", " select TOP 1 * from t order by 1"},
      {"SQLSERVER", true, "select a from t", "select a from t order by 1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(recordReaderStatement(c.sql, c.all, c.kind), c.expected)
        << c.kind << " " << c.all << " " << c.sql;
}

// The session's list follows this order: Server, DataBase, User_Name, Password, Port, and then the
// kind's driver entries. Embedded Firebird leaves Server out, joins databaseFolder to the name and
// uses Protocol=Local. Any other Firebird uses TCPIP with the name as given.
TEST(ConnectionParams, ListPerKind) {
  // The fields in order are kind, host, port, user, password, name and database folder, as the
  // later cases' changes show.
  DatabaseSettings def{"FIREBIRD",  "127.0.0.1",           3050, "sysdba", "pw1",
                       "ov_db.fdb", "/srv/Files/database/"};
  // Each case starts from a copy of the default installation and changes only what its lambda
  // sets, so the expected lists differ from the first case in just those fields.
  auto with = [&](auto change) {
    DatabaseSettings s = def;
    change(s);
    return s;
  };
  struct Case {
    const char* what;
    DatabaseSettings settings;
    Strings params;
  };
  const Case cases[] = {
      {"the default installation: embedded Firebird, the folder keeps its case",
       def,
       {"DataBase=/srv/Files/database/ov_db.fdb", "User_Name=sysdba", "Password=pw1", "Port=3050",
        "DriverID=FB", "Protocol=Local", "CharSet=WIN1252"}},
      {"Firebird on another machine",
       with([](DatabaseSettings& s) { s.host = "10.0.0.5"; }),
       {"Server=10.0.0.5", "DataBase=/srv/Files/database/ov_db.fdb", "User_Name=sysdba",
        "Password=pw1", "Port=3050", "DriverID=FB", "Protocol=TCPIP", "CharSet=WIN1252"}},
      {"a server's own path on this machine goes over TCP as it stands",
       with([](DatabaseSettings& s) {
         s.name = "/var/lib/firebird/data/x.fdb";
         s.port = 3051;
       }),
       {"Server=127.0.0.1", "DataBase=/var/lib/firebird/data/x.fdb", "User_Name=sysdba",
        "Password=pw1", "Port=3051", "DriverID=FB", "Protocol=TCPIP", "CharSet=WIN1252"}},
      {"PostgreSQL",
       with([](DatabaseSettings& s) {
         s.kind = "PGSQL";
         s.name = "orventa";
         s.port = 5432;
       }),
       {"Server=127.0.0.1", "DataBase=orventa", "User_Name=sysdba", "Password=pw1", "Port=5432",
        "DriverID=PG", "CharacterSet=utf8"}},
      {"MySQL",
       with([](DatabaseSettings& s) {
         // The port is left at 3050, and Port=3050 is expected, so no default port is substituted
         // for MySQL.
         s.kind = "MYSQL";
         s.name = "orventa";
       }),
       {"Server=127.0.0.1", "DataBase=orventa", "User_Name=sysdba", "Password=pw1", "Port=3050",
        "DriverID=Mysql"}},
      {"SQL Server: the port after a comma, no port entry",
       with([](DatabaseSettings& s) {
         // The port follows the host after a comma in Server, and there is no Port entry. The
         // database name is repeated as MetaDefCatalog and ApplicationName.
         s.kind = "SQLSERVER";
         s.name = "orventa";
         s.port = 1433;
       }),
       {"Server=127.0.0.1,1433", "DataBase=orventa", "User_Name=sysdba", "Password=pw1",
        "DriverID=MSSQL", "MetaDefCatalog=orventa", "MetaDefSchema=dbo", "OSAuthent=No", "MARS=Yes",
        "ApplicationName=orventa", "Workstation=", "LoginTimeout=30"}},
      {"SQLite: only the file",
       with([](DatabaseSettings& s) {
         // SQLite leaves out the server, user, password and port; only the folder-joined file and
         // the driver entries remain.
         s.kind = "SQLITE";
         s.name = "ov.sqlite";
       }),
       {"DataBase=/srv/Files/database/ov.sqlite", "DriverID=SQLite", "OpenMode=CreateUTF8"}},
      {"SQLite before any Firebird set-up: the name unchanged",
       with([](DatabaseSettings& s) {
         s.kind = "SQLITE";
         s.name = "ov.sqlite";
         // With an empty databaseFolder, DataBase is just the bare name.
         s.databaseFolder.clear();
       }),
       {"DataBase=ov.sqlite", "DriverID=SQLite", "OpenMode=CreateUTF8"}},
      {"a kind without driver entries",
       with([](DatabaseSettings& s) { s.kind = "IB"; }),
       {"Server=127.0.0.1", "DataBase=ov_db.fdb", "User_Name=sysdba", "Password=pw1", "Port=3050"}},
  };
  for (const Case& c : cases) EXPECT_EQ(connectionParams(c.settings, true), c.params) << c.what;

  // A connection other than the session's gets the driver entries only.
  EXPECT_EQ(connectionParams(with([](DatabaseSettings& s) { s.kind = "PGSQL"; }), false),
            (Strings{"DriverID=PG", "CharacterSet=utf8"}));
  // Without the session flag, each kind gives only its driver entries: no server, database, user
  // or password.
  EXPECT_EQ(connectionParams(with([](DatabaseSettings& s) { s.kind = "SQLITE"; }), false),
            (Strings{"DriverID=SQLite", "OpenMode=CreateUTF8"}));
}

TEST(ConnectionParams, EmbeddedOnlyForAPlainFileOnThisMachine) {
  struct Case {
    const char *host, *name;
    bool embedded;
  };
  const Case cases[] = {
      {"127.0.0.1", "ov_db.fdb", true},
      {"localhost", "OV_DB.FDB", true},
      {"LocalHost", "x.fdb", true},
      {"", "x.fdb", true},
      {"::1", "x.fdb", true},
      {"192.168.0.10", "ov_db.fdb", false},
      {"127.0.0.1", "sub/x.fdb", false},
      {"127.0.0.1", "/abs/x.fdb", false},
      {"127.0.0.1", "C:\\db\\x.fdb", false},
      {"127.0.0.1", "", false},
      {"127.0.0.1", "..", false},
  };
  for (const Case& c : cases) {
    DatabaseSettings s{"FIREBIRD", c.host, 3050, "u", "p", c.name, "/f/database/"};
    EXPECT_EQ(isEmbeddedFirebird(s), c.embedded) << c.host << " " << c.name;
    // The same host and name under PGSQL are never embedded.
    s.kind = "PGSQL";
    EXPECT_FALSE(isEmbeddedFirebird(s));
  }
}

TEST(ConnectionDefinitions, DriverPerKindAndAFileWithoutThePassword) {
  const std::pair<const char*, const char*> drivers[] = {
      {"FIREBIRD", "FB"},     {"IB", "IB"},         {"PGSQL", "PG"}, {"MYSQL", "MYSQL"},
      {"SQLSERVER", "MSSQL"}, {"SQLITE", "SQLITE"}, {"ORACLE", ""},
  };
  // These are the pool driver names. MYSQL maps to "MYSQL", while connectionParams writes
  // DriverID=Mysql, and ORACLE maps to "".
  for (const auto& [kind, driver] : drivers) EXPECT_EQ(poolDriverOfKind(kind), driver) << kind;

  ConnectionDefinition def{"ov_Pool_SQLConn_PGSQL",
                           "PG",
                           {"Server=db", "DataBase=orventa", "User_Name=ov", "password = s3cret",
                            "Port=5432", "DriverID=PG", "CharacterSet=utf8"},
                           true,
                           false};
  // The section is named after the definition. DriverID and Pooled=True come first, then the
  // parameters in order. The parameters skip the DriverID entry already written and the password
  // entry, even in the form "password = s3cret" with lower case and blanks.
  EXPECT_EQ(connectionDefinitionFileText(def),
            "[ov_Pool_SQLConn_PGSQL]\nDriverID=PG\nPooled=True\nServer=db\nDataBase=orventa\n"
            "User_Name=ov\nPort=5432\nCharacterSet=utf8\n");

  // Every occurrence of the secret becomes four asterisks, so the doubled "s3crets3cret" becomes
  // eight.
  EXPECT_EQ(withoutSecret("login for s3cret failed (s3crets3cret)", "s3cret"),
            "login for **** failed (********)");
  // An empty secret leaves the text untouched, rather than matching at every position.
  EXPECT_EQ(withoutSecret("nothing to hide", ""), "nothing to hide");
}

}  // namespace
}  // namespace core
