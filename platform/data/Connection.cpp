// Connection: parameters, opening, transactions and the one retry after a
// lost connection (see Connection.h). The kind-specific work is in the
// drivers (Driver*.cpp), each over its database's own client library.
//
// Why not through SOCI's dynamic rows: they turn NUMERIC into double (cents
// get lost), refuse Firebird BOOLEAN columns, send PostgreSQL bytes as text,
// hide which table a column comes from, and SOCI's connection strings cannot
// carry a path or password with a blank in it. Each client library gives all
// of that directly.
#include "platform/data/Connection.h"

#include <algorithm>
#include <atomic>

#include "platform/base/Text.h"
#include "platform/data/ConnectionPool.h"
#include "platform/data/Driver.h"
#include "platform/data/LinkLedger.h"
#include "platform/data/SqlText.h"
#include "platform/data/TableWrites.h"
#include "platform/data/TextFold.h"

namespace data {

std::string_view DriverKindName(DriverKind kind) {
  switch (kind) {
    case DriverKind::FIREBIRD:
      return "FIREBIRD";
    case DriverKind::PGSQL:
      return "PGSQL";
    case DriverKind::MYSQL:
      return "MYSQL";
    case DriverKind::SQLITE:
      return "SQLITE";
  }
  return "";
}

std::optional<DriverKind> ParseDriverKind(std::string_view text) {
  const std::string t = FoldCase(base::trimView(text));
  if (t == "firebird" || t == "fb" || t == "ib") return DriverKind::FIREBIRD;
  if (t == "pgsql" || t == "pg" || t == "postgresql") return DriverKind::PGSQL;
  if (t == "mysql" || t == "mariadb") return DriverKind::MYSQL;
  if (t == "sqlite") return DriverKind::SQLITE;
  return std::nullopt;
}

namespace {

std::atomic<std::uint64_t> schemaChanges{0};

// One text per database, whichever connection and user reach it.
std::string IdentityOf(const ConnectionConfig& c) {
  return std::string(DriverKindName(c.kind)) + "|" + FoldCase(c.server) + "|" +
         std::to_string(c.port) + "|" + c.database;
}

}  // namespace

std::uint64_t SchemaChangesRun() {
  return schemaChanges.load();
}

struct Connection::Impl {
  Connection* self = nullptr;
  DriverKind kind = DriverKind::FIREBIRD;
  std::vector<std::string> params;
  // The borrowed link; between events a connection that is open may hold none.
  LinkLease lease;
  // Whose event boundaries give the link back.
  std::shared_ptr<LinkLedger> ledger;
  bool opened = false;
  bool inTransaction = false;
  bool autoReconnect = true;
  // A statement of the open transaction may have changed the schema.
  bool schemaChangedInTransaction = false;
  // The database the link is to (DatabaseIdentity), and the tables the open
  // transaction wrote: noted again when it ends.
  std::string identity;
  std::vector<std::string> writtenInTransaction;

  ~Impl() { Close(); }

  ConnectionConfig Config() const {
    ConnectionConfig c;
    c.kind = kind;
    for (const std::string& line : params) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = FoldCase(base::trimView(std::string_view(line).substr(0, eq)));
      const std::string value = base::trim(std::string_view(line).substr(eq + 1));
      if (key == "server") {
        c.server = value;
      } else if (key == "database") {
        c.database = value;
      } else if (key == "user_name" || key == "user") {
        c.user = value;
      } else if (key == "password") {
        c.password = value;
      } else if (key == "port") {
        c.port = static_cast<int>(base::parseInt(value).value_or(0));
      } else if (key == "driverid") {
        if (auto k = ParseDriverKind(value)) c.kind = *k;
      }
      // CharacterSet/CharSet, Protocol, OpenMode and the rest: the layer
      // always talks UTF-8 and picks the protocol from Server.
    }
    return c;
  }

  Driver& driver() { return lease->driver(); }

