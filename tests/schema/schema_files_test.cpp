// The schema and seed files of db/: the four database kinds must define the
// same tables, columns (same order, matching types), primary keys and foreign
// keys, their seeds must insert the same rows, and the SQLite pair must really
// load (foreign keys on) and give the screens something to show. The Firebird
// pair is loaded by load_firebird.sh.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/PasswordDigest.h"

namespace {

// The four database kinds whose db/<kind> folders are compared; sqlite is also the reference the
// others are checked against.
const std::vector<std::string> kKinds = {"firebird", "postgresql", "mysql", "sqlite"};

// Whole file as bytes; throws runtime_error when the file cannot be opened, so a missing schema or
// seed stops the test with its path.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Path of a file under OV_DB_DIR, e.g. kind "mysql" and name "seed.sql" give
// OV_DB_DIR/mysql/seed.sql.
std::string dbFile(const std::string& kind, const std::string& name) {
  return std::string(OV_DB_DIR) + "/" + kind + "/" + name;
}

std::string lower(std::string s) {
  // The unsigned char cast keeps tolower defined for bytes above 127, such as UTF-8 accents.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Cuts leading and trailing whitespace; an all-blank string gives an empty string, which callers
// use to drop blank statements and items.
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Statements of a SQL file: comments removed, split at semicolons outside
// quoted text, blank statements dropped.
std::vector<std::string> statements(const std::string& sql) {
  std::vector<std::string> out;
  std::string cur;
  // Quote character currently open, or 0 outside quoted text.
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (quote) {
      cur += c;
      if (c == quote) {
        // A doubled quote, as in 'it''s', is an escaped quote character: both go into the
        // statement and the text stays quoted.
        if (i + 1 < sql.size() && sql[i + 1] == quote) {
          cur += sql[++i];
        } else {
          quote = 0;
        }
      }
      continue;
    }
    // Single, double and backtick quotes all open quoted text, so a semicolon inside a string or
    // quoted name never ends a statement.
    if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      cur += c;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
      // A line comment is dropped up to its line end and replaced by a newline, so the words on
      // either side stay apart.
      cur += '\n';
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      size_t end = sql.find("*/", i + 2);
      // i lands on the closing slash and the loop's ++i steps past it; an unclosed block comment
      // runs to the end of the file.
      i = end == std::string::npos ? sql.size() : end + 1;
      cur += ' ';
    } else if (c == ';') {
      // Example: "a; 'x;y' --c" gives two statements, "a" and "'x;y'".
      if (!trim(cur).empty()) out.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  // Text after the last semicolon still counts as a statement when it is not blank.
  if (!trim(cur).empty()) out.push_back(trim(cur));
  return out;
}

// Splits at commas that are outside parentheses and quotes.
std::vector<std::string> topLevelItems(const std::string& body) {
  std::vector<std::string> items;
  std::string cur;
  // Parenthesis depth: commas inside numeric(10,2) or a key's column list are not split points.
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (quote) {
      cur += c;
      if (c == quote) {
        if (i + 1 < body.size() && body[i + 1] == quote) {
          cur += body[++i];
        } else {
          quote = 0;
        }
      }
      continue;
    }
    // The opening quote also falls through to the else below, so it is kept in the item.
    if (c == '\'' || c == '"' || c == '`') quote = c;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // Example: "id int not null, v numeric(10,2)" gives "id int not null" and "v numeric(10,2)".
    if (c == ',' && depth == 0) {
      items.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!trim(cur).empty()) items.push_back(trim(cur));
  return items;
}

// Text between the first "(" at or after `from` and its matching ")".
std::optional<std::pair<std::string, size_t>> parenthesised(const std::string& s, size_t from) {
  // Returns the inner text and the index just past the closing parenthesis, so a caller can go on
  // searching from there.
  size_t open = s.find('(', from);
  if (open == std::string::npos) return std::nullopt;
  int depth = 0;
  char quote = 0;
  for (size_t i = open; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      // A doubled quote here simply closes and reopens quoted text, which leaves the depth count
      // the same.
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    if (c == '(') ++depth;
    // Example: "numeric(10, 2) not null" from 0 gives "10, 2" and 14; an unmatched "(" gives
    // nullopt.
    if (c == ')' && --depth == 0) return std::make_pair(s.substr(open + 1, i - open - 1), i + 1);
  }
  return std::nullopt;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    // Letters, digits, _ and $ build a word; other non-blank characters become one-character
    // words, e.g. "varchar(40)" gives varchar, (, 40, ).
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
      cur += c;
    } else {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(std::string(1, c));
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::vector<std::string> nameList(const std::string& s) {
  std::vector<std::string> out;
  // Each name trimmed and lower-cased, e.g. " ID , ItemDate" gives id and itemdate.
  for (auto& item : topLevelItems(s)) out.push_back(lower(trim(item)));
  return out;
}

// One foreign key: the local column, the table and column it refers to, and the upper-cased ON
// DELETE text or empty; ordering and equality compare all four, so sets of keys compare across
// kinds.
struct ForeignKey {
  std::string column, refTable, refColumn, onDelete;
  bool operator<(const ForeignKey& o) const {
    return std::tie(column, refTable, refColumn, onDelete) <
           std::tie(o.column, o.refTable, o.refColumn, o.onDelete);
  }
  bool operator==(const ForeignKey& o) const {
    return std::tie(column, refTable, refColumn, onDelete) ==
           std::tie(o.column, o.refTable, o.refColumn, o.onDelete);
  }
};

struct Column {
  std::string name;
  std::string type;  // normalised: int, varchar(n), char(n), numeric(p,s), date, timestamp, time
  bool notNull = false;
};

// A parsed CREATE TABLE with lower-cased names; primaryKey keeps the declared column order.
struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<std::string> primaryKey;
  std::set<ForeignKey> foreignKeys;
  // Linear search by lower-cased name; nullptr when the table has no such column.
  const Column* column(const std::string& n) const {
    for (auto& c : columns)
      if (c.name == n) return &c;
    return nullptr;
  }
};

// The same type written the way each kind writes it.
std::string normalType(const std::string& declaration) {
  // Upper-cases the declaration and maps it by its leading words; type arguments lose their
  // blanks, so "decimal(10, 2) not null" becomes numeric(10,2).
  std::string d = upper(declaration);
  auto args = [&](size_t at) {
    // Arguments come from the first parentheses at or after at, e.g. "VARCHAR(40)" gives 40; no
    // parentheses give an empty string.
    auto p = parenthesised(d, at);
    std::string a;
    if (p)
      for (char c : p->first)
        if (!std::isspace(static_cast<unsigned char>(c))) a += c;
    return a;
  };
  auto starts = [&](const char* w) { return d.rfind(w, 0) == 0; };
  // Must precede the CHAR test, which would otherwise also take CHARACTER VARYING.
  if (starts("VARCHAR") || starts("CHARACTER VARYING")) return "varchar(" + args(0) + ")";
  if (starts("CHAR")) return "char(" + args(0) + ")";
  if (starts("NUMERIC") || starts("DECIMAL")) return "numeric(" + args(0) + ")";
  if (starts("INTEGER") || starts("INT")) return "int";
  // TIMESTAMP and DATETIME are tested before TIME and DATE, which are their prefixes.
  if (starts("TIMESTAMP") || starts("DATETIME")) return "timestamp";
  if (starts("DATE")) return "date";
  if (starts("TIME")) return "time";
  // Any other type keeps its text after "other:", which ColumnsAgreeInNameOrderAndType rejects.
  return "other:" + d;
}

std::optional<Table> parseCreateTable(const std::string& stmt) {
  // Only the first 200 characters are split into words; the name must be the third word, after
  // CREATE TABLE.
  auto w = words(stmt.substr(0, 200));
  if (w.size() < 3 || upper(w[0]) != "CREATE" || upper(w[1]) != "TABLE") return std::nullopt;
  Table t;
  t.name = lower(w[2]);
  // The column and constraint list is the first parenthesised text of the statement.
  auto body = parenthesised(stmt, 0);
  if (!body) return std::nullopt;
  for (auto& item : topLevelItems(body->first)) {
    auto iw = words(item);
    if (iw.empty()) continue;
    std::string first = upper(iw[0]);
    std::string u = upper(item);
    // The constraint name is cut off, so a named constraint is handled like an unnamed one below.
    if (first == "CONSTRAINT") {  // CONSTRAINT name <constraint>
      size_t skip = item.find(iw[1]) + iw[1].size();
      item = trim(item.substr(skip));
      iw = words(item);
      first = upper(iw[0]);
      u = upper(item);
    }
    if (first == "PRIMARY") {
      // A table-level PRIMARY KEY replaces any key set earlier, keeping its column order.
      t.primaryKey = nameList(parenthesised(item, 0)->first);
    } else if (first == "FOREIGN") {
      auto cols = parenthesised(item, 0);
      // Searched in the upper-cased copy u so the keyword is found in any case; positions still
      // fit item because upper-casing byte by byte keeps the length.
      size_t ref = u.find("REFERENCES");
      auto rw = words(item.substr(ref));
      auto refCols = parenthesised(item, ref);
      ForeignKey fk;
      // Only the first column of each list is recorded.
      fk.column = nameList(cols->first).at(0);
      // rw[0] is REFERENCES and rw[1] the referenced table.
      fk.refTable = lower(rw.at(1));
      fk.refColumn = nameList(refCols->first).at(0);
      size_t del = u.find("ON DELETE");
      // Everything after ON DELETE, upper-cased and trimmed, e.g. "on delete cascade" gives
      // CASCADE.
      fk.onDelete = del == std::string::npos ? "" : trim(u.substr(del + 9));
      t.foreignKeys.insert(fk);
    } else if (first == "UNIQUE" || first == "CHECK" || first == "KEY" || first == "INDEX") {
      continue;
    } else {
      Column c;
      c.name = lower(iw[0]);
      // The rest of the item after the column name holds its type and inline constraints.
      std::string rest = trim(item.substr(item.find(iw[0]) + iw[0].size()));
      c.type = normalType(rest);
      c.notNull = upper(rest).find("NOT NULL") != std::string::npos;
      // An inline PRIMARY KEY makes this column the whole key.
      if (upper(rest).find("PRIMARY KEY") != std::string::npos) t.primaryKey = {c.name};
      size_t ref = upper(rest).find("REFERENCES");
      if (ref != std::string::npos) {
        auto rw = words(rest.substr(ref));
        // Example: "codicli int references clientes(codigo) on delete cascade" gives {codicli,
        // clientes, codigo, CASCADE}.
        ForeignKey fk{c.name, lower(rw.at(1)), nameList(parenthesised(rest, ref)->first).at(0), ""};
        size_t del = upper(rest).find("ON DELETE");
        if (del != std::string::npos) fk.onDelete = trim(upper(rest).substr(del + 9));
        t.foreignKeys.insert(fk);
      }
      t.columns.push_back(c);
    }
  }
  return t;
}

std::map<std::string, Table> loadSchema(const std::string& kind) {
  std::map<std::string, Table> tables;
  for (auto& s : statements(readFile(dbFile(kind, "schema.sql")))) {
    // Statements that are not CREATE TABLE give nullopt and are skipped; a later table of the same
    // name replaces an earlier one.
    if (auto t = parseCreateTable(s)) tables[t->name] = *t;
  }
  return tables;
}

// One INSERT statement: its table, its column list and how many values its first value list has.
struct Insert {
  std::string table;
  std::vector<std::string> columns;
  size_t values = 0;
};

std::vector<Insert> loadInserts(const std::string& kind) {
  std::vector<Insert> out;
  for (auto& s : statements(readFile(dbFile(kind, "seed.sql")))) {
    // Only statements whose first word is INSERT count; the table is the third word, after INSERT
    // INTO.
    auto w = words(s.substr(0, 100));
    if (w.size() < 3 || upper(w[0]) != "INSERT") continue;
    Insert ins;
    ins.table = lower(w[2]);
    auto cols = parenthesised(s, 0);
    ins.columns = nameList(cols->first);
    // The search for VALUES starts after the column list, and the values are the first parentheses
    // from there.
    auto vals = parenthesised(s, upper(s).find("VALUES", cols->second));
    // Counting top-level items keeps commas inside quoted strings or function calls from adding
    // values.
    ins.values = topLevelItems(vals->first).size();
    out.push_back(ins);
  }
  return out;
}

class SchemaFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Every kind's schema.sql is parsed once per suite into the shared map; a file that cannot be
    // read throws here.
    for (auto& k : kKinds) schemas()[k] = loadSchema(k);
  }
  // Function-local static map from kind to table name to Table, filled by SetUpTestSuite and read
  // by every test.
  static std::map<std::string, std::map<std::string, Table>>& schemas() {
    static std::map<std::string, std::map<std::string, Table>> s;
    return s;
  }
  // The SQLite schema is the reference that the other kinds' tables, columns and keys must match.
  const std::map<std::string, Table>& reference() { return schemas()["sqlite"]; }
};

