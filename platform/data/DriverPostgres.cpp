// PostgreSQL through libpq. Statements go with PQexecParams, parameters as
// $n; numbers, Booleans and bytes carry their type, text and dates go untyped
// so that the server reads them as the column they meet. Results come back
// as text and are read by column type, so numeric values keep every digit.
// The table and column of each result column come from PQftable/PQftablecol,
// named through a catalogue query the link asks once per table and keeps
// until a statement of this process changes a schema.
#include <libpq-fe.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "platform/data/ClientLibrary.h"
#include "platform/data/Driver.h"

namespace data {

namespace {

// libpq's functions, resolved when the first PostgreSQL database is opened.
struct Libpq {
  ClientLibrary library{"PostgreSQL", OV_LIBPQ};
  OV_CLIENT_FUNCTION(library, PQclear);
  OV_CLIENT_FUNCTION(library, PQcmdStatus);
  OV_CLIENT_FUNCTION(library, PQcmdTuples);
  OV_CLIENT_FUNCTION(library, PQconnectdbParams);
  OV_CLIENT_FUNCTION(library, PQerrorMessage);
  OV_CLIENT_FUNCTION(library, PQexec);
  OV_CLIENT_FUNCTION(library, PQexecParams);
  OV_CLIENT_FUNCTION(library, PQfinish);
  OV_CLIENT_FUNCTION(library, PQfmod);
  OV_CLIENT_FUNCTION(library, PQfname);
  OV_CLIENT_FUNCTION(library, PQfreemem);
  OV_CLIENT_FUNCTION(library, PQftable);
  OV_CLIENT_FUNCTION(library, PQftablecol);
  OV_CLIENT_FUNCTION(library, PQftype);
  OV_CLIENT_FUNCTION(library, PQgetResult);
  OV_CLIENT_FUNCTION(library, PQgetisnull);
  OV_CLIENT_FUNCTION(library, PQgetlength);
  OV_CLIENT_FUNCTION(library, PQgetvalue);
  OV_CLIENT_FUNCTION(library, PQnfields);
  OV_CLIENT_FUNCTION(library, PQntuples);
  OV_CLIENT_FUNCTION(library, PQresultErrorField);
  OV_CLIENT_FUNCTION(library, PQresultErrorMessage);
  OV_CLIENT_FUNCTION(library, PQresultStatus);
  OV_CLIENT_FUNCTION(library, PQsendQueryParams);
  OV_CLIENT_FUNCTION(library, PQsetNoticeProcessor);
  OV_CLIENT_FUNCTION(library, PQsetSingleRowMode);
  OV_CLIENT_FUNCTION(library, PQstatus);
  OV_CLIENT_FUNCTION(library, PQunescapeBytea);
};

const Libpq& Pq() {
  static const Libpq functions;
  return functions;
}

// Type OIDs of the built-in types (pg_type.h).
enum : Oid {
  kBool = 16,
  kBytea = 17,
  kChar = 18,
  kName = 19,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kText = 25,
  kOid = 26,
  kJson = 114,
  kFloat4 = 700,
  kFloat8 = 701,
  kMoney = 790,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestamptz = 1184,
  kTimetz = 1266,
  kNumeric = 1700,
  kUuid = 2950,
  kJsonb = 3802,
};

// The server's word for a statement that may have renamed a table or a
// column (its command status), whatever the statement's text looked like.
bool ChangesSchema(const char* commandStatus) {
  if (!commandStatus) return false;
  for (const char* verb : {"ALTER", "DROP", "CREATE", "DO", "CALL"})
    if (std::strncmp(commandStatus, verb, std::strlen(verb)) == 0) return true;
  return false;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { Pq().PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

std::string Trimmed(const char* s) {
  std::string out = s ? s : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Bytes DecodeBytea(const char* s, int len) {
  Bytes out;
  if (len >= 2 && s[0] == '\\' && s[1] == 'x') {
    out.reserve(static_cast<std::size_t>(len - 2) / 2);
    for (int i = 2; i + 1 < len; i += 2) {
      out.push_back(static_cast<std::uint8_t>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1])));
    }
    return out;
  }
  // The old escape format, should the server be configured for it.
  std::size_t n = 0;
  unsigned char* raw = Pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
  if (raw) {
    out.assign(raw, raw + n);
    Pq().PQfreemem(raw);
  }
  return out;
}

// Parameter values as libpq takes them: numbers, Booleans and bytes typed,
// text and dates untyped so that the server reads them as the column they
// meet.
struct Params {
  explicit Params(const std::vector<Value>& params)
      : storage(params.size()),
        values(params.size()),
        lengths(params.size()),
        formats(params.size()),
        types(params.size()) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      const Value& v = params[i];
      if (IsNull(v)) {
        values[i] = nullptr;
        continue;
      }
      if (auto* b = std::get_if<Bytes>(&v)) {
        storage[i].assign(b->begin(), b->end());
        types[i] = kBytea;
        formats[i] = 1;
      } else if (auto* t = std::get_if<DateTime>(&v)) {
        storage[i] = DateTimeParamText(*t);
      } else {
        storage[i] = ValueToString(v);
        if (std::holds_alternative<bool>(v)) {
          storage[i] = std::get<bool>(v) ? "true" : "false";
          types[i] = kBool;
        } else if (auto* n = std::get_if<std::int64_t>(&v)) {
          // int4 when it fits: it widens to bigint where needed, while an
          // int8 would not match a function that takes an integer.
          types[i] = *n >= INT32_MIN && *n <= INT32_MAX ? kInt4 : kInt8;
        } else if (std::holds_alternative<double>(v)) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v));
          storage[i] = buf;
          types[i] = kFloat8;
        } else if (std::holds_alternative<Decimal>(v)) {
          types[i] = kNumeric;
        }
      }
      values[i] = storage[i].data();
      lengths[i] = static_cast<int>(storage[i].size());
    }
  }
  int count() const { return static_cast<int>(values.size()); }

  std::vector<std::string> storage;
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  std::vector<Oid> types;
};

