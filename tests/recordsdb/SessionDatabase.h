// Points a test session at the database of one kind that the test set-up
// started (tests/db/servers.sh): the server's facts for PostgreSQL, MariaDB
// and Firebird (a database file of its own, `firebirdName` + ".fdb" beside
// the server's, since Firebird refuses concurrent DDL in one database), a
// file in `folder` for SQLite. Also the pictures the session's message
// forms show, in a files folder of the test's.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "core/MainModule.h"
#include "platform/data/Connection.h"
#include "tests/db/DatabaseTargets.h"

namespace dbtest {

// The icons the message forms show, as small stand-in files under `files`.
inline void writeMessageIcons(const std::filesystem::path& files) {
  const auto icons = files / "images" / "messages";
  std::filesystem::create_directories(icons);
  for (const char* icon : {"error", "info", "question", "success", "warning"})
    std::ofstream(icons / (std::string(icon) + ".png"), std::ios::binary) << "\x89PNG\r\n\x1a\n"
                                                                          << icon;
}

inline bool configureSessionDatabase(core::Tmm& m, Target target,
                                     const std::filesystem::path& folder,
                                     const std::string& firebirdName, std::string& why) {
  std::string envPath;
  auto env = serverFacts(envPath);
  auto server = [&](const std::string& prefix, const char* kind) {
    if (env.empty()) {
      why = "no server facts in '" + envPath + "'; run tests/db/servers.sh start";
      return false;
    }
    if (env.count(prefix + "_ERROR")) {
      why = std::string(kind) + " server did not start: " + env[prefix + "_ERROR"];
      return false;
    }
    m.CONFIG_DATABASE_FIREDAC = kind;
    m.CONFIG_DATABASE_HOST_IP = env[prefix + "_HOST"];
    m.CONFIG_DATABASE_PORT = std::stoi(env[prefix + "_PORT"]);
    m.CONFIG_DATABASE_USERNAME = env[prefix + "_USER"];
    m.CONFIG_DATABASE_PASSWORD = env[prefix + "_PASSWORD"];
    m.CONFIG_DATABASE_NAME = env[prefix + "_DATABASE"];
    return true;
  };
  switch (target) {
    case Target::FIREBIRD_TCP: {
      if (!server("FB", "FIREBIRD")) return false;
      const std::string file =
          (std::filesystem::path(env["FB_DATABASE"]).parent_path() / (firebirdName + ".fdb"))
              .string();
      data::Connection::CreateFirebirdDatabase(file, m.CONFIG_DATABASE_USERNAME,
                                               m.CONFIG_DATABASE_PASSWORD,
                                               m.CONFIG_DATABASE_HOST_IP, m.CONFIG_DATABASE_PORT);
      m.CONFIG_DATABASE_NAME = file;
      return true;
    }
    case Target::PGSQL:
      return server("PG", "PGSQL");
    case Target::MYSQL:
      return server("MYSQL", "MYSQL");
    case Target::SQLITE:
      m.CONFIG_DATABASE_FIREDAC = "SQLITE";
      m.CONFIG_DATABASE_NAME = (folder / "records.sqlite").string();
      return true;
    default:
      why = "not a kind of these tests";
      return false;
  }
}

}  // namespace dbtest
