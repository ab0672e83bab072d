// The databases the record benchmarks run over: a SQLite file in a scratch
// folder of the run's own, removed at the end, and PostgreSQL when the facts
// file of tests/db/servers.sh names a server. Each target carries the
// statement that writes its rows, in its own dialect.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/ServerFacts.h"
#include "core/MainModule.h"

namespace bench {

struct DatabaseTarget {
  std::string label;
  std::function<void(core::Tmm&)> configure;
  std::string fill;  // the statement that writes the rows
};

// A folder below the temporary one, named after the benchmark and the
// process; gone when the value goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& stem)
      : path_(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// SQLite in `folder`, then PostgreSQL when `pgEnv` names a server; each
// with its own fill statement.
inline std::vector<DatabaseTarget> databaseTargets(const ScratchFolder& folder,
                                                   const std::string& pgEnv, std::string sqliteFill,
                                                   std::string postgresFill) {
  std::vector<DatabaseTarget> targets;
  const std::string file = (folder.path() / "bench.sqlite").string();
  targets.push_back({"SQLite",
                     [file](core::Tmm& m) {
                       m.CONFIG_DATABASE_FIREDAC = "SQLITE";
                       m.CONFIG_DATABASE_NAME = file;
                     },
                     std::move(sqliteFill)});
  if (pgEnv.empty()) return targets;
  auto facts = readFacts(pgEnv);
  if (!facts.count("PG_PORT")) {
    std::printf("PostgreSQL skipped: no server in %s\n", pgEnv.c_str());
    return targets;
  }
  targets.push_back({"PostgreSQL",
                     [facts](core::Tmm& m) mutable {
                       m.CONFIG_DATABASE_FIREDAC = "PGSQL";
                       m.CONFIG_DATABASE_HOST_IP = facts["PG_HOST"];
                       m.CONFIG_DATABASE_PORT = std::stoi(facts["PG_PORT"]);
                       m.CONFIG_DATABASE_USERNAME = facts["PG_USER"];
                       m.CONFIG_DATABASE_PASSWORD = facts["PG_PASSWORD"];
                       m.CONFIG_DATABASE_NAME = facts["PG_DATABASE"];
                     },
                     std::move(postgresFill)});
  return targets;
}

}  // namespace bench
