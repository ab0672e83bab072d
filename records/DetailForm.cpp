// The detail form's creation, its list of the master record's rows and its
// New, Edit, Save, Cancel, Delete and Close (see DetailForm.h).
#include "records/DetailForm.h"

#include <algorithm>

#include "core/GenericModalForm.h"
#include "core/HtmlText.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/SharedTypes.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Session.h"
#include "records/BaseRecordFrame.h"
#include "records/LookUpRefresh.h"
#include "records/RecordApply.h"
#include "records/RecordPages.h"
#include "records/RecordSearch.h"
#include "records/RecordSql.h"
#include "toolkit/DataState.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/FormValidation.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/LayoutPasses.h"

void registerDetailFormDefinition();

namespace records {

namespace {

// Null when no main module is reachable; the queries are then built without a connection.
data::Connection* sessionConnection() {
  core::Tmm* m = core::mm();
  return m ? &m->SQLConn : nullptr;
}

// Edit and insert both count as editing; the button states, Save, Close and the Escape key all
// rely on this test.
bool editing(const data::DataSet& ds) {
  return ds.State() == data::DataSetState::dsEdit || ds.State() == data::DataSetState::dsInsert;
}

// Integer and float columns count as numeric, so either kind gets the integer placeholder key -1
// when a new row is made.
bool numeric(const data::Field& f) {
  return data::IsIntegerType(f.DataType()) || data::IsFloatType(f.DataType());
}

// A column the record lacks is skipped, so tables without the audit columns still save.
void stamp(data::DataSet& record, const char* column, const data::Value& value) {
  if (data::Field* f = record.FindField(column)) f->SetValue(value);
}

// The foreign-key condition's parameter: the master code is bound, never
// pasted into the grid query.
constexpr const char* kMasterParam = "ov_codmaster";

}  // namespace

TfrmBaseCRUDDetail::TfrmBaseCRUDDetail(ui::Component* owner)
    : ui::Form(owner), sqlSearchMaster(sessionConnection()), sqlMaster(sessionConnection()) {
  sqlSearchMaster.SetName("sqlSearchMaster");
  sqlMaster.SetName("sqlMaster");
  sqlSearchMaster.SetCachedUpdates(true);
  sqlMaster.SetCachedUpdates(true);
  // The shared error handler escapes the database message as HTML before showing it, and aborts
  // every post of either query.
  auto shown = [](data::DataSet&, const data::DatabaseError& e) {
    if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowError(base::htmlEscape(e.what()), 360, 360);
    return data::PostErrorAction::daAbort;
  };
  sqlSearchMaster.OnPostError = shown;
  sqlMaster.OnPostError = shown;
}

TfrmBaseCRUDDetail::~TfrmBaseCRUDDetail() {
  // freeing_ is set before freeOwned, so state-change events raised while the data sources are
  // torn down return at once in dsMasterStateChange.
  freeing_ = true;
  freeOwned();
}

const ui::ClassInfo& TfrmBaseCRUDDetail::staticClassInfo() {
  using T = TfrmBaseCRUDDetail;
  // Built once on first call and chained to ui::Form's class info; each handler string has to
  // match an event name in the form definition.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmBaseCRUDDetail", &ui::Form::staticClassInfo())
          .definition("records/DetailForm.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormBeforeShow", &T::UniFormBeforeShow)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormKeyDown", &T::UniFormKeyDown)
          .handler("UniFormDestroy", &T::UniFormDestroy)
          .handler("dsMasterStateChange", &T::dsMasterStateChange)
          .handler("btnNewRegClick", &T::btnNewRegClick)
          .handler("btnEditRegClick", &T::btnEditRegClick)
          .handler("dbgSearchCRUDDblClick", &T::dbgSearchCRUDDblClick)
          .handler("dbgSearchCRUDColumnSort", &T::dbgSearchCRUDColumnSort)
          .handler("dbgSearchCRUDDrawColumnCell", &T::dbgSearchCRUDDrawColumnCell)
          .handler("btnSaveRegClick", &T::btnSaveRegClick)
          .handler("btnCancelRegClick", &T::btnCancelRegClick)
          .handler("btnDeleteRegClick", &T::btnDeleteRegClick)
          .handler("btnCloseFormClick", &T::btnCloseFormClick)
          .handler("Excel1Click", &T::Excel1Click)
          .handler("Html1Click", &T::Html1Click)
          .handler("Xml1Click", &T::Xml1Click)
          .handler("Xml2Click", &T::Xml2Click)
          .build();
  return info;
}

ui::Edit& TfrmBaseCRUDDetail::stateEdit(const char* name) const {
  return part<ui::Edit>(name);
}

std::vector<std::string> TfrmBaseCRUDDetail::keyColumns() const {
  // The key columns come from the table and its primary key; they drive the record query's
  // conditions, the key fields and the total order of the list.
  return ov_TableKeyColumns(base::trim(stateEdit("ed_Table_ItemSel").Text),
                            stateEdit("ed_PK").Text);
}

// Builds both queries from the template in sqlMaster's SQL: the grid part becomes the list,
// filtered to the master's code, and the record part becomes a one-row query keyed by every key
// column. The main and service modules are dereferenced unchecked, and the form registers itself
// as the session's detail form until UniFormDestroy.
void TfrmBaseCRUDDetail::UniFormCreate(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  m.varC_Form_Detail = this;
  part<ui::DataSourceComponent>("dsSearchMaster").SetDataSet(&sqlSearchMaster);
  part<ui::DataSourceComponent>("dsMaster").SetDataSet(&sqlMaster);
  m.varC_GridColName.clear();
  m.varC_FieldMasks.clear();
  showListPage();

  const std::string table = base::trim(m.varC_Table_Detail);
  const std::string lowerTable = core::ov_LowerText(table);
  stateEdit("ed_Table_ItemSel").Text = table;
  stateEdit("ed_FormOrigin").Text = Name;
  // ed_CodMaster's Text holds the master's code and its Hint the lowercased foreign-key column;
  // ov_PrepareDetailForm leaves both in the session.
  stateEdit("ed_CodMaster").Text = m.varC_Code_ID;
  stateEdit("ed_CodMaster").Hint = core::ov_LowerText(base::trim(m.varC_Code_ID_Field));
  stateEdit("ed_FormOrigin_Tab").Text = m.varC_Selected_FormFrame_Detail;
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();

  std::string text = base::trim(sqlMaster.SQL());
  // A template without the grid separator is replaced whole by a default record query, so the next
  // test always holds and appends the same select as the grid part.
  if (text.empty() || text.find(kGridSeparator) == std::string::npos)
    text = " SELECT [[fields]]     FROM [[table]] tab ";
  if (text.find(kGridSeparator) == std::string::npos)
    text += std::string(kGridSeparator) + " SELECT [[fields]] " + " FROM [[table]] tab ";

  m.varC_PK_DetailTable = dm.ov_GetPrimaryKey(lowerTable);
  const std::string pk = m.varC_PK_DetailTable;
  stateEdit("ed_PK").Text = pk;
  // The form's Tag holds the master code as a number, 0 when the code is not numeric.
  Tag = static_cast<int>(base::parseInt(m.varC_Code_ID).value_or(0));
  part<ui::Label>("labTitleFrm").Caption = m.varC_Selected_FormFrame_Detail;
  Caption = m.varC_Selected_FormFrame_Detail;

  // The list grid's directives, as the record screen sets them.
  auto& listGrid = part<ui::DBGrid>("dbgSearchCRUD");
  // "[[pk-show]]" asks for the key column in the list; it is rewritten to "[[pk]]" so the
  // substitution below fills it in.
  const bool showPk = text.find("[[pk-show]]") != std::string::npos;
  if (showPk) text = ov_ReplaceAll(text, "[[pk-show]]", "[[pk]]");
  listGrid.Hint = ov_ListGridHint(listGrid, table, showPk);
  listGrid.Paged = listGrid.Hint.find("no-paged|") == std::string::npos;

  // The SQL is set before the lookup controls are rendered and read back afterwards, so the
  // template that gets split is whatever the rendering left in it.
  sqlMaster.SetSQL(text);
  dm.ov_RenderLookUpControls(this);
  text = sqlMaster.SQL();

  // The master's rows only: "tab.<foreign key> = :ov_codmaster".
  ui::Edit& where = stateEdit("ed_Where_Search");
  const std::string foreignKey = stateEdit("ed_CodMaster").Hint;
  // For foreign key "cod_client", an empty filter becomes " WHERE tab.cod_client = :ov_codmaster",
  // and "status = 1" becomes " WHERE status = 1 AND tab.cod_client = :ov_codmaster".
  if (!foreignKey.empty()) {
    if (!base::trim(where.Text).empty() &&
        !core::ov_LowerText(base::trim(where.Text)).starts_with("where"))
      where.Text = " WHERE " + where.Text;
    where.Text += (base::trim(where.Text).empty() ? " WHERE " : " AND ") + std::string("tab.") +
                  foreignKey + " = :" + kMasterParam;
  }

  text = ov_ReplaceAll(text, "[[table]]", table);
  text = ov_ReplaceAll(text, "[[pk]]", pk);
  TOVTemplateParts parts;
  try {
    // A template that cannot be split shows its error and leaves the form without queries.
    parts = ov_SplitTemplate(text);
  } catch (const TOVTemplateError& e) {
    dm.ov_ShowError(base::htmlEscape(e.what()), 360, 360);
    return;
  }
  const std::vector<std::string> keys = keyColumns();
  std::string keyConditions;
  // Keys {"id", "line"} give " and tab.id = :id and tab.line = :line"; the parameters are named
  // after the columns, so openCurrentRow fills them from the list's fields of the same names.
  for (const std::string& k : keys) keyConditions += " and tab." + k + " = :" + k;
  parts.grid = ov_ReplaceAll(parts.grid, "[[allpks]]", ov_KeyColumnList(keys));
  // Each row's own action buttons, naming this form's buttons.
  try {
    const auto& grid = part<ui::Control>("dbgSearchCRUD");
    // Expands the row action buttons, naming the grid and this form; "(btns:nobg)" in the grid's
    // Hint turns on the last flag.
    parts.grid = ov_ExpandGridButtons(std::move(parts.grid), grid.Name, Name,
                                      grid.Hint.find("(btns:nobg)") != std::string::npos)
                     .sql;
  } catch (const TOVTemplateError& e) {
    dm.ov_ShowError(base::htmlEscape(e.what()), 360, 360);
    return;
  }
  // "WHERE 1 = 1" lets each key condition start with " and"; line breaks are removed so the
  // conditions join a single line.
  std::string record = core::RemoveLineBreaks(parts.record) + " WHERE 1 = 1 ";
  if (base::trim(record).empty() || base::trim(parts.grid).empty()) {
    std::string message = m.MSG_BUGERROR_DEFAULT_SQL_STATMENT;
    // When the grid part is empty the message names sqlSearchMaster, otherwise sqlMaster.
    message = ov_ReplaceAll(message, "%s",
                            base::trim(parts.grid).empty() ? "sqlSearchMaster" : "sqlMaster");
    dm.ov_ShowError(message, 360, 360);
    return;
  }
  sqlMaster.SetSQL(record + keyConditions);
  // Rows are written back by every key column.
  std::string keyFields;
  // Keys {"id", "line"} give the key fields "id;line", the same on both queries.
  for (const std::string& k : keys) keyFields += (keyFields.empty() ? "" : ";") + k;
  sqlMaster.SetKeyFields(keyFields);
  sqlSearchMaster.SetKeyFields(keyFields);

  std::string grid = base::trim(parts.grid);
  // With the foreign-key filter built above, the filter text starts with " WHERE", so it is joined
  // to the grid part with a plain space.
  if (!base::trim(where.Text).empty())
    grid += (core::ov_LowerText(grid).find("where ") == std::string::npos &&
                     !core::ov_LowerText(where.Text).starts_with(" where")
                 ? " AND "
                 : " ") +
            where.Text;
  const std::string order = base::trim(stateEdit("ed_Order_Search").Text);
  // Without a chosen order the list runs newest key first, "tab.<pk> DESC", and ov_TotalOrder is
  // given the key columns as well.
  grid += " ORDER BY " + ov_TotalOrder(grid, order.empty() ? "tab." + pk + "  DESC " : order, keys);
  sqlSearchMaster.Close();
  sqlSearchMaster.SetSQL(core::RemoveLineBreaks(grid));
  // A list that fails to open is closed and the state label is left unchanged.
  if (!reopenList()) {
    sqlSearchMaster.Close();
    return;
  }
  part<ui::Label>("labState").Caption = m.LAB_STATE_B;
}

// Binds the master code from ed_CodMaster as an integer (0 when not a number) to ov_codmaster
// whenever the query has that parameter, then opens the list and refreshes its grids; used at
// creation and after each save.
bool TfrmBaseCRUDDetail::reopenList() {
  sqlSearchMaster.Close();
  if (data::Param* master = sqlSearchMaster.FindParam(kMasterParam))
    master->SetAsInteger(base::parseInt(base::trim(stateEdit("ed_CodMaster").Text)).value_or(0));
  if (!core::dm_ov()->ov_OpenQuery(sqlSearchMaster, true)) return false;
  // The action column draws its buttons; the columns fit the grid.
  toolkit::ov_DBGridUpdateAll(this, false, false, true);
  return true;
}

void TfrmBaseCRUDDetail::showRecordPage() {
  ov_ShowRecordPage(*this, "tabRegisterDetail");
}

void TfrmBaseCRUDDetail::showListPage() {
  ov_ShowListPage(*this, "tabSearchDetail");
}

void TfrmBaseCRUDDetail::dsMasterStateChange(ui::Component*) {
  // Returns at once while the form is being freed, when the controls looked up below may already
  // be gone.
  if (freeing_) return;
  core::Tmm& m = *core::mm();
  const bool busy = editing(sqlMaster);
  // The status edit takes "E" for edit, "I" for insert and "P" otherwise; the browse label is
  // shown only while the list is open.
  if (sqlMaster.State() == data::DataSetState::dsEdit) {
    part<ui::Label>("labState").Caption = m.LAB_STATE_E;
    stateEdit("ed_Table_Status").Text = "E";
  } else if (sqlMaster.State() == data::DataSetState::dsInsert) {
    part<ui::Label>("labState").Caption = m.LAB_STATE_I;
    stateEdit("ed_Table_Status").Text = "I";
  } else {
    if (sqlSearchMaster.Active()) part<ui::Label>("labState").Caption = m.LAB_STATE_B;
    stateEdit("ed_Table_Status").Text = "P";
  }
  // Entering an edit or insert clears the remembered old key and old status.
  if (busy) {
    stateEdit("ed_OldPKValue").Text.clear();
    stateEdit("ed_Table_Status_OLD").Text.clear();
  }
  core::tdm_ov& dm = *core::dm_ov();
  // While editing, the seven browse controls are disabled and the four save and cancel controls
  // enabled; outside editing it is the reverse.
  for (const char* name :
       {"btnNewReg", "btnEditReg", "btnDeleteReg", "labNew", "labEdit", "labDelete", "labExit"})
    dm.ov_ObjectEnabled(this, FindComponent(name), !busy);
  for (const char* name : {"btnSaveReg", "btnCancelReg", "labSave", "labCancel"})
    dm.ov_ObjectEnabled(this, FindComponent(name), busy);
}

// New needs permission level 2; it opens the record query with key values no row has, so it comes
// back empty, and then inserts.
void TfrmBaseCRUDDetail::btnNewRegClick(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);
  if (!dm.ov_PermissionVerify(stateEdit("ed_FormOrigin_Tab").Text, table, 2, true, true)) return;
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  showRecordPage();

