// Firebird through its C client API (libfbclient). Without a server name the
// database file is opened in this process by the embedded engine (the client
// library loads the Engine12 provider itself when the name has no host);
// with one, over TCP as "host/port:path".
//
// Firebird runs every statement inside a transaction. Outside an explicit
// transaction the driver starts one for the statement and commits it (or rolls
// it back when the statement fails), so that a connection behaves as the other
// kinds do in their autocommit mode. Transactions are read committed, record
// version, and wait at most kLockTimeout seconds for a locked row.
//
// Parameters are described by the server and then sent in the type of the
// value they carry; the engine converts. Text reaches a blob parameter as a
// blob. CHAR columns come back without their padding.
#include <ibase.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "platform/data/ClientLibrary.h"
#include "platform/data/Driver.h"

namespace data {

namespace {

// The Firebird client's functions, resolved when the first Firebird database is opened.
struct Libfbclient {
  ClientLibrary library{"Firebird", OV_LIBFBCLIENT};
  OV_CLIENT_FUNCTION(library, fb_interpret);
  OV_CLIENT_FUNCTION(library, fb_ping);
  OV_CLIENT_FUNCTION(library, fb_shutdown);
  OV_CLIENT_FUNCTION(library, fb_sqlstate);
  OV_CLIENT_FUNCTION(library, isc_attach_database);
  OV_CLIENT_FUNCTION(library, isc_cancel_blob);
  OV_CLIENT_FUNCTION(library, isc_close_blob);
  OV_CLIENT_FUNCTION(library, isc_commit_transaction);
  OV_CLIENT_FUNCTION(library, isc_create_blob2);
  OV_CLIENT_FUNCTION(library, isc_decode_sql_date);
  OV_CLIENT_FUNCTION(library, isc_decode_sql_time);
  OV_CLIENT_FUNCTION(library, isc_decode_timestamp);
  OV_CLIENT_FUNCTION(library, isc_detach_database);
  OV_CLIENT_FUNCTION(library, isc_dsql_allocate_statement);
  OV_CLIENT_FUNCTION(library, isc_dsql_describe);
  OV_CLIENT_FUNCTION(library, isc_dsql_describe_bind);
  OV_CLIENT_FUNCTION(library, isc_dsql_execute);
  OV_CLIENT_FUNCTION(library, isc_dsql_execute2);
  OV_CLIENT_FUNCTION(library, isc_dsql_execute_immediate);
  OV_CLIENT_FUNCTION(library, isc_dsql_fetch);
  OV_CLIENT_FUNCTION(library, isc_dsql_free_statement);
  OV_CLIENT_FUNCTION(library, isc_dsql_prepare);
  OV_CLIENT_FUNCTION(library, isc_dsql_sql_info);
  OV_CLIENT_FUNCTION(library, isc_encode_sql_date);
  OV_CLIENT_FUNCTION(library, isc_encode_sql_time);
  OV_CLIENT_FUNCTION(library, isc_encode_timestamp);
  OV_CLIENT_FUNCTION(library, isc_get_segment);
  OV_CLIENT_FUNCTION(library, isc_open_blob2);
  OV_CLIENT_FUNCTION(library, isc_put_segment);
  OV_CLIENT_FUNCTION(library, isc_rollback_transaction);
  OV_CLIENT_FUNCTION(library, isc_start_transaction);
  OV_CLIENT_FUNCTION(library, isc_vax_integer);
};

// A function-local static, so the client library is resolved on the first Firebird call and never
// before. Every later call gets the same table.
const Libfbclient& Fb() {
  static const Libfbclient functions;
  return functions;
}

// In the transaction parameter block only this value's low byte is sent, followed by three zero
// bytes, so it must stay below 256.
constexpr int kLockTimeout = 10;

using Status = ISC_STATUS_ARRAY;

// A status vector reports failure as an error cluster whose code is not zero. A zero-initialised
// Status therefore counts as success.
bool Failed(const Status& s) {
  return s[0] == 1 && s[1] != 0;
}

// These codes mean the link to the server or the attachment is gone. FbError marks such errors as
// a lost connection.
bool IsLostCode(ISC_STATUS code) {
  return code == isc_att_shutdown || code == isc_network_error || code == isc_net_read_err ||
         code == isc_net_write_err || code == isc_lost_db_connection || code == isc_shutdown ||
         code == isc_conn_lost || code == isc_bad_db_handle;
}

// Builds the error from the status vector: one line per message that fb_interpret yields (it
// advances p each time), the five-character SQLSTATE plus its terminator, the primary code in
// status[1], and the lost flag.
DatabaseError FbError(const Status& status, const char* context = nullptr) {
  std::string message;
  char buf[1024];
  const ISC_STATUS* p = status;
  while (Fb().fb_interpret(buf, sizeof buf, &p) > 0) {
    if (!message.empty()) message += "\n";
    message += buf;
  }
  if (message.empty()) message = context ? context : "Firebird error";
  char state[6] = {};
  Fb().fb_sqlstate(state, status);
  bool lost = false;
  // Walks the vector cluster by cluster so that every error code is checked, not only the first. A
  // cstring argument takes three slots (type, length, pointer); the other kinds take two.
  for (int i = 0; i < ISC_STATUS_LENGTH && status[i] != isc_arg_end;) {
    const ISC_STATUS type = status[i];
    if (type == isc_arg_gds) {
      if (IsLostCode(status[i + 1])) lost = true;
      i += 2;
    } else if (type == isc_arg_cstring) {
      i += 3;
    } else {
      i += 2;
    }
  }
  return DatabaseError(message, state, static_cast<long>(status[1]), lost);
}

void Check(const Status& status) {
  if (Failed(status)) throw FbError(status);
}

// An XSQLDA with room for n variables.
class Sqlda {
 public:
  // XSQLDA_LENGTH(n) covers the header and n variables. The count is raised to at least 1 so that
  // a statement without parameters still gets a valid descriptor. Resize discards the old
  // contents, so the statement must be described again afterwards.
  explicit Sqlda(short n) { Resize(n); }
  void Resize(short n) {
    if (n < 1) n = 1;
    storage_ = std::make_unique<std::byte[]>(XSQLDA_LENGTH(n));
    std::memset(storage_.get(), 0, XSQLDA_LENGTH(n));
    Get()->version = SQLDA_VERSION1;
    Get()->sqln = n;
  }
  XSQLDA* Get() { return reinterpret_cast<XSQLDA*>(storage_.get()); }
  XSQLDA* operator->() { return Get(); }