  // Makes sure a link is held: the first Open borrows one (and so proves the
  // database can be reached), later statements borrow again after a boundary.
  void Open() {
    if (lease) return;
    const ConnectionConfig config = Config();
    lease = BorrowLink(config);
    kind = config.kind;
    identity = IdentityOf(config);
    if (!opened) inTransaction = false;
    opened = true;
    if (lease.shared()) {
      ledger = CurrentLedger();
      if (ledger) ledger->enlist(self);
    }
  }

  void Unlist() {
    if (ledger) ledger->remove(self);
    ledger.reset();
  }

  // Gives the link back (rolling back what a transaction left open).
  void Close() noexcept {
    if (lease && inTransaction) {
      try {
        driver().Rollback();
      } catch (...) {
        lease.discard();
      }
    }
    lease.release();
    Unlist();
    opened = false;
    TransactionEnded();
  }

  // The link is dead: it is closed, never given to anyone else.
  void Discard() noexcept {
    lease.discard();
    Unlist();
    opened = false;
    TransactionEnded();
  }

  void ReleaseIdle() noexcept {
    if (!lease || inTransaction || !lease.shared()) return;
    lease.release();
    Unlist();
  }

  // A failure that may have come from a dead link: the driver says so, or
  // the server no longer answers (re-checked only when the error alone
  // cannot tell, so that ordinary errors cost no round trip).
  bool Lost(const DatabaseError& e) {
    if (e.ConnectionLost()) return true;
    if (kind == DriverKind::SQLITE || !lease) return false;
    // Constraint, syntax and permission errors come from a live server.
    const std::string& state = e.SqlState();
    if (!state.empty() && state.rfind("08", 0) != 0 && state.rfind("57", 0) != 0 &&
        state != "HY000") {
      return false;
    }
    return !driver().Alive();
  }

  static void CheckValueCount(const ParsedSql& parsed, const std::vector<Value>& values) {
    if (values.size() != parsed.names.size()) {
      throw DatabaseError("the statement has " + std::to_string(parsed.names.size()) +
                          " parameters but " + std::to_string(values.size()) +
                          " values were given");
    }
  }

  // Runs attempt on an open link; when the link turns out lost outside a
  // transaction, opens a new one and runs it once more.
  template <class Attempt>
  Result WithReconnect(Attempt&& attempt) {
    Open();
    try {
      return attempt();
    } catch (const DatabaseError& e) {
      if (!Lost(e)) throw;
      if (inTransaction || !autoReconnect) {
        // The transaction died with the link; what it did is gone.
        Discard();
        throw;
      }
    }
    Discard();
    Open();
    return attempt();
  }

  Result Run(std::string_view sql, const std::vector<Value>& values) {
    const ParsedSql parsed = ParseSql(sql);
    CheckValueCount(parsed, values);
    const SchemaCount count(*this, MayChangeSchema(sql));
    const std::string written = WrittenTable(sql);
    const WriteNote note(*this, written);
    return WithReconnect([&] { return driver().Execute(parsed, values); });
  }

  // Notes the table a statement wrote when it ends, failed or not, and keeps
  // it for the end of its transaction.
  struct WriteNote {
    Impl& impl;
    std::string_view table;
    WriteNote(Impl& i, std::string_view t) : impl(i), table(t) {}
    WriteNote(const WriteNote&) = delete;
    WriteNote& operator=(const WriteNote&) = delete;
    ~WriteNote() {
      if (table.empty()) return;
      NoteTableWrite(impl.identity, table);
      auto& kept = impl.writtenInTransaction;
      if (impl.inTransaction && std::find(kept.begin(), kept.end(), table) == kept.end())
        kept.emplace_back(table);
    }
  };

  // Counts a statement that may change the schema when it ends, failed or
  // not (a failed one may have done part of its work): by its text, or by
  // what the server said it was.
  struct SchemaCount {
    Impl& impl;
    bool changes;
    SchemaCount(Impl& i, bool c) : impl(i), changes(c) {}
    SchemaCount(const SchemaCount&) = delete;
    SchemaCount& operator=(const SchemaCount&) = delete;
    ~SchemaCount() {
      const bool serverSaid = impl.lease && impl.driver().TakeSchemaChange();
      if (!changes && !serverSaid) return;
      ++schemaChanges;
      if (impl.inTransaction) impl.schemaChangedInTransaction = true;
    }
  };

