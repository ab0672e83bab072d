// The record screen's editing handlers: New, Edit, view, Save, Cancel and
// Close over the record query sqlMaster, opened by key through :table_pk.
#include <algorithm>
#include <string>
#include <vector>

#include "core/InterfaceHelpers.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/SharedTypes.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Session.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/frame/RecordApply.h"
#include "records/frame/RecordCancel.h"
#include "records/frame/RecordPages.h"
#include "records/lookups/LookUpRefresh.h"
#include "toolkit/DataState.h"
#include "toolkit/FormValidation.h"

namespace records {

namespace {

// How a key column's value gets set: Number covers integer and float types, Text covers string
// types, Date covers date-time types, and Other covers everything else, including a missing field.
enum class KeyKind { Number, Text, Date, Other };

// A null field gives Other, so callers can pass a FindField result without checking it first.
KeyKind keyKind(const data::Field* field) {
  if (!field) return KeyKind::Other;
  const data::FieldType t = field->DataType();
  if (data::IsIntegerType(t) || data::IsFloatType(t)) return KeyKind::Number;
  if (data::IsStringType(t)) return KeyKind::Text;
  if (data::IsDateTimeType(t)) return KeyKind::Date;
  return KeyKind::Other;
}

// Exact, case-sensitive match of the table name against the list; an empty list never matches.
bool listed(std::span<const std::string_view> list, std::string_view table) {
  return std::find(list.begin(), list.end(), table) != list.end();
}

// True only while the query is in Edit or Insert state, which are the two states a Save can post.
bool editing(const data::DataSet& ds) {
  return ds.State() == data::DataSetState::dsEdit || ds.State() == data::DataSetState::dsInsert;
}

// Writes an audit column when the record query has it.
void stamp(data::DataSet& record, const char* column, const data::Value& value) {
  if (data::Field* f = record.FindField(column)) f->SetValue(value);
}

}  // namespace

void TfrmBaseCRUD::ov_ShowRecordTab() {
  ov_ShowRecordPage(*this, "tabRegister");
}

void TfrmBaseCRUD::ov_ShowSearchTab() {
  ov_ShowListPage(*this, "tabSearch");
}

// New checks action permission 2 and shows the record page. It then reopens sqlMaster with a fixed
// placeholder of the key's kind bound to :table_pk and inserts a blank row. Finally it fills the
// key and the audit columns, so Save finds them already set.
void TfrmBaseCRUD::btnNewRegClick(ui::Component*) {
  if (!ov_TableActionAllowed(2)) return;
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);

  // Both status fields are cleared on each entry. Save later writes "I" or "E" into
  // ed_Table_Status_OLD, and Cancel reads ed_Table_Status.
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  ov_ShowRecordTab();

  // Any pending edit is dropped and the query is closed, because its parameter can only be rebound
  // while it is closed.
  sqlMaster.Cancel();
  sqlMaster.Close();
  const std::string pk = base::trim(stateEdit("ed_PK").Text);
  // The key's type is read from the search grid's query, because sqlMaster is closed at this point
  // and has no fields to inspect.
  const data::Field* gridKey = sqlSearchMaster.FindField(pk);
  const KeyKind kind = keyKind(gridKey);
  data::Param* param = sqlMaster.FindParam("table_pk");
  // A key column with a type outside Number, Text and Date cannot be bound, so it also ends here
  // with the alias hint.
  if (!gridKey || !param || kind == KeyKind::Other) {
    const std::string why =
        !param ? "no parameter table_pk" : "no key column " + pk + " in the grid";
    dm.ov_ShowError("Fail on sqlMaster.ParamByName( 'table_pk' )<br><br>" + base::htmlEscape(why) +
                        "<br><br>" +
                        "If your SQL sentence has an ALIAS on [[pk]] it must have [[allpks]] "
                        "statement.",
                    360, 360);
    return;
  }
  // Other has already returned above, so the default branch handles only the Date kind.
  switch (kind) {
    case KeyKind::Number:
      param->SetAsInteger(-123456789);
      break;
    case KeyKind::Text:
      param->SetAsString("-9");
      break;
    default:
      param->SetAsDateTime(data::DateTime::Date(1900, 1, 1));
      break;
  }
  // If the open fails, the record page stays shown with sqlMaster closed, and no row is inserted.
  if (!dm.ov_OpenQuery(sqlMaster, true)) return;
  dm.ov_RgpInitialize(this);
  sqlMaster.Insert();
  ov_LookUpUpdateData(this, true);

