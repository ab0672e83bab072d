// The deletion services of the service data module: the question, the
// delete of a grid row with its cached update, deletes by a where clause,
// and the delete of the rows of other tables whose foreign key refers to a
// record (found through the database's catalogue).
//
// A record and the rows that refer to it go in one transaction: a refused
// delete of any of them leaves every row as it was. Key values are bound,
// never written into the statement; table and column names come from the
// program or the catalogue and are checked to be plain names.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/DatabaseFailure.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/SqlCatalogue.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/SqlText.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/frame/ReferringTables.h"

namespace core {
namespace {

std::string orDefault(const std::string& text, std::string_view fallback) {
  return text.empty() ? std::string(fallback) : text;
}

// A transaction on the session connection for a group of deletes, unless
// one is already running (the caller's group then takes these deletes in).
// Rolled back when it ends without commit().
class DeleteTransaction {
 public:
  explicit DeleteTransaction(data::Connection& connection) : connection_(connection) {
    if (!connection_.InTransaction()) {
      connection_.StartTransaction();
      owned_ = true;
    }
  }
  ~DeleteTransaction() {
    if (!owned_) return;
    try {
      connection_.Rollback();
    } catch (const std::exception& e) {
      base::logLine(std::string(">>> delete rollback: ") + e.what());
    }
  }
  DeleteTransaction(const DeleteTransaction&) = delete;
  DeleteTransaction& operator=(const DeleteTransaction&) = delete;

  void commit() {
    if (!owned_) return;
    owned_ = false;
    connection_.Commit();
  }

 private:
  data::Connection& connection_;
  bool owned_ = false;
};

// The referring tables and columns the catalogue names for a table.
std::vector<std::pair<std::string, std::string>> referringColumns(data::Query& query) {
  std::vector<std::pair<std::string, std::string>> out;
  const data::Field* table = query.FindField("table_name");
  const data::Field* field = query.FindField("field_name");
  if (!table || !field) return out;
  for (query.First(); !query.Eof(); query.Next())
    out.emplace_back(base::trim(table->AsString()), base::trim(field->AsString()));
  return out;
}

}  // namespace

std::string tdm_ov::ov_HasCodeRegistered(const std::string&, const std::string&) {
  return {};
}

bool tdm_ov::ov_DeleteActiveRecord(const std::string& pTable, data::Query& pQryMaster,
                                   data::Query& pQrySearchMaster, int pId, bool pShowMsgAfterDel) {
  Tmm& m = mainModule();
  if (pId < 1) return true;
  if (!m.varB_Yes) {
    if (!m.varC_CustomMsg.empty()) {
      const std::string question = std::exchange(m.varC_CustomMsg, {});
      ov_ShowYesNo(question, 360, 360);
    } else {
      ov_ShowYesNo(m.MSG_CONFIRM_DELETE, 360, 360);
    }
  }
  if (!m.varB_Yes) return false;

  if (pQryMaster.State() == data::DataSetState::dsEdit ||
      pQryMaster.State() == data::DataSetState::dsInsert)
    pQryMaster.Cancel();
  pQryMaster.Close();
  if (!pQrySearchMaster.Active() || pQrySearchMaster.IsEmpty()) return false;

  if (!ov_ConnectFireDAC(m.CONFIG_DATABASE_FIREDAC, m.SQLConn, false)) return false;
  int failed = 0;
  data::DatabaseError error("");
  {
    DeleteTransaction transaction(m.SQLConn);
    // The before-delete handler removes the referring rows in this same
    // transaction; a refusal there aborts before the row leaves the grid.
    pQrySearchMaster.Delete();
    failed = pQrySearchMaster.ApplyUpdates(-1);
    if (failed == 0) {
      transaction.commit();
    } else {
      if (!pQrySearchMaster.RowErrors().empty()) {
        const data::RowError& first = pQrySearchMaster.RowErrors().front();
        error = data::DatabaseError(first.message, first.sqlState, first.code);
      }
    }
  }
  m.varI_ApplyUpdateErrors = failed;
  if (failed > 0) {
    // Nothing was deleted: the grid shows the row again.
    pQrySearchMaster.CancelUpdates();
    ov_ShowSweetAlert(m.MSG_DELETE,
                      ov_DatabaseFailure(error, "ov_DeleteActiveRecord( " + pTable + " )").html,
                      "error", nullptr, "", "");
    return false;
  }
  pQrySearchMaster.CommitUpdates();
  if (pShowMsgAfterDel)
    ov_ShowSweetAlert(m.MSG_DELETE, m.MSG_SUCCESS_DELETE, "success", nullptr, "", "");
  pQrySearchMaster.Close();
  ov_OpenQuery(pQrySearchMaster, true);
  return true;
}

bool tdm_ov::ov_DeleteRecord(const std::string& pTable, const std::string& pWhere) {
  return ov_DeleteRecord(pTable, pWhere, {});
}

bool tdm_ov::ov_DeleteRecord(const std::string& pTable, const std::string& pWhere,
                             const std::vector<data::Value>& pParams) {
  Tmm& m = mainModule();
  m.varB_Yes = true;
  if (pWhere.empty()) ov_ShowYesNo(m.MSG_CONFIRM_DELETE_ALL, 360, 360);
  if (!m.varB_Yes) return false;
  const std::string table = base::trim(pTable);
  m.varC_SQL_GENERIC = " delete from " + table + pWhere;
  if (!data::IsPlainIdentifier(table)) {
    m.varC_LastErrorMsg = "Invalid table name: " + base::htmlEscape(table);
    return false;
  }
  m.varC_LastErrorMsg = ov_ExecuteQuery(true, m.varC_SQL_GENERIC, pParams);
  if (m.varC_LastErrorMsg.empty()) return true;
  sqlDelete.Close();
  return false;
}

void tdm_ov::ov_DeleteFKTables(const std::string& pTable, const std::string& pPKField,
                               const std::string& pPKValue) {
  ov_DeleteFKTables(pTable, pPKField, data::Value(pPKValue));
}

void tdm_ov::ov_DeleteFKTables(const std::string& pTable, const std::string&,
                               const data::Value& pPKValue) {
  Tmm& m = mainModule();
  const auto found = records::ov_GetFKTables(pTable);
  if (!found) return;
  const auto& children = *found;

  auto fail = [&](const std::string& error) {
    ov_ShowError(
        m.MSG_CONTACT_SUPPORT + "\r\n\r\n" + m.MSG_BUGERROR_FOREIGN_KEY_DELETE + "\r\n\r\n" + error,
        360, 360);
    sqlDelete.Close();
    throw ui::EAbort();
  };
  DeleteTransaction transaction(m.SQLConn);
  for (const auto& [table, field] : children) {
    m.varC_SQL_GENERIC = " delete from " + table + " " + " where " + field + " = :ovkey";
    if (!data::IsPlainIdentifier(table) || !data::IsPlainIdentifier(field))
      fail("Invalid table or column name: " + base::htmlEscape(table + "." + field));
    try {
      m.SQLConn.ExecSQL(m.varC_SQL_GENERIC, {pPKValue});
      m.varC_LastErrorMsg.clear();
    } catch (const ui::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      m.varC_LastErrorMsg = ov_DatabaseFailure(e, "ov_DeleteFKTables", m.varC_SQL_GENERIC).html;
      m.varC_SQLERROR = m.varC_SQL_GENERIC;
      fail(m.varC_LastErrorMsg);
    }
  }
  transaction.commit();
}

}  // namespace core