  // The transaction ended: what it changed is now seen by every link.
  void TransactionEnded() {
    inTransaction = false;
    if (schemaChangedInTransaction) ++schemaChanges;
    schemaChangedInTransaction = false;
    for (const std::string& table : writtenInTransaction) NoteTableWrite(identity, table);
    writtenInTransaction.clear();
  }

  void Stream(std::string_view sql, const std::vector<Value>& values, RowSink& sink) {
    const ParsedSql parsed = ParseSql(sql);
    CheckValueCount(parsed, values);
    const SchemaCount count(*this, MayChangeSchema(sql));
    const std::string written = WrittenTable(sql);
    const WriteNote note(*this, written);
    // Notes whether anything went out: what went out cannot be taken back.
    class Watch final : public RowSink {
     public:
      explicit Watch(RowSink& to) : to_(to) {}
      void Columns(std::vector<ColumnInfo> columns) override {
        started = true;
        to_.Columns(std::move(columns));
      }
      void Row(std::vector<Value> row) override { to_.Row(std::move(row)); }
      bool started = false;

     private:
      RowSink& to_;
    } watch(sink);
    WithReconnect([&] {
      if (watch.started) {
        throw DatabaseError("the connection was lost while its rows were being read", {}, 0, true);
      }
      driver().Stream(parsed, values, watch);
      return Result{};
    });
  }

  // As Run, through a statement kept in st (see Connection::Prepared).
  Result RunPrepared(Connection::Prepared::State& st, std::string_view sql,
                     const std::vector<Value>& values);
};

struct Connection::Prepared::State {
  bool parsedOnce = false;
  bool changesSchema = false;
  std::string writes;  // WrittenTable of the text
  std::string text;
  ParsedSql parsed;
};

Connection::Prepared::Prepared() = default;
Connection::Prepared::~Prepared() = default;
Connection::Prepared::Prepared(Prepared&&) noexcept = default;
Connection::Prepared& Connection::Prepared::operator=(Prepared&&) noexcept = default;
void Connection::Prepared::Reset() {
  state_.reset();
}

Result Connection::Impl::RunPrepared(Connection::Prepared::State& st, std::string_view sql,
                                     const std::vector<Value>& values) {
  if (!st.parsedOnce || st.text != sql) {
    st.parsed = ParseSql(sql);
    st.text = std::string(sql);
    st.changesSchema = MayChangeSchema(sql);
    st.writes = WrittenTable(sql);
    st.parsedOnce = true;
  }
  CheckValueCount(st.parsed, values);
  const SchemaCount count(*this, st.changesSchema);
  const WriteNote note(*this, st.writes);
  return WithReconnect([&] {
    // The link keeps its statements: whichever link this run got, it
    // prepares the text there once.
    PreparedStatement* statement = lease->statement(st.text, st.parsed);
    return statement ? statement->Execute(values) : driver().Execute(st.parsed, values);
  });
}

Connection::Connection() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
}
Connection::Connection(DriverKind kind) : Connection() {
  impl_->kind = kind;
}
Connection::~Connection() = default;

std::string Connection::DatabaseIdentity() const {
  return IdentityOf(impl_->Config());
}

bool Connection::OthersMayWrite() const {
  const ConnectionConfig c = impl_->Config();
  if (c.kind == DriverKind::SQLITE) return false;
  return !(c.kind == DriverKind::FIREBIRD && c.server.empty());
}

DriverKind Connection::Kind() const {
  if (impl_->opened) return impl_->kind;
  return impl_->Config().kind;
}

void Connection::SetKind(DriverKind kind) {
  impl_->Close();
  impl_->kind = kind;
  // An explicit kind wins over an earlier DriverID line.
  std::erase_if(impl_->params, [](const std::string& line) {
    const auto eq = line.find('=');
    return eq != std::string::npos &&
           FoldCase(base::trimView(std::string_view(line).substr(0, eq))) == "driverid";
  });
}