 private:
  std::unique_ptr<std::byte[]> storage_;
};

// Buffers that sqldata and sqlind point into, kept alive for the statement.
struct Buffers {
  // Each buffer is a separate heap block, so the sqldata and sqlind pointers stay valid when these
  // vectors grow. A zero-byte request still gets one byte, which keeps the pointer non-null.
  std::vector<std::unique_ptr<char[]>> data;
  std::vector<std::unique_ptr<short>> inds;
  char* Alloc(std::size_t n) {
    data.push_back(std::make_unique<char[]>(n == 0 ? 1 : n));
    std::memset(data.back().get(), 0, n == 0 ? 1 : n);
    return data.back().get();
  }
  short* Ind(short v) {
    inds.push_back(std::make_unique<short>(v));
    return inds.back().get();
  }
};

// The low byte of the subtype is the character set, and sqllen counts bytes. For example, a UTF8
// VARCHAR(10) has sqllen 40, and 40 / 4 gives size 10.
int CharsetBytes(short subtype) {
  switch (subtype & 0xFF) {
    case 4:
      return 4;  // UTF8
    case 3:
      return 3;  // UNICODE_FSS
    default:
      return 1;
  }
}

class FirebirdDriver final : public Driver {
 public:
  ~FirebirdDriver() override { Close(); }