  sqlMaster.Cancel();
  sqlMaster.Close();
  // No row has these keys: the query opens empty for the insert.
  for (int i = 0; i < sqlMaster.ParamCount(); ++i) {
    data::Param& param = sqlMaster.Params(i);
    const data::Field* column = sqlSearchMaster.FindField(param.Name());
    if (column && data::IsStringType(column->DataType())) {
      param.SetAsString("-9");
    } else if (column && data::IsDateTimeType(column->DataType())) {
      param.SetValue(data::DateTime::Date(1899, 12, 31));
    } else {
      param.SetAsInteger(-123456789);
    }
  }
  // If the empty query fails to open, the record page stays shown with no insert started.
  if (!dm.ov_OpenQuery(sqlMaster, true)) return;
  dm.ov_RgpInitialize(this);
  sqlMaster.Insert();
  ov_LookUpUpdateData(this, true);

  const std::string pk = base::trim(stateEdit("ed_PK").Text);
  // Tables outside ARRAY_PK_NO_INC get a placeholder key: -1 for numeric keys, the current time
  // for date-time keys, "-1" otherwise; Save then resolves it.
  if (data::Field* key = sqlMaster.FindField(pk);
      key && std::find(core::ARRAY_PK_NO_INC.begin(), core::ARRAY_PK_NO_INC.end(),
                       core::ov_LowerText(table)) == core::ARRAY_PK_NO_INC.end()) {
    if (numeric(*key)) {
      key->SetAsInteger(-1);
    } else if (data::IsDateTimeType(key->DataType())) {
      key->SetAsDateTime(data::DateTime::Now());
    } else {
      key->SetAsString("-1");
    }
  }
  const std::string foreignKey = stateEdit("ed_CodMaster").Hint;
  // The foreign key is set from the session's master code, 0 when that code is not a number.
  if (!foreignKey.empty())
    if (data::Field* f = sqlMaster.FindField(foreignKey))
      f->SetAsInteger(base::parseInt(base::trim(m.varC_Code_ID)).value_or(0));
}

