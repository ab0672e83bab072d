// How the session's database connection is configured for each database kind:
// the parameter list the service data module gives the connection, and the
// process's pooled connection definitions with their files in the files
// folder's database folder.
//
// Firebird opens the file in this process (embedded) when the configured host
// is this machine and the database is a plain file name in the database
// folder: that is the default installation, whose database the server made at
// its first start. Any other Firebird setting goes to the server over TCP.
//
// A definition file holds everything a connection needs but the password:
// the password stays in the configuration file and in memory.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The database settings of a session (its CONFIG_DATABASE_ fields).
struct DatabaseSettings {
  std::string kind;  // "FIREBIRD", "SQLSERVER", "MYSQL", "PGSQL", "SQLITE"
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
  std::string name;  // database name or file name
  // Put in front of a Firebird or SQLite file name; "" until a Firebird
  // configuration has set it.
  std::string databaseFolder;
};

// Whether a host text names this machine ("", "localhost", "127.0.0.1",
// "::1", case ignored).
bool isLocalHost(std::string_view host);
// A plain file name: no folder, drive or server part.
bool isPlainFileName(std::string_view name);
// Firebird settings that open the file in this process.
bool isEmbeddedFirebird(const DatabaseSettings& settings);

// The parameter list of a connection of settings.kind. The server, database,
// user, password and port entries come only with commonEntries (the session
// connection); the driver entries follow for the kinds that have them.
std::vector<std::string> connectionParams(const DatabaseSettings& settings, bool commonEntries);

// The driver of a pooled definition by kind: "FB", "IB", "PG", "MYSQL",
// "MSSQL", "SQLITE"; "" for a kind without one.
std::string_view poolDriverOfKind(std::string_view kind);

struct ConnectionDefinition {
  std::string name;
  std::string driverID;
  std::vector<std::string> params;  // the connection's list when added
  bool pooled = false;
  bool persistent = false;
};

// The process's connection definitions, shared by every session. Every member
// takes the manager's lock, so sessions that configure the same kind at the
// same moment add one definition and write one file.
class ConnectionDefManager {
 public:
  std::optional<ConnectionDefinition> find(std::string_view name) const;
  // Adds a pooled, not persistent definition holding params and saves it to
  // file, unless a definition of that name exists; returns whether this call
  // added it. A file that cannot be written is logged; the definition stays.
  bool addPooledOnce(const std::string& name, const std::string& driverID,
                     std::vector<std::string> params, const std::filesystem::path& file);
  // Forgets every definition (tests).
  void clear();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, ConnectionDefinition, std::less<>> definitions_;
};

// The process's manager.
ConnectionDefManager& FDManager();

// The text of a definition file: one section named after the definition with
// its driver, its pooled mark and its parameters, the password left out.
std::string connectionDefinitionFileText(const ConnectionDefinition& definition);

// The text with every occurrence of secret masked (nothing when secret is
// empty), for messages and log lines about a connection.
std::string withoutSecret(std::string text, std::string_view secret);

}  // namespace core