  // Early saving is on only for the exact text "true". The saved key list is emptied so that
  // Cancel cannot delete a row kept from an earlier New.
  const std::string genOnNew = base::trim(stateEdit("ed_GenNextID_OnNew").Text);
  bSaveMasterPK = genOnNew == "true";
  earlySavedKey_.clear();

  // The key is filled only when the column exists, is not auto-increment, and its table is not in
  // ARRAY_PK_NO_INC. Anything other than "false" fetches the next ID. For example, a next ID of 42
  // becomes 42, or "42" for a text key. With "false" the key holds -1 (or "-1"), which Save hands
  // to ov_CompletePlaceholderKey.
  if (data::Field* key = sqlMaster.FindField(pk);
      key && !key->AutoIncrement() && !listed(core::ARRAY_PK_NO_INC, table)) {
    const bool fetch = genOnNew != "false";
    switch (keyKind(key)) {
      case KeyKind::Number:
        key->SetAsInteger(fetch ? dm.ov_GetNextID(m.varB_Use_FireDac, table, pk, "") : -1);
        break;
      case KeyKind::Text:
        key->SetAsString(fetch ? std::to_string(dm.ov_GetNextID(m.varB_Use_FireDac, table, pk, ""))
                               : "-1");
        break;
      case KeyKind::Date:
        key->SetAsDateTime(data::DateTime::Now());
        break;
      case KeyKind::Other:
        break;
    }
  }

  // A single timestamp feeds all stamps. date_update gets the full value, while date_access and
  // hour_access get its date and time parts.
  const data::DateTime now = data::DateTime::Now();
  stamp(sqlMaster, "codiemp", std::int64_t{m.varI_Code_Company});
  stamp(sqlMaster, "date_update", now);
  stamp(sqlMaster, "date_access", now.DatePart());
  stamp(sqlMaster, "hour_access", now.TimePart());

  // Pressed by keys, New leaves the person in the record's first field, to
  // type it in; a mouse's press leaves the focus where it was.
  if (ui::Session* s = ui::Session::current(); s && s->pressedByKeys())
    s->addScript(core::firstFieldFocusScript(part<ui::Control>("tabRegister").JSName()));
}

// Edit checks action permission 3. When early saving is on, the open sqlMaster row (the one New
// already saved) goes back into edit as it stands, instead of being reopened on the grid's current
// row.
void TfrmBaseCRUD::btnEditRegClick(ui::Component*) {
  if (!ov_TableActionAllowed(3)) return;
  core::tdm_ov& dm = *core::dm_ov();
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  // A current grid row is required even when early saving is on.
  if (!sqlSearchMaster.Active() || sqlSearchMaster.IsEmpty()) return;
  if (!bSaveMasterPK) {
    // The scope check runs before the record page shows, so a refused row never appears.
    if (!ov_CurrentRowInScope()) return;
    ov_ShowRecordTab();
    sqlMaster.Cancel();
    sqlMaster.Close();
    ov_SetRecordKey();
    if (!dm.ov_OpenQuery(sqlMaster, true)) return;
  }
  // This also covers a key that matched no row: the page shows, but nothing enters edit.
  if (!sqlMaster.Active() || sqlMaster.IsEmpty()) return;
  sqlMaster.Edit();
  ov_LookUpUpdateData(this, true);
}

