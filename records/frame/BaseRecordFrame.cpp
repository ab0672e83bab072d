/*
 * Sets up the record screen's two queries and holds the steps shared by its handlers: closing the
 * popup lookup, checking table rights, showing post errors, and reading the launcher's request
 * from the hidden edits. The constructor puts both queries on the session connection with cached
 * updates and sends their post errors to one message path; only the record query gets a
 * before-post hook. The class info binds the definition's event names to the methods, so a
 * screen's events reach code only through that list. registerRecordFrames has to run before any
 * record screen is built from its definition.
 */
#include "records/frame/BaseRecordFrame.h"

#include <mutex>

#include "core/DatabaseFailure.h"
#include "core/HtmlText.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Session.h"
#include "records/frame/DetailForm.h"
#include "records/frame/SearchFieldList.h"
#include "records/lookups/LookUpControls.h"
#include "records/lookups/LookUpForms.h"
#include "records/lookups/LookUpRefresh.h"

void registerRecordsForms();

namespace records {

namespace {

// Null when there is no main module, and the queries are then built with no connection.
data::Connection* sessionConnection() {
  core::Tmm* m = core::mm();
  return m ? &m->SQLConn : nullptr;
}

}  // namespace

TfrmBaseCRUD::TfrmBaseCRUD(ui::Component* owner)
    : TfrmBase(owner), sqlSearchMaster(sessionConnection()), sqlMaster(sessionConnection()) {
  sqlSearchMaster.SetName("sqlSearchMaster");
  sqlMaster.SetName("sqlMaster");
  // With cached updates a post keeps the change in the query until it is applied;
  // FDSchemaAdapter1AfterApplyUpdate commits what was applied.
  sqlSearchMaster.SetCachedUpdates(true);
  sqlMaster.SetCachedUpdates(true);
  // The lambdas capture this; the queries are members, so they never outlive the frame they call
  // back into.
  sqlSearchMaster.OnPostError = [this](data::DataSet& ds, const data::DatabaseError& e) {
    return sqlSearchMasterError(ds, e);
  };
  sqlMaster.OnPostError = [this](data::DataSet& ds, const data::DatabaseError& e) {
    return sqlMasterError(ds, e);
  };
  sqlMaster.BeforePost = [this](data::DataSet&) { sqlMasterBeforePost(); };
}

// The controls go first: data-aware ones still hold links into the queries.
TfrmBaseCRUD::~TfrmBaseCRUD() {
  // Freed data sources report the state change of a screen that is going.
  freeing_ = true;
  freeOwned();
}

const ui::ClassInfo& TfrmBaseCRUD::staticClassInfo() {
  using T = TfrmBaseCRUD;
  // Built once, on the first call. Each string is the event name the definition uses to reach the
  // method beside it.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmBaseCRUD", &TfrmBase::staticClassInfo())
          .definition("records/frame/BaseRecordFrame.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .handler("UniFrameDestroy", &T::UniFrameDestroy)
          .handler("dsMasterStateChange", &T::dsMasterStateChange)
          .handler("dsSearchMasterStateChange", &T::dsSearchMasterStateChange)
          .handler("btnSearchCRUDClick", &T::btnSearchCRUDClick)
          .handler("pgBaseCadControlChangeValue", &T::pgBaseCadControlChangeValue)
          .handler("btnDeleteRegClick", &T::btnDeleteRegClick)
          .handler("dbgSearchCRUDCellClick", &T::dbgSearchCRUDCellClick)
          .handler("btnOptionsClick", &T::btnOptionsClick)
          .handler("Excel1Click", &T::Excel1Click)
          .handler("Excel2Click", &T::Excel2Click)
          .handler("Xml1Click", &T::Xml1Click)
          .handler("Csv1Click", &T::Csv1Click)
          .handler("btnQuickSearchClick", &T::btnQuickSearchClick)
          .handler("edQuickSearchKeyDown", &T::edQuickSearchKeyDown)
          .handler("edSearchCRUD1KeyDown", &T::edSearchCRUD1KeyDown)
          .handler("btnSearchClick", &T::btnSearchClick)
          .handler("btnSearchMoreFiltersClick", &T::btnSearchMoreFiltersClick)
          .handler("cbxSearchCRUDPeriodChange", &T::cbxSearchCRUDPeriodChange)
          .handler("cbxAndOrChange", &T::cbxAndOrChange)
          .handler("dbgSearchCRUDColumnSort", &T::dbgSearchCRUDColumnSort)
          .handler("dbgSearchCRUDDrawColumnCell", &T::dbgSearchCRUDDrawColumnCell)
          .handler("btnNewRegClick", &T::btnNewRegClick)
          .handler("btnEditRegClick", &T::btnEditRegClick)
          .handler("dbgSearchCRUDDblClick", &T::dbgSearchCRUDDblClick)
          .handler("btnSaveRegClick", &T::btnSaveRegClick)
          .handler("btnCancelRegClick", &T::btnCancelRegClick)
          .handler("btnCloseFormClick", &T::btnCloseFormClick)
          .handler("dsMasterDataChange", &T::dsMasterDataChange)
          .build();
  return info;
}

ui::Edit& TfrmBaseCRUD::stateEdit(const char* name) const {
  return part<ui::Edit>(name);
}

void TfrmBaseCRUD::UniFrameDestroy(ui::Component*) {
  // Closes the frame's queries through the service module; nothing is done once that module is
  // gone.
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_CloseQuerys(this, false, false);
}

void TfrmBaseCRUD::pgBaseCadControlChangeValue(ui::Component*) {
  ov_CloseLookUpLite();
}

void TfrmBaseCRUD::FDSchemaAdapter1AfterApplyUpdate() {
  sqlMaster.CommitUpdates();
}

void TfrmBaseCRUD::ov_CloseLookUpLite() {
  records::ov_CloseLookUpLite();
}

bool TfrmBaseCRUD::ov_TableActionAllowed(int position) {
  ov_CloseLookUpLite();
  // The table name is trimmed but the origin tab's text goes as it stands; position is 2, 3 or 4
  // as the header lists.
  return core::dm_ov()->ov_PermissionVerify(stateEdit("ed_FormOrigin_Tab").Text,
                                            base::trim(stateEdit("ed_Table_ItemSel").Text),
                                            position, true, true);
}

data::PostErrorAction TfrmBaseCRUD::sqlMasterError(data::DataSet&,
                                                   const data::DatabaseError& error) {
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ShowError(core::ov_DatabaseFailure(error, "record post").html, 360, 360);
  // daAbort stops the failed post; the 360 by 360 message shows the database failure's HTML text.
  return data::PostErrorAction::daAbort;
}

data::PostErrorAction TfrmBaseCRUD::sqlSearchMasterError(data::DataSet& dataSet,
                                                         const data::DatabaseError& error) {
  // Grid-query failures get the same message and the same outcome as record-query failures.
  return sqlMasterError(dataSet, error);
}

TfrmBaseCRUD::TOVOpeningRequest TfrmBaseCRUD::ov_OpeningRequest() const {
  TOVOpeningRequest request;
  const ui::Edit& codMaster = stateEdit("ed_CodMaster");
  // A hint of " 42 " gives record 42; a hint that does not parse leaves record at 0.
  if (auto code = base::parseInt(base::trim(codMaster.Hint))) request.record = *code;
  // Only the tags -1, -2 and -3 select a mode; any other tag, 0 included, gives None.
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
  // Only a frame Tag of exactly 1 asks for New after the first search.
  request.insertAtOnce = Tag == 1;
  // "add;" anywhere in the table edit's hint counts, so a hint of "x;add;" also sets
  // closeAfterSave.
  request.closeAfterSave = stateEdit("ed_Table_ItemSel").Hint.find("add;") != std::string::npos;
  return request;
}

void registerRecordFrames() {
  static std::once_flag once;
  // std::call_once runs the body once, even if several threads call at the same time; later calls
  // return without registering again. The steps run in the listed order.
  std::call_once(once, [] {
    registerRecordsForms();
    registerSearchFieldList();
    installLookUpRefresh();
    registerLookUpKeys();
    ui::RegisterClass(TfrmBase::staticClassInfo());
    registerDetailForm();
  });
}

}  // namespace records
