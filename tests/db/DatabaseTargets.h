// The database kinds the database tests run on, and the facts of the test
// servers that tests/db/servers.sh started (a Key=Value file named by
// OV_DB_ENV, or the build's default).
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

#ifndef OV_DB_ENV_DEFAULT
#define OV_DB_ENV_DEFAULT ""
#endif

namespace dbtest {

enum class Target { FIREBIRD_EMBEDDED, FIREBIRD_TCP, PGSQL, MYSQL, SQLITE };

inline std::string targetName(Target t) {
  switch (t) {
    case Target::FIREBIRD_EMBEDDED:
      return "FIREBIRD_EMBEDDED";
    case Target::FIREBIRD_TCP:
      return "FIREBIRD_TCP";
    case Target::PGSQL:
      return "PGSQL";
    case Target::MYSQL:
      return "MYSQL";
    case Target::SQLITE:
      return "SQLITE";
  }
  return "?";
}

// Test names and messages show the kind, not the enum's bytes.
inline void PrintTo(Target t, std::ostream* os) {
  *os << targetName(t);
}

// The servers' facts; path receives the file read.
inline std::map<std::string, std::string> serverFacts(std::string& path) {
  const char* env = std::getenv("OV_DB_ENV");
  path = env && *env ? env : OV_DB_ENV_DEFAULT;
  std::map<std::string, std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

}  // namespace dbtest
