// Stamps are drawn from one counter, so a table's stamp only grows and the
// largest stamp over a list of tables changes exactly when one of them (or
// the whole database) is written again.
#include "platform/data/TableWrites.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace data {

namespace {

struct DatabaseWrites {
  std::uint64_t everyTable = 0;
  std::unordered_map<std::string, std::uint64_t> tables;
};

struct Registry {
  std::mutex lock;
  std::uint64_t counter = 0;
  std::unordered_map<std::string, DatabaseWrites> databases;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void NoteTableWrite(std::string_view database, std::string_view table) {
  Registry& r = registry();
  const std::lock_guard hold(r.lock);
  DatabaseWrites& writes = r.databases[std::string(database)];
  const std::uint64_t stamp = ++r.counter;
  if (table == "*")
    writes.everyTable = stamp;
  else
    writes.tables[std::string(table)] = stamp;
}

std::uint64_t TableWriteStamp(std::string_view database, const std::vector<std::string>& tables) {
  Registry& r = registry();
  const std::lock_guard hold(r.lock);
  const auto found = r.databases.find(std::string(database));
  if (found == r.databases.end()) return 0;
  std::uint64_t stamp = found->second.everyTable;
  for (const std::string& table : tables) {
    const auto t = found->second.tables.find(table);
    if (t != found->second.tables.end()) stamp = std::max(stamp, t->second);
  }
  return stamp;
}

}  // namespace data
