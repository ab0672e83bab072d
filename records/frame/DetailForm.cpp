// The detail form's New, Edit, View, Save, Cancel, Delete and Close, their
// rights, and ov_PrepareDetailForm of the master screen (see DetailForm.h).
#include "records/frame/DetailForm.h"

#include <algorithm>

#include "core/DatabaseFailure.h"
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
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Session.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/frame/RecordApply.h"
#include "records/frame/RecordCancel.h"
#include "records/frame/RecordPages.h"
#include "records/lookups/LookUpForms.h"
#include "records/lookups/LookUpRefresh.h"
#include "records/query/RecordSearch.h"
#include "records/query/RecordSql.h"
#include "toolkit/DataState.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/FormValidation.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/LayoutPasses.h"

void registerDetailFormDefinition();

namespace records {

namespace {

// Null when there is no main module, and the queries are then built with no connection.
data::Connection* sessionConnection() {
  core::Tmm* m = core::mm();
  return m ? &m->SQLConn : nullptr;
}

// True only in insert or edit state; browse, closed and other states count as not editing.
bool editing(const data::DataSet& ds) {
  return ds.State() == data::DataSetState::dsEdit || ds.State() == data::DataSetState::dsInsert;
}

bool numeric(const data::Field& f) {
  return data::IsIntegerType(f.DataType()) || data::IsFloatType(f.DataType());
}

// Columns the table lacks are skipped, so the same save stamps tables that have only some of the
// audit columns.
void stamp(data::DataSet& record, const char* column, const data::Value& value) {
  if (data::Field* f = record.FindField(column)) f->SetValue(value);
}

}  // namespace

// Unlike the frame, one capturing-free lambda serves the post errors of both queries, and no
// before-post hook is set.
TfrmBaseCRUDDetail::TfrmBaseCRUDDetail(ui::Component* owner)
    : ui::Form(owner), sqlSearchMaster(sessionConnection()), sqlMaster(sessionConnection()) {
  sqlSearchMaster.SetName("sqlSearchMaster");
  sqlMaster.SetName("sqlMaster");
  sqlSearchMaster.SetCachedUpdates(true);
  sqlMaster.SetCachedUpdates(true);
  auto shown = [](data::DataSet&, const data::DatabaseError& e) {
    if (core::tdm_ov* dm = core::dm_ov())
      dm->ov_ShowError(core::ov_DatabaseFailure(e, "detail form post").html, 360, 360);
    return data::PostErrorAction::daAbort;
  };
  sqlSearchMaster.OnPostError = shown;
  sqlMaster.OnPostError = shown;
}

TfrmBaseCRUDDetail::~TfrmBaseCRUDDetail() {
  // Set before the owned components are freed, so the handlers they fire can see that the form is
  // going.
  freeing_ = true;
  freeOwned();
}

const ui::ClassInfo& TfrmBaseCRUDDetail::staticClassInfo() {
  using T = TfrmBaseCRUDDetail;
  // Built once, on the first call; each string is the event name the detail definition uses to
  // reach the method beside it.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmBaseCRUDDetail", &ui::Form::staticClassInfo())
          .definition("records/frame/DetailForm.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormBeforeShow", &T::UniFormBeforeShow)
          .handler("UniFormShow", &T::UniFormShow)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormKeyDown", &T::UniFormKeyDown)
          .handler("UniFormDestroy", &T::UniFormDestroy)
          .handler("dsMasterStateChange", &T::dsMasterStateChange)
          .handler("dsMasterDataChange", &T::dsMasterDataChange)
          .handler("dsSearchMasterStateChange", &T::dsSearchMasterStateChange)
          .handler("btnNewRegClick", &T::btnNewRegClick)
          .handler("btnEditRegClick", &T::btnEditRegClick)
          .handler("dbgSearchCRUDDblClick", &T::dbgSearchCRUDDblClick)
          .handler("dbgSearchCRUDColumnSort", &T::dbgSearchCRUDColumnSort)
          .handler("dbgSearchCRUDDrawColumnCell", &T::dbgSearchCRUDDrawColumnCell)
          .handler("btnSaveRegClick", &T::btnSaveRegClick)
          .handler("btnCancelRegClick", &T::btnCancelRegClick)
          .handler("btnDeleteRegClick", &T::btnDeleteRegClick)
          .handler("btnCloseFormClick", &T::btnCloseFormClick)
          .handler("btnOptionsClick", &T::btnOptionsClick)
          .handler("pgBaseCadControlChangeValue", &T::pgBaseCadControlChangeValue)
          .handler("timerCloseTimer", &T::timerCloseTimer)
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

// The key columns of the detail table from the session's key cache, or ed_PK alone when the cache
// has none.
std::vector<std::string> TfrmBaseCRUDDetail::keyColumns() const {
  return ov_TableKeyColumns(base::trim(stateEdit("ed_Table_ItemSel").Text),
                            stateEdit("ed_PK").Text);
}

bool TfrmBaseCRUDDetail::ov_TableActionAllowed(int position) {
  ov_CloseLookUpLite();
  core::tdm_ov& dm = *core::dm_ov();
  const std::string table = core::ov_LowerText(base::trim(stateEdit("ed_Table_ItemSel").Text));
  // A detail table without a permission column of its own (a client's
  // vehicles) is kept under its master screen's.
  const bool ownColumn =
      dm.memUsersPermissions.Active() && dm.memUsersPermissions.FindField(table) != nullptr;
  const std::string column = ownColumn || cMasterTable.empty() ? table : cMasterTable;
  return dm.ov_PermissionVerify(stateEdit("ed_FormOrigin_Tab").Text, column, position, true, true);
}

void TfrmBaseCRUDDetail::showRecordPage() {
  ov_ShowRecordPage(*this, "tabRegisterDetail");
}

void TfrmBaseCRUDDetail::showListPage() {
  ov_ShowListPage(*this, "tabSearchDetail");
}

void TfrmBaseCRUDDetail::btnNewRegClick(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  // Each step after this needs the insert right; a refusal leaves the page and queries untouched.
  if (!ov_TableActionAllowed(2)) return;
  const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);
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
  // A failed open stops before the insert, with the record page already shown.
  if (!dm.ov_OpenQuery(sqlMaster, true)) return;
  dm.ov_RgpInitialize(this);
  sqlMaster.Insert();
  ov_LookUpUpdateData(this, true);

  const std::string pk = base::trim(stateEdit("ed_PK").Text);
  // The placeholder key is set only when the ed_PK column exists and the table is not in
  // ARRAY_PK_NO_INC; Save later clears or completes it.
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
  // ed_CodMaster's hint names the column that ties the row to its master; it takes varC_Code_ID,
  // which ov_PrepareDetailForm set, or 0 when that does not parse.
  const std::string foreignKey = stateEdit("ed_CodMaster").Hint;
  if (!foreignKey.empty())
    if (data::Field* f = sqlMaster.FindField(foreignKey))
      f->SetAsInteger(base::parseInt(base::trim(m.varC_Code_ID)).value_or(0));
}

// Opens the record query on the grid's current row by copying each same-named column into its
// parameter; a parameter with no such column keeps its last value. False when the grid is empty,
// the open fails or no row comes back.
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
  if (!ov_TableActionAllowed(3)) return;
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  if (!openCurrentRow()) return;
  sqlMaster.Edit();
  ov_LookUpUpdateData(this, true);
}

