// SQLite through its C API. The database file is created when missing, in
// UTF-8, with foreign keys enforced as on the other kinds. SQLite stores a
// value in whatever class it was given, so a column's type category comes from
// its declared type (DATE, NUMERIC(15,2), VARCHAR(40), ...); only an
// expression without one is typed by its first value.
#include <sqlite3.h>

#include <cctype>

#include "platform/data/ClientLibrary.h"
#include "platform/data/Driver.h"
#include "platform/data/TextFold.h"

namespace data {

namespace {

// SQLite's functions, resolved when the first SQLite database is opened.
struct Libsqlite {
  ClientLibrary library{"SQLite", OV_LIBSQLITE};
  OV_CLIENT_FUNCTION(library, sqlite3_bind_blob);
  OV_CLIENT_FUNCTION(library, sqlite3_bind_double);
  OV_CLIENT_FUNCTION(library, sqlite3_bind_int64);
  OV_CLIENT_FUNCTION(library, sqlite3_bind_null);
  OV_CLIENT_FUNCTION(library, sqlite3_bind_parameter_count);
  OV_CLIENT_FUNCTION(library, sqlite3_bind_text);
  OV_CLIENT_FUNCTION(library, sqlite3_busy_timeout);
  OV_CLIENT_FUNCTION(library, sqlite3_changes);
  OV_CLIENT_FUNCTION(library, sqlite3_clear_bindings);
  OV_CLIENT_FUNCTION(library, sqlite3_close);
  OV_CLIENT_FUNCTION(library, sqlite3_close_v2);
  OV_CLIENT_FUNCTION(library, sqlite3_column_blob);
  OV_CLIENT_FUNCTION(library, sqlite3_column_bytes);
  OV_CLIENT_FUNCTION(library, sqlite3_column_count);
  OV_CLIENT_FUNCTION(library, sqlite3_column_decltype);
  OV_CLIENT_FUNCTION(library, sqlite3_column_double);
  OV_CLIENT_FUNCTION(library, sqlite3_column_int64);
  OV_CLIENT_FUNCTION(library, sqlite3_column_name);
  OV_CLIENT_FUNCTION(library, sqlite3_column_origin_name);
  OV_CLIENT_FUNCTION(library, sqlite3_column_table_name);
  OV_CLIENT_FUNCTION(library, sqlite3_column_text);
  OV_CLIENT_FUNCTION(library, sqlite3_column_type);
  OV_CLIENT_FUNCTION(library, sqlite3_errmsg);
  OV_CLIENT_FUNCTION(library, sqlite3_errstr);
  OV_CLIENT_FUNCTION(library, sqlite3_exec);
  OV_CLIENT_FUNCTION(library, sqlite3_extended_errcode);
  OV_CLIENT_FUNCTION(library, sqlite3_extended_result_codes);
  OV_CLIENT_FUNCTION(library, sqlite3_finalize);
  OV_CLIENT_FUNCTION(library, sqlite3_free);
  OV_CLIENT_FUNCTION(library, sqlite3_last_insert_rowid);
  OV_CLIENT_FUNCTION(library, sqlite3_open_v2);
  OV_CLIENT_FUNCTION(library, sqlite3_prepare_v2);
  OV_CLIENT_FUNCTION(library, sqlite3_reset);
  OV_CLIENT_FUNCTION(library, sqlite3_step);
  OV_CLIENT_FUNCTION(library, sqlite3_stmt_readonly);
};

const Libsqlite& Lite() {
  static const Libsqlite functions;
  return functions;
}

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { Lite().sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// The numbers inside "(p,s)" of a declared type.
void TypeArgs(const std::string& decl, int& a, int& b) {
  a = b = 0;
  const auto open = decl.find('(');
  if (open == std::string::npos) return;
  a = std::atoi(decl.c_str() + open + 1);
  const auto comma = decl.find(',', open);
  if (comma != std::string::npos) b = std::atoi(decl.c_str() + comma + 1);
}

void TypeFromDecl(const char* declared, ColumnInfo& c) {
  const std::string d = FoldCase(declared ? declared : "");
  auto has = [&d](const char* word) { return d.find(word) != std::string::npos; };
  int a = 0, b = 0;
  TypeArgs(d, a, b);
  if (d.empty()) {
    c.type = FieldType::ftUnknown;
  } else if (has("bool") || d == "bit") {
    c.type = FieldType::ftBoolean;
  } else if (has("bigint") || has("int8")) {
    c.type = FieldType::ftLargeint;
  } else if (has("smallint") || has("tinyint") || has("int2")) {
    c.type = FieldType::ftSmallint;
  } else if (has("int")) {
    c.type = FieldType::ftInteger;
  } else if (has("timestamp") || has("datetime")) {
    c.type = FieldType::ftDateTime;
  } else if (has("date")) {
    c.type = FieldType::ftDate;
  } else if (has("time")) {
    c.type = FieldType::ftTime;
  } else if (has("char") || has("clob") || has("text")) {
    c.type = a > 0 ? FieldType::ftString : FieldType::ftMemo;
    c.size = a;
    c.fixedChar = d.rfind("char", 0) == 0 || d.rfind("nchar", 0) == 0;
  } else if (has("blob") || has("binary")) {
    c.type = FieldType::ftBlob;
  } else if (has("real") || has("floa") || has("doub")) {
    c.type = FieldType::ftFloat;
  } else if (has("money") || has("currency")) {
    c.type = FieldType::ftCurrency;
    c.scale = 4;
  } else if (has("num") || has("dec")) {
    c.precision = a > 0 ? a : 18;
    c.scale = b;
    c.size = b;
    c.type = FixedPointType(c.precision, c.scale);
  } else {
    c.type = FieldType::ftString;
  }
}

Value ReadColumn(sqlite3_stmt* st, int i, ColumnInfo& c) {
  const int storage = Lite().sqlite3_column_type(st, i);
  if (storage == SQLITE_NULL) return {};
  if (c.type == FieldType::ftUnknown) {
    // An expression: its first value decides.
    switch (storage) {
      case SQLITE_INTEGER:
        c.type = FieldType::ftLargeint;
        break;
      case SQLITE_FLOAT:
        c.type = FieldType::ftFloat;
        break;
      case SQLITE_BLOB:
        c.type = FieldType::ftBlob;
        break;
      default:
        c.type = FieldType::ftMemo;
        break;
    }
  }
  Value raw;
  switch (storage) {
    case SQLITE_INTEGER:
      raw = static_cast<std::int64_t>(Lite().sqlite3_column_int64(st, i));
      break;
    case SQLITE_FLOAT:
      raw = Lite().sqlite3_column_double(st, i);
      break;
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(Lite().sqlite3_column_blob(st, i));
      raw = Bytes(p, p + Lite().sqlite3_column_bytes(st, i));
      break;
    }
    default: {
      const auto* p = reinterpret_cast<const char*>(Lite().sqlite3_column_text(st, i));
      raw = std::string(p, static_cast<std::size_t>(Lite().sqlite3_column_bytes(st, i)));
      break;
    }
  }
  // A value of another class than the column's (text in an integer column,
  // say) stays as it was stored rather than failing the whole result.
  try {
    if (c.type == FieldType::ftString && c.fixedChar && std::holds_alternative<std::string>(raw)) {
      std::string s = std::get<std::string>(raw);
      TrimTrailingBlanks(s);
      return s;
    }
    if (c.type == FieldType::ftDateTime || c.type == FieldType::ftDate ||
        c.type == FieldType::ftTime) {
      if (std::holds_alternative<std::string>(raw)) {
        if (auto t = DateTime::Parse(std::get<std::string>(raw))) {
          return c.type == FieldType::ftTime ? t->TimePart() : *t;
        }
        return raw;
      }
    }
    return CoerceValue(raw, c.type, c.scale);
  } catch (const DatabaseError&) {
    return raw;
  }
}

class SqliteDriver final : public Driver {
 public:
  ~SqliteDriver() override { Close(); }

