/*
 * Makes, checks and updates the embedded Firebird database file at server start.
 * ensureEmbeddedDatabase reads the configuration, sets aside a "<name>.making" left by an
 * interrupted start, and then either builds the file with makeDatabase or classifies the existing
 * one with inspect as complete, unfinished with or without rows, no database, or unreadable.
 * makeDatabase fills the temporary file from the compiled schema and seed scripts, split by
 * splitSqlScript, writes the completion mark last, then syncs and renames it. addMissingColumns
 * brings a usable file up to the current columns. Existing files are renamed aside; only older
 * interrupted makings beyond the newest three and this start's own failed attempt are removed.
 */
#include "core/EmbeddedDatabase.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/Constants.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/Connection.h"
#include "platform/data/ConnectionPool.h"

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
        // A doubled quote belongs to the text: in 'it''s' the scan steps over '' and stops at the
        // last quote. An unclosed quote runs to the end of the script.
        if (script[end] == c && (end + 1 >= script.size() || script[end + 1] != c)) break;
        end += script[end] == c ? 2 : 1;
      }
      current.append(script.substr(i, end + 1 - i));
      i = end;
    } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      // The newline itself is consumed by the loop's step; pushing one keeps the words on both
      // sides apart.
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

namespace {

namespace fs = std::filesystem;

// Written last, after the seed: a database without it was never finished.
constexpr std::string_view kCompleteMark = "ORVENTAPLISTO database complete";

// The engine's answers for a file it cannot read as a database.
bool notADatabase(const data::DatabaseError& e) {
  constexpr long kBadDbFormat = 335544323, kDbCorrupt = 335544335, kIoError = 335544344,
                 kBadOds = 335544379;
  const std::string text = e.what();
  // Only these codes, and an I/O error whose message contains "read" in double quotes, mark the
  // file as no database. Any other failure leaves it Unreadable.
  return e.Code() == kBadDbFormat || e.Code() == kDbCorrupt || e.Code() == kBadOds ||
         (e.Code() == kIoError && text.find("\"read\"") != std::string::npos);
}

struct Inspection {
  // Unreadable stays when the check fails for a reason other than the file's content. rows is
  // counted only for Unfinished.
  enum class State { Complete, Unfinished, Invalid, Unreadable } state = State::Unreadable;
  long long rows = 0;
  std::string reason;
};

void pointAt(data::Connection& db, const fs::path& file, const std::string& user,
             const std::string& password) {
  db.SetKind(data::DriverKind::FIREBIRD);
  db.SetParams({"Database=" + file.string(), "User_Name=" + user, "Password=" + password});
}

long long rowsOfUserTables(data::Connection& db) {
  // User tables only: system relations and views are skipped. Names are trimmed of the fixed-width
  // column's padding and quoted with inner quotes doubled, so any name can be counted.
  const data::Result tables = db.Execute(
      "select trim(rdb$relation_name) from rdb$relations "
      "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null");
  long long rows = 0;
  for (const auto& row : tables.rows) {
    std::string name = data::ValueToString(row.front());
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    rows += data::ValueToInt(db.ExecSQLScalar("select count(*) from " + quoted + "\""));
  }
  return rows;
}

Inspection inspect(const fs::path& file, const std::string& user, const std::string& password) {
  Inspection out;
  try {
    data::Connection db;
    pointAt(db, file, user, password);
    db.Open();
    const data::Value mark = db.ExecSQLScalar("select rdb$description from rdb$database");
    // Complete needs an exact match of the database's description with the mark. A null or
    // different description means the making stopped before its last step.
    if (!data::IsNull(mark) && data::ValueToString(mark) == kCompleteMark) {
      out.state = Inspection::State::Complete;
    } else {
      out.state = Inspection::State::Unfinished;
      out.rows = rowsOfUserTables(db);
    }
    db.Close();
  } catch (const data::DatabaseError& e) {
    // An exception that is not a database error leaves inspect and reaches the caller's catch.
    out.state = notADatabase(e) ? Inspection::State::Invalid : Inspection::State::Unreadable;
    out.reason = e.what();
  }
  // The file may be renamed next: no link of the pool may keep it open.
  data::CloseIdleLinks();
  return out;
}

// Columns later versions added to tables of the schema: a database made
// before has the table without them, and the screens that read them fail.
struct AddedColumn {
  std::string_view table, column, type;
};
constexpr AddedColumn kAddedColumns[] = {
    {"CLIENTES_REVISOES", "PLACA", "VARCHAR(10)"},
};

// Adds what kAddedColumns lists to a database that lacks it (a table that
// is missing altogether is left alone); each addition is logged.
void addMissingColumns(const fs::path& file, const std::string& user, const std::string& password) {
  try {
    data::Connection db;
    pointAt(db, file, user, password);
    db.Open();
    for (const AddedColumn& added : kAddedColumns) {
      const std::vector<data::Value> table{std::string(added.table)};
      if (data::ValueToInt(db.ExecSQLScalar(
              "select count(*) from rdb$relations where rdb$relation_name = :t", table)) == 0)
        continue;
      // An existing column is skipped, so each start can run this again without change.
      if (data::ValueToInt(
              db.ExecSQLScalar("select count(*) from rdb$relation_fields "
                               "where rdb$relation_name = :t and rdb$field_name = :c",
                               {std::string(added.table), std::string(added.column)})) > 0)
        continue;
      db.ExecSQL("alter table " + std::string(added.table) + " add " + std::string(added.column) +
                 " " + std::string(added.type));
      base::logLine(">>> the embedded database " + file.string() + " gets column " +
                    std::string(added.table) + "." + std::string(added.column));
    }
    db.Close();
  } catch (const data::DatabaseError& e) {
    // A failure stops the remaining additions but not the start.
    base::logLine(">>> the embedded database " + file.string() +
                  " could not get the columns added since it was made: " + e.what());
  }
  data::CloseIdleLinks();
}

// A name beside the file that nothing uses yet: <name>.<what>-<time>[-n].
fs::path asideName(const fs::path& file, std::string_view what) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const std::string base = file.string() + "." + std::string(what) + "-" + std::to_string(seconds);
  fs::path candidate = base;
  std::error_code ec;
  for (int n = 1; fs::exists(candidate, ec); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

fs::path setAside(const fs::path& file, std::string_view what) {
  const fs::path aside = asideName(file, what);
  // fs::rename throws on failure; the outer catch of ensureEmbeddedDatabase logs it and stops
  // there.
  fs::rename(file, aside);
  return aside;
}

// The interrupted makings set aside: only the last few are kept, for a look
// at why those starts stopped. They never held anyone's data.
constexpr std::size_t kInterruptedMakingsKept = 3;

void dropOldInterruptedMakings(const fs::path& making) {
  // Matches the names that setAside(making, "unfinished") builds: the making's file name,
  // ".unfinished-", the time.
  const std::string prefix = making.filename().string() + ".unfinished-";
  // Newest last: by the time in the name, then by its "-n".
  std::vector<std::pair<std::pair<long long, long long>, fs::path>> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(making.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string_view stamp = std::string_view(name).substr(prefix.size());
    const size_t dash = stamp.find('-');
    const auto seconds = base::parseInt(stamp.substr(0, dash));
    const auto n = dash == std::string_view::npos ? std::optional<long long>(0)
                                                  : base::parseInt(stamp.substr(dash + 1));
    // Names whose time or counter is not a number are ignored. A name without a counter sorts as n
    // = 0, before the "-1" of the same second.
    if (seconds && n) found.push_back({{*seconds, *n}, entry.path()});
  }
  if (found.size() <= kInterruptedMakingsKept) return;
  std::sort(found.begin(), found.end());
  // The sorted list is cut to its oldest entries: five found keeps the newest three and removes
  // two. A removal that fails is skipped without a log line.
  found.resize(found.size() - kInterruptedMakingsKept);
  for (const auto& [stamp, path] : found)
    if (fs::remove(path, ec))
      base::logLine(">>> an older interrupted making of the embedded database is removed: " +
                    path.string());
}

void syncPath(const fs::path& path) {
  // Opening read-only is enough for fsync. The descriptor is closed before the result is checked,
  // so it is released on failure too.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string() + " to sync it");
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) throw std::runtime_error("cannot sync " + path.string());
}

// Schema, seed and mark go into a file of another name; only the finished
// file, on disk, takes the configured name.
void makeDatabase(const fs::path& file, const fs::path& making, const std::string& user,
                  const std::string& password) {
  base::logLine(">>> creating the embedded database " + file.string());
  try {
    fs::create_directories(file.parent_path());
    data::Connection::CreateFirebirdDatabase(making.string(), user, password);
    data::Connection db;
    pointAt(db, making, user, password);
    db.Open();
    // Each table must be committed before rows go in: the schema runs one
    // statement at a time, the seed in one transaction.
    for (const std::string& statement : splitSqlScript(kFirebirdSchemaSql)) db.ExecSQL(statement);
    db.StartTransaction();
    for (const std::string& statement : splitSqlScript(kFirebirdSeedSql)) db.ExecSQL(statement);
    db.Commit();
    db.ExecSQL("comment on database is '" + std::string(kCompleteMark) + "'");
    db.Close();
    // No pooled link may hold the file while it is synced and renamed.
    data::CloseIdleLinks();
    syncPath(making);
    fs::rename(making, file);
    // Syncing the folder puts the rename itself on disk.
    syncPath(file.parent_path());
    base::logLine(">>> embedded database ready");
  } catch (const std::exception& e) {
    data::CloseIdleLinks();
    base::logLine(std::string(">>> the embedded database could not be created: ") + e.what());
    // Only this attempt ever wrote to that file.
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the handler. The configured name
    // was never written, so the next start finds it missing and tries again.
    fs::remove(making, ec);
  }
}

}  // namespace