// Fails when the list has no current row. Each record parameter takes the value of the list field
// of the same name, and a parameter without one keeps its previous value; the result is true only
// when the record query opens and finds a row.
bool TfrmBaseCRUDDetail::openCurrentRow() {
  if (!sqlSearchMaster.Active() || sqlSearchMaster.IsEmpty()) return false;
  showRecordPage();
  sqlMaster.Cancel();
  sqlMaster.Close();
  for (int i = 0; i < sqlMaster.ParamCount(); ++i) {
    data::Param& param = sqlMaster.Params(i);
    if (const data::Field* column = sqlSearchMaster.FindField(param.Name()))
      param.SetValue(column->Value());
  }
  return core::dm_ov()->ov_OpenQuery(sqlMaster, true) && !sqlMaster.IsEmpty();
}

void TfrmBaseCRUDDetail::btnEditRegClick(ui::Component*) {
  // Edit needs permission level 3, and the edit starts only when the current row was found.
  if (!core::dm_ov()->ov_PermissionVerify(stateEdit("ed_FormOrigin_Tab").Text,
                                          base::trim(stateEdit("ed_Table_ItemSel").Text), 3, true,
                                          true))
    return;
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  if (!openCurrentRow()) return;
  sqlMaster.Edit();
  ov_LookUpUpdateData(this, true);
}