TEST_F(SchemaFiles, EveryKindDefinesTheSameTables) {
  std::set<std::string> names;
  // The reference must hold every table named below; other tables are allowed in it.
  for (auto& [n, t] : reference()) names.insert(n);
  // The framework tables and the tables of the record screens, reports and dashboards.
  for (const char* expected :
       {"usuarios", "usuarios_restricoes", "usuarios_empresa", "empresas", "tb_reports", "tb_graphs",
        "cidades", "ufs", "grupos", "marcas", "montadoras", "carros", "feriados", "funcionarios",
        "fornecedores", "produtos", "recibos", "movcaixa", "t040001", "tb_compoundpk", "clientes",
        "clientes_veiculos", "clientes_revisoes", "compras", "compras_produtos", "tiposclientes",
        "formaspagamento"}) {
    EXPECT_TRUE(names.count(expected)) << expected;
  }
  // Then each kind must have exactly the reference's table names, no more and no fewer.
  for (auto& k : kKinds) {
    std::set<std::string> other;
    for (auto& [n, t] : schemas()[k]) other.insert(n);
    EXPECT_EQ(other, names) << k;
  }
}

TEST_F(SchemaFiles, ColumnsAgreeInNameOrderAndType) {
  for (auto& k : kKinds) {
    for (auto& [name, ref] : reference()) {
      auto it = schemas()[k].find(name);
      // ASSERT here ends the whole test, so only the first missing table is reported.
      ASSERT_NE(it, schemas()[k].end()) << k << " " << name;
      const Table& t = it->second;
      // Equal counts come first so the indexed comparison below stays within both vectors.
      ASSERT_EQ(t.columns.size(), ref.columns.size()) << k << " " << name;
      for (size_t i = 0; i < t.columns.size(); ++i) {
        EXPECT_EQ(t.columns[i].name, ref.columns[i].name) << k << " " << name << " column " << i;
        EXPECT_EQ(t.columns[i].type, ref.columns[i].type) << k << " " << name << "." << t.columns[i].name;
        // Every column type must be one of the normalised forms, so a type normalType does not
        // know cannot pass just by being written the same way in every kind.
        EXPECT_EQ(t.columns[i].type.rfind("other:", 0), std::string::npos)
            << k << " " << name << "." << t.columns[i].name << " has an unexpected type";
      }
    }
  }
}