  // Closes any earlier attachment first. With a server, the target is "host/port:path", and the
  // port falls back to 3050.
  void Open(const ConnectionConfig& cfg) override {
    Close();
    std::string target;
    if (cfg.server.empty()) {
      target = cfg.database;
    } else {
      target =
          cfg.server + "/" + std::to_string(cfg.port > 0 ? cfg.port : 3050) + ":" + cfg.database;
    }
    // Each database parameter is a tag, a one-byte length and the value, so longer values are
    // refused. Connecting as UTF8 makes text travel as UTF-8 in both directions.
    std::string dpb;
    dpb += static_cast<char>(isc_dpb_version1);
    auto add = [&dpb](char tag, const std::string& value) {
      if (value.size() > 255) throw DatabaseError("Firebird connection parameter too long");
      dpb += tag;
      dpb += static_cast<char>(value.size());
      dpb += value;
    };
    add(isc_dpb_user_name, cfg.user.empty() ? "SYSDBA" : cfg.user);
    if (!cfg.password.empty()) add(isc_dpb_password, cfg.password);
    add(isc_dpb_lc_ctype, "UTF8");
    Status st{};
    Fb().isc_attach_database(st, 0, target.c_str(), &db_, static_cast<short>(dpb.size()),
                             dpb.data());
    // The handle is reset so that IsOpen stays false after a failed attach.
    if (Failed(st)) {
      db_ = 0;
      throw FbError(st);
    }
  }

  // Rolls back any open transaction before detaching. Errors are ignored, and both handles end at
  // zero either way.
  void Close() noexcept override {
    Status st{};
    if (tr_) {
      Fb().isc_rollback_transaction(st, &tr_);
      tr_ = 0;
    }
    if (db_) {
      Fb().isc_detach_database(st, &db_);
      db_ = 0;
    }
  }

  bool IsOpen() const override { return db_ != 0; }

  bool Alive() override {
    if (!db_) return false;
    Status st{};
    Fb().fb_ping(st, &db_);
    return !Failed(st);
  }

  // A non-zero tr_ marks an explicit transaction, which InTransaction then uses instead of
  // starting its own.
  void Begin() override {
    if (tr_) throw DatabaseError("a transaction is already active");
    StartTransaction();
  }
  // On failure tr_ is left set, so the transaction can still be rolled back.
  void Commit() override {
    Status st{};
    Fb().isc_commit_transaction(st, &tr_);
    if (Failed(st)) throw FbError(st);
    tr_ = 0;
  }
  void Rollback() override {
    Status st{};
    Fb().isc_rollback_transaction(st, &tr_);
    tr_ = 0;  // a failed rollback leaves nothing to retry
    if (Failed(st)) throw FbError(st);
  }

  Result Execute(const ParsedSql& sql, const std::vector<Value>& params) override {
    return InTransaction([&] { return Run(sql, params, nullptr); });
  }

  // Run's Result is thrown away here because the rows have already gone to the sink. In a
  // transaction of its own, the commit comes only after the last row.
  void Stream(const ParsedSql& sql, const std::vector<Value>& params, RowSink& sink) override {
    InTransaction([&] { return Run(sql, params, &sink); });
  }

 private:
  // Runs f in the open transaction, or in one of its own that commits after.
  template <class F>
  Result InTransaction(F&& f) {
    // A closed connection is reported as a lost link.
    if (!db_) throw DatabaseError("connection is closed", {}, 0, true);
    const bool own = tr_ == 0;
    if (own) StartTransaction();
    try {
      Result r = f();
      if (own) Commit();
      return r;
    } catch (...) {
      // If the statement or the commit fails, tr_ is still set and this rolls back. Rollback
      // errors are ignored, so the original exception is the one rethrown.
      if (own && tr_) {
        Status st{};
        Fb().isc_rollback_transaction(st, &tr_);
        tr_ = 0;
      }
      throw;
    }
  }

  // Read committed with record versions: reads see the latest committed version of a row without
  // waiting for writers. Writes wait for a locked row for at most kLockTimeout seconds.
  void StartTransaction() {
    const char tpb[] = {isc_tpb_version3,
                        isc_tpb_write,
                        isc_tpb_read_committed,
                        isc_tpb_rec_version,
                        isc_tpb_wait,
                        isc_tpb_lock_timeout,
                        4,
                        static_cast<char>(kLockTimeout),
                        0,
                        0,
                        0};
    Status st{};
    Fb().isc_start_transaction(st, &tr_, 1, &db_, static_cast<unsigned short>(sizeof tpb), tpb);
    if (Failed(st)) {
      tr_ = 0;
      throw FbError(st);
    }
  }