void ensureEmbeddedDatabase(const std::filesystem::path& filesFolder) {
  std::optional<base::IniFile> read;
  try {
    read.emplace((filesFolder / configFileName()).string());
  } catch (const base::UnreadableFile& e) {
    // Not knowing the database the file names, make none: the server's own
    // start reports the file.
    base::logLine(std::string(">>> the embedded database was not looked at: ") + e.what());
    return;
  }
  const base::IniFile& config = *read;
  // Each default applies when its setting is absent: Firebird, ov_db.fdb, sysdba and the program's
  // default password. Any other DBMS, case ignored, means no embedded file.
  std::string kind = config.readString("DataBase", "dbms", "FIREBIRD");
  std::string name = config.readString("DataBase", "dbname", "ov_db.fdb");
  if (!base::iequals(kind, "FIREBIRD")) return;
  // A plain file name only: the setting never chooses a folder.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name == "." || name == "..")
    return;
  const fs::path file = filesFolder / "database" / name;
  // The making name sits in the same folder as the final file, so the rename stays within one
  // folder.
  const fs::path making = filesFolder / "database" / (name + ".making");
  const std::string user = config.readString("DataBase", "user", "sysdba");
  const std::string password = config.readString("DataBase", "password", kDefaultDatabasePassword);
  std::error_code ec;
  try {
    // A leftover making means an earlier start stopped midway. It is renamed aside before this
    // start reuses the name, and only the newest three such files are kept.
    if (fs::exists(making, ec)) {
      const fs::path aside = setAside(making, "unfinished");
      base::logLine(
          ">>> a start before this one was stopped while it made the embedded database; "
          "its unfinished file is kept as " +
          aside.string());
      dropOldInterruptedMakings(making);
    }
    if (!fs::exists(file, ec)) {
      makeDatabase(file, making, user, password);
      return;
    }
    const Inspection found = inspect(file, user, password);
    switch (found.state) {
      case Inspection::State::Complete:
        addMissingColumns(file, user, password);
        return;
      case Inspection::State::Invalid: {
        const fs::path aside = setAside(file, "invalid");
        base::logLine(">>> the embedded database " + file.string() + " is not a valid database (" +
                      found.reason + "); it is kept as " + aside.string() + " and made again");
        makeDatabase(file, making, user, password);
        return;
      }
      case Inspection::State::Unfinished:
        // With no rows nothing is lost by making it again. With rows the data is kept and only the
        // columns are brought up to date.
        if (found.rows == 0) {
          const fs::path aside = setAside(file, "unfinished");
          base::logLine(">>> the embedded database " + file.string() +
                        " was never finished and holds no rows; it is kept as " + aside.string() +
                        " and made again");
          makeDatabase(file, making, user, password);
        } else {
          base::logLine(">>> the embedded database " + file.string() +
                        " is not marked complete but holds " + std::to_string(found.rows) +
                        " rows; it is used as it is: check that its tables and data are whole");
          addMissingColumns(file, user, password);
        }
        return;
      case Inspection::State::Unreadable:
        // The check itself failed, so the file is neither renamed nor made again.
        base::logLine(">>> the embedded database " + file.string() + " could not be checked (" +
                      found.reason + "); it is left as it is");
        return;
    }
  } catch (const std::exception& e) {
    // Failures from renaming, listing the folder or inspect's other exceptions end here; the
    // server start goes on.
    base::logLine(std::string(">>> the embedded database could not be checked or set aside: ") +
                  e.what());
  }
}

}  // namespace core
