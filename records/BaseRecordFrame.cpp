/*
 * Builds the record screen's frame on top of the base frame, with two cached-update queries on the
 * session's main connection: sqlSearchMaster for the search list and sqlMaster for the single
 * record. The constructor wires both queries' post-error handlers and a pre-post hook.
 * UniFrameCreate binds the form's data sources to the queries and copies the values the launcher
 * left in the session into hidden state edits, before the base frame lays itself out.
 * ov_OpeningRequest later reads those edits back to decide how the frame opens.
 * registerRecordFrames registers the forms, the search field list and the base frame class once
 * per process.
 */
#include "records/BaseRecordFrame.h"

#include <mutex>

#include "core/HtmlText.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Session.h"
#include "records/SearchFieldList.h"
#include "toolkit/DataState.h"

void registerRecordsForms();

namespace records {

namespace {

// Returns null when no main module is reachable, so the queries are then built without a
// connection instead of through a null module.
data::Connection* sessionConnection() {
  core::Tmm* m = core::mm();
  return m ? &m->SQLConn : nullptr;
}

}  // namespace

// Both queries keep edits as cached updates, which is why FDSchemaAdapter1AfterApplyUpdate calls
// CommitUpdates on sqlMaster after an apply.
TfrmBaseCRUD::TfrmBaseCRUD(ui::Component* owner)
    : TfrmBase(owner), sqlSearchMaster(sessionConnection()), sqlMaster(sessionConnection()) {
  sqlSearchMaster.SetName("sqlSearchMaster");
  sqlMaster.SetName("sqlMaster");
  sqlSearchMaster.SetCachedUpdates(true);
  sqlMaster.SetCachedUpdates(true);
  // Both queries share one error path: sqlSearchMasterError forwards to sqlMasterError, which
  // shows the message and aborts the post.
  sqlSearchMaster.OnPostError = [this](data::DataSet& ds, const data::DatabaseError& e) {
    return sqlSearchMasterError(ds, e);
  };
  sqlMaster.OnPostError = [this](data::DataSet& ds, const data::DatabaseError& e) {
    return sqlMasterError(ds, e);
  };
  // Value-list combos write their chosen values before the record posts.
  sqlMaster.BeforePost = [this](data::DataSet&) { toolkit::ov_UpdateDBComboBox(this, false); };
}

// The controls go first: data-aware ones still hold links into the queries.
TfrmBaseCRUD::~TfrmBaseCRUD() {
  // freeOwned runs in the destructor body, so the owned controls go while the member queries still
  // exist; members are destroyed only after the body ends.
  freeOwned();
}

// The class info is built once, on first call, and chains to TfrmBase's; each handler string has
// to match an event name used in the form definition.
const ui::ClassInfo& TfrmBaseCRUD::staticClassInfo() {
  using T = TfrmBaseCRUD;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmBaseCRUD", &TfrmBase::staticClassInfo())
          .definition("records/BaseRecordFrame.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .handler("UniFrameDestroy", &T::UniFrameDestroy)
          .handler("pgBaseCadControlChangeValue", &T::pgBaseCadControlChangeValue)
          .handler("btnSearchCRUDClick", &T::btnSearchCRUDClick)
          .handler("btnQuickSearchClick", &T::btnQuickSearchClick)
          .handler("btnSearchClick", &T::btnSearchClick)
          .handler("btnSearchMoreFiltersClick", &T::btnSearchMoreFiltersClick)
          .handler("cbxSearchCRUDPeriodChange", &T::cbxSearchCRUDPeriodChange)
          .handler("cbxAndOrChange", &T::cbxAndOrChange)
          .handler("btnNewRegClick", &T::btnNewRegClick)
          .handler("btnEditRegClick", &T::btnEditRegClick)
          .handler("dbgSearchCRUDDblClick", &T::dbgSearchCRUDDblClick)
          .handler("btnSaveRegClick", &T::btnSaveRegClick)
          .handler("btnCancelRegClick", &T::btnCancelRegClick)
          .handler("btnCloseFormClick", &T::btnCloseFormClick)
          .build();
  return info;
}

// Each state edit is looked up by name in the frame on every call; the names used below are the
// frame's hidden state fields.
ui::Edit& TfrmBaseCRUD::stateEdit(const char* name) const {
  return part<ui::Edit>(name);
}

void TfrmBaseCRUD::UniFrameCreate(ui::Component* sender) {
  part<ui::DataSourceComponent>("dsSearchMaster").SetDataSet(&sqlSearchMaster);
  part<ui::DataSourceComponent>("dsMaster").SetDataSet(&sqlMaster);
  // Every data change on the record refreshes the value-list combos from the record's current
  // values.
  part<ui::DataSourceComponent>("dsMaster").Source().OnDataChange =
      [this](data::DataSource&, data::Field*) { toolkit::ov_UpdateDBComboBox(this, true); };

  // The opening contract: what the launcher left in the session.
  if (core::Tmm* m = core::mm()) {
    // The table name is trimmed and lowercased, so a session value " Clients " is stored as
    // "clients".
    stateEdit("ed_Table_ItemSel").Text = core::ov_LowerText(base::trim(m->varC_Table_Search));
    stateEdit("ed_PK").Text = m->varC_PK_MasterTable;
    stateEdit("ed_FormOrigin").Text = m->varC_FormSource_Search;
    stateEdit("ed_FormOrigin_Tab").Text = m->varC_Selected_FormFrame;
    stateEdit("ed_Table_Status").Text = m->varC_StatusSearch;
    // Only the current status comes from the session; the old status always starts empty.
    stateEdit("ed_Table_Status_OLD").Text.clear();
  }
  // The base frame's layout runs last, after every state edit has been filled.
  TfrmBase::UniFrameCreate(sender);
}

void TfrmBaseCRUD::UniFrameReady(ui::Component* sender) {
  // By now the launcher has named the frame.
  stateEdit("ed_FormOrigin").Text = Name;
  TfrmBase::UniFrameReady(sender);
}

void TfrmBaseCRUD::UniFrameDestroy(ui::Component*) {
  // Closes the frame's queries, but only when the service module is still reachable.
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_CloseQuerys(this, false, false);
}

void TfrmBaseCRUD::pgBaseCadControlChangeValue(ui::Component*) {
  // Any page change of the frame's page control closes the lookup form, if one is open.
  ov_CloseLookUpLite();
}

void TfrmBaseCRUD::FDSchemaAdapter1AfterApplyUpdate() {
  sqlMaster.CommitUpdates();
}

void TfrmBaseCRUD::ov_CloseLookUpLite() {
  // Looks the lookup up among the session's roots by name; only a form is closed, and anything
  // else or nothing is ignored.
  if (auto* lookup =
          dynamic_cast<ui::Form*>(core::sessionRoot(ui::Session::current(), "frmLookUp_Lite")))
    lookup->Close();
}

data::PostErrorAction TfrmBaseCRUD::sqlMasterError(data::DataSet&,
                                                   const data::DatabaseError& error) {
  // The message is shown unescaped; every error aborts the post, even when no service module
  // exists to show it.
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowError(error.what(), 360, 360);
  return data::PostErrorAction::daAbort;
}

data::PostErrorAction TfrmBaseCRUD::sqlSearchMasterError(data::DataSet& dataSet,
                                                         const data::DatabaseError& error) {
  return sqlMasterError(dataSet, error);
}

// Decodes the opening from ed_CodMaster: its Hint gives the record and its Tag the mode. For
// example Hint " 42 " with Tag -2 gives record 42 in Edit mode; a Hint that is not a number leaves
// the record at its default, and any Tag other than -1, -2 or -3 gives None.
TfrmBaseCRUD::TOVOpeningRequest TfrmBaseCRUD::ov_OpeningRequest() const {
  TOVOpeningRequest request;
  const ui::Edit& codMaster = stateEdit("ed_CodMaster");
  if (auto code = base::parseInt(base::trim(codMaster.Hint))) request.record = *code;
  switch (codMaster.Tag) {
    case -1:
      request.mode = TOVOpenMode::List;
      break;
    case -2:
      request.mode = TOVOpenMode::Edit;
      break;
    case -3:
      request.mode = TOVOpenMode::Show;
      break;
    default:
      request.mode = TOVOpenMode::None;
      break;
  }
  // The frame's own Tag of 1 asks for an insert at once, and "add;" in the table edit's Hint asks
  // for closing after a save.
  request.insertAtOnce = Tag == 1;
  request.closeAfterSave = stateEdit("ed_Table_ItemSel").Hint.find("add;") != std::string::npos;
  return request;
}

void registerRecordFrames() {
  // call_once runs the registrations in the order written, only once, and holds concurrent callers
  // until the first call has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    registerRecordsForms();
    registerSearchFieldList();
    ui::RegisterClass(TfrmBase::staticClassInfo());
  });
}

}  // namespace records