void TfrmBaseCRUDDetail::dbgSearchCRUDDblClick(ui::Component*) {
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  // A double-click opens the row for viewing, with no permission check and no edit.
  if (openCurrentRow()) ov_LookUpUpdateData(this, true);
}

void TfrmBaseCRUDDetail::btnSaveRegClick(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  // Save does nothing outside edit or insert, and nothing when the form's validation fails.
  if (!editing(sqlMaster)) return;
  if (!toolkit::ov_FormValidate(this, false)) return;

  const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);
  const std::string pk = base::trim(stateEdit("ed_PK").Text);
  const bool inserting = sqlMaster.State() == data::DataSetState::dsInsert;
  const bool noInc = std::find(core::ARRAY_PK_NO_INC.begin(), core::ARRAY_PK_NO_INC.end(),
                               core::ov_LowerText(table)) != core::ARRAY_PK_NO_INC.end();
  data::Field* key = sqlMaster.FindField(pk);
  if (key && !noInc) {
    const std::string value = base::trim(key->AsString());
    // An auto-increment key is left to the database: on insert "-1" or an empty key is cleared.
    // Any other key goes through ov_CompletePlaceholderKey, and a negative result stops the save.
    if (key->AutoIncrement()) {
      // The database gives the key: a placeholder or an empty key goes as none.
      if (inserting && (value == "-1" || value.empty())) key->Clear();
    } else if (ov_CompletePlaceholderKey(*key, table, pk) < 0) {
      return;
    }
  }

  const data::DateTime now = data::DateTime::Now();
  // date_update is stamped on every save; the company code and the access date and hour only on
  // insert.
  stamp(sqlMaster, "date_update", now);
  if (inserting) {
    stamp(sqlMaster, "codiemp", std::int64_t{m.varI_Code_Company});
    stamp(sqlMaster, "date_access", now.DatePart());
    stamp(sqlMaster, "hour_access", now.TimePart());
  }
  // The old status records which operation was saved, "I" or "E".
  stateEdit("ed_Table_Status_OLD").Text = inserting ? "I" : "E";
  ov_StoreMaskedValuesBare(*this);
  toolkit::ov_UpdateDBComboBox(this, true);

  // A refused row stays on the record page with what was typed.
  if (!ov_ApplyRecord(sqlMaster,
                      {.table = table, .pk = pk, .onNewKey = {}, .transaction = &m.SQLConn}))
    return;
  dm.ov_ShowToaster("success", m.MSG_SUCCESS_POST, false, "slideLeftRightFade", 2000);
  reopenList();
  showListPage();
}

