// Asking the catalogue for a table's columns costs more than the record
// query it serves (a statement per question, several on some kinds), and
// screens and lookups ask at every opening and search. The answer is kept
// per database and table, for every session of the process, and read again
// when it may be old:
//
// - a statement run by this process that may change the schema
//   (data::SchemaChangesRun moved) drops every kept answer at once;
// - on SQLite the database's schema version (PRAGMA schema_version, a read of
//   the file's header, which any schema change by any process bumps) is
//   compared at each use, so a kept answer is never stale;
// - on the other kinds a change made by another program is only seen when
//   the answer is read again: it is kept at most kFreshFor.
#include "core/TableColumns.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "platform/base/Text.h"
#include "platform/data/Catalogue.h"

namespace core {
namespace {

constexpr std::chrono::seconds kFreshFor{10};
// Kept answers at most; the memo starts over when it is full.
constexpr std::size_t kKept = 1024;

using Clock = std::chrono::steady_clock;

struct Kept {
  std::vector<std::string> columns;
  std::uint64_t changesRun = 0;
  std::optional<std::int64_t> schemaVersion;
  Clock::time_point readAt;
};

// Which database: its kind and where it is.
using Key = std::tuple<data::DriverKind, std::string, std::string, std::string, std::string>;

class Memo {
 public:
  std::optional<Kept> find(const Key& key) {
    const std::lock_guard lock(mutex_);
    const auto it = kept_.find(key);
    if (it == kept_.end()) return std::nullopt;
    return it->second;
  }
  void keep(const Key& key, Kept kept) {
    const std::lock_guard lock(mutex_);
    if (kept_.size() >= kKept) kept_.clear();
    kept_[key] = std::move(kept);
  }

 private:
  std::mutex mutex_;
  std::map<Key, Kept> kept_;
};

Memo& memo() {
  static Memo m;
  return m;
}

std::optional<std::int64_t> schemaVersion(data::Connection& connection) {
  if (connection.Kind() != data::DriverKind::SQLITE) return std::nullopt;
  const data::Value v = connection.ExecSQLScalar("PRAGMA schema_version");
  if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
  return std::nullopt;
}

std::vector<std::string> readColumns(data::Connection& connection, const std::string& table) {
  std::vector<std::string> found;
  for (const data::TableColumn& c : data::Catalogue(connection).Columns(table))
    found.push_back(base::asciiLower(c.name));
  return found;
}

}  // namespace

std::vector<std::string> ov_TableColumns(data::Connection& connection, const std::string& table) {
  if (table.empty() || !connection.Connected()) return {};
  try {
    const Key key{connection.Kind(), connection.Param("Server"), connection.Param("Port"),
                  connection.Param("Database"), base::asciiLower(table)};
    // Read before the catalogue, so that a change made meanwhile leaves the
    // answer marked old rather than marked fresh.
    const std::uint64_t changesRun = data::SchemaChangesRun();
    const std::optional<std::int64_t> version = schemaVersion(connection);
    if (const std::optional<Kept> kept = memo().find(key);
        kept && kept->changesRun == changesRun && kept->schemaVersion == version &&
        (version || Clock::now() - kept->readAt < kFreshFor))
      return kept->columns;
    Kept fresh{readColumns(connection, table), changesRun, version, Clock::now()};
    memo().keep(key, fresh);
    return fresh.columns;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace core
