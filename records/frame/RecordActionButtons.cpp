// The record screen's delete, the grid's action columns and the options
// menu with the grid export. The buttons a grid query puts into every row
// reach these handlers through the main screen's router, which first makes
// the clicked row the grid's current one.
#include <algorithm>
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PopupMenu.h"
#include "records/frame/BaseRecordFrame.h"

namespace records {

void TfrmBaseCRUD::btnDeleteRegClick(ui::Component*) {
  if (!ov_TableActionAllowed(4)) return;
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);

  sqlMaster.Cancel();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  stateEdit("ed_Table_Status").Text.clear();
  m.varB_OperationProcessed = false;
  if (!sqlSearchMaster.Active() || sqlSearchMaster.IsEmpty()) {
    stateEdit("ed_OldPKValue").Text.clear();
    return;
  }
  if (!ov_CurrentRowInScope()) {
    // The check's own query marks the session's operation done: this one is not.
    m.varB_OperationProcessed = false;
    stateEdit("ed_OldPKValue").Text.clear();
    return;
  }
  const data::Field* key = sqlSearchMaster.FindField(base::trim(stateEdit("ed_PK").Text));
  const std::string keyValue = key ? key->AsString() : std::string();
  stateEdit("ed_OldPKValue").Text = keyValue;

  m.varC_LastErrorMsg = dm.ov_HasCodeRegistered(table, keyValue);
  if (!m.varC_LastErrorMsg.empty()) {
    m.varC_SQLERROR.clear();
    dm.ov_ShowMessage(
        core::fillPlaceholders(m.MSG_BUGERROR_REGISTER_CAN_NOT_DELETE, {table, keyValue}), "info",
        360, 360);
    m.varB_OperationProcessed = false;
    return;
  }

  m.varB_Yes = false;  // the question is asked
  m.varB_OperationProcessed = true;
  // A screen that marks deleted records in a column deletes nothing here.
  if (!base::trim(stateEdit("ed_Table_Deleted_Field").Text).empty()) return;
  m.varB_OperationProcessed = dm.ov_DeleteActiveRecord(table, sqlMaster, sqlSearchMaster, 1, true);
  if (m.varB_OperationProcessed)
    part<ui::PageControl>("pgBaseCadControl").setActivePage(&part<ui::TabSheet>("tabSearch"));
}

void TfrmBaseCRUD::dbgSearchCRUDCellClick(ui::Component*, ui::EventArgs& args) {
  const std::string field = base::asciiLower(args.param("field"));
  if (field == "ovaction_new") {
    part<ui::Button>("btnNewReg").Click();
  } else if (field == "ovaction_edit") {
    part<ui::Button>("btnEditReg").Click();
  } else if (field == "ovaction_delete") {
    part<ui::Button>("btnDeleteReg").Click();
  } else if (field == "ovaction_options") {
    ov_CloseLookUpLite();
    // Left of the pointer, where the press on the grid was.
    const auto x = base::parseInt(args.param("x"));
    const auto y = base::parseInt(args.param("y"));
    auto& menu = part<ui::PopupMenu>("popMenuOptions");
    if (x && y)
      menu.Popup(std::max(0, static_cast<int>(*x) - 165), static_cast<int>(*y));
    else
      menu.PopupBy(part<ui::DBGrid>("dbgSearchCRUD"));
  }
}

void TfrmBaseCRUD::btnOptionsClick(ui::Component* sender) {
  ov_CloseLookUpLite();
  auto* at = dynamic_cast<ui::Control*>(sender);
  part<ui::PopupMenu>("popMenuOptions").PopupBy(at ? *at : part<ui::Button>("btnOptions"));
}

void TfrmBaseCRUD::Excel1Click(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etExcel);
}
void TfrmBaseCRUD::Excel2Click(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etHTML);
}
void TfrmBaseCRUD::Xml1Click(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etXML);
}
void TfrmBaseCRUD::Csv1Click(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&part<ui::DBGrid>("dbgExport"), core::etCSV);
}

}  // namespace records