  // A statement handle freed on every path.
  struct Statement {
    // A failed allocation throws before any handle exists. The destructor frees the handle with
    // DSQL_drop on every exit from Run.
    explicit Statement(isc_db_handle* db) {
      Status st{};
      Fb().isc_dsql_allocate_statement(st, db, &h);
      Check(st);
    }
    ~Statement() {
      Status st{};
      if (h) Fb().isc_dsql_free_statement(st, &h, DSQL_drop);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    isc_stmt_handle h = 0;
  };

  // The reply is the item byte, a two-byte little-endian length, then the value. If the item is
  // missing, 0 is returned, which matches neither select type, so Run executes the statement
  // without a cursor.
  long StatementType(Statement& stmt) {
    const char items[] = {isc_info_sql_stmt_type};
    char buf[16] = {};
    Status st{};
    Fb().isc_dsql_sql_info(st, &stmt.h, sizeof items, items, sizeof buf, buf);
    Check(st);
    if (buf[0] != isc_info_sql_stmt_type) return 0;
    const short len = static_cast<short>(Fb().isc_vax_integer(buf + 1, 2));
    return Fb().isc_vax_integer(buf + 3, len);
  }

  // After the item header, the reply lists sub-items (tag, two-byte length, value) up to
  // isc_info_end. Only the insert, update and delete counts are added up, so rows a statement
  // merely read are not counted.
  std::int64_t RecordCount(Statement& stmt) {
    const char items[] = {isc_info_sql_records};
    char buf[64] = {};
    Status st{};
    Fb().isc_dsql_sql_info(st, &stmt.h, sizeof items, items, sizeof buf, buf);
    Check(st);
    if (buf[0] != isc_info_sql_records) return 0;
    std::int64_t total = 0;
    const char* p = buf + 3;
    const char* end = buf + sizeof buf;
    while (p < end && *p != isc_info_end) {
      const char item = *p++;
      const short len = static_cast<short>(Fb().isc_vax_integer(p, 2));
      p += 2;
      const long value = Fb().isc_vax_integer(p, len);
      p += len;
      if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
          item == isc_info_req_delete_count) {
        total += value;
      }
    }
    return total;
  }

  // The statement's answer; with stream, the rows of a select go there
  // instead, one by one as they are fetched.
  Result Run(const ParsedSql& sql, const std::vector<Value>& params, RowSink* stream) {
    const std::string text = RewriteParams(sql, false);
    Statement stmt(&db_);
    Status st{};
    // Prepare describes at most 20 columns. A 25-column select reports sqld 25, so the descriptor
    // grows to 25 and is described again.
    Sqlda out(20);
    Fb().isc_dsql_prepare(st, &tr_, &stmt.h, 0, text.c_str(), SQL_DIALECT_V6, out.Get());
    Check(st);
    if (out->sqld > out->sqln) {
      out.Resize(out->sqld);
      Fb().isc_dsql_describe(st, &stmt.h, SQLDA_VERSION1, out.Get());
      Check(st);
    }
    const long type = StatementType(stmt);

    // Each "?" in the text is one Firebird parameter, so the descriptor is sized by occurrences,
    // not by distinct names.
    Sqlda in(static_cast<short>(sql.occurrences.size()));
    Fb().isc_dsql_describe_bind(st, &stmt.h, SQLDA_VERSION1, in.Get());
    Check(st);
    if (in->sqld > in->sqln) {
      in.Resize(in->sqld);
      Fb().isc_dsql_describe_bind(st, &stmt.h, SQLDA_VERSION1, in.Get());
      Check(st);
    }
    // Checked before binding so that values[i] below always has an entry for each described
    // parameter.
    if (static_cast<std::size_t>(in->sqld) != sql.occurrences.size()) {
      throw DatabaseError("the statement has " + std::to_string(in->sqld) + " parameters where " +
                          std::to_string(sql.occurrences.size()) + " were found");
    }
    Buffers buffers;
    const std::vector<const Value*> values = ValuesByOccurrence(sql, params);
    for (short i = 0; i < in->sqld; ++i) BindParam(in->sqlvar[i], *values[i], buffers);
    // The engine is given no input descriptor when the statement has no parameters.
    XSQLDA* inDa = in->sqld > 0 ? in.Get() : nullptr;

    Result result;
    for (short i = 0; i < out->sqld; ++i) PrepareOutput(out->sqlvar[i], buffers);
    if (out->sqld > 0) result.columns = Describe(out.Get());

    // A select opens a cursor and fetches until code 100, the end of the cursor. A stream gets the
    // columns first and then each row; otherwise ResultRows collects them into result.
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
      Fb().isc_dsql_execute(st, &tr_, &stmt.h, SQLDA_VERSION1, inDa);
      Check(st);
      ResultRows whole(result);
      RowSink& sink = stream ? *stream : whole;
      if (stream) stream->Columns(result.columns);
      for (;;) {
        const ISC_STATUS rc = Fb().isc_dsql_fetch(st, &stmt.h, SQLDA_VERSION1, out.Get());
        if (rc == 100) break;
        Check(st);
        sink.Row(ReadRow(out.Get()));
      }
    } else if (out->sqld > 0) {
      // EXECUTE PROCEDURE or INSERT ... RETURNING: one row at most.
      Fb().isc_dsql_execute2(st, &tr_, &stmt.h, SQLDA_VERSION1, inDa, out.Get());
      Check(st);
      result.rows.push_back(ReadRow(out.Get()));
      result.rowsAffected = RecordCount(stmt);
    } else {
      Fb().isc_dsql_execute(st, &tr_, &stmt.h, SQLDA_VERSION1, inDa);
      Check(st);
      result.rowsAffected = RecordCount(stmt);
    }
    return result;
  }

