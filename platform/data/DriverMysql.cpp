// MySQL and MariaDB through libmariadb. A statement with parameters runs as a
// server-side prepared statement with bound values; one without runs as plain
// text (some statements, KILL among them, cannot be prepared). Both read every
// column as text or bytes and convert by column type, so decimals keep every
// digit.
//
// The connection asks for CLIENT_FOUND_ROWS: an UPDATE then counts the rows it
// matched, not only those it changed, so that writing a row with its own
// values is not taken for a row that vanished.
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <cstring>
#include <mutex>

#include "platform/data/ClientLibrary.h"
#include "platform/data/Driver.h"

namespace data {

namespace {

// libmariadb's functions, resolved when the first MariaDB database is opened.
struct Libmariadb {
  // Declared first, so by C++ member order it is constructed before every function member below
  // that names it.
  ClientLibrary library{"MariaDB", OV_LIBMARIADB};
  OV_CLIENT_FUNCTION(library, mariadb_get_charset_by_nr);
  OV_CLIENT_FUNCTION(library, mysql_affected_rows);
  OV_CLIENT_FUNCTION(library, mysql_close);
  OV_CLIENT_FUNCTION(library, mysql_errno);
  OV_CLIENT_FUNCTION(library, mysql_error);
  OV_CLIENT_FUNCTION(library, mysql_fetch_fields);
  OV_CLIENT_FUNCTION(library, mysql_fetch_lengths);
  OV_CLIENT_FUNCTION(library, mysql_fetch_row);
  OV_CLIENT_FUNCTION(library, mysql_field_count);
  OV_CLIENT_FUNCTION(library, mysql_free_result);
  OV_CLIENT_FUNCTION(library, mysql_init);
  OV_CLIENT_FUNCTION(library, mysql_insert_id);
  OV_CLIENT_FUNCTION(library, mysql_num_fields);
  OV_CLIENT_FUNCTION(library, mysql_options);
  OV_CLIENT_FUNCTION(library, mysql_ping);
  OV_CLIENT_FUNCTION(library, mysql_query);
  OV_CLIENT_FUNCTION(library, mysql_real_connect);
  OV_CLIENT_FUNCTION(library, mysql_real_query);
  OV_CLIENT_FUNCTION(library, mysql_server_init);
  OV_CLIENT_FUNCTION(library, mysql_sqlstate);
  OV_CLIENT_FUNCTION(library, mysql_stmt_affected_rows);
  OV_CLIENT_FUNCTION(library, mysql_stmt_attr_set);
  OV_CLIENT_FUNCTION(library, mysql_stmt_bind_param);
  OV_CLIENT_FUNCTION(library, mysql_stmt_bind_result);
  OV_CLIENT_FUNCTION(library, mysql_stmt_close);
  OV_CLIENT_FUNCTION(library, mysql_stmt_errno);
  OV_CLIENT_FUNCTION(library, mysql_stmt_error);
  OV_CLIENT_FUNCTION(library, mysql_stmt_execute);
  OV_CLIENT_FUNCTION(library, mysql_stmt_fetch);
  OV_CLIENT_FUNCTION(library, mysql_stmt_fetch_column);
  OV_CLIENT_FUNCTION(library, mysql_stmt_init);
  OV_CLIENT_FUNCTION(library, mysql_stmt_insert_id);
  OV_CLIENT_FUNCTION(library, mysql_stmt_param_count);
  OV_CLIENT_FUNCTION(library, mysql_stmt_prepare);
  OV_CLIENT_FUNCTION(library, mysql_stmt_result_metadata);
  OV_CLIENT_FUNCTION(library, mysql_stmt_sqlstate);
  OV_CLIENT_FUNCTION(library, mysql_stmt_store_result);
  OV_CLIENT_FUNCTION(library, mysql_store_result);
  OV_CLIENT_FUNCTION(library, mysql_use_result);
};

// Function-local static: it is built once, on the first call, and C++ makes that first
// construction thread-safe. Every caller then shares the same resolved functions.
const Libmariadb& Maria() {
  static const Libmariadb functions;
  return functions;
}

// True for error numbers that mean the connection itself is gone rather than the statement
// failing. The result is passed as the last argument of DatabaseError, the same place where a
// closed connection passes true.
bool IsLostErrno(unsigned int e) {
  return e == CR_SERVER_GONE_ERROR || e == CR_SERVER_LOST || e == CR_CONNECTION_ERROR ||
         e == CR_CONN_HOST_ERROR || e == 1927 /* ER_CONNECTION_KILLED */ ||
         e == 4031 /* client interaction timeout */ || e == 2055 /* lost at reading */;
}

// Bytes per character of a character set, from its number (63 is binary).
unsigned CharBytes(unsigned nr) {
  // The binary set is answered without a lookup, so bytes and characters count the same.
  if (nr == 63) return 1;
  if (const MARIADB_CHARSET_INFO* cs = Maria().mariadb_get_charset_by_nr(nr)) {
    // A reported maximum of zero is taken as 1, so DescribeField never divides by zero.
    return cs->char_maxlen ? cs->char_maxlen : 1;
  }
  // An unknown set falls back to 4 bytes per character, the widest utf8mb4 character.
  return 4;
}

// Builds a column's description from the library's field metadata. The type is chosen by the field
// type and, for strings and blobs, by whether the character set is binary (63).
ColumnInfo DescribeField(const MYSQL_FIELD& f) {
  ColumnInfo c;
  c.name = f.name ? f.name : "";
  c.nullable = !(f.flags & NOT_NULL_FLAG);
  c.autoIncrement = f.flags & AUTO_INCREMENT_FLAG;
  // The origin is set only when both table and column names are non-empty. An expression column,
  // for example, keeps no origin.
  if (f.org_table && *f.org_table && f.org_name && *f.org_name) {
    c.originTable = f.org_table;
    c.originColumn = f.org_name;
  }
  const bool binary = f.charsetnr == 63;
  switch (f.type) {
    case MYSQL_TYPE_TINY:
      // A display length of 1 (TINYINT(1)) reads as boolean; any other TINYINT is a smallint.
      c.type = f.length == 1 ? FieldType::ftBoolean : FieldType::ftSmallint;
      break;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
      c.type = FieldType::ftSmallint;
      break;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
      c.type = FieldType::ftInteger;
      break;
    case MYSQL_TYPE_LONGLONG:
      c.type = FieldType::ftLargeint;
      break;
    case MYSQL_TYPE_BIT:
      // BIT(1) is boolean. Wider BIT columns are integers, which ReadText builds from raw bytes.
      c.type = f.length == 1 ? FieldType::ftBoolean : FieldType::ftLargeint;
      break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      c.type = FieldType::ftFloat;
      break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: {
      c.scale = static_cast<int>(f.decimals);
      const int signDigits = (f.flags & UNSIGNED_FLAG) ? 0 : 1;
      // The reported length counts the digits, a sign unless unsigned, and a point when there is a
      // scale. Signed DECIMAL(10,2) reports 12, so precision = 12 - 1 - 1 = 10. Unsigned
      // DECIMAL(5,0) reports 5, so precision = 5 - 0 - 0 = 5.
      c.precision = static_cast<int>(f.length) - signDigits - (c.scale > 0 ? 1 : 0);
      c.size = c.scale;
      c.type = FixedPointType(c.precision, c.scale);
      break;
    }
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      c.type = FieldType::ftDate;
      break;
    case MYSQL_TYPE_TIME:
      c.type = FieldType::ftTime;
      break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      c.type = FieldType::ftDateTime;
      break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      // A blob with a binary character set stays bytes; with a text character set it is memo text.
      c.type = binary ? FieldType::ftBlob : FieldType::ftMemo;
      break;
    case MYSQL_TYPE_JSON:
      c.type = FieldType::ftMemo;
      break;
    case MYSQL_TYPE_STRING:
      // Only a non-binary CHAR is fixed, which makes ReadText trim its trailing blanks. It then
      // shares the size computation below.
      c.fixedChar = !binary;
      [[fallthrough]];
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
      c.type = binary ? FieldType::ftBlob : FieldType::ftString;
      // The length is in bytes, so it is divided by bytes per character. VARCHAR(50) in utf8mb4
      // reports 200, giving a size of 50. A binary column divides by 1.
      c.size = static_cast<int>(f.length / CharBytes(f.charsetnr));
      break;
    default:
      c.type = binary ? FieldType::ftBlob : FieldType::ftString;
      break;
  }
  // Applied after the type is chosen, so only integer columns become ftAutoInc; an auto-increment
  // column of any other type keeps its type.
  if (c.autoIncrement && IsIntegerType(c.type)) c.type = FieldType::ftAutoInc;
  return c;
}

// Converts one non-null value, given as len bytes at s, to a Value by the column's type. The
// length is always used, so embedded zero bytes survive. Both RunText and RunPrepared read every
// column through here.
Value ReadText(const ColumnInfo& c, const char* s, unsigned long len) {
  const std::string_view text(s, len);
  switch (c.type) {
    case FieldType::ftBoolean:
      // "0"/"1" from TINYINT(1), a raw byte from BIT(1).
      return !text.empty() && text != "0" && text[0] != '\0';
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftLargeint:
    case FieldType::ftAutoInc: {
      // Text that starts with neither a digit nor '-' is taken as BIT bytes. For bytes 0x01 0x02:
      // v = 1, then (1 << 8) | 2 = 258.
      if (!text.empty() && (text[0] < '0' || text[0] > '9') && text[0] != '-') {
        // BIT(n) comes as raw bytes, big-endian.
        std::int64_t v = 0;
        for (unsigned char ch : text) v = (v << 8) | ch;
        return v;
      }
      return ValueToInt(std::string(text));
    }
    case FieldType::ftFloat:
      return ValueToDouble(std::string(text));
    case FieldType::ftBCD:
    case FieldType::ftFMTBcd: {
      // Decimal parsing comes first so every digit is kept; only text it rejects falls back to a
      // double.
      if (auto d = Decimal::Parse(text)) return *d;
      return ValueToDouble(std::string(text));
    }
    case FieldType::ftDate:
    case FieldType::ftTime:
    case FieldType::ftDateTime: {
      // "0000-00-00" is MySQL's zero date; it reads as null.
      if (text.rfind("0000-00-00", 0) == 0) return {};
      if (auto t = DateTime::Parse(text)) return *t;
      // Date text that does not parse is kept as the string itself.
      return std::string(text);
    }
    case FieldType::ftBlob:
      return Bytes(s, s + len);
    default: {
      std::string v(text);
      // CHAR values come padded with blanks; the padding is removed here.
      if (c.fixedChar) TrimTrailingBlanks(v);
      return v;
    }
  }
}

class MysqlDriver final : public Driver {
 public:
  MysqlDriver() {
    // The library's global set-up must run once before any thread uses it.
    static std::once_flag once;
    // The flag is shared by all driver instances, so later constructors skip the set-up even on
    // other threads.
    std::call_once(once, [] { Maria().mysql_server_init(0, nullptr, nullptr); });
  }
  ~MysqlDriver() override { Close(); }