void TfrmBaseCRUDDetail::btnCancelRegClick(ui::Component*) {
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  try {
    // Every owned component whose Hint has "invalidate:true" loses its invalid mark and has that
    // Hint property set to "false".
    for (const auto& owned : ownedComponents()) {
      ui::Component* c = owned.get();
      if (c->Hint.find("invalidate:true") != std::string::npos) {
        toolkit::ov_RemoveCssClass(c, "ov-invalid");
        c->Hint = toolkit::ov_SetHintProperty("false", "invalidate:", c->Hint, false);
      }
    }
    sqlMaster.Cancel();
  } catch (const std::exception& e) {
    core::dm_ov()->ov_ErrorLog(e);
    core::dm_ov()->ov_ShowMessage(core::mm()->MSG_BUGERROR_CLOSE_QUERY, "error", 360, 360);
  }
  showListPage();
}

void TfrmBaseCRUDDetail::btnDeleteRegClick(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);
  // Delete needs permission level 4 and a current list row; varB_OperationProcessed stays false
  // when the method returns early.
  if (!dm.ov_PermissionVerify(stateEdit("ed_FormOrigin_Tab").Text, table, 4, true, true)) return;
  sqlMaster.Cancel();
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  m.varB_OperationProcessed = false;
  if (!sqlSearchMaster.Active() || sqlSearchMaster.IsEmpty()) return;
  if (const data::Field* key = sqlSearchMaster.FindField(base::trim(stateEdit("ed_PK").Text)))
    stateEdit("ed_OldPKValue").Text = key->AsString();
  sqlMaster.Close();
  m.varB_Yes = false;
  m.varB_OperationProcessed = true;
  // With ed_Table_Deleted_Field empty the row is deleted through ov_DeleteActiveRecord, and its
  // result decides whether the list page comes back.
  if (base::trim(stateEdit("ed_Table_Deleted_Field").Text).empty())
    m.varB_OperationProcessed =
        dm.ov_DeleteActiveRecord(table, sqlMaster, sqlSearchMaster, 1, true);
  if (m.varB_OperationProcessed) showListPage();
}