  // The alias comes before the column name. Origin table and column are set only when the engine
  // names a table, so they stay empty for expressions.
  std::vector<ColumnInfo> Describe(XSQLDA* da) {
    std::vector<ColumnInfo> cols;
    for (short i = 0; i < da->sqld; ++i) {
      const XSQLVAR& v = da->sqlvar[i];
      ColumnInfo c;
      c.name.assign(v.aliasname, v.aliasname_length);
      if (c.name.empty()) c.name.assign(v.sqlname, v.sqlname_length);
      c.nullable = v.sqltype & 1;
      if (v.relname_length > 0) {
        c.originTable.assign(v.relname, v.relname_length);
        c.originColumn.assign(v.sqlname, v.sqlname_length);
      }
      const short t = v.sqltype & ~1;
      // A negative sqlscale marks NUMERIC or DECIMAL. The precision is what the storage type
      // holds. For example, NUMERIC(15,2) stored as INT64 with sqlscale -2 gives scale 2,
      // precision 18 and size 2.
      auto fixed = [&c, &v](int precision) {
        c.scale = -v.sqlscale;
        c.precision = precision;
        c.size = c.scale;
        c.type = FixedPointType(c.precision, c.scale);
      };
      switch (t) {
        case SQL_TEXT:
          c.type = FieldType::ftString;
          c.fixedChar = true;
          c.size = v.sqllen / CharsetBytes(v.sqlsubtype);
          break;
        case SQL_VARYING:
          c.type = FieldType::ftString;
          c.size = v.sqllen / CharsetBytes(v.sqlsubtype);
          break;
        case SQL_SHORT:
          if (v.sqlscale < 0)
            fixed(4);
          else
            c.type = FieldType::ftSmallint;
          break;
        case SQL_LONG:
          if (v.sqlscale < 0)
            fixed(9);
          else
            c.type = FieldType::ftInteger;
          break;
        case SQL_INT64:
          if (v.sqlscale < 0)
            fixed(18);
          else
            c.type = FieldType::ftLargeint;
          break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
          c.type = FieldType::ftFloat;
          break;
        case SQL_TIMESTAMP:
          c.type = FieldType::ftDateTime;
          break;
        case SQL_TYPE_DATE:
          c.type = FieldType::ftDate;
          break;
        case SQL_TYPE_TIME:
          c.type = FieldType::ftTime;
          break;
        case SQL_BOOLEAN:
          c.type = FieldType::ftBoolean;
          break;
        case SQL_BLOB:
          // Subtype 1 is a text blob; every other subtype is treated as binary.
          c.type = v.sqlsubtype == 1 ? FieldType::ftMemo : FieldType::ftBlob;
          break;
        default:
          c.type = FieldType::ftUnknown;
          break;
      }
      cols.push_back(std::move(c));
    }
    return cols;
  }