// Opens the grid's current row on the record page in browse state. It makes no action-permission
// check and never calls Edit.
void TfrmBaseCRUD::dbgSearchCRUDDblClick(ui::Component*) {
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  if (!sqlSearchMaster.Active() || sqlSearchMaster.IsEmpty()) return;
  if (!ov_CurrentRowInScope()) return;
  ov_ShowRecordTab();
  sqlMaster.Cancel();
  sqlMaster.Close();
  ov_SetRecordKey();
  if (!core::dm_ov()->ov_OpenQuery(sqlMaster, true)) return;
  ov_LookUpUpdateData(this, true);
}

// The table and key come from the state fields. A key created during the apply is written into
// varC_Code_ID as text.
bool TfrmBaseCRUD::ov_ApplyMasterRecord() {
  return ov_ApplyRecord(
      sqlMaster, {.table = base::trim(stateEdit("ed_Table_ItemSel").Text),
                  .pk = base::trim(stateEdit("ed_PK").Text),
                  .onNewKey = [](int next) { core::mm()->varC_Code_ID = std::to_string(next); }});
}

void TfrmBaseCRUD::btnSaveRegClick(ui::Component*) {
  ov_CloseLookUpLite();
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  // Save does nothing unless sqlMaster is inserting or editing and the form passes validation.
  if (!editing(sqlMaster)) return;
  if (!toolkit::ov_FormValidate(this, false)) return;

  const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);
  const std::string pk = base::trim(stateEdit("ed_PK").Text);
  // The state is read before the apply, because the steps after it still need to know whether this
  // was an insert.
  const bool inserting = sqlMaster.State() == data::DataSetState::dsInsert;
  data::Field* key = sqlMaster.FindField(pk);
  if (key && !key->AutoIncrement() && !listed(core::ARRAY_PK_NO_INC, table)) {
    // A negative result aborts the save. A positive one is the new key number and is kept in
    // varC_Code_ID. Zero leaves varC_Code_ID unchanged.
    const int n = ov_CompletePlaceholderKey(*key, table, pk);
    if (n < 0) return;
    if (n > 0) m.varC_Code_ID = std::to_string(n);
  }

  const data::DateTime now = data::DateTime::Now();
  // The company and access stamps are written only on insert. date_update is refreshed on every
  // save.
  if (inserting) {
    stamp(sqlMaster, "codiemp", std::int64_t{m.varI_Code_Company});
    stamp(sqlMaster, "date_access", now.DatePart());
    stamp(sqlMaster, "hour_access", now.TimePart());
  }
  stamp(sqlMaster, "date_update", now);
  stateEdit("ed_Table_Status_OLD").Text = inserting ? "I" : "E";

  ov_StoreMaskedValuesBare(*this);

  if (!ov_ApplyMasterRecord()) return;
  // After an early save of a new row, every key column's value is kept, so that Cancel can later
  // delete exactly this row.
  if (inserting && bSaveMasterPK && key) {
    earlySavedKey_.clear();
    for (const std::string& column : ov_KeyColumns())
      if (const data::Field* f = sqlMaster.FindField(column))
        earlySavedKey_.emplace_back(column, f->Value());
  }
  // In early-save mode the record stays open: there is no toaster, no list refresh and no page
  // change.
  if (bSaveMasterPK) return;

  dm.ov_ShowToaster("success", m.MSG_SUCCESS_POST, false, "slideLeftRightFade", 2000);
  sqlSearchMaster.Close();
  dm.ov_OpenQuery(sqlSearchMaster, true);
  // When ed_AskNewRec_AfterPost is "true", the record page stays for another entry.
  if (base::trim(stateEdit("ed_AskNewRec_AfterPost").Text) == "true") return;
  ov_ShowSearchTab();
  // The search page is active by now, so btnCloseFormClick takes its second branch and closes the
  // main tab. This must be the last step.
  if (stateEdit("ed_Table_ItemSel").Hint.find("add;") != std::string::npos)
    btnCloseFormClick(nullptr);
}

