/*
 * Builds the parameter list for each database kind and decides when Firebird is opened embedded.
 * It keeps the process-wide map of pooled connection definitions behind one mutex and writes each
 * new definition to a file. It also masks secrets in text before it is logged. ov_ConnectFireDAC
 * calls connectionParams, then poolDriverOfKind, then addPooledOnce, in that order.
 */
#include "core/DatabaseConnection.h"

#include <fstream>

#include "platform/base/Log.h"
#include "platform/base/Text.h"

namespace core {
namespace {

// The key of a "Key=Value" line, trimmed.
std::string_view keyOf(std::string_view line) {
  // A line with no '=' is its own key. For example, " Password = x" gives "Password".
  return base::trimView(line.substr(0, line.find('=')));
}

// A database given with its folder, drive or server: used as it stands.
bool isFullPath(std::string_view name) {
  // A leading slash or backslash, or any colon (a drive or a server prefix), counts as a full
  // path.
  return !name.empty() &&
         (name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos);
}

}  // namespace

bool isLocalHost(std::string_view host) {
  const std::string h = base::asciiLower(base::trimView(host));
  // An empty host counts as this machine, so an unset host can still give embedded Firebird.
  return h.empty() || h == "localhost" || h == "127.0.0.1" || h == "::1";
}

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find(':') == std::string_view::npos;
}

bool isEmbeddedFirebird(const DatabaseSettings& s) {
  return s.kind == "FIREBIRD" && isLocalHost(s.host) && isPlainFileName(s.name);
}

std::vector<std::string> connectionParams(const DatabaseSettings& s, bool commonEntries) {
  std::vector<std::string> p;
  const std::string port = std::to_string(s.port);
  const bool embedded = isEmbeddedFirebird(s);
  // Connections other than the session's get only the driver entries below.
  if (commonEntries) {
    // Without a server entry the data layer opens a Firebird file in this
    // process.
    if (s.kind == "SQLSERVER")
      p.push_back("Server=" + s.host + "," + port);
    else if (!embedded)
      p.push_back("Server=" + s.host);
    // The folder keeps its case: file names are case-sensitive here.
    const bool inFolder = (s.kind == "FIREBIRD" || s.kind == "SQLITE") && !isFullPath(s.name);
    // For example, folder "/srv/files/database/" with name "main.fdb" gives
    // "DataBase=/srv/files/database/main.fdb". The name "C:/db/main.fdb" stays as written.
    p.push_back("DataBase=" + (inFolder ? s.databaseFolder + s.name : s.name));
    p.push_back("User_Name=" + s.user);
    p.push_back("Password=" + s.password);
    // SQL Server already carries the port in its Server entry, as "host,port".
    if (s.kind != "SQLSERVER") p.push_back("Port=" + port);
  }
  if (s.kind == "FIREBIRD") {
    p.insert(p.end(),
             {"DriverID=FB", embedded ? "Protocol=Local" : "Protocol=TCPIP", "CharSet=WIN1252"});
  } else if (s.kind == "MYSQL") {
    p.push_back("DriverID=Mysql");
  } else if (s.kind == "SQLSERVER") {
    p.insert(p.end(),
             {"DriverID=MSSQL", "MetaDefCatalog=" + s.name, "MetaDefSchema=dbo", "OSAuthent=No",
              "MARS=Yes", "ApplicationName=" + s.name, "Workstation=", "LoginTimeout=30"});
  } else if (s.kind == "PGSQL") {
    p.insert(p.end(), {"DriverID=PG", "CharacterSet=utf8"});
  } else if (s.kind == "SQLITE") {
    // SQLite keeps only the DataBase entry of the common ones: server, user, password and port are
    // dropped. Without commonEntries the list is already empty here.
    std::erase_if(p,
                  [](const std::string& line) { return !base::iequals(keyOf(line), "DataBase"); });
    p.insert(p.end(), {"DriverID=SQLite", "OpenMode=CreateUTF8"});
  }
  return p;
}

std::string_view poolDriverOfKind(std::string_view kind) {
  if (kind == "FIREBIRD") return "FB";
  if (kind == "IB") return "IB";
  if (kind == "PGSQL") return "PG";
  if (kind == "MYSQL") return "MYSQL";
  if (kind == "SQLSERVER") return "MSSQL";
  if (kind == "SQLITE") return "SQLITE";
  // An unknown kind gives "". ov_ConnectFireDAC then adds no pooled definition for it.
  return {};
}

std::optional<ConnectionDefinition> ConnectionDefManager::find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = definitions_.find(name);
  if (it == definitions_.end()) return std::nullopt;
  return it->second;
}

bool ConnectionDefManager::addPooledOnce(const std::string& name, const std::string& driverID,
                                         std::vector<std::string> params,
                                         const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  // A later call with the same name changes nothing. The first caller's params stay in the
  // definition.
  if (definitions_.contains(name)) return false;
  ConnectionDefinition& def = definitions_[name];
  def.name = name;
  def.driverID = driverID;
  def.params = std::move(params);
  def.persistent = false;
  def.pooled = true;
  // The file is a record of the set-up for whoever looks after the server; a
  // folder that cannot take it must not stop the log-in.
  std::error_code ec;
  // If this fails, ec stays set, so the rename is skipped and the failure is logged.
  std::filesystem::create_directories(file.parent_path(), ec);
  // The text goes to a ".tmp" file that is renamed only after a successful flush. The definition
  // file therefore never appears half-written.
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << connectionDefinitionFileText(def);
    if (!out.flush()) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec) std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    base::logLine(">>> the connection definition file " + file.string() + " was not written");
  }
  // Returns true even when no file was written, because the definition itself was added.
  return true;
}

void ConnectionDefManager::clear() {
  std::lock_guard lock(mutex_);
  definitions_.clear();
}

ConnectionDefManager& FDManager() {
  // A function-local static: it is created on first use, and C++ makes that creation thread-safe.
  static ConnectionDefManager manager;
  return manager;
}

std::string connectionDefinitionFileText(const ConnectionDefinition& def) {
  std::string text = "[" + def.name + "]\n";
  text += "DriverID=" + def.driverID + "\n";
  text += def.pooled ? "Pooled=True\n" : "Pooled=False\n";
  for (const std::string& line : def.params) {
    const std::string_view key = keyOf(line);
    // DriverID is already written above from def.driverID, so a copy in params would duplicate the
    // key. The key match ignores case.
    if (base::iequals(key, "Password") || base::iequals(key, "DriverID")) continue;
    text += line + "\n";
  }
  return text;
}

std::string withoutSecret(std::string text, std::string_view secret) {
  if (secret.empty()) return text;
  // The search resumes 4 characters on, past the inserted "****". A secret such as "*" therefore
  // cannot match its own mask forever. For example, "ab" in "xabyab" gives "x****y****".
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 4))
    text.replace(at, secret.size(), "****");
  return text;
}

}  // namespace core