void TfrmBaseCRUDDetail::btnCloseFormClick(ui::Component*) {
  auto& pages = part<ui::PageControl>("pgBaseCadControl");
  // From the record page, Close cancels any edit and returns to the list; only from the list page
  // does it close the form.
  if (pages.ActivePage() == &part<ui::TabSheet>("tabRegisterDetail")) {
    if (editing(sqlMaster)) sqlMaster.Cancel();
    showListPage();
    return;
  }
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  Close();
}

void TfrmBaseCRUDDetail::Excel1Click(ui::Component*) {
  // Every export reads the grid named "dbgExport"; Xml2Click exports CSV.
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etExcel);
}
void TfrmBaseCRUDDetail::Html1Click(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etHTML);
}
void TfrmBaseCRUDDetail::Xml1Click(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etXML);
}
void TfrmBaseCRUDDetail::Xml2Click(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etCSV);
}

void TfrmBaseCRUDDetail::dbgSearchCRUDColumnSort(ui::Component* sender, ui::EventArgs& args) {
  // Sorts ascending unless the direction is "DESC".
  core::dm_ov()->ov_GridSortColumn(dynamic_cast<ui::DBGrid*>(sender), args.param("field"),
                                   args.param("direction") != "DESC");
}

void TfrmBaseCRUDDetail::dbgSearchCRUDDrawColumnCell(ui::Component* sender, ui::EventArgs&) {
  // The cast to a reference throws std::bad_cast when the sender is not a grid.
  auto& grid = dynamic_cast<ui::DBGrid&>(*sender);
  core::dm_ov()->ov_GridDrawCell(sender, 0, 0, grid.DrawingColumn(), grid.CellAttribs());
}

