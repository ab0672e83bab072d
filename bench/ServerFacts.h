// The connection facts tests/db/servers.sh writes (KEY=value lines:
// PG_HOST, PG_PORT, ...), for benchmarks that also run on its servers.
#pragma once

#include <fstream>
#include <map>
#include <string>

namespace bench {

inline std::map<std::string, std::string> readFacts(const std::string& path) {
  std::map<std::string, std::string> facts;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return facts;
}

}  // namespace bench
