#include "core/EmbeddedDatabase.h"

#include "core/Constants.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/Connection.h"

namespace core {

// Compiled in from db/firebird by the build.
extern const char* const kFirebirdSchemaSql;
extern const char* const kFirebirdSeedSql;

std::vector<std::string> splitSqlScript(std::string_view script) {
  std::vector<std::string> statements;
  std::string current;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '\'' || c == '"') {  // a quoted text or name, '' inside it included
      size_t end = i + 1;
      while (end < script.size()) {
        if (script[end] == c && (end + 1 >= script.size() || script[end + 1] != c)) break;
        end += script[end] == c ? 2 : 1;
      }
      current.append(script.substr(i, end + 1 - i));
      i = end;
    } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      current.push_back('\n');
    } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
      size_t end = script.find("*/", i + 2);
      i = end == std::string_view::npos ? script.size() : end + 1;
    } else if (c == ';') {
      if (!base::trimView(current).empty()) statements.push_back(base::trim(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!base::trimView(current).empty()) statements.push_back(base::trim(current));
  return statements;
}

void ensureEmbeddedDatabase(const std::filesystem::path& filesFolder) {
  base::IniFile config((filesFolder / configFileName()).string());
  std::string kind = config.readString("DataBase", "dbms", "FIREBIRD");
  std::string name = config.readString("DataBase", "dbname", "ov_db.fdb");
  if (!base::iequals(kind, "FIREBIRD")) return;
  // A plain file name only: the setting never chooses a folder.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name == "." || name == "..")
    return;
  std::filesystem::path file = filesFolder / "database" / name;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) return;

  std::string user = config.readString("DataBase", "user", "sysdba");
  std::string password = config.readString("DataBase", "password", kDefaultDatabasePassword);
  base::logLine(">>> creating the embedded database " + file.string());
  try {
    std::filesystem::create_directories(file.parent_path());
    data::Connection::CreateFirebirdDatabase(file.string(), user, password);
    data::Connection db;
    db.SetKind(data::DriverKind::FIREBIRD);
    db.SetParams({"Database=" + file.string(), "User_Name=" + user, "Password=" + password});
    db.Open();
    // Each table must be committed before rows go in: the schema runs one
    // statement at a time, the seed in one transaction.
    for (const std::string& statement : splitSqlScript(kFirebirdSchemaSql)) db.ExecSQL(statement);
    db.StartTransaction();
    for (const std::string& statement : splitSqlScript(kFirebirdSeedSql)) db.ExecSQL(statement);
    db.Commit();
    db.Close();
    base::logLine(">>> embedded database ready");
  } catch (const std::exception& e) {
    base::logLine(std::string(">>> the embedded database could not be created: ") + e.what());
    std::filesystem::remove(file, ec);  // a half-made database would hide the failure next time
  }
}

}  // namespace core