  // VARYING data carries a two-byte length in front of the text. The null flag is requested for
  // every column, so ReadValue can always check sqlind.
  static void PrepareOutput(XSQLVAR& v, Buffers& b) {
    const short t = v.sqltype & ~1;
    std::size_t n = static_cast<std::size_t>(v.sqllen);
    if (t == SQL_VARYING) n += 2;
    v.sqldata = b.Alloc(n);
    v.sqlind = b.Ind(0);
    v.sqltype |= 1;  // always receive the null flag
  }

  std::vector<Value> ReadRow(XSQLDA* da) {
    std::vector<Value> row;
    row.reserve(static_cast<std::size_t>(da->sqld));
    for (short i = 0; i < da->sqld; ++i) row.push_back(ReadValue(da->sqlvar[i]));
    return row;
  }

  // A negative indicator means null. Scaled integers become Decimal: units 12345 with sqlscale -2
  // give Decimal(12345, 2), that is 123.45.
  Value ReadValue(const XSQLVAR& v) {
    if (*v.sqlind < 0) return {};
    const short t = v.sqltype & ~1;
    const char* d = v.sqldata;
    auto scaled = [&v](std::int64_t units) -> Value {
      if (v.sqlscale < 0) return Decimal(units, -v.sqlscale);
      return units;
    };
    switch (t) {
      case SQL_TEXT: {
        std::string s(d, static_cast<std::size_t>(v.sqllen));
        // Character set 1 is OCTETS, so binary CHAR values keep their padding bytes.
        if ((v.sqlsubtype & 0xFF) != 1) TrimTrailingBlanks(s);
        return s;
      }
      case SQL_VARYING: {
        short len = 0;
        std::memcpy(&len, d, sizeof len);
        return std::string(d + 2, static_cast<std::size_t>(len));
      }
      case SQL_SHORT: {
        std::int16_t x;
        std::memcpy(&x, d, sizeof x);
        return scaled(x);
      }
      case SQL_LONG: {
        std::int32_t x;
        std::memcpy(&x, d, sizeof x);
        return scaled(x);
      }
      case SQL_INT64: {
        std::int64_t x;
        std::memcpy(&x, d, sizeof x);
        return scaled(x);
      }
      case SQL_FLOAT: {
        float x;
        std::memcpy(&x, d, sizeof x);
        return static_cast<double>(x);
      }
      case SQL_DOUBLE:
      case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, d, sizeof x);
        return x;
      }
      case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, d, sizeof ts);
        std::tm tm{};
        Fb().isc_decode_timestamp(&ts, &tm);
        // ISC_TIME counts ten-thousandths of a second. For a time part ending in 4567, % 10000
        // gives 4567 and / 10 gives 456 milliseconds.
        return DateTime{tm.tm_year + 1900,
                        tm.tm_mon + 1,
                        tm.tm_mday,
                        tm.tm_hour,
                        tm.tm_min,
                        tm.tm_sec,
                        static_cast<int>(ts.timestamp_time % 10000 / 10)};
      }
      case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, d, sizeof x);
        std::tm tm{};
        Fb().isc_decode_sql_date(&x, &tm);
        return DateTime::Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
      }
      case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, d, sizeof x);
        std::tm tm{};
        Fb().isc_decode_sql_time(&x, &tm);
        return DateTime::Time(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(x % 10000 / 10));
      }
      case SQL_BOOLEAN:
        return *reinterpret_cast<const unsigned char*>(d) != 0;
      case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, d, sizeof id);
        // The value holds only the blob's id. Its contents are read through the current
        // transaction.
        std::string bytes = ReadBlob(id);
        if (v.sqlsubtype == 1) return bytes;
        return Bytes(bytes.begin(), bytes.end());
      }
      default:
        return {};
    }
  }

  // isc_segment means the segment was larger than buf: the part received is kept and the rest
  // comes on the next call. On an error the blob is closed with a separate status so that the read
  // error is the one thrown.
  std::string ReadBlob(ISC_QUAD id) {
    Status st{};
    isc_blob_handle blob = 0;
    Fb().isc_open_blob2(st, &db_, &tr_, &blob, &id, 0, nullptr);
    Check(st);
    std::string out;
    char buf[32768];
    for (;;) {
      unsigned short got = 0;
      const ISC_STATUS rc = Fb().isc_get_segment(st, &blob, &got, sizeof buf, buf);
      if (rc == isc_segstr_eof) break;
      if (rc != 0 && rc != isc_segment) {
        Status ignored{};
        Fb().isc_close_blob(ignored, &blob);
        throw FbError(st);
      }
      out.append(buf, got);
    }
    Fb().isc_close_blob(st, &blob);
    Check(st);
    return out;
  }

  // Writes in chunks of at most 32767 bytes, so 70000 bytes go as 32767, 32767 and 4466. On
  // failure the blob is cancelled, not closed, and no id is returned.
  ISC_QUAD WriteBlob(const char* data, std::size_t size) {
    Status st{};
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    Fb().isc_create_blob2(st, &db_, &tr_, &blob, &id, 0, nullptr);
    Check(st);
    std::size_t pos = 0;
    while (pos < size) {
      const auto chunk = static_cast<unsigned short>(std::min<std::size_t>(size - pos, 32767));
      Fb().isc_put_segment(st, &blob, chunk, data + pos);
      if (Failed(st)) {
        Status ignored{};
        Fb().isc_cancel_blob(ignored, &blob);
        throw FbError(st);
      }
      pos += chunk;
    }
    Fb().isc_close_blob(st, &blob);
    Check(st);
    return id;
  }

  // The value's own type replaces the described one, and the engine converts. setType allocates a
  // buffer of the given length for the new type.
  void BindParam(XSQLVAR& v, const Value& value, Buffers& b) {
    const short described = v.sqltype & ~1;
    v.sqlind = b.Ind(0);
    auto setType = [&v, &b](short type, std::size_t len, short scale = 0) {
      v.sqltype = static_cast<short>(type | 1);
      v.sqllen = static_cast<short>(len);
      v.sqlscale = scale;
      v.sqldata = b.Alloc(len);
    };
    // For a blob parameter, the blob is written first in the current transaction and its id is
    // bound. Otherwise the text goes as CHAR: OCTETS for bytes, the column's character set for
    // text columns, and UTF8 elsewhere.
    auto setText = [&](const char* data, std::size_t len, bool octets) {
      if (described == SQL_BLOB) {
        const ISC_QUAD id = WriteBlob(data, len);
        v.sqltype = SQL_BLOB | 1;
        v.sqllen = sizeof(ISC_QUAD);
        v.sqlscale = 0;
        v.sqldata = b.Alloc(sizeof id);
        std::memcpy(v.sqldata, &id, sizeof id);
        return;
      }
      if (len > 32765) throw DatabaseError("text parameter longer than 32765 bytes");
      const short subtype = octets                                                ? 1
                            : (described == SQL_TEXT || described == SQL_VARYING) ? v.sqlsubtype
                                                                                  : 4;
      setType(SQL_TEXT, len);
      v.sqlsubtype = subtype;
      if (len) std::memcpy(v.sqldata, data, len);
    };
    // A null keeps the described type and a buffer of its size, with the indicator set to -1.
    if (IsNull(value)) {
      std::size_t n = static_cast<std::size_t>(v.sqllen);
      if (described == SQL_VARYING) n += 2;
      v.sqltype = static_cast<short>(described | 1);
      v.sqldata = b.Alloc(n);
      *v.sqlind = -1;
      return;
    }
    // A boolean is sent as BOOLEAN only where the server expects one; elsewhere it goes as the
    // integer 0 or 1.
    if (auto* x = std::get_if<bool>(&value)) {
      if (described == SQL_BOOLEAN) {
        setType(SQL_BOOLEAN, 1);
        v.sqldata[0] = *x ? 1 : 0;
      } else {
        const std::int64_t i = *x ? 1 : 0;
        setType(SQL_INT64, 8);
        std::memcpy(v.sqldata, &i, 8);
      }
    } else if (auto* i = std::get_if<std::int64_t>(&value)) {
      setType(SQL_INT64, 8);
      std::memcpy(v.sqldata, i, 8);
    } else if (auto* d = std::get_if<double>(&value)) {
      setType(SQL_DOUBLE, 8);
      std::memcpy(v.sqldata, d, 8);
    } else if (auto* dec = std::get_if<Decimal>(&value)) {
      // A Decimal goes as its units with a negative scale: units 12345 at scale 2 become INT64
      // 12345 with sqlscale -2, which the engine reads as 123.45.
      const std::int64_t units = dec->Units();
      setType(SQL_INT64, 8, static_cast<short>(-dec->Scale()));
      std::memcpy(v.sqldata, &units, 8);
    } else if (auto* s = std::get_if<std::string>(&value)) {
      setText(s->data(), s->size(), false);
    } else if (auto* bytes = std::get_if<Bytes>(&value)) {
      setText(reinterpret_cast<const char*>(bytes->data()), bytes->size(), true);
    } else if (auto* t = std::get_if<DateTime>(&value)) {
      // std::tm counts years from 1900 and months from 0. Milliseconds are added afterwards in
      // ISC_TIME units, so 250 ms adds 2500.
      std::tm tm{};
      tm.tm_year = t->year - 1900;
      tm.tm_mon = t->month - 1;
      tm.tm_mday = t->day;
      tm.tm_hour = t->hour;
      tm.tm_min = t->minute;
      tm.tm_sec = t->second;
      if (described == SQL_TYPE_DATE) {
        ISC_DATE x;
        Fb().isc_encode_sql_date(&tm, &x);
        setType(SQL_TYPE_DATE, sizeof x);
        std::memcpy(v.sqldata, &x, sizeof x);
      } else if (described == SQL_TYPE_TIME) {
        ISC_TIME x;
        Fb().isc_encode_sql_time(&tm, &x);
        x += static_cast<ISC_TIME>(t->millisecond * 10);
        setType(SQL_TYPE_TIME, sizeof x);
        std::memcpy(v.sqldata, &x, sizeof x);
      } else {
        ISC_TIMESTAMP x;
        Fb().isc_encode_timestamp(&tm, &x);
        x.timestamp_time += static_cast<ISC_TIME>(t->millisecond * 10);
        setType(SQL_TIMESTAMP, sizeof x);
        std::memcpy(v.sqldata, &x, sizeof x);
      }
    }
  }

  isc_db_handle db_ = 0;
  // Non-zero while an explicit transaction, or one that InTransaction started for itself, is open.
  isc_tr_handle tr_ = 0;
};

}  // namespace