class PostgresDriver final : public Driver {
 public:
  ~PostgresDriver() override { Close(); }

  void Open(const ConnectionConfig& cfg) override {
    Close();
    const std::string port = cfg.port > 0 ? std::to_string(cfg.port) : "";
    const char* keys[] = {
        "host", "port", "dbname", "user", "password", "client_encoding", "connect_timeout",
        nullptr};
    const char* values[] = {cfg.server.empty() ? nullptr : cfg.server.c_str(),
                            port.empty() ? nullptr : port.c_str(),
                            cfg.database.c_str(),
                            cfg.user.empty() ? nullptr : cfg.user.c_str(),
                            cfg.password.empty() ? nullptr : cfg.password.c_str(),
                            "UTF8",
                            "15",
                            nullptr};
    conn_ = Pq().PQconnectdbParams(keys, values, 0);
    if (!conn_ || Pq().PQstatus(conn_) != CONNECTION_OK) {
      // libpq's message names host, port, user and database, never the password.
      std::string message = conn_ ? Trimmed(Pq().PQerrorMessage(conn_)) : "out of memory";
      Close();
      throw DatabaseError(message, "08001");
    }
    Pq().PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
  }

  void Close() noexcept override {
    if (conn_) Pq().PQfinish(conn_);
    conn_ = nullptr;
  }

  bool IsOpen() const override { return conn_ != nullptr; }

  bool Alive() override {
    if (!conn_ || Pq().PQstatus(conn_) != CONNECTION_OK) return false;
    ResultPtr r(Pq().PQexec(conn_, "select 1"));
    return r && Pq().PQresultStatus(r.get()) == PGRES_TUPLES_OK;
  }

  void Begin() override { Simple("begin"); }
  void Commit() override { Simple("commit"); }
  void Rollback() override { Simple("rollback"); }

