// The service data module's database routines: the SQL catalogue and the key
// cache (ov_GetSQL, ov_GetPrimaryKey) and the query helpers through which the
// rest of the program reads and writes the database.
//
// Every helper connects first (ov_ConnectFireDAC) and reports a failure
// through the session's error fields. A failure reaches the user as the
// plain text of ov_DatabaseFailure; the database's own message and the
// statement go to the log only, the session's database password masked. Values
// travel as bound parameters; table and column names are checked to be plain
// identifiers before they are placed in a statement. Where clauses and
// "expression#alias" fields are SQL of the program's own code.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/DatabaseConnection.h"
#include "core/DatabaseFailure.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/SqlCatalogue.h"
#include "core/WebUtilities.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/SqlText.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/ScreenMask.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Shown by comServerFail when the session's MSG_BUGERROR_COM_SERVER_FAIL text is empty.
constexpr const char* kComServerFail = "Falha na comunicação com Servidor de Banco de Dados";
// Fallback for MSG_TABLE_DO_NOT_EXIST. In ov_GetPrimaryKey its one %s is replaced by the
// HTML-escaped table name.
constexpr const char* kTableDoesNotExist =
    "Tabela \"%s\" não existe <br>ou não tem Primary Key ( integer ) !";

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Session message texts may be empty, so every use of one goes through this and falls back to a
// built-in text.
std::string orDefault(const std::string& text, std::string_view fallback) {
  return text.empty() ? std::string(fallback) : text;
}

std::string comServerFail(const Tmm& m) {
  return orDefault(m.MSG_BUGERROR_COM_SERVER_FAIL, kComServerFail);
}

std::string errorTitle(const Tmm& m) {
  return orDefault(m.MSG_ERROR, "Error");
}

// Makes an SQL-style string literal by doubling each single quote: O'Brien becomes 'O''Brien'.
// ov_GetPrimaryKey uses it for memPK's filter, where an unescaped quote in a table name would end
// the literal early.
std::string singleQuoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  return out + "'";
}

// The record reader behind ov_GetRecord, with bound values for catalogue
// statements.
data::MemTable* readRecords(tdm_ov& dm, Tmm& m, bool all, const std::string& statement,
                            const std::vector<data::Value>& params) {
  // The routine is named before anything can fail, so even a failed connect below is attributed to
  // it.
  m.varC_LastProcFuncError = "GetRegistroS";
  // recordReaderStatement turns the caller's text, the all flag and the database kind into the
  // statement actually run. That text, not statement, is what failures and varC_SQLERROR report.
  const std::string sql = recordReaderStatement(statement, all, m.CONFIG_DATABASE_FIREDAC);
  dm.sqlGetRecords.Close();
  dm.sqlGetRecords.SetSQL(sql);
  m.varC_LastErrorMsg.clear();
  // The message is set here, but the read still goes on. Because the message is not empty, the
  // check after the open returns nullptr even when the open succeeds, unless a failed connect
  // replaces the message first.
  if (contains(sql, "semestrutura"))
    m.varC_LastErrorMsg =
        "A tabela de pesquisa não foi definida ou a estrutura do BD( sqlite ) está desatualizada!";

  // varB_OperationProcessed keeps the connect outcome for callers that look at it after the call.
  m.varB_OperationProcessed = dm.ov_ConnectFireDAC(m.CONFIG_DATABASE_FIREDAC, m.SQLConn, false);
  if (!m.varB_OperationProcessed) {
    m.varC_LastErrorMsg = comServerFail(m);
    return nullptr;
  }
  try {
    // Values bind by position and stop at the statement's parameter count, so extra values are
    // ignored instead of failing.
    for (size_t i = 0; i < params.size() && static_cast<int>(i) < dm.sqlGetRecords.ParamCount();
         ++i)
      dm.sqlGetRecords.Params(static_cast<int>(i)).SetValue(params[i]);
    dm.sqlGetRecords.Open();
  } catch (const ui::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    m.varC_LastProcFuncError = "GetRegistroS( LOCAL )";
    m.varC_LastErrorMsg = ov_DatabaseFailure(e, "GetRegistroS( LOCAL )", sql).html;
  }
  // Reached with a message when the open failed or the "semestrutura" text was set. The statement
  // is kept in varC_SQLERROR for the report.
  if (!m.varC_LastErrorMsg.empty()) {
    m.varC_SQLERROR = sql;
    return nullptr;
  }
  // The rows are copied into memRecords, so every caller gets a pointer to the module's one shared
  // table. The next read overwrites it, so callers copy what they keep, as catalogueHasRows does
  // into memTemp.
  dm.memRecords.Close();
  dm.memRecords.CopyDataSet(dm.sqlGetRecords);
  return &dm.memRecords;
}