  void Open(const ConnectionConfig& cfg) override {
    Close();
    if (cfg.database.empty()) throw DatabaseError("no SQLite database file given");
    sqlite3* db = nullptr;
    // A connection serves one thread at a time, as on the other kinds, so
    // SQLite need not lock around every call (a fifth of a small query's time).
    const int rc = Lite().sqlite3_open_v2(
        cfg.database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
      std::string message = db ? Lite().sqlite3_errmsg(db) : Lite().sqlite3_errstr(rc);
      Lite().sqlite3_close(db);
      throw DatabaseError(message + ": " + cfg.database, {}, rc);
    }
    db_ = db;
    Lite().sqlite3_busy_timeout(db_, 10000);
    Lite().sqlite3_extended_result_codes(db_, 1);
    Simple("pragma foreign_keys = on");
    // Temporary tables (a window function's rows, a subquery's) in memory:
    // each one kept in a temporary file's pager costs its own allocation
    // and release, a millisecond of system time per query on a busy server.
    Simple("pragma temp_store = memory");
  }

  void Close() noexcept override {
    if (db_) Lite().sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  bool IsOpen() const override { return db_ != nullptr; }
  bool Alive() override { return db_ != nullptr; }

  void Begin() override { Simple("begin"); }
  void Commit() override { Simple("commit"); }
  void Rollback() override { Simple("rollback"); }

  Result Execute(const ParsedSql& sql, const std::vector<Value>& params) override {
    StmtPtr st = PrepareText(sql);
    if (!st) return Result{};  // only blanks or comments
    return Run(st.get(), sql, params);
  }

  std::unique_ptr<PreparedStatement> Prepare(const ParsedSql& sql) override;

  void Stream(const ParsedSql& sql, const std::vector<Value>& params, RowSink& sink) override {
    StmtPtr st = PrepareText(sql);
    if (!st) return;
    if (Lite().sqlite3_column_count(st.get()) == 0) {
      Run(st.get(), sql, params);
      return;
    }
    // An expression's type comes from its first value, so the columns go
    // out with the first row.
    bool announced = false;
    const std::vector<ColumnInfo> columns =
        Step(st.get(), sql, params, [&](std::vector<ColumnInfo>& cols, std::vector<Value> row) {
          if (!announced) sink.Columns(Settled(cols));
          announced = true;
          sink.Row(std::move(row));
        });
    if (!announced) sink.Columns(Settled(columns));
  }

  Result Run(sqlite3_stmt* st, const ParsedSql& sql, const std::vector<Value>& params) {
    Result out;
    out.columns = Step(st, sql, params, [&](std::vector<ColumnInfo>&, std::vector<Value> row) {
      out.rows.push_back(std::move(row));
    });
    out.columns = Settled(std::move(out.columns));
    if (out.columns.empty() || !Lite().sqlite3_stmt_readonly(st)) {
      out.rowsAffected = Lite().sqlite3_changes(db_);
      const std::string first = FirstKeyword(sql.text);
      if (first == "insert" || first == "replace")
        out.insertId = Lite().sqlite3_last_insert_rowid(db_);
    }
    return out;
  }

  StmtPtr PrepareText(const ParsedSql& sql) {
    if (!db_) throw DatabaseError("connection is closed");
    const std::string text = RewriteParams(sql, false);
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (Lite().sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &raw, &tail) !=
        SQLITE_OK) {
      throw Error();
    }
    return StmtPtr(raw);
  }