TEST_F(SchemaFiles, KeysAgreeAndHold) {
  for (auto& k : kKinds) {
    for (auto& [name, t] : schemas()[k]) {
      const Table& ref = reference().at(name);
      // Primary keys must match the reference in column order as well as in names.
      EXPECT_EQ(t.primaryKey, ref.primaryKey) << k << " " << name;
      // foreignKeys are sets, so the order in which keys are declared does not matter.
      EXPECT_TRUE(t.foreignKeys == ref.foreignKeys) << k << " " << name << ": foreign keys differ";
      // Every table must have a primary key, and each key column must exist and be NOT NULL.
      ASSERT_FALSE(t.primaryKey.empty()) << k << " " << name << " has no primary key";
      for (auto& pk : t.primaryKey) {
        auto* c = t.column(pk);
        ASSERT_NE(c, nullptr) << k << " " << name << "." << pk;
        // The NOT NULL must be written out, since parseCreateTable reads notNull only from that
        // text.
        EXPECT_TRUE(c->notNull) << k << " " << name << "." << pk << " is not declared NOT NULL";
      }
      for (auto& fk : t.foreignKeys) {
        EXPECT_NE(t.column(fk.column), nullptr) << k << " " << name << "." << fk.column;
        auto target = schemas()[k].find(fk.refTable);
        ASSERT_NE(target, schemas()[k].end()) << k << " " << name << " refers to " << fk.refTable;
        // A reference must point at the whole single-column primary key of its target table.
        EXPECT_EQ(target->second.primaryKey, std::vector<std::string>{fk.refColumn})
            << k << " " << name << "." << fk.column << " must refer to the key of " << fk.refTable;
        // The referring column must have the same normalised type as the column it refers to, e.g.
        // int to int.
        EXPECT_EQ(t.column(fk.column)->type, target->second.column(fk.refColumn)->type)
            << k << " " << name << "." << fk.column;
      }
    }
  }
  // Single-column keys of the record screens are codigo; the example table has a compound key.
  EXPECT_EQ(reference().at("tb_compoundpk").primaryKey, (std::vector<std::string>{"id", "itemdate"}));
  EXPECT_EQ(reference().at("clientes").primaryKey, std::vector<std::string>{"codigo"});
  EXPECT_EQ(reference().at("usuarios_empresa").primaryKey, (std::vector<std::string>{"codiuser", "codiemp"}));
  // The detail tables that the program's one-level delete relies on.
  const auto& revisions = reference().at("clientes_revisoes").foreignKeys;
  // The reference schema must keep ON DELETE CASCADE from each of these detail tables to its
  // master.
  EXPECT_TRUE(revisions.count(ForeignKey{"codicli", "clientes", "codigo", "CASCADE"}));
  const auto& items = reference().at("compras_produtos").foreignKeys;
  EXPECT_TRUE(items.count(ForeignKey{"codicompra", "compras", "codigo", "CASCADE"}));
}