void TfrmBaseCRUD::btnCancelRegClick(ui::Component*) {
  ov_CloseLookUpLite();
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  // The status is read before the fields are cleared below, because the deletion check needs it.
  const std::string status = stateEdit("ed_Table_Status").Text;
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  const std::string pk = base::trim(stateEdit("ed_PK").Text);

  try {
    // A failed cancel is logged and reported, but the cancel flow still continues.
    ov_CancelPendingEdits(*this, *this, sqlSearchMaster);
  } catch (const std::exception& e) {
    dm.ov_ErrorLog(e);
    dm.ov_ShowMessage(m.MSG_BUGERROR_CLOSE_QUERY, "error", 360, 360);
  }

  // Only the row this screen saved itself goes, found by every key column:
  // a max+1 key may since belong to another session's row.
  if (bSaveMasterPK && status == "I" && !earlySavedKey_.empty()) {
    const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);
    std::string where;
    std::vector<data::Value> values;
    // Each key column gets a numbered parameter in order. For example, the keys id and codiemp
    // give " where id = :k0 and codiemp = :k1" with the two values bound in that order.
    for (const auto& [column, value] : earlySavedKey_) {
      where +=
          (where.empty() ? " where " : " and ") + column + " = :k" + std::to_string(values.size());
      values.push_back(value);
    }
    // Dependent tables are cleared using only the first key column and its value.
    dm.ov_DeleteFKTables(table, earlySavedKey_.front().first, earlySavedKey_.front().second);
    if (!dm.ov_DeleteRecord(table, where, values))
      dm.ov_ShowError(m.MSG_CONTACT_SUPPORT + "<br><br>" + m.varC_LastErrorMsg, 360, 360);
    // The kept key is dropped whether or not the delete succeeded, so a later Cancel cannot repeat
    // it.
    earlySavedKey_.clear();
  }

  ov_ShowSearchTab();
  // A positive integer in ed_CodMaster's hint sends the list back to the grid; no hint or a
  // non-number does not.
  const auto code = base::parseInt(base::trim(stateEdit("ed_CodMaster").Hint));
  if (code && *code > 0) ov_ReturnToGrid();
}

// With no page remembered (-1), the search runs again. Otherwise a browser script reloads grid
// page iCurrentPage.
void TfrmBaseCRUD::ov_ReturnToGrid() {
  if (iCurrentPage == -1) {
    btnSearchCRUDClick(nullptr);
    return;
  }
  ui::Session::current()->addScript(
      core::tdm_ov::ov_GetJSName(&part<ui::Component>("dbgSearchCRUD")) + ".store.loadPage(" +
      std::to_string(iCurrentPage) + ");");
}

void TfrmBaseCRUD::dsMasterDataChange(ui::Component*) {
  toolkit::ov_UpdateDBComboBox(this, true);
}

void TfrmBaseCRUD::sqlMasterBeforePost() {
  toolkit::ov_UpdateDBComboBox(this, false);
}

// On the record page, Close only returns to the list. It skips the grid reload when ed_CodMaster's
// Tag is set but its hint holds no positive number. On any other page it closes the main control's
// active tab.
void TfrmBaseCRUD::btnCloseFormClick(ui::Component*) {
  ov_CloseLookUpLite();
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  auto& pages = part<ui::PageControl>("pgBaseCadControl");
  if (pages.ActivePage() == &part<ui::TabSheet>("tabRegister")) {
    ov_ShowSearchTab();
    const ui::Edit& codMaster = stateEdit("ed_CodMaster");
    const auto code = base::parseInt(base::trim(codMaster.Hint)).value_or(0);
    if (codMaster.Tag != 0 && code <= 0) return;
    ov_ReturnToGrid();
    return;
  }
  // Closing the tab frees this screen: nothing may follow.
  if (ui::PageControl* main = core::mm()->oPgGeneral)
    if (ui::TabSheet* tab = main->ActivePage()) tab->Close();
}

}  // namespace records