// Opens the row for viewing: no right is checked and the query stays in browse state.
void TfrmBaseCRUDDetail::dbgSearchCRUDDblClick(ui::Component*) {
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  if (openCurrentRow()) ov_LookUpUpdateData(this, true);
}

void TfrmBaseCRUDDetail::btnSaveRegClick(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  ov_CloseLookUpLite();
  // Nothing is saved unless the record query is inserting or editing, and nothing at all if
  // validation fails.
  if (!editing(sqlMaster)) return;
  if (!toolkit::ov_FormValidate(this, false)) return;

  const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);
  const std::string pk = base::trim(stateEdit("ed_PK").Text);
  const bool inserting = sqlMaster.State() == data::DataSetState::dsInsert;
  const bool noInc = std::find(core::ARRAY_PK_NO_INC.begin(), core::ARRAY_PK_NO_INC.end(),
                               core::ov_LowerText(table)) != core::ARRAY_PK_NO_INC.end();
  data::Field* key = sqlMaster.FindField(pk);
  // Tables in ARRAY_PK_NO_INC keep the key exactly as typed.
  if (key && !noInc) {
    const std::string value = base::trim(key->AsString());
    if (key->AutoIncrement()) {
      // The database gives the key: a placeholder or an empty key goes as none.
      if (inserting && (value == "-1" || value.empty())) key->Clear();
    } else if (ov_CompletePlaceholderKey(*key, table, pk) < 0) {
      return;
    }
  }

  // One timestamp serves every stamp, so date_update and the access date and hour agree; the
  // company and access stamps go only on insert.
  const data::DateTime now = data::DateTime::Now();
  stamp(sqlMaster, "date_update", now);
  if (inserting) {
    stamp(sqlMaster, "codiemp", std::int64_t{m.varI_Code_Company});
    stamp(sqlMaster, "date_access", now.DatePart());
    stamp(sqlMaster, "hour_access", now.TimePart());
  }
  // Records whether this save inserted or edited before the row is applied.
  stateEdit("ed_Table_Status_OLD").Text = inserting ? "I" : "E";
  // Masked values and combo choices are written into the row before it is applied, so the applied
  // row holds them.
  ov_StoreMaskedValuesBare(*this);
  toolkit::ov_UpdateDBComboBox(this, true);

  // A refused row stays on the record page with what was typed.
  if (!ov_ApplyRecord(sqlMaster,
                      {.table = table, .pk = pk, .onNewKey = {}, .transaction = &m.SQLConn}))
    return;
  dm.ov_ShowToaster("success", m.MSG_SUCCESS_POST, false, "slideLeftRightFade", 2000);
  // Only after a successful apply is the list reopened and shown, so it lists the saved row.
  reopenList();
  showListPage();
}

