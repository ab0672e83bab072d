// The seam between Connection and the client library of each database kind.
// A driver runs one statement at a time and answers with the whole result;
// parameter values come one per distinct name, in the order of ParsedSql.
// Drivers report every failure as DatabaseError, marked ConnectionLost when
// the link to the server is gone.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/Connection.h"
#include "platform/data/SqlText.h"

namespace data {

struct ConnectionConfig {
  DriverKind kind = DriverKind::FIREBIRD;
  std::string server;
  std::string database;
  std::string user;
  std::string password;
  int port = 0;
};

// A statement prepared once and run again with new values. It stays valid
// for as long as the driver's link does not change; Connection sees to that.
class PreparedStatement {
 public:
  virtual ~PreparedStatement() = default;
  // Values one per distinct name, in the order of the ParsedSql it was made from.
  virtual Result Execute(const std::vector<Value>& params) = 0;
};

// Keeps every row: the whole answer, as Execute gives it.
class ResultRows final : public RowSink {
 public:
  explicit ResultRows(Result& out) : out_(out) {}
  void Columns(std::vector<ColumnInfo> columns) override { out_.columns = std::move(columns); }
  void Row(std::vector<Value> row) override { out_.rows.push_back(std::move(row)); }

 private:
  Result& out_;
};

class Driver {
 public:
  virtual ~Driver() = default;
  virtual void Open(const ConnectionConfig& config) = 0;
  virtual void Close() noexcept = 0;
  virtual bool IsOpen() const = 0;
  // Asks the server whether the link still works.
  virtual bool Alive() = 0;
  virtual Result Execute(const ParsedSql& sql, const std::vector<Value>& params) = 0;
  // Runs a statement that returns rows and hands them to sink as they come,
  // holding none of them: the library reads from the server as the rows are
  // taken. A statement that returns no rows gives sink nothing at all. No
  // other statement may run on this link until it returns.
  virtual void Stream(const ParsedSql& sql, const std::vector<Value>& params, RowSink& sink) = 0;
  // Null where this kind keeps no statements; Execute then serves each time.
  virtual std::unique_ptr<PreparedStatement> Prepare(const ParsedSql& sql) {
    (void)sql;
    return nullptr;
  }
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;

  // Whether the server said a statement run since the last ask changed the
  // schema, whatever its text looked like; Connection counts it with the
  // statements whose text says so (SchemaChangesRun).
  bool TakeSchemaChange() { return std::exchange(schemaChanged_, false); }

 protected:
  // For kinds whose server tells what a statement was (a command status).
  void NoteSchemaChange() { schemaChanged_ = true; }

 private:
  bool schemaChanged_ = false;
};

std::unique_ptr<Driver> MakeFirebirdDriver();
std::unique_ptr<Driver> MakePostgresDriver();
std::unique_ptr<Driver> MakeMysqlDriver();
std::unique_ptr<Driver> MakeSqliteDriver();

void CreateFirebirdDatabaseFile(const std::string& path, const std::string& user,
                                const std::string& password, const std::string& server, int port);

// Shared by the drivers: the parameter value of each "?" in text order.
inline std::vector<const Value*> ValuesByOccurrence(const ParsedSql& sql,
                                                    const std::vector<Value>& params) {
  std::vector<const Value*> out;
  out.reserve(sql.occurrences.size());
  for (const auto& ref : sql.occurrences) out.push_back(&params.at(ref.index));
  return out;
}

// A CHAR column's value without the blanks the database pads it with.
inline void TrimTrailingBlanks(std::string& s) {
  const auto end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
}

// Text for a date-time parameter on kinds that take dates as text.
inline std::string DateTimeParamText(const DateTime& t) {
  if (!t.HasTime()) return t.DateString();
  if (!t.HasDate()) return t.TimeString();
  return t.DateString() + " " + t.TimeString();
}

}  // namespace data
