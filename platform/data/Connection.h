// A connection to one database of one of the four kinds the application runs
// on, configured as the application configures it: a kind and a list of
// "Key=Value" lines (Server, Database, User_Name, Password, Port,
// CharacterSet, DriverID; keys ignore case).
//
// Outside an explicit transaction every statement commits on its own, on
// every kind (Firebird has no such mode of its own: the layer starts and
// commits a transaction around each statement). When a statement fails
// because the connection was lost, and no transaction is open, the
// connection is reopened once and the statement runs again.
//
// The physical link comes from the database's pool (ConnectionPool.h): the
// connection borrows one for a statement and gives it back at its session's
// next event boundary, unless a transaction holds it; Connected() says the
// connection is open, whether or not it holds a link at the moment.
//
// Firebird without a Server opens the database file in this process, with the
// embedded engine; with a Server it goes over TCP. Text is UTF-8 in C++ on
// every kind: the client character set is always UTF-8 (CharacterSet is
// accepted and ignored).
//
// The database libraries stay out of this header.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Value.h"

namespace data {

enum class DriverKind { FIREBIRD, PGSQL, MYSQL, SQLITE };

std::string_view DriverKindName(DriverKind kind);  // "FIREBIRD"
// "FIREBIRD"/"FB"/"IB", "PGSQL"/"PG", "MYSQL"/"Mysql", "SQLITE"/"SQLite".
std::optional<DriverKind> ParseDriverKind(std::string_view text);

// Closes what the client libraries keep open for the process (the embedded
// Firebird engine's database files and threads), waiting at most `limit`.
// Called once, when the process ends; no connection works afterwards.
void ShutdownClientLibraries(std::chrono::milliseconds limit);

// How many statements that may change tables or columns connections of this
// process have run (by their text, MayChangeSchema, or by what the server
// said they were, where the kind tells), counted when each ends and again
// when the transaction it ran in ends, so that what another connection read
// of the catalogue before the commit is known to be old. Catalogue facts kept
// by the process are fresh while this count stays the same, as far as this
// process's own statements go.
std::uint64_t SchemaChangesRun();

// What the database says about a column of a result.
struct ColumnInfo {
  std::string name;  // as the result names it (alias included)
  FieldType type = FieldType::ftUnknown;
  int size = 0;       // characters for text
  int precision = 0;  // digits for fixed-point
  int scale = 0;      // decimals for fixed-point
  bool nullable = true;
  bool autoIncrement = false;
  bool fixedChar = false;  // CHAR(n): padding was trimmed
  // The table and column the value comes from; empty for an expression.
  std::string originTable;
  std::string originColumn;
};

// A statement's whole answer.
struct Result {
  std::vector<ColumnInfo> columns;  // empty when the statement returns no rows
  std::vector<std::vector<Value>> rows;
  std::int64_t rowsAffected = 0;
  std::optional<std::int64_t> insertId;  // MySQL and SQLite
};

// Takes a result's rows one at a time, as the driver fetches them, so that a
// result too large to hold need not be held.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The result's columns, once, before its first row (also when it has none).
  virtual void Columns(std::vector<ColumnInfo> columns) = 0;
  virtual void Row(std::vector<Value> row) = 0;
};

struct PoolFigures;

// A connection serves one thread at a time (a session's events run one after
// another), as the databases' client libraries require.
class Connection {
 public:
  Connection();
  explicit Connection(DriverKind kind);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  DriverKind Kind() const;
  void SetKind(DriverKind kind);  // closes the connection

  // One text per database (kind, server, port and database), the same for
  // every connection to it.
  std::string DatabaseIdentity() const;
  // Whether programs other than this one may write the database: a database
  // server may have other clients, an embedded Firebird database or an
  // SQLite file is this process's own.
  bool OthersMayWrite() const;

  // The parameter list. A "DriverID=" line chooses the kind when the
  // connection opens. Changing parameters takes effect on the next Open.
  const std::vector<std::string>& Params() const;
  void SetParams(std::vector<std::string> lines);
  // The value of a key (ignoring case), or "".
  std::string Param(std::string_view key) const;
  void SetParam(std::string_view key, std::string_view value);

  // Open borrows a link, so it fails when the database cannot be reached.
  void Open();
  // Gives the link back, rolling back an open transaction.
  void Close();
  bool Connected() const;
  // Gives the link back unless a transaction holds it (the session does this
  // at its event boundaries); the connection stays open.
  void ReleaseIdleLink();
  bool HoldsLink() const;

  // Reconnect once when a statement outside a transaction finds the
  // connection lost. On by default.
  bool AutoReconnect() const;
  void SetAutoReconnect(bool on);

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Runs a statement with ":name" parameters; the values go to the distinct
  // names in order of first appearance. Returns the rows affected. Opens the
  // connection when it is closed.
  std::int64_t ExecSQL(std::string_view sql, const std::vector<Value>& params = {});
  // The first column of the first row (null when there is none).
  Value ExecSQLScalar(std::string_view sql, const std::vector<Value>& params = {});
  // The whole answer; what Query and the catalogue build on.
  Result Execute(std::string_view sql, const std::vector<Value>& params = {});
  // Runs a statement that returns rows and hands them to sink one by one as
  // they are read from the database, holding none of them (RowSink). A link
  // lost before the first row is opened again, as for Execute; one lost
  // after it ends the statement with the error. Nothing else may run on this
  // connection until it returns (sink must not use it).
  void Stream(std::string_view sql, const std::vector<Value>& params, RowSink& sink);

  // A statement kept prepared by its user (a dataset that is opened again
  // and again with new values): ExecutePrepared prepares the text on the
  // link it runs on, once per link, then runs it. Kinds that keep no
  // statements simply run the text each time.
  class Prepared {
   public:
    Prepared();
    ~Prepared();
    Prepared(Prepared&&) noexcept;
    Prepared& operator=(Prepared&&) noexcept;
    // Drops the statement (the next run prepares it again).
    void Reset();

   private:
    friend class Connection;
    struct State;
    std::unique_ptr<State> state_;
  };
  Result ExecutePrepared(Prepared& statement, std::string_view sql,
                         const std::vector<Value>& params);

  // Creates a Firebird database file with the UTF8 character set: in this
  // process (embedded) when server is empty, otherwise on that server.
  static void CreateFirebirdDatabase(const std::string& path, const std::string& user,
                                     const std::string& password, const std::string& server = {},
                                     int port = 0);

  struct Impl;

 private:
  friend PoolFigures PoolFiguresOf(const Connection& connection);
  std::unique_ptr<Impl> impl_;
};

}  // namespace data