TEST_F(SchemaFiles, PermissionColumnsHoldScrambledStrings) {
  // Every menu option with permission entries has a column, and every text
  // column of the table is a permission column wide enough for a scrambled
  // string of 50 characters (2 + 2 x 50 characters, with room to spare).
  for (auto& k : kKinds) {
    const Table& r = schemas()[k].at("usuarios_restricoes");
    // The key is codiuser alone, so a user has at most one permissions row.
    EXPECT_EQ(r.primaryKey, std::vector<std::string>{"codiuser"}) << k;
    std::set<std::string> permission;
    for (auto& c : r.columns) {
      // codiuser and codiemp are the only columns allowed to be int; all others count as
      // permission columns.
      if (c.name == "codiuser" || c.name == "codiemp") {
        EXPECT_EQ(c.type, "int") << k << " " << c.name;
        continue;
      }
      permission.insert(c.name);
      ASSERT_EQ(c.type.rfind("varchar(", 0), 0u) << k << " " << c.name;
      // The width is read from the normalised type, e.g. varchar(500) gives 500.
      EXPECT_GE(std::stoi(c.type.substr(8)), 500) << k << " " << c.name;
    }
    // The permission columns must be exactly these seven, in any order.
    EXPECT_EQ(permission, (std::set<std::string>{"ovracing", "empresas", "funcionarios", "clientes",
                                                 "clientes_revisoes", "reportmenuclientes", "usuarios"}))
        << k;
  }
}