std::unique_ptr<Driver> MakeFirebirdDriver() {
  return std::make_unique<FirebirdDriver>();
}

void CreateFirebirdDatabaseFile(const std::string& path, const std::string& user,
                                const std::string& password, const std::string& server, int port) {
  // Doubles single quotes inside a literal, so O'Brien becomes 'O''Brien'.
  auto quoted = [](const std::string& s) {
    std::string out = "'";
    for (char c : s) {
      out += c;
      if (c == '\'') out += '\'';
    }
    return out + "'";
  };
  std::string target = path;
  if (!server.empty()) target = server + "/" + std::to_string(port > 0 ? port : 3050) + ":" + path;
  const std::string sql = "CREATE DATABASE " + quoted(target) + " USER " +
                          quoted(user.empty() ? "SYSDBA" : user) + " PASSWORD " + quoted(password) +
                          " DEFAULT CHARACTER SET UTF8";
  Status st{};
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  // With zero handles, CREATE DATABASE creates the file and attaches to it. The new attachment is
  // detached right afterwards.
  Fb().isc_dsql_execute_immediate(st, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
  // The error text comes from the engine and never repeats the statement, so
  // the password stays out of it.
  if (Failed(st)) throw FbError(st);
  Status ignored{};
  if (db) Fb().isc_detach_database(ignored, &db);
}

void ShutdownClientLibraries(std::chrono::milliseconds limit) {
  // Only Firebird's library holds anything process-wide: the embedded engine.
  // A process that never opened a Firebird database has nothing to stop.
  if (!ClientLibrary::Loaded(OV_LIBFBCLIENT)) return;
  // The limit is passed to fb_shutdown in milliseconds. The Loaded check keeps Fb() from loading
  // the library just to stop it.
  Fb().fb_shutdown(static_cast<unsigned int>(limit.count()), fb_shutrsn_app_stopped);
}

}  // namespace data