void TfrmBaseCRUDDetail::UniFormBeforeShow(ui::Component*) {
  // The form takes its size first; the browser lays the record page out,
  // and the block grid places its blocks by the width it will have.
  toolkit::ov_RenderLayout(this, true, false, true, true, true);
  const auto& buttons = part<ui::Control>("paBaseButtons");
  // With a form 900 wide and a button panel 120 wide the two parts get 776; a width of zero or
  // less leaves them as they are.
  const int width = Width - buttons.Width - 4;
  if (width > 0)
    for (const char* name : {"paDataDetail", "sboxGridBlockTab1"})
      part<ui::Control>(name).Width = width;
  core::dm_ov()->ov_ResizeBlocks(this, true, true, true);
}

void TfrmBaseCRUDDetail::UniFormReady(ui::Component*) {
  core::Tmm& m = *core::mm();
  toolkit::ov_Translate(this, nullptr, "", m.CONFIG_LANGUAGE);
  // After translation, ed_FormOrigin takes the session's search form source, replacing the form
  // name set at creation.
  stateEdit("ed_FormOrigin").Text = m.varC_FormSource_Search;
}

void TfrmBaseCRUDDetail::UniFormKeyDown(ui::Component*, ui::EventArgs& args) {
  // Only key 27 (Escape) is handled; while editing it only warns, so a record being edited is
  // never closed this way.
  if (args.key != 27) return;
  core::Tmm& m = *core::mm();
  if (editing(sqlMaster)) {
    core::dm_ov()->ov_ShowMessage(m.MSG_BUGERROR_REGISTER_IN_USE, "info", 360, 360);
    return;
  }
  // Closing by Escape answers No in the session's flags.
  m.varB_Yes = false;
  m.varB_No = true;
  Close();
}

void TfrmBaseCRUDDetail::UniFormDestroy(ui::Component*) {
  // The session's pointer is cleared only if it still names this form.
  if (core::Tmm* m = core::mm(); m && m->varC_Form_Detail == this) m->varC_Form_Detail = nullptr;
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_CloseQuerys(this, false, false);
}

// Reads the code of the current list row's key from the frame; a key "id" with value "17" gives
// 17. The code is stored in the grid's Tag (0 when there is no row), and a code of zero or less
// shows a message and returns. Otherwise the master record is reopened by table_pk and the session
// values that UniFormCreate reads are filled, so this has to run before the detail form is
// created.
int ov_PrepareDetailForm(TfrmBaseCRUD& pForm, const std::string& pTable_Detail,
                         const std::string& pCode_ID_Field, const std::string& pTitle) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  int code = 0;
  const std::string pk = base::trim(pForm.stateEdit("ed_PK").Text);
  if (pForm.sqlSearchMaster.Active() && !pForm.sqlSearchMaster.IsEmpty())
    if (const data::Field* f = pForm.sqlSearchMaster.FindField(pk))
      code = static_cast<int>(base::parseInt(base::trim(f->AsString())).value_or(0));
  if (auto* grid = dynamic_cast<ui::Component*>(pForm.FindComponent("dbgSearchCRUD")))
    grid->Tag = code;
  if (code <= 0) {
    dm.ov_ShowMessage(m.MSG_SELECT_VALID_RECORD, "info", 360, 360);
    return code;
  }
  pForm.sqlMaster.Cancel();
  pForm.sqlMaster.Close();
  if (data::Param* p = pForm.sqlMaster.FindParam("table_pk")) p->SetAsInteger(code);
  dm.ov_OpenQuery(pForm.sqlMaster, true);
  m.varC_Table_Detail = pTable_Detail;
  m.varC_Code_ID = std::to_string(code);
  m.varC_Code_ID_Field = pCode_ID_Field;
  m.varC_Frame_Master = &pForm;
  m.varC_Selected_FormFrame_Detail = pTitle;
  return code;
}

void registerDetailForm() {
  ::registerDetailFormDefinition();
  ui::RegisterClass(TfrmBaseCRUDDetail::staticClassInfo());
}

}  // namespace records