TEST_F(SchemaFiles, SeedsInsertTheSameRowsIntoExistingColumns) {
  std::map<std::string, std::vector<Insert>> seeds;
  for (auto& k : kKinds) seeds[k] = loadInserts(k);
  const auto& ref = seeds["sqlite"];
  // More than 100 inserts in the SQLite seed, so a seed that parses to little or nothing fails.
  ASSERT_GT(ref.size(), 100u);
  for (auto& k : kKinds) {
    const auto& s = seeds[k];
    // Inserts are compared by position, so every seed must list its rows in the same order.
    ASSERT_EQ(s.size(), ref.size()) << k;
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_EQ(s[i].table, ref[i].table) << k << " insert " << i;
      EXPECT_EQ(s[i].columns, ref[i].columns) << k << " insert " << i;
      // Each insert's value count must equal its column count, e.g. three columns and three
      // values.
      EXPECT_EQ(s[i].values, s[i].columns.size()) << k << " insert " << i << " into " << s[i].table;
      auto t = schemas()[k].find(s[i].table);
      ASSERT_NE(t, schemas()[k].end()) << k << " " << s[i].table;
      // Every inserted column must exist in that kind's own parsed table.
      for (auto& c : s[i].columns) EXPECT_NE(t->second.column(c), nullptr) << k << " " << s[i].table << "." << c;
    }
  }
}