 private:
  DatabaseError Error() {
    return DatabaseError(Lite().sqlite3_errmsg(db_), {}, Lite().sqlite3_extended_errcode(db_));
  }

  void Simple(const char* sql) {
    if (!db_) throw DatabaseError("connection is closed");
    char* err = nullptr;
    if (Lite().sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string message = err ? err : Lite().sqlite3_errmsg(db_);
      Lite().sqlite3_free(err);
      throw DatabaseError(message);
    }
  }

  void Bind(sqlite3_stmt* st, int i, const Value& v) {
    int rc = SQLITE_OK;
    if (IsNull(v)) {
      rc = Lite().sqlite3_bind_null(st, i);
    } else if (auto* b = std::get_if<bool>(&v)) {
      rc = Lite().sqlite3_bind_int64(st, i, *b ? 1 : 0);
    } else if (auto* x = std::get_if<std::int64_t>(&v)) {
      rc = Lite().sqlite3_bind_int64(st, i, *x);
    } else if (auto* d = std::get_if<double>(&v)) {
      rc = Lite().sqlite3_bind_double(st, i, *d);
    } else if (auto* dec = std::get_if<Decimal>(&v)) {
      // NUMERIC affinity stores it as a number; the exact digits go as text
      // so that a value with no double form is not rounded on the way.
      const std::string s = dec->ToString();
      rc = Lite().sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else if (auto* s = std::get_if<std::string>(&v)) {
      rc =
          Lite().sqlite3_bind_text(st, i, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else if (auto* t = std::get_if<DateTime>(&v)) {
      const std::string s = DateTimeParamText(*t);
      rc = Lite().sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else if (auto* bytes = std::get_if<Bytes>(&v)) {
      rc = Lite().sqlite3_bind_blob(st, i, bytes->data(), static_cast<int>(bytes->size()),
                                    SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw Error();
  }

  // Binds the values and steps through the rows, handing each to onRow with
  // the columns as its values have typed them so far; returns the columns.
  // The statement is left reset (a statement left mid-way would hold its
  // read lock).
  template <class OnRow>
  std::vector<ColumnInfo> Step(sqlite3_stmt* st, const ParsedSql& sql,
                               const std::vector<Value>& params, OnRow&& onRow) {
    struct ResetAfter {
      sqlite3_stmt* st;
      ~ResetAfter() {
        Lite().sqlite3_reset(st);
        Lite().sqlite3_clear_bindings(st);
      }
    } resetAfter{st};
    const std::vector<const Value*> values = ValuesByOccurrence(sql, params);
    if (Lite().sqlite3_bind_parameter_count(st) != static_cast<int>(values.size())) {
      throw DatabaseError("the statement has " +
                          std::to_string(Lite().sqlite3_bind_parameter_count(st)) +
                          " parameters where " + std::to_string(values.size()) + " were found");
    }
    for (std::size_t i = 0; i < values.size(); ++i) Bind(st, static_cast<int>(i) + 1, *values[i]);

    std::vector<ColumnInfo> columns;
    const int n = Lite().sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
      ColumnInfo c;
      c.name = Lite().sqlite3_column_name(st, i);
      TypeFromDecl(Lite().sqlite3_column_decltype(st, i), c);
      const char* table = Lite().sqlite3_column_table_name(st, i);
      const char* origin = Lite().sqlite3_column_origin_name(st, i);
      if (table && origin) {
        c.originTable = table;
        c.originColumn = origin;
      }
      columns.push_back(std::move(c));
    }
    for (;;) {
      const int rc = Lite().sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) throw Error();
      std::vector<Value> row;
      row.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i)
        row.push_back(ReadColumn(st, i, columns[static_cast<std::size_t>(i)]));
      onRow(columns, std::move(row));
    }
    return columns;
  }

  // An expression whose values were all null is text.
  static std::vector<ColumnInfo> Settled(std::vector<ColumnInfo> columns) {
    for (auto& c : columns) {
      if (c.type == FieldType::ftUnknown) c.type = FieldType::ftMemo;
    }
    return columns;
  }

  sqlite3* db_ = nullptr;
};

// A statement the driver keeps for a dataset. The connection closes with
// sqlite3_close_v2, so finalizing after the link is gone is still safe;
// Connection never runs a statement of a link that is gone.
class SqlitePrepared final : public PreparedStatement {
 public:
  SqlitePrepared(SqliteDriver& driver, ParsedSql sql, StmtPtr st)
      : driver_(driver), sql_(std::move(sql)), st_(std::move(st)) {}
  Result Execute(const std::vector<Value>& params) override {
    if (!st_) return Result{};  // only blanks or comments
    return driver_.Run(st_.get(), sql_, params);
  }

 private:
  SqliteDriver& driver_;
  ParsedSql sql_;
  StmtPtr st_;
};

std::unique_ptr<PreparedStatement> SqliteDriver::Prepare(const ParsedSql& sql) {
  StmtPtr st = PrepareText(sql);
  return std::make_unique<SqlitePrepared>(*this, sql, std::move(st));
}

}  // namespace

std::unique_ptr<Driver> MakeSqliteDriver() {
  return std::make_unique<SqliteDriver>();
}

}  // namespace data