namespace records {

std::optional<TOVReferringColumns> ov_GetFKTables(const std::string& pTable) {
  core::tdm_ov& dm = *core::dm_ov();
  core::Tmm& m = *core::mm();
  const std::string& kind = m.CONFIG_DATABASE_FIREDAC;
  const std::string text = dm.ov_GetSQL(kind, "fk_tables", 0, 0, "");
  if (text.empty()) {
    std::string message = core::orDefault(m.MSG_BUGERROR_INCOMPATIBLE_SGBD, "%s");
    if (const size_t at = message.find("%s"); at != std::string::npos)
      message.replace(at, 2, "fk_table");
    dm.ov_ShowSweetAlert(m.MSG_WARNING, message, "warning", nullptr, "", "");
    return std::nullopt;
  }
  const core::CatalogueStatement catalogue =
      core::bindCatalogueText(kind, text, {base::trim(pTable)});
  dm.sqlDelete.Close();
  dm.sqlDelete.SetSQL(catalogue.sql);
  for (size_t i = 0; i < catalogue.params.size(); ++i)
    dm.sqlDelete.Params(static_cast<int>(i)).SetValue(catalogue.params[i]);
  if (!dm.ov_OpenQuery(dm.sqlDelete, true)) throw ui::EAbort();
  auto children = core::referringColumns(dm.sqlDelete);
  dm.sqlDelete.Close();
  return children;
}

namespace {

// The grid's current row's value of the screen's key column.
data::Value currentKey(const data::Query& grid, const std::string& key) {
  const data::Field* field =
      grid.Active() && !grid.IsEmpty() ? grid.FindField(base::trim(key)) : nullptr;
  return field ? field->Value() : data::Value{};
}

}  // namespace

void TfrmBaseCRUD::sqlMasterBeforeDelete() {
  sqlSearchMasterBeforeDelete();
}

void TfrmBaseCRUD::sqlSearchMasterBeforeDelete() {
  core::tdm_ov* dm = core::dm_ov();
  const data::Value key = currentKey(sqlSearchMaster, stateEdit("ed_PK").Text);
  if (!dm || data::IsNull(key)) return;
  // Whatever road led here, a row the screen cannot list is not deleted,
  // nor are the rows that refer to it.
  if (!ov_CurrentRowInScope()) throw ui::EAbort();
  dm->ov_DeleteFKTables(stateEdit("ed_Table_ItemSel").Text, stateEdit("ed_PK").Text, key);
}

}  // namespace records