// ---------------------------------------------------------------- SQLite load

class SqliteDatabase : public ::testing::Test {
 protected:
  // Each test gets a fresh in-memory database, so a test that deletes rows leaves the others
  // untouched.
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // SQLite enforces foreign keys only when this is on for the connection; it comes before the
    // scripts so the seed is loaded with its references checked and cascades apply.
    exec("PRAGMA foreign_keys = ON");
    exec(readFile(dbFile("sqlite", "schema.sql")));
    exec(readFile(dbFile("sqlite", "seed.sql")));
  }
  void TearDown() override { sqlite3_close(db_); }

  // Runs a whole script of several statements through sqlite3_exec; the error text is copied
  // before sqlite3_free releases it, and a failure is recorded as a fatal test failure.
  void exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
  }

  // Result rows as text, with SQL NULL as "<null>"; a statement that fails to prepare is reported
  // and gives no rows.
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_) << ": " << sql;
    if (!st) return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> r;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        auto* v = sqlite3_column_text(st, i);
        r.push_back(v ? reinterpret_cast<const char*>(v) : "<null>");
      }
      out.push_back(r);
    }
    sqlite3_finalize(st);
    return out;
  }

  long number(const std::string& sql) {
    auto r = rows(sql);
    // First column of the first row as a number; -1 when there are no rows.
    return r.empty() ? -1 : std::stol(r[0][0]);
  }

  sqlite3* db_ = nullptr;
};

TEST_F(SqliteDatabase, LoadsWithEveryForeignKeySatisfied) {
  EXPECT_TRUE(rows("PRAGMA foreign_key_check").empty());
  // integrity_check answers a single row "ok" when nothing is wrong.
  EXPECT_TRUE(rows("PRAGMA integrity_check")[0][0] == "ok");
}

TEST_F(SqliteDatabase, MasterUserLogsInToCompanyOne) {
  auto users = rows("select codigo, nome, email, senha, codiemp from usuarios where master = 'S'");
  // Exactly one master user; the columns are codigo, nome, email, senha and codiemp, in that
  // order.
  ASSERT_EQ(users.size(), 1u);
  const auto& u = users[0];
  EXPECT_EQ(u[2], "admin@example.com");
  EXPECT_EQ(u[1], upper(u[1])) << "the name is stored in upper case";
  // The digest the log-in compares: MD5 of the stored name followed by the password.
  EXPECT_EQ(u[3], core::passwordDigest(u[1] + "admin"));
  EXPECT_EQ(u[4], "1");
  EXPECT_EQ(number("select count(*) from empresas where codigo = 1 and cnpj is not null"), 1);
  EXPECT_EQ(number("select count(*) from usuarios_empresa where codiuser = " + u[0] + " and codiemp = 1"), 1);
  EXPECT_EQ(number("select count(*) from usuarios_restricoes where codiuser = " + u[0]), 1);
  // The companies list the log-in opens for a master user.
  EXPECT_GE(number("select count(*) from (select e.codigo, e.descricao, e.cnpj from empresas e)"), 1);
}