  Result Execute(const ParsedSql& sql, const std::vector<Value>& params) override {
    if (!conn_) throw DatabaseError("connection is closed", {}, 0, true);
    const std::string text = RewriteParams(sql, true);
    const Params p(params);
    ResultPtr r(Pq().PQexecParams(conn_, text.c_str(), p.count(), p.types.data(), p.values.data(),
                                  p.lengths.data(), p.formats.data(), 0));
    CheckResult(r.get());
    NoteCommand(r.get());
    Result out;
    if (Pq().PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
      std::vector<Oid> types;
      out.columns = Describe(r.get(), types);
      ResolveOrigins(r.get(), out.columns);
      const int nrows = Pq().PQntuples(r.get());
      out.rows.reserve(static_cast<std::size_t>(nrows));
      for (int i = 0; i < nrows; ++i) out.rows.push_back(ReadRow(r.get(), i, types, out.columns));
    }
    const char* affected = Pq().PQcmdTuples(r.get());
    out.rowsAffected = affected && *affected ? std::strtoll(affected, nullptr, 10) : 0;
    return out;
  }

  // Single-row mode: libpq hands over each row as it arrives instead of
  // gathering the whole result. The columns' tables are not looked up (that
  // would need a second statement while this one runs).
  void Stream(const ParsedSql& sql, const std::vector<Value>& params, RowSink& sink) override {
    if (!conn_) throw DatabaseError("connection is closed", {}, 0, true);
    const std::string text = RewriteParams(sql, true);
    const Params p(params);
    if (!Pq().PQsendQueryParams(conn_, text.c_str(), p.count(), p.types.data(), p.values.data(),
                                p.lengths.data(), p.formats.data(), 0)) {
      CheckResult(nullptr);
    }
    Pq().PQsetSingleRowMode(conn_);
    // Every result must be taken, also after a failure, before the link
    // serves another statement.
    struct Drain {
      PGconn* conn;
      ~Drain() {
        while (PGresult* rest = Pq().PQgetResult(conn)) Pq().PQclear(rest);
      }
    } drain{conn_};
    std::vector<Oid> types;
    std::vector<ColumnInfo> columns;
    bool described = false;
    while (PGresult* raw = Pq().PQgetResult(conn_)) {
      ResultPtr r(raw);
      const ExecStatusType status = Pq().PQresultStatus(r.get());
      if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
        CheckResult(r.get());
        NoteCommand(r.get());
        continue;  // a statement without rows
      }
      if (!described) {
        columns = Describe(r.get(), types);
        sink.Columns(columns);
        described = true;
      }
      for (int i = 0; i < Pq().PQntuples(r.get()); ++i)
        sink.Row(ReadRow(r.get(), i, types, columns));
    }
  }

 private:
  void Simple(const char* sql) {
    if (!conn_) throw DatabaseError("connection is closed", {}, 0, true);
    ResultPtr r(Pq().PQexec(conn_, sql));
    CheckResult(r.get());
  }

  // Connection counts it when the statement ends and again when its
  // transaction does, so that names another link read before the commit are
  // dropped too.
  void NoteCommand(PGresult* r) {
    if (ChangesSchema(Pq().PQcmdStatus(r))) NoteSchemaChange();
  }

  void CheckResult(PGresult* r) {
    const ExecStatusType s = r ? Pq().PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY) return;
    std::string message = r ? Trimmed(Pq().PQresultErrorMessage(r)) : "";
    if (message.empty()) message = Trimmed(Pq().PQerrorMessage(conn_));
    const char* state = r ? Pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state ? state : "";
    // Lost: libpq sees the socket gone, or the server said it is shutting the
    // session (57P01 admin shutdown and friends) or a connection error (08).
    const bool lost = Pq().PQstatus(conn_) == CONNECTION_BAD || sqlState.rfind("57P", 0) == 0 ||
                      sqlState.rfind("08", 0) == 0;
    throw DatabaseError(message, sqlState, 0, lost);
  }

  // The result's columns; types gets each column's type.
  static std::vector<ColumnInfo> Describe(PGresult* r, std::vector<Oid>& types) {
    const int ncols = Pq().PQnfields(r);
    types.assign(static_cast<std::size_t>(ncols), 0);
    std::vector<ColumnInfo> out;
    for (int c = 0; c < ncols; ++c) {
      ColumnInfo col;
      col.name = Pq().PQfname(r, c);
      const Oid t = Pq().PQftype(r, c);
      const int mod = Pq().PQfmod(r, c);
      types[static_cast<std::size_t>(c)] = t;
      switch (t) {
        case kBool:
          col.type = FieldType::ftBoolean;
          break;
        case kInt2:
          col.type = FieldType::ftSmallint;
          break;
        case kInt4:
        case kOid:
          col.type = FieldType::ftInteger;
          break;
        case kInt8:
          col.type = FieldType::ftLargeint;
          break;
        case kFloat4:
        case kFloat8:
          col.type = FieldType::ftFloat;
          break;
        case kMoney:
          col.type = FieldType::ftCurrency;
          col.scale = 2;
          break;
        case kNumeric:
          if (mod >= 4) {
            col.precision = ((mod - 4) >> 16) & 0xFFFF;
            col.scale = (mod - 4) & 0xFFFF;
          } else {
            col.precision = 38;
            col.scale = 18;  // unconstrained numeric: read at the widest scale
          }
          col.size = col.scale;
          col.type = FixedPointType(col.precision, col.scale);
          break;
        case kBpchar:
        case kChar:
          col.type = FieldType::ftString;
          col.fixedChar = true;
          col.size = mod >= 4 ? mod - 4 : 1;
          break;
        case kVarchar:
          col.type = FieldType::ftString;
          col.size = mod >= 4 ? mod - 4 : 0;
          if (col.size == 0) col.type = FieldType::ftMemo;
          break;
        case kName:
          col.type = FieldType::ftString;
          col.size = 63;
          break;
        case kUuid:
          col.type = FieldType::ftString;
          col.size = 36;
          break;
        case kText:
        case kJson:
        case kJsonb:
          col.type = FieldType::ftMemo;
          break;
        case kBytea:
          col.type = FieldType::ftBlob;
          break;
        case kDate:
          col.type = FieldType::ftDate;
          break;
        case kTime:
        case kTimetz:
          col.type = FieldType::ftTime;
          break;
        case kTimestamp:
        case kTimestamptz:
          col.type = FieldType::ftDateTime;
          break;
        default:
          col.type = FieldType::ftString;
          break;
      }
      out.push_back(std::move(col));
    }
    return out;
  }

  static std::vector<Value> ReadRow(PGresult* r, int i, const std::vector<Oid>& types,
                                    const std::vector<ColumnInfo>& columns) {
    const int ncols = Pq().PQnfields(r);
    std::vector<Value> row;
    row.reserve(static_cast<std::size_t>(ncols));
    for (int c = 0; c < ncols; ++c) {
      if (Pq().PQgetisnull(r, i, c)) {
        row.emplace_back();
        continue;
      }
      row.push_back(ReadValue(types[static_cast<std::size_t>(c)],
                              columns[static_cast<std::size_t>(c)], Pq().PQgetvalue(r, i, c),
                              Pq().PQgetlength(r, i, c)));
    }
    return row;
  }

  static Value ReadValue(Oid type, const ColumnInfo& col, const char* s, int len) {
    const std::string_view text(s, static_cast<std::size_t>(len));
    switch (col.type) {
      case FieldType::ftBoolean:
        return text == "t" || text == "true";
      case FieldType::ftSmallint:
      case FieldType::ftInteger:
      case FieldType::ftLargeint:
        return ValueToInt(std::string(text));
      case FieldType::ftFloat: {
        if (text == "NaN" || text == "Infinity" || text == "-Infinity") {
          return std::strtod(std::string(text).c_str(), nullptr);
        }
        return ValueToDouble(std::string(text));
      }
      case FieldType::ftCurrency: {
        // money prints with the currency symbol and separators of the lc_monetary.
        std::string digits;
        for (char c : text) {
          if ((c >= '0' && c <= '9') || c == '.' || c == '-') digits += c;
        }
        if (auto d = Decimal::Parse(digits)) return *d;
        return std::string(text);
      }
      case FieldType::ftBCD:
      case FieldType::ftFMTBcd: {
        if (auto d = Decimal::Parse(text)) return *d;
        // Wider than 18 digits: keep the value as near as a double holds it.
        return ValueToDouble(std::string(text));
      }
      case FieldType::ftDate:
      case FieldType::ftTime:
      case FieldType::ftDateTime: {
        if (auto t = DateTime::Parse(text)) {
          if (col.type == FieldType::ftTime) return t->TimePart();
          return *t;
        }
        return std::string(text);  // infinity and friends
      }
      case FieldType::ftBlob:
        return DecodeBytea(s, len);
      case FieldType::ftString: {
        std::string v(text);
        if (col.fixedChar) TrimTrailingBlanks(v);
        return v;
      }
      default:
        (void)type;
        return std::string(text);
    }
  }

  // Names the table and column of every result column that has one; only
  // tables the link has not named yet (or that gained columns) are asked for.
  void ResolveOrigins(PGresult* r, std::vector<ColumnInfo>& cols) {
    if (const std::uint64_t now = SchemaChangesRun(); now != namesSeen_) {
      names_.clear();
      namesSeen_ = now;
    }
    std::map<Oid, bool> missing;
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
      const Oid t = Pq().PQftable(r, c);
      if (t != InvalidOid && !names_.count({t, Pq().PQftablecol(r, c)})) missing[t] = true;
    }
    if (!missing.empty()) AskNames(missing);
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
      const auto it = names_.find({Pq().PQftable(r, c), Pq().PQftablecol(r, c)});
      if (it == names_.end()) continue;
      cols[static_cast<std::size_t>(c)].originTable = it->second.first;
      cols[static_cast<std::size_t>(c)].originColumn = it->second.second;
    }
  }

  void AskNames(const std::map<Oid, bool>& tables) {
    std::string list = "{";
    for (const auto& [oid, unused] : tables) {
      if (list.size() > 1) list += ",";
      list += std::to_string(oid);
    }
    list += "}";
    const char* values[] = {list.c_str()};
    ResultPtr q(
        Pq().PQexecParams(conn_,
                          "select c.oid, c.relname, a.attnum, a.attname from pg_catalog.pg_class c "
                          "join pg_catalog.pg_attribute a on a.attrelid = c.oid "
                          "where c.oid = any($1::oid[]) and a.attnum > 0",
                          1, nullptr, values, nullptr, nullptr, 0));
    if (!q || Pq().PQresultStatus(q.get()) != PGRES_TUPLES_OK) return;  // names stay unknown
    for (auto it = names_.begin(); it != names_.end();)
      it = tables.count(it->first.first) ? names_.erase(it) : std::next(it);
    for (int i = 0; i < Pq().PQntuples(q.get()); ++i) {
      const Oid oid = static_cast<Oid>(std::strtoul(Pq().PQgetvalue(q.get(), i, 0), nullptr, 10));
      const int attnum = std::atoi(Pq().PQgetvalue(q.get(), i, 2));
      names_[{oid, attnum}] = {Pq().PQgetvalue(q.get(), i, 1), Pq().PQgetvalue(q.get(), i, 3)};
    }
  }

  // (table, column number) -> (table name, column name), as far as asked.
  std::map<std::pair<Oid, int>, std::pair<std::string, std::string>> names_;
  std::uint64_t namesSeen_ = 0;
  PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<Driver> MakePostgresDriver() {
  return std::make_unique<PostgresDriver>();
}

}  // namespace data