// Runs a catalogue query of the configured kind into memTemp and tells
// whether it found a row. The texts carry their own limits, so they are read
// as they stand; a failed read is shown and stops the action.
bool catalogueHasRows(tdm_ov& dm, Tmm& m, std::string_view key,
                      const std::vector<std::string>& values) {
  const std::string& kind = m.CONFIG_DATABASE_FIREDAC;
  // The catalogue text for the configured kind gets its values bound as parameters by
  // bindCatalogueText, not spliced into the SQL.
  const CatalogueStatement query =
      bindCatalogueText(kind, catalogueText(kind, key, "", m.CONFIG_DATABASE_NAME), values);
  data::MemTable* rows = readRecords(dm, m, true, "noorder." + query.sql, query.params);
  if (!rows || !m.varC_LastErrorMsg.empty()) {
    // The error is shown before the EAbort. Callers such as ov_FieldExists therefore never turn a
    // failed read into false: the action stops instead.
    dm.ov_ShowSweetAlert(errorTitle(m), m.varC_LastErrorMsg, "error", nullptr, "", "");
    throw ui::EAbort();
  }
  dm.memTemp.CopyDataSet(*rows);
  return !dm.memTemp.IsEmpty();
}

// The platform's plain message box.
void plainMessage(const std::string& text) {
  // The text is logged as well as shown. With no current session, only the log receives it.
  base::logLine(">>> message: " + text);
  if (ui::Session* s = ui::Session::current())
    s->addScript("alert(" + base::jsonString(text) + ");");
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a % followed by two hexadecimal digits is decoded. "a%20b" gives "a b", while "50%" and
    // "%zz" stay as they are. A "+" is not turned into a blank.
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A plain runtime_error, so ov_SaveBlobImg reports it like any other failure and returns false.
  if (!in) throw std::runtime_error("the picture file cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The bytes of the picture an image shows: published by the session, a file
// of the session's cache folder or a file of the files folder (never a path
// outside it).
std::string pictureBytes(const ui::Image& image) {
  ui::Session* s = ui::Session::current();
  const std::string& url = image.Url;
  if (s) {
    // Only resources published under this session's own id are found this way. A URL with another
    // session's id does not match the prefix.
    const std::string published = "/ov/res/" + s->id() + "/";
    if (base::startsWith(url, published)) {
      if (auto res = s->resource(url.substr(published.size()))) return res->first;
    }
    const std::string cached = "/ov/cache/" + s->id() + "/";
    if (base::startsWith(url, cached)) {
      const std::string rest = url.substr(cached.size());
      // The cache file name is the first path segment after the prefix, and anything after a
      // further "/" is dropped. Any answer other than 200 falls through to the files-folder check
      // below.
      http::Response answer = ui::cacheFileResponse(s->id(), rest.substr(0, rest.find('/')));
      if (answer.status == 200) return answer.bodyBytes();
    }
  }
  ui::ServerModule* server = ui::serverModule();
  if (server && base::startsWith(url, "/files/")) {
    std::error_code ec;
    // Both paths are resolved before comparing them, so ".." segments are settled first. For
    // example "/files/../x" resolves outside the folder and is not read. weakly_canonical also
    // accepts a path whose end does not exist; fileBytes then fails to open it.
    const fs::path folder = fs::weakly_canonical(server->filesFolderPath(), ec);
    const fs::path file = fs::weakly_canonical(folder / percentDecoded(url.substr(7)), ec);
    // The file is read only when every component of folder is a leading component of file, and
    // only when ec is unset.
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (!ec && end == folder.end()) return fileBytes(file);
  }
  // Any other URL, such as an outside address, raises here. ov_SaveBlobImg then reports the
  // failure before it connects or writes anything.
  throw std::runtime_error("the image shows no picture of this server");
}

// Every name must be a plain identifier. An empty list passes.
bool plainNames(std::initializer_list<std::string_view> names) {
  return std::all_of(names.begin(), names.end(),
                     [](std::string_view n) { return data::IsPlainIdentifier(n); });
}

// The name is escaped because the message is shown as HTML.
std::string invalidNameMessage(std::string_view name) {
  return "Invalid table or column name: " + base::htmlEscape(name);
}

}  // namespace

// Looks up a top-level component of the session by name, ignoring case. It returns null when there
// is no session or no match.
ui::Component* sessionRoot(const ui::Session* s, std::string_view name) {
  if (!s) return nullptr;
  for (const auto& root : s->roots())
    if (base::iequals(root->Name, name)) return root.get();
  return nullptr;
}

// ---- SQL catalogue and primary keys ----

std::string tdm_ov::ov_GetSQL(const std::string& pDBType, const std::string& pDefinition, int, int,
                              const std::string& pS1) {
  // Only the "keyfield" text needs the configured database name; every other definition gets an
  // empty one.
  const std::string databaseName =
      pDefinition == "keyfield" ? mainModule().CONFIG_DATABASE_NAME : std::string();
  return catalogueText(pDBType, pDefinition, pS1, databaseName);
}

std::string tdm_ov::ov_GetPrimaryKey(const std::string& pTable) {
  Tmm& m = mainModule();
  // The cache key is the trimmed name as given, so "Clientes" and "clientes" are cached
  // separately.
  const std::string table = base::trim(pTable);
  memStructure.Close();
  // The key caches are built on first use, and rebuilt when either of them has been closed.
  if (!memPK.Active() || !memGridPK.Active()) createKeyCaches();
  // The filter left by the previous call is cleared so that Locate searches every cached table,
  // not only the last one returned.
  memPK.SetFiltered(false);
  memPK.First();

  // A cached table skips the database. Otherwise its key rows are read once, appended to memPK and
  // kept for the session.
  if (!memPK.Locate("table", {table})) {
    // A kind other than the configured one has no key query: the read fails.
    const std::string kind = m.varB_Use_FireDac ? m.CONFIG_DATABASE_FIREDAC : m.CONFIG_DATABASE_RDW;
    const CatalogueStatement query =
        bindCatalogueText(kind, ov_GetSQL(kind, "keyfield", 0, 0, ""), {table});
    // memStructure takes a copy because readRecords' memRecords is shared and would be overwritten
    // by ov_FieldExists below.
    data::MemTable* rows = readRecords(*this, m, true, "noorder." + query.sql, query.params);
    if (!rows || !m.varC_LastErrorMsg.empty()) throw std::runtime_error(m.varC_LastErrorMsg);
    memStructure.CopyDataSet(*rows);
    // A SQLite pragma lists every column; a key column's pk is its place in
    // the key (1, 2, ...), every other column's 0.
    if (contains(base::asciiLower(query.sql), "pragma")) {
      // For example, columns a, b and c with pk 0, 2 and 1: the filter keeps c and b, and the
      // index orders them c then b.
      memStructure.SetFilter("pk>0");
      memStructure.SetFiltered(true);
      memStructure.SetIndexFieldNames("pk");
    }
    // Tables listed in ARRAY_PK_PRIOR take their key columns in reverse order. Their last key
    // column therefore becomes the first cached row, and that is the one returned.
    const bool lastFirst = std::ranges::find(ARRAY_PK_PRIOR, table) != ARRAY_PK_PRIOR.end();
    auto column = [&](std::string_view field) {
      const data::Field* f = memStructure.FindField(field);
      return f && !memStructure.IsEmpty() ? base::asciiLower(base::trim(f->AsString())) : "";
    };
    std::vector<std::pair<std::string, std::string>> keys;
    // The move only decides which row's "name" is tested for a value. The loop below walks from
    // the first row either way.
    lastFirst ? memStructure.Last() : memStructure.First();
    if (!column("name").empty()) {
      // Every key row, in the order asked for.
      for (memStructure.First(); !memStructure.Eof(); memStructure.Next())
        keys.emplace_back(column("name"), column("type"));
      if (lastFirst) std::reverse(keys.begin(), keys.end());
    } else {
      if (!ov_FieldExists(true, "codigo", table)) {
        std::string text = orDefault(m.MSG_TABLE_DO_NOT_EXIST, kTableDoesNotExist);
        if (const auto at = text.find("%s"); at != std::string::npos)
          text.replace(at, 2, base::htmlEscape(table));
        ov_ShowSweetAlert(errorTitle(m), text, "error", nullptr, "", "");
        // The message was already shown, so the EAbort stops the action without a second report.
        throw ui::EAbort();
      }
      keys.emplace_back("codigo", "ftinteger");
    }
    memPK.SetFiltered(false);
    // Each key column gets one memPK row for this table. memGridPK gets at most one row per column
    // name across all tables, however many tables share that name.
    for (const auto& [name, type] : keys) {
      memPK.Append();
      memPK.FieldByName("table").SetAsString(table);
      memPK.FieldByName("pk").SetAsString(name);
      memPK.FieldByName("type").SetAsString(type);
      memPK.Post();
      // Grids hide every key column.
      if (!memGridPK.Locate("field", {name})) {
        memGridPK.Append();
        memGridPK.FieldByName("field").SetAsString(name);
        memGridPK.Post();
      }
    }
    // The structure table's filter and order are reset so that its next reader sees every column
    // row.
    memStructure.SetFiltered(false);
    memStructure.SetIndexFieldNames("");
  }

  memPK.SetFiltered(false);
  // memPK stays filtered to this table, so a caller walking memPK afterwards sees only this
  // table's key rows. The first of them, lower-cased and trimmed, is returned.
  memPK.SetFilter("table=" + singleQuoted(table));
  memPK.SetFiltered(true);
  memPK.First();
  return base::asciiLower(base::trim(memPK.FieldByName("pk").AsString()));
}

// ---- query helpers ----

bool tdm_ov::ov_OpenQuery(data::Query& pQry, bool) {
  Tmm& m = mainModule();
  m.varC_LastErrorMsg.clear();
  pQry.Close();
  // The SQL is reset only when removing line breaks changes it.
  if (std::string flat = RemoveLineBreaks(pQry.SQL()); flat != pQry.SQL())
    pQry.SetSQL(std::move(flat));

  m.varB_OperationProcessed = ov_ConnectFireDAC(m.CONFIG_DATABASE_FIREDAC, m.SQLConn, false);
  // A failed connect returns false without showing anything here and without the EAbort that a
  // failed open can raise.
  if (!m.varB_OperationProcessed) return false;
  try {
    pQry.Open();
    return true;
  } catch (const std::exception& e) {
    // The main form's loading mask is removed so that the screen is not left blocked under the
    // error box.
    if (auto* mainForm =
            dynamic_cast<ui::Control*>(sessionRoot(ui::Session::current(), "MainForm")))
      ui::HideMask(*mainForm);
    // An EAbortOperation shows its own text, escaped, with no database details. Any other failure
    // shows ov_DatabaseFailure's user text, while the database message and statement go to the
    // log.
    if (dynamic_cast<const data::EAbortOperation*>(&e)) {
      // A stop the query's own handler asked for: our words, no details.
      m.varC_LastErrorMsg = base::htmlEscape(e.what());
      ov_ShowSweetAlert("Open Query", m.varC_LastErrorMsg, "error", nullptr, "", "");
      base::logLine(">>> ov_OpenQuery( " + pQry.Name() + " ): " + e.what());
    } else {
      m.varC_LastErrorMsg =
          ov_DatabaseFailure(e, "ov_OpenQuery( " + pQry.Name() + " )", pQry.SQL()).html;
      ov_ShowError(m.varC_LastErrorMsg, 360, 360);
    }
    // Once varB_LoginProcessed is set, a failed open stops the action with EAbort. Before that,
    // the caller gets false and decides.
    if (m.varB_LoginProcessed) throw ui::EAbort();
    return false;
  }
}

// Both overloads share readRecords, so their result is the shared memRecords and is valid only
// until the next read.
data::MemTable* tdm_ov::ov_GetRecord(bool, bool pAll, const std::string& pSql) {
  return readRecords(*this, mainModule(), pAll, pSql, {});
}

data::MemTable* tdm_ov::ov_GetRecord(bool, bool pAll, const std::string& pSql,
                                     const std::vector<data::Value>& pParams) {
  return readRecords(*this, mainModule(), pAll, pSql, pParams);
}

std::string tdm_ov::ov_ExecuteQuery(bool, const std::string& pQry,
                                    const std::vector<data::Value>& pParams) {
  Tmm& m = mainModule();
  m.varC_LastProcFuncError = "[ov_ExecuteQuery]";
  std::string result;
  // A failed connect skips the statement. The result is the communication-failure text.
  if (!ov_ConnectFireDAC(m.CONFIG_DATABASE_FIREDAC, m.SQLConn, false)) {
    result = comServerFail(m);
  } else {
    bool started = false;
    try {
      // Every value is bound by position, with no check against the statement's parameter count as
      // readRecords has.
      sqlIns_Upd.SetSQL(pQry);
      for (size_t i = 0; i < pParams.size(); ++i)
        sqlIns_Upd.Params(static_cast<int>(i)).SetValue(pParams[i]);
      // The transaction starts only after binding, so a binding failure has nothing to roll back.
      // started tells the handler whether a rollback is due.
      m.SQLConn.StartTransaction();
      started = true;
      sqlIns_Upd.ExecSQL();
      m.SQLConn.Commit();
    } catch (const std::exception& e) {
      if (started) {
        try {
          // A failed rollback is swallowed so that the report below carries the first failure.
          m.SQLConn.Rollback();
        } catch (const std::exception&) {
        }
      }
      result = ov_DatabaseFailure(e, "[ov_ExecuteQuery]", pQry).html;
      m.varC_SQLERROR = pQry;
    }
  }
  // Returns "" on success. On failure it returns the user text, which is also kept in
  // varC_LastErrorMsg, with the statement in varC_SQLERROR.
  if (!result.empty()) {
    m.varC_SQLERROR = pQry;
    m.varC_LastErrorMsg = result;
  }
  return result;
}

int tdm_ov::ov_GetTotRecords(bool, const std::string& pTable, const std::string& pWhere) {
  Tmm& m = mainModule();
  // An empty name is logged and counts as 0 rows without touching the database.
  const std::string table = base::trim(base::asciiLower(pTable));
  memTotRecords.Close();
  if (table.empty()) {
    base::logLine("ov_GetTotRecords: Table is missing!!!");
    return 0;
  }
  data::MemTable* rows = nullptr;
  // The table must be a plain identifier, while pWhere is placed as it stands. For example,
  // "Clientes" with "ativo = 1" runs "Select count(*)TOT from clientes Where ativo = 1".
  if (!plainNames({table})) {
    m.varC_LastErrorMsg = invalidNameMessage(table);
  } else {
    rows = readRecords(
        *this, m, false,
        "Select count(*)TOT from " + table + (pWhere.empty() ? "" : " Where " + pWhere), {});
  }
  // Any failure, a bad name included, is shown and stops the action. Callers never see a count for
  // a failed read.
  if (!rows || !m.varC_LastErrorMsg.empty()) {
    ov_ShowSweetAlert(errorTitle(m), m.varC_LastErrorMsg, "error", nullptr, "", "");
    throw ui::EAbort();
  }
  memTotRecords.CopyDataSet(*rows);
  // The count is the first column of the first row. An empty result counts as 0.
  const int total =
      memTotRecords.IsEmpty() ? 0 : static_cast<int>(memTotRecords.Fields(0).AsInteger());
  memTotRecords.Close();
  return total;
}

int tdm_ov::ov_GetNextID(bool, const std::string& pTable, const std::string& pField,
                         const std::string& pWhere) {
  Tmm& m = mainModule();
  m.varC_LastProcFuncError = "ov_GetNextID";
  const std::string table = base::asciiLower(base::trim(pTable));
  const std::string field = base::trim(pField);
  std::string where = base::trim(pWhere);
  if (!where.empty()) where = " Where " + where;
  // 0 comes from a failed connect or from a maximum that is not a whole number (last is -1). An
  // empty table's NULL maximum reads as "" and gives 1.
  if (!ov_ConnectFireDAC(m.CONFIG_DATABASE_FIREDAC, m.SQLConn, false)) return 0;

  // The statement is built before the name check, so a rejected name is still reported with the
  // statement it would have run.
  const std::string sql = " Select Max( " + field + ")id " + " From " + table + where;
  try {
    if (!plainNames({table, field})) throw std::invalid_argument("invalid table or column name");
    sqlNextID.Close();
    sqlNextID.SetSQL(sql);
    sqlNextID.Open();
    const std::string text = base::trim(sqlNextID.FieldByName("id").AsString());
    sqlNextID.Close();
    long long last = 0;
    if (!text.empty()) {
      // A key read as a number with decimals (NUMERIC columns) still counts.
      const auto parsed = base::parseInt(text);
      const auto decimal = data::Decimal::Parse(text);
      // For example, "41" gives 42. "41.000" is no integer but equals itself rounded to no
      // decimals, so it also gives 42. "41.5" changes when rounded, so last is -1 and the result
      // is 0.
      last = parsed ? *parsed : decimal && decimal->Rescaled(0) == *decimal ? decimal->ToInt() : -1;
    }
    return static_cast<int>(last + 1);
  } catch (const std::exception& e) {
    // The plain alert shows the text form, not the HTML one, and then the action stops.
    plainMessage(ov_DatabaseFailure(e, "ov_GetNextID", sql).text);
    throw ui::EAbort();
  }
}

bool tdm_ov::ov_FieldExists(bool, const std::string& pField, const std::string& pTable) {
  Tmm& m = mainModule();
  std::string table = base::asciiLower(base::trim(pTable));
  std::string field = base::asciiLower(base::trim(pField));
  const std::string& kind = m.CONFIG_DATABASE_FIREDAC;
  // Firebird keeps unquoted names in upper case, so both names are matched in upper case there.
  if (kind == "FIREBIRD") {
    table = base::asciiUpper(table);
    field = base::asciiUpper(field);
  }
  m.varC_LastErrorMsg.clear();
  m.varB_OperationProcessed = ov_ConnectFireDAC(kind, m.SQLConn, false);
  if (!m.varB_OperationProcessed) return false;
  // No table or column of the program has another kind of name.
  if (!plainNames({table, field})) return false;
  // MySQL's SHOW COLUMNS fails for a missing table instead of finding nothing.
  if (kind == "MYSQL" && !catalogueHasRows(*this, m, "table_exists", {table})) return false;
  // A failed catalogue read throws EAbort, so false means only "not found", "not connected" or
  // "not a plain name".
  return catalogueHasRows(*this, m, "field_exists", {table, field});
}

bool tdm_ov::ov_TableExists(bool, const std::string& pTable) {
  Tmm& m = mainModule();
  const std::string& kind = m.CONFIG_DATABASE_FIREDAC;
  // Unlike ov_FieldExists, the name is not trimmed here. A name with blanks fails the
  // plain-identifier test and gives false.
  const std::string table =
      kind == "FIREBIRD" ? base::asciiUpper(pTable) : base::asciiLower(pTable);
  m.varC_LastErrorMsg.clear();
  m.varB_OperationProcessed = ov_ConnectFireDAC(kind, m.SQLConn, false);
  if (!m.varB_OperationProcessed) return false;
  if (!plainNames({table})) return false;
  const bool found = catalogueHasRows(*this, m, "table_exists", {table});
  // memRecords, which readRecords filled and catalogueHasRows already copied, is closed before
  // returning.
  memRecords.Close();
  return found;
}

data::Value tdm_ov::ov_GetFIELD(bool, const std::string& pField, const std::string& pTable,
                                const std::string& pWhere) {
  Tmm& m = mainModule();
  const bool firebird = m.CONFIG_DATABASE_FIREDAC == "FIREBIRD";
  std::string table = base::asciiLower(pTable);
  std::string field = base::asciiLower(base::trim(pField));
  if (firebird) {
    table = base::asciiUpper(table);
    field = base::asciiUpper(field);
  }
  std::string selectList = field, alias = field;
  bool namesOk = plainNames({table});
  // For example, "max(codigo)#ult" selects "max(codigo) ult" and orders by ult. Only the alias,
  // taken from at most 40 characters after "#", is checked as a name.
  if (const auto hash = field.find('#'); hash != std::string::npos) {
    alias = base::trim(field.substr(hash + 1, 40));
    // The expression is the program's own SQL; a blank keeps "codigo#cod"
    // from reading as one name.
    selectList = field.substr(0, hash) + " " + alias;
    namesOk = namesOk && plainNames({alias});
  } else {
    namesOk = namesOk && plainNames({field});
  }
  // pWhere chooses the order. Empty or "0" sorts by the alias descending, "1" sorts ascending, and
  // anything else is used as a where clause. The value returned is the first row's, so "0" gives
  // the largest value.
  const std::string where = pWhere.empty() ? "0" : pWhere;
  std::string sql = " select " + selectList + " from " + table;
  if (where == "1")
    sql += " order by " + alias;
  else if (where == "0")
    sql += " order by " + alias + " DESC ";
  else
    sql += " where " + where + " order by " + alias;

  const std::string tag =
      "ov_GetFIELD: " + base::asciiUpper(field) + "( Table: " + base::asciiUpper(table) + " )";
  // A failed connect returns an empty Value and shows nothing, unlike a failed read.
  if (!ov_ConnectFireDAC(m.CONFIG_DATABASE_FIREDAC, m.SQLConn, false)) return {};
  data::MemTable* rows = nullptr;
  if (namesOk)
    rows = readRecords(*this, m, false, sql, {});
  else
    m.varC_LastErrorMsg = invalidNameMessage(field + " / " + table);
  if (!rows || !m.varC_LastErrorMsg.empty()) {
    m.varC_SQLERROR = sql;
    m.varC_LastProcFuncError = tag;
    ov_ShowSweetAlert(errorTitle(m), m.varC_LastErrorMsg, "error", nullptr, "", "");
    return {};
  }

  using data::FieldType;
  try {
    // The rows go into memTotRecords, which ov_GetTotRecords also uses and closes.
    memTotRecords.CopyDataSet(*rows);
    if (memTotRecords.IsEmpty() || memTotRecords.FieldCount() == 0) return {};
    const data::Field& f = memTotRecords.Fields(0);
    if (f.IsNull()) return {};
    // The Value takes the kind the field type maps to: text, integer, boolean, floating point or
    // date-time. NULL and empty results were already returned as an empty Value.
    switch (f.DataType()) {
      case FieldType::ftString:
      case FieldType::ftMemo:
      case FieldType::ftWideString:
      case FieldType::ftWideMemo:
        return f.AsString();
      case FieldType::ftSmallint:
      case FieldType::ftInteger:
      case FieldType::ftWord:
      case FieldType::ftLargeint:
      case FieldType::ftAutoInc:
        return f.AsInteger();
      case FieldType::ftBoolean:
        return f.AsBoolean();
      case FieldType::ftFloat:
      case FieldType::ftCurrency:
      case FieldType::ftBCD:
      case FieldType::ftFMTBcd:
      case FieldType::ftSingle:
        return f.AsFloat();
      case FieldType::ftDate:
      case FieldType::ftDateTime:
      case FieldType::ftTimeStamp:
        return f.AsDateTime();
      default:
        break;
    }
  } catch (const std::exception& e) {
    m.varC_SQLERROR = sql;
    m.varC_LastProcFuncError = tag;
    ov_ShowSweetAlert(errorTitle(m), ov_DatabaseFailure(e, "ov_GetFIELD( " + tag + " )", sql).html,
                      "error", nullptr, "", "");
    return {};
  }
  // A field type not listed above is shown as an error and stops the action.
  ov_ShowSweetAlert(errorTitle(m), "Field type not recognized.", "error", nullptr, "", "");
  throw ui::EAbort();
}

void tdm_ov::ov_FillComboBox(ui::ComboBox* pCbx, const std::string& pTable,
                             const std::string& pField, const std::string& pWhere,
                             const std::string& pFiles) {
  if (!pCbx) return;
  // A file list fills the box through ov_ComboBoxGetFiles and ignores table and field. pWhere is
  // passed on to it.
  if (!pFiles.empty()) {
    ov_ComboBoxGetFiles(*pCbx, pFiles, pWhere);
    return;
  }
  // pWhere is appended right after the table with no blank added, so it must carry its own leading
  // " where ...".
  if (!plainNames({base::trim(pTable), base::trim(pField)})) {
    ov_ShowError(invalidNameMessage(pField + " / " + pTable), 360, 360);
    return;
  }
  // The previous text reselects the same item after the reload. For example, "Rio" stays selected
  // if a row still reads "Rio"; otherwise the box is left empty. Among duplicates, the last match
  // is selected.
  const std::string previous = pCbx->Text;
  sqlGetDataSet.Close();
  sqlGetDataSet.SetSQL(" select " + pField + " from " + pTable + pWhere + " order by " + pField);
  // A failed open returns here, before Items is cleared, so the old items stay.
  if (!ov_OpenQuery(sqlGetDataSet, false)) return;
  pCbx->Items.clear();
  int selected = -1;
  for (sqlGetDataSet.First(); !sqlGetDataSet.Eof(); sqlGetDataSet.Next()) {
    // The value is read through the trimmed field name, while the statement used pField as given.
    pCbx->Items.push_back(sqlGetDataSet.FieldByName(base::trim(pField)).AsString());
    if (pCbx->Items.back() == previous) selected = static_cast<int>(pCbx->Items.size()) - 1;
  }
  sqlGetDataSet.Close();
  // No matching row: nothing is selected.
  pCbx->ItemIndex = selected;
  pCbx->Text = selected >= 0 ? pCbx->Items[static_cast<size_t>(selected)] : std::string();
}

bool tdm_ov::ov_SaveBlobImg(ui::Image* pImg, bool, const std::string& pTable,
                            const std::string& pField, const std::string& pWhere) {
  Tmm& m = mainModule();
  // Without a condition the statement would write every row.
  if (base::trimView(pWhere).empty()) {
    base::logLine(">>> ov_SaveBlobImg: no row condition for " + pTable + "; nothing stored");
    return false;
  }
  bool stored = false;
  try {
    // Failures in this block are reported by the outer handler, which returns false.
    if (!pImg) throw std::invalid_argument("no image");
    if (!plainNames({base::trim(pTable), base::trim(pField)}))
      throw std::invalid_argument("invalid table or column name");
    // The picture is stored as the image holds it.
    const std::string bytes = pictureBytes(*pImg);
    if (!ov_ConnectFireDAC(m.CONFIG_DATABASE_FIREDAC, m.SQLConn, false)) return false;
    const std::string sql = " Update " + pTable + " Set " + pField + " = :pblob " + pWhere;
    sqlDS.Close();
    sqlDS.SetSQL(sql);
    data::Connection* connection = sqlDS.GetConnection();
    if (!connection) throw std::logic_error("sqlDS has no connection");
    bool started = false;
    try {
      connection->StartTransaction();
      started = true;
      sqlDS.ParamByName("pblob").SetAsBytes(data::Bytes(bytes.begin(), bytes.end()));
      sqlDS.ExecSQL();
      connection->Commit();
      // True only when at least one row matched. A condition that matches no row gives false after
      // a successful commit.
      stored = sqlDS.RowsAffected() > 0;
    } catch (const std::exception& e) {
      if (started) {
        try {
          connection->Rollback();
        } catch (const std::exception&) {
        }
      }
      ov_ShowError(ov_DatabaseFailure(e, "ov_SaveBlobImg", sql).html, 360, 360);
    }
    // Reached after both success and a reported failure. The inner failure is not rethrown, so
    // stored stays false.
    sqlDS.Close();
  } catch (const ui::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    ov_ShowError(ov_DatabaseFailure(e, "ov_SaveBlobImg").html, 360, 360);
    return false;
  }
  return stored;
}

bool tdm_ov::ov_LoadBlobImg(ui::Image* pImg, bool pPng, data::Query& pQuery,
                            const std::string& pField) {
  try {
    if (!pImg) throw std::invalid_argument("no image");
    const data::Field& field = pQuery.FieldByName(pField);
    // A NULL column clears the picture instead of failing. Both outcomes return true.
    if (field.IsNull()) {
      pImg->Url.clear();
    } else {
      const data::Bytes bytes = field.AsBytes();
      pImg->LoadFromBytes(std::string(bytes.begin(), bytes.end()),
                          pPng ? "image/png" : "image/jpeg");
    }
    return true;
  } catch (const std::exception& e) {
    ov_ShowError(ov_DatabaseFailure(e, "ov_LoadBlobImg( " + pField + " )").html, 360, 360);
    return false;
  }
}

void tdm_ov::ov_ApplyUpdatesError(data::Query& pQry, int pErrors, const std::string& pMessage) {
  // With no errors the guard below is never made, so the pending changes are kept.
  if (pErrors <= 0) return;
  // The destructor runs on every exit from the loop, an exception included. It restores the
  // default view and discards the cached changes still pending.
  struct RestoreView {
    data::Query& query;
    ~RestoreView() {
      query.SetFilterChanges(data::rtDefault);
      query.CancelUpdates();
    }
  } restore{pQry};
  // Shows only modified, inserted, deleted and failed rows, so the loop visits what the apply
  // touched.
  pQry.SetFilterChanges(data::rtModified | data::rtInserted | data::rtDeleted | data::rtHasErrors);
  for (pQry.First(); !pQry.Eof(); pQry.Next()) {
    if (pQry.RowErrorText().empty()) continue;
    Tmm& m = mainModule();
    m.varC_LastErrorMsg =
        ov_DatabaseFailure(pQry.RowFailure(), "ApplyUpdates( " + pQry.Name() + " )",
                           pQry.RowFailedStatement())
            .html;
    // Each failed row gets its own box. pMessage is escaped, while the failure text is already
    // HTML.
    ov_ShowError(base::htmlEscape(pMessage) + "<br><br>" + m.varC_LastErrorMsg, 360, 360);
  }
}

// Records an exception without showing it. The exception's class name goes into the context passed
// to ov_DatabaseFailure.
void tdm_ov::ov_ErrorLog(const std::exception& E) {
  Tmm& m = mainModule();
  // The session keeps the text a user may be shown; the log the details.
  m.varC_LastErrorMsg = ov_DatabaseFailure(E, "[EXCEPTION] " + ui::exceptionClassName(E)).html;
}

void tdm_ov::ov_CloseQuerys(ui::Component* root, bool closeAll, bool closeConnections) {
  // An open frmLookUp_Lite is closed first, whatever root is given.
  if (auto* lookup = dynamic_cast<ui::Form*>(sessionRoot(ui::Session::current(), "frmLookUp_Lite")))
    lookup->Close();
  auto* owner = dynamic_cast<DataSetOwner*>(root);
  // A root that owns no data sets returns here, after the lookup form is closed.
  if (!owner) return;
  for (data::DataSet* ds : owner->ownedDataSets()) {
    if (auto* query = dynamic_cast<data::Query*>(ds)) {
      // sqlSearchMaster stays open unless closeAll is set.
      if (!closeAll && query->Name() == "sqlSearchMaster") continue;
      data::Connection* connection = query->GetConnection();
      // Queries without a connected connection are left as they are.
      if (!connection || !connection->Connected()) continue;
      try {
        // An open edit or insert is cancelled first, which discards it.
        if (query->State() == data::DataSetState::dsEdit ||
            query->State() == data::DataSetState::dsInsert)
          query->Cancel();
        query->Close();
      } catch (const std::exception& e) {
        ov_ShowError(ov_DatabaseFailure(e, "ov_CloseQuerys( " + query->Name() + " )").html, 360,
                     360);
      }
    } else if (auto* table = dynamic_cast<data::MemTable*>(ds)) {
      table->Close();
    }
  }
  // Connections are closed last, after every query and table of the owner.
  if (closeConnections)
    for (data::Connection* connection : owner->ownedConnections()) connection->Close();
}

}  // namespace core