TEST_F(SqliteDatabase, MovementsSpreadOverTheLastTwelveMonths) {
  struct Dated {
    const char* table;
    const char* column;
    long minimumRows;
  };
  for (auto d : {Dated{"compras", "dtcadastro", 12}, Dated{"recibos", "data", 12}, Dated{"movcaixa", "data", 12},
                 Dated{"clientes", "dtcadastro", 10}}) {
    std::string t = d.table, c = d.column;
    EXPECT_GE(number("select count(*) from " + t), d.minimumRows) << t;
    // No row may be dated in the future or more than twelve months back from today.
    EXPECT_EQ(number("select count(*) from " + t + " where " + c + " > date('now') or " + c +
                     " < date('now', '-12 months')"),
              0)
        << t << " has rows outside the last twelve months";
    // At least 10 distinct year-month values, so the rows are spread over the year rather than
    // bunched in a few months.
    EXPECT_GE(number("select count(distinct strftime('%Y-%m', " + c + ")) from " + t), 10) << t;
  }
  EXPECT_EQ(number("select count(*) from compras c where not exists "
                   "(select 1 from compras_produtos i where i.codicompra = c.codigo)"),
            0)
      << "every purchase has items";
  // Each item's total must equal quantity times unit price rounded to four decimals, within half a
  // unit of the fourth decimal.
  EXPECT_EQ(number("select count(*) from compras_produtos where abs(totalprod - round(qtde * valorunit, 4)) > 0.00005"),
            0);
  // Each item carries its purchase's date and company.
  EXPECT_EQ(number("select count(*) from compras_produtos i join compras c on c.codigo = i.codicompra "
                   "where i.data <> c.dtcadastro or i.codiemp <> c.codiemp"),
            0);
  // At least one cash movement starts from a negative balance.
  EXPECT_GE(number("select count(*) from movcaixa where saldo_ini < 0"), 1);
}

TEST_F(SqliteDatabase, ScreensAndDashboardsHaveRows) {
  for (const char* t : {"cidades", "ufs", "grupos", "marcas", "carros", "funcionarios", "fornecedores", "produtos",
                        "clientes_veiculos", "clientes_revisoes", "t040001", "tb_compoundpk"}) {
    EXPECT_GE(number(std::string("select count(*) from ") + t), 3) << t;
  }
  // Holidays of the current year only.
  EXPECT_GE(number("select count(*) from feriados"), 9);
  // Every holiday is in the current year, compared by strftime's four-digit year.
  EXPECT_EQ(number("select count(*) from feriados where strftime('%Y', data) <> strftime('%Y', 'now')"), 0);
  EXPECT_EQ(number("select count(*) from feriados where tipo not in ('M', 'E', 'F')"), 0);
  // The CRM dashboard reads four pages of three chart rows.
  EXPECT_EQ(rows("select * from tb_graphs LIMIT 3 OFFSET 9").size(), 3u);
  // The hospital and school dashboards list users with their photos.
  EXPECT_GE(number("select count(*) from usuarios where avatar is not null"), 3);
  // The clients screen's grid query.
  EXPECT_EQ(number("select count(*) from clientes tab LEFT JOIN ufs ufs ON ufs.codigo = tab.codiuf "
                   "LEFT JOIN cidades cidades ON cidades.codigo = tab.codicidade where tab.codiemp = 1 "
                   "and cidades.uf = ufs.descricao"),
            number("select count(*) from clientes where codiemp = 1"));
  // The full client report's design query.
  EXPECT_EQ(rows("Select C.*, tc.descricao as Classificacao, tc.valor_p13, tc.valor_p45, fp.descricao as formapagto, "
                 "f1.nome as vendedor, f2.nome as consultor From Clientes C Left join tiposclientes tc on tc.codigo = "
                 "c.codiclassifcli left join formaspagamento fp on fp.codigo = c.codiformapagto left join funcionarios "
                 "f1 on f1.codigo = c.codifunc left join funcionarios f2 on f2.codigo = c.codifunc2 order by Nome")
                .size(),
            static_cast<size_t>(number("select count(*) from clientes")));
}

TEST_F(SqliteDatabase, DeletingAPurchaseTakesItsItems) {
  long before = number("select count(*) from compras_produtos where codicompra = 1");
  ASSERT_GT(before, 0);
  // The items can only go through ON DELETE CASCADE, which applies because foreign keys were
  // turned on in SetUp.
  exec("delete from compras where codigo = 1");
  EXPECT_EQ(number("select count(*) from compras_produtos where codicompra = 1"), 0);
  // A supplier still used by purchases cannot go while those purchases stay.
  char* err = nullptr;
  // Supplier 2 is still referenced by purchases, so the delete must fail; err is freed either way.
  EXPECT_NE(sqlite3_exec(db_, "delete from fornecedores where codigo = 2", nullptr, nullptr, &err), SQLITE_OK);
  sqlite3_free(err);
}

}  // namespace