const std::vector<std::string>& Connection::Params() const {
  return impl_->params;
}
void Connection::SetParams(std::vector<std::string> lines) {
  impl_->params = std::move(lines);
}

std::string Connection::Param(std::string_view key) const {
  for (const std::string& line : impl_->params) {
    const auto eq = line.find('=');
    if (eq != std::string::npos && EqualsFolded(base::trimView(line.substr(0, eq)), key)) {
      return base::trim(std::string_view(line).substr(eq + 1));
    }
  }
  return {};
}

void Connection::SetParam(std::string_view key, std::string_view value) {
  const std::string line = std::string(key) + "=" + std::string(value);
  for (std::string& existing : impl_->params) {
    const auto eq = existing.find('=');
    if (eq != std::string::npos && EqualsFolded(base::trimView(existing.substr(0, eq)), key)) {
      existing = line;
      return;
    }
  }
  impl_->params.push_back(line);
}

void Connection::Open() {
  impl_->Open();
}
void Connection::Close() {
  impl_->Close();
}
bool Connection::Connected() const {
  return impl_->opened;
}

void Connection::ReleaseIdleLink() {
  impl_->ReleaseIdle();
}

bool Connection::HoldsLink() const {
  return static_cast<bool>(impl_->lease);
}

bool Connection::AutoReconnect() const {
  return impl_->autoReconnect;
}
void Connection::SetAutoReconnect(bool on) {
  impl_->autoReconnect = on;
}

void Connection::StartTransaction() {
  if (impl_->inTransaction) throw DatabaseError("a transaction is already active");
  impl_->Open();
  try {
    impl_->driver().Begin();
  } catch (const DatabaseError& e) {
    // Nothing ran in the transaction yet, so a lost link may be reopened.
    if (!impl_->autoReconnect || !impl_->Lost(e)) throw;
    impl_->Discard();
    impl_->Open();
    impl_->driver().Begin();
  }
  impl_->inTransaction = true;
}

void Connection::Commit() {
  if (!impl_->inTransaction) throw DatabaseError("no transaction is active");
  try {
    impl_->driver().Commit();
  } catch (const DatabaseError& e) {
    if (impl_->Lost(e)) impl_->Discard();
    throw;
  }
  impl_->TransactionEnded();
}

void Connection::Rollback() {
  if (!impl_->inTransaction) return;
  impl_->TransactionEnded();
  if (!impl_->lease) return;
  try {
    impl_->driver().Rollback();
  } catch (const DatabaseError& e) {
    // A rollback on a dead link has nothing left to undo.
    if (impl_->Lost(e)) {
      impl_->Discard();
      return;
    }
    throw;
  }
}

bool Connection::InTransaction() const {
  return impl_->inTransaction;
}

std::int64_t Connection::ExecSQL(std::string_view sql, const std::vector<Value>& params) {
  return impl_->Run(sql, params).rowsAffected;
}

Value Connection::ExecSQLScalar(std::string_view sql, const std::vector<Value>& params) {
  Result r = impl_->Run(sql, params);
  if (r.rows.empty() || r.rows.front().empty()) return {};
  return std::move(r.rows.front().front());
}

Result Connection::Execute(std::string_view sql, const std::vector<Value>& params) {
  return impl_->Run(sql, params);
}

void Connection::Stream(std::string_view sql, const std::vector<Value>& params, RowSink& sink) {
  impl_->Stream(sql, params, sink);
}

Result Connection::ExecutePrepared(Prepared& statement, std::string_view sql,
                                   const std::vector<Value>& params) {
  if (!statement.state_) statement.state_ = std::make_unique<Prepared::State>();
  return impl_->RunPrepared(*statement.state_, sql, params);
}

void Connection::CreateFirebirdDatabase(const std::string& path, const std::string& user,
                                        const std::string& password, const std::string& server,
                                        int port) {
  CreateFirebirdDatabaseFile(path, user, password, server, port);
}

PoolFigures PoolFiguresOf(const Connection& connection) {
  return PoolFiguresFor(connection.impl_->Config());
}

}  // namespace data