  // Opening replaces any current connection. Options are set between mysql_init and
  // mysql_real_connect because they take effect when connecting.
  void Open(const ConnectionConfig& cfg) override {
    Close();
    conn_ = Maria().mysql_init(nullptr);
    if (!conn_) throw DatabaseError("out of memory");
    // The connect timeout, in seconds.
    const unsigned timeout = 15;
    Maria().mysql_options(conn_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    Maria().mysql_options(conn_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // TCP is forced only when both a server and a positive port are given; otherwise the library
    // picks the protocol.
    if (!cfg.server.empty() && cfg.port > 0) {
      const unsigned protocol = MYSQL_PROTOCOL_TCP;
      Maria().mysql_options(conn_, MYSQL_OPT_PROTOCOL, &protocol);
    }
    const my_bool reconnect = 0;  // reconnecting is Connection's job
    Maria().mysql_options(conn_, MYSQL_OPT_RECONNECT, &reconnect);
    // An empty server passes null and a non-positive port passes 0, leaving both to the library's
    // defaults.
    if (!Maria().mysql_real_connect(conn_, cfg.server.empty() ? nullptr : cfg.server.c_str(),
                                    cfg.user.c_str(), cfg.password.c_str(), cfg.database.c_str(),
                                    static_cast<unsigned>(cfg.port > 0 ? cfg.port : 0), nullptr,
                                    CLIENT_FOUND_ROWS)) {
      // The server's message names the user, never the password.
      DatabaseError e = Error();
      // Error() reads from conn_, so it is built before Close frees the handle. Closing keeps a
      // failed Open from leaving IsOpen true.
      Close();
      throw e;
    }
  }

  void Close() noexcept override {
    // conn_ is cleared after closing, so a second Close, or the destructor after Close, does
    // nothing.
    if (conn_) Maria().mysql_close(conn_);
    conn_ = nullptr;
  }

  bool IsOpen() const override { return conn_ != nullptr; }

  // With reconnect turned off in Open, a failed ping only reports false; it does not reconnect.
  bool Alive() override { return conn_ && Maria().mysql_ping(conn_) == 0; }

  // Transaction control runs as plain text on the same connection as the statements.
  void Begin() override { Simple("start transaction"); }
  void Commit() override { Simple("commit"); }
  void Rollback() override { Simple("rollback"); }

  // Without parameter occurrences the text runs unprepared. Otherwise RunPrepared receives one
  // value per occurrence and checks their count against the placeholders the server counted.
  Result Execute(const ParsedSql& sql, const std::vector<Value>& params) override {
    if (!conn_) throw DatabaseError("connection is closed", {}, 0, true);
    if (sql.occurrences.empty()) return RunText(sql.text, nullptr);
    return RunPrepared(RewriteParams(sql, false), ValuesByOccurrence(sql, params), nullptr);
  }

  // Unbuffered: the library reads each row from the server as it is taken.
  void Stream(const ParsedSql& sql, const std::vector<Value>& params, RowSink& sink) override {
    // The Result is discarded here: the columns and rows reach the sink instead.
    if (!conn_) throw DatabaseError("connection is closed", {}, 0, true);
    if (sql.occurrences.empty()) {
      RunText(sql.text, &sink);
    } else {
      RunPrepared(RewriteParams(sql, false), ValuesByOccurrence(sql, params), &sink);
    }
  }

 private:
  DatabaseError Error() {
    const unsigned e = Maria().mysql_errno(conn_);
    return DatabaseError(Maria().mysql_error(conn_), Maria().mysql_sqlstate(conn_),
                         static_cast<long>(e), IsLostErrno(e));
  }

  // Prepared statement failures are recorded on the statement handle, not the connection, so they
  // are read from there.
  DatabaseError StmtError(MYSQL_STMT* st) {
    const unsigned e = Maria().mysql_stmt_errno(st);
    return DatabaseError(Maria().mysql_stmt_error(st), Maria().mysql_stmt_sqlstate(st),
                         static_cast<long>(e), IsLostErrno(e));
  }

  void Simple(const char* sql) {
    if (!conn_) throw DatabaseError("connection is closed", {}, 0, true);
    if (Maria().mysql_query(conn_, sql) != 0) throw Error();
  }

  // The statement's answer; with stream, its rows go there instead, one by
  // one as they are read.
  Result RunText(const std::string& sql, RowSink* stream) {
    // The explicit length is passed, so the text is not cut at a zero byte.
    if (Maria().mysql_real_query(conn_, sql.data(), sql.size()) != 0) throw Error();
    Result out;
    // use_result leaves rows on the server until fetched one by one. store_result reads them all
    // into memory first.
    MYSQL_RES* res = stream ? Maria().mysql_use_result(conn_) : Maria().mysql_store_result(conn_);
    if (!res) {
      // No result with a non-zero field count means rows were due but could not be read. A zero
      // count means a statement without rows, such as an INSERT.
      if (Maria().mysql_field_count(conn_) != 0) throw Error();
      out.rowsAffected = static_cast<std::int64_t>(Maria().mysql_affected_rows(conn_));
      const auto id = Maria().mysql_insert_id(conn_);
      // insertId stays unset when the statement produced no generated id.
      if (id != 0) out.insertId = static_cast<std::int64_t>(id);
      return out;
    }
    // The result is freed on every exit, including a throw from ReadText or from the sink.
    std::unique_ptr<MYSQL_RES, decltype(Libmariadb::mysql_free_result)> guard(
        res, Maria().mysql_free_result);
    const unsigned n = Maria().mysql_num_fields(res);
    const MYSQL_FIELD* fields = Maria().mysql_fetch_fields(res);
    for (unsigned i = 0; i < n; ++i) out.columns.push_back(DescribeField(fields[i]));
    // Without a stream, rows go to whole, built over out, which is then returned.
    ResultRows whole(out);
    RowSink& sink = stream ? *stream : whole;
    // A stream receives the column list before any row.
    if (stream) stream->Columns(out.columns);
    while (MYSQL_ROW row = Maria().mysql_fetch_row(res)) {
      const unsigned long* lengths = Maria().mysql_fetch_lengths(res);
      std::vector<Value> values;
      values.reserve(n);
      for (unsigned i = 0; i < n; ++i) {
        // A null pointer is SQL NULL. An empty string has a pointer and a length of 0.
        if (!row[i]) {
          values.emplace_back();
        } else {
          values.push_back(ReadText(out.columns[i], row[i], lengths[i]));
        }
      }
      sink.Row(std::move(values));
    }
    // fetch_row returns null both at the end and on failure; only errno tells them apart, for
    // example when a stream loses the server midway.
    if (Maria().mysql_errno(conn_) != 0) throw Error();
    return out;
  }

  Result RunPrepared(const std::string& sql, const std::vector<const Value*>& params,
                     RowSink* stream) {
    // The statement handle is closed on every exit.
    std::unique_ptr<MYSQL_STMT, decltype(Libmariadb::mysql_stmt_close)> st(
        Maria().mysql_stmt_init(conn_), Maria().mysql_stmt_close);
    if (!st) throw Error();
    if (Maria().mysql_stmt_prepare(st.get(), sql.data(), sql.size()) != 0)
      throw StmtError(st.get());
    if (Maria().mysql_stmt_param_count(st.get()) != params.size()) {
      throw DatabaseError("the statement has " +
                          std::to_string(Maria().mysql_stmt_param_count(st.get())) +
                          " parameters where " + std::to_string(params.size()) + " were found");
    }
    // Bound values: text for everything but integers, floats and bytes.
    std::vector<MYSQL_BIND> binds(params.size());
    // Storage for bound values is sized once, before any bind points into it, so no reallocation
    // moves an address the library holds.
    std::vector<std::string> texts(params.size());
    std::vector<std::int64_t> ints(params.size());
    std::vector<double> doubles(params.size());
    std::vector<unsigned long> lengths(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      MYSQL_BIND& b = binds[i];
      // Zeroing leaves every field not set below at 0 or null.
      std::memset(&b, 0, sizeof b);
      const Value& v = *params[i];
      if (IsNull(v)) {
        b.buffer_type = MYSQL_TYPE_NULL;
      } else if (auto* x = std::get_if<std::int64_t>(&v)) {
        ints[i] = *x;
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &ints[i];
      } else if (auto* x = std::get_if<bool>(&v)) {
        ints[i] = *x ? 1 : 0;
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &ints[i];
      } else if (auto* x = std::get_if<double>(&v)) {
        doubles[i] = *x;
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &doubles[i];
      } else {
        if (auto* bytes = std::get_if<Bytes>(&v)) {
          texts[i].assign(bytes->begin(), bytes->end());
          b.buffer_type = MYSQL_TYPE_BLOB;
        } else if (auto* t = std::get_if<DateTime>(&v)) {
          texts[i] = DateTimeParamText(*t);
          b.buffer_type = MYSQL_TYPE_STRING;
        } else {
          texts[i] = ValueToString(v);
          // A Decimal goes as NEWDECIMAL text, so the server receives every digit.
          b.buffer_type =
              std::holds_alternative<Decimal>(v) ? MYSQL_TYPE_NEWDECIMAL : MYSQL_TYPE_STRING;
        }
        lengths[i] = texts[i].size();
        b.buffer = texts[i].data();
        b.buffer_length = texts[i].size();
        b.length = &lengths[i];
      }
    }
    // With no parameters, nothing is bound.
    if (!binds.empty() && Maria().mysql_stmt_bind_param(st.get(), binds.data()) != 0) {
      throw StmtError(st.get());
    }
    if (Maria().mysql_stmt_execute(st.get()) != 0) throw StmtError(st.get());

    Result out;
    // No metadata means the statement returns no rows, so only counts are read.
    MYSQL_RES* meta = Maria().mysql_stmt_result_metadata(st.get());
    if (!meta) {
      out.rowsAffected = static_cast<std::int64_t>(Maria().mysql_stmt_affected_rows(st.get()));
      const auto id = Maria().mysql_stmt_insert_id(st.get());
      if (id != 0) out.insertId = static_cast<std::int64_t>(id);
      return out;
    }
    std::unique_ptr<MYSQL_RES, decltype(Libmariadb::mysql_free_result)> metaGuard(
        meta, Maria().mysql_free_result);
    if (!stream) {
      // When storing, the library fills in each field's longest value, which sizes the buffers
      // below. A stream gets no maximum, so its buffers keep the minimum size.
      const my_bool updateMax = 1;
      Maria().mysql_stmt_attr_set(st.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &updateMax);
      if (Maria().mysql_stmt_store_result(st.get()) != 0) throw StmtError(st.get());
    }
    const unsigned n = Maria().mysql_num_fields(meta);
    const MYSQL_FIELD* fields = Maria().mysql_fetch_fields(meta);
    // Every column arrives as text (the library converts numbers and dates)
    // or as bytes, in a buffer as long as its longest value (when the result
    // is stored; a longer value is fetched on its own).
    std::vector<MYSQL_BIND> res(n);
    std::vector<std::vector<char>> buffers(n);
    std::vector<unsigned long> resLengths(n);
    std::vector<my_bool> nulls(n);
    for (unsigned i = 0; i < n; ++i) {
      out.columns.push_back(DescribeField(fields[i]));
      std::memset(&res[i], 0, sizeof res[i]);
      const bool bytes = out.columns[i].type == FieldType::ftBlob;
      // At least 64 bytes plus one. A longest value of 10 gives 65 bytes; one of 200 gives 201.
      buffers[i].resize(std::max<unsigned long>(fields[i].max_length, 64) + 1);
      res[i].buffer_type = bytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
      res[i].buffer = buffers[i].data();
      res[i].buffer_length = buffers[i].size();
      res[i].length = &resLengths[i];
      res[i].is_null = &nulls[i];
    }
    // Result buffers are bound once, before the first fetch, and reused for every row.
    if (Maria().mysql_stmt_bind_result(st.get(), res.data()) != 0) throw StmtError(st.get());
    ResultRows whole(out);
    RowSink& sink = stream ? *stream : whole;
    if (stream) stream->Columns(out.columns);
    for (;;) {
      const int rc = Maria().mysql_stmt_fetch(st.get());
      if (rc == MYSQL_NO_DATA) break;
      // Only 1 is an error. Truncation returns another code and is handled per column by comparing
      // lengths.
      if (rc == 1) throw StmtError(st.get());
      std::vector<Value> values;
      values.reserve(n);
      for (unsigned i = 0; i < n; ++i) {
        if (nulls[i]) {
          values.emplace_back();
          continue;
        }
        // The length reports the value's full size even when the buffer held only part of it.
        if (resLengths[i] > buffers[i].size()) {
          // Longer than the longest the server announced: fetch it whole.
          std::vector<char> whole(resLengths[i]);
          MYSQL_BIND one;
          std::memset(&one, 0, sizeof one);
          one.buffer_type = res[i].buffer_type;
          one.buffer = whole.data();
          one.buffer_length = whole.size();
          // Offset 0 fetches the column again from its start into a buffer exactly its length.
          if (Maria().mysql_stmt_fetch_column(st.get(), &one, i, 0) != 0) throw StmtError(st.get());
          values.push_back(ReadText(out.columns[i], whole.data(), resLengths[i]));
        } else {
          values.push_back(ReadText(out.columns[i], buffers[i].data(), resLengths[i]));
        }
      }
      sink.Row(std::move(values));
    }
    // When streaming, out carries only the columns; the rows went to the sink.
    return out;
  }

  // Null whenever no connection is open.
  MYSQL* conn_ = nullptr;
};

}  // namespace

// The driver comes back unopened; Open must be called before Execute or Stream.
std::unique_ptr<Driver> MakeMysqlDriver() {
  return std::make_unique<MysqlDriver>();
}

}  // namespace data