void TfrmBaseCRUDDetail::btnCancelRegClick(ui::Component*) {
  ov_CloseLookUpLite();
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  // A failure while cancelling is logged and reported, and the list page is shown either way.
  try {
    ov_CancelPendingEdits(*this, *this, sqlSearchMaster);
  } catch (const std::exception& e) {
    core::dm_ov()->ov_ErrorLog(e);
    core::dm_ov()->ov_ShowMessage(core::mm()->MSG_BUGERROR_CLOSE_QUERY, "error", 360, 360);
  }
  showListPage();
}

void TfrmBaseCRUDDetail::btnDeleteRegClick(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  if (!ov_TableActionAllowed(4)) return;
  const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);
  // Any pending record edit is dropped first, and varB_OperationProcessed stays false when the
  // grid has no row to delete.
  sqlMaster.Cancel();
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  m.varB_OperationProcessed = false;
  if (!sqlSearchMaster.Active() || sqlSearchMaster.IsEmpty()) return;
  // ed_OldPKValue keeps the deleted row's key for code that runs after the delete.
  if (const data::Field* key = sqlSearchMaster.FindField(base::trim(stateEdit("ed_PK").Text)))
    stateEdit("ed_OldPKValue").Text = key->AsString();
  sqlMaster.Close();
  m.varB_Yes = false;
  m.varB_OperationProcessed = true;
  if (base::trim(stateEdit("ed_Table_Deleted_Field").Text).empty())
    m.varB_OperationProcessed =
        dm.ov_DeleteActiveRecord(table, sqlMaster, sqlSearchMaster, 1, true);
  if (!m.varB_OperationProcessed) return;
  showListPage();
  // The last row gone, the not-found panel takes the grid's place.
  dsSearchMasterStateChange(&part<ui::DataSourceComponent>("dsSearchMaster"));
}

void TfrmBaseCRUDDetail::btnCloseFormClick(ui::Component*) {
  ov_CloseLookUpLite();
  auto& pages = part<ui::PageControl>("pgBaseCadControl");
  // On the record page Close means back to the list, dropping any edit; only from the list does it
  // close the form, with a 400 slide.
  if (pages.ActivePage() == &part<ui::TabSheet>("tabRegisterDetail")) {
    if (editing(sqlMaster)) sqlMaster.Cancel();
    showListPage();
    return;
  }
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  ov_SlideOutAndClose(400);
}

void TfrmBaseCRUDDetail::btnOptionsClick(ui::Component* sender) {
  ov_CloseLookUpLite();
  auto* at = dynamic_cast<ui::Control*>(sender);
  // The menu opens under the control that was clicked, or under btnOptions when the sender is not
  // a control.
  part<ui::PopupMenu>("popMenuOptions").PopupBy(at ? *at : part<ui::Button>("btnOptions"));
}

void TfrmBaseCRUDDetail::pgBaseCadControlChangeValue(ui::Component*) {
  ov_CloseLookUpLite();
}

void TfrmBaseCRUDDetail::Excel1Click(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etExcel);
}
void TfrmBaseCRUDDetail::Html1Click(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etHTML);
}
void TfrmBaseCRUDDetail::Xml1Click(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etXML);
}
void TfrmBaseCRUDDetail::Xml2Click(ui::Component*) {
  // This item exports the grid as CSV, not XML.
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etCSV);
}

void TfrmBaseCRUDDetail::dbgSearchCRUDColumnSort(ui::Component* sender, ui::EventArgs& args) {
  // Any direction other than "DESC", an empty one included, sorts ascending.
  core::dm_ov()->ov_GridSortColumn(dynamic_cast<ui::DBGrid*>(sender), args.param("field"),
                                   args.param("direction") != "DESC");
}

void TfrmBaseCRUDDetail::dbgSearchCRUDDrawColumnCell(ui::Component* sender, ui::EventArgs&) {
  auto& grid = dynamic_cast<ui::DBGrid&>(*sender);
  core::dm_ov()->ov_GridDrawCell(sender, 0, 0, grid.DrawingColumn(), grid.CellAttribs());
}

void TfrmBaseCRUDDetail::UniFormKeyDown(ui::Component*, ui::EventArgs& args) {
  // Only Escape (key code 27) is handled; while a record is being inserted or edited the form
  // stays open and shows the in-use message.
  if (args.key != 27) return;
  core::Tmm& m = *core::mm();
  if (editing(sqlMaster)) {
    core::dm_ov()->ov_ShowMessage(m.MSG_BUGERROR_REGISTER_IN_USE, "info", 360, 360);
    return;
  }
  m.varB_Yes = false;
  m.varB_No = true;
  // The session's answer flags are set to "no", with no modal result, before the quick 120 slide
  // closes the form.
  ModalResult = ui::mrNone;
  ov_SlideOutAndClose(120);
}

// Reads the key of the master grid's current row and stores it on the grid's Tag. A key of "17"
// gives 17; a key that is empty, not numeric or not above zero shows the select message and
// returns that value. For a valid key it reopens the master's record query by table_pk and fills
// the session variables that the detail form reads, varC_Code_ID among them.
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
