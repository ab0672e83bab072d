// The detail form's captions and button layout, and what each state of its
// record and its list shows: the buttons and title-bar icons enabled and
// visible, the state text, and the grid or the not-found panel.
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PopupMenu.h"
#include "records/frame/DetailForm.h"
#include "records/frame/RecordButtonBar.h"
#include "toolkit/DataState.h"
#include "toolkit/FormValidation.h"

namespace records {
namespace {

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

void TfrmBaseCRUDDetail::ov_UpdateLayout() {
  core::Tmm* m = core::mm();
  const std::string& hint = part<ui::DBGrid>("dbgSearchCRUD").Hint;
  bModelCrud1 = has(hint, "model-crud:1");
  bModelCrud2 = has(hint, "model-crud:2");
  bModelCrud3 = has(hint, "model-crud:3");
  bActions = bModelCrud3;

  const TOVButtonCaptions& c = ov_ButtonCaptions(m ? m->varLT_Lang : core::ltUNDEF);
  part<ui::Label>("labNotFound_dbgSearchCRUD").Caption = c.notFound;
  cBTN_SEARCH_CAPTION = c.search;
  cBTN_NEW_CAPTION = c.create;
  cBTN_EDIT_CAPTION = c.edit;
  cBTN_DEL_CAPTION = c.del;
  cBTN_SAVE_CAPTION = c.save;
  cBTN_CANCEL_CAPTION = c.cancel;
  cBTN_OPTIONS_CAPTION = c.options;

  if (m) Color = core::ov_HtmlToColor(m->CONFIG_LAYOUT_BG_COLOR, Color);
  auto& top = part<ui::Control>("paBaseTop");
  auto& bar = part<ui::Control>("paBaseButtons");
  top.Color = bar.Color = base::Color{0xFFFFFF};
  const bool margins = !bModelCrud2 && !bModelCrud3;
  top.AlignWithMargins = margins;
  part<ui::Control>("pgBaseCadControl").AlignWithMargins = margins;

  ov_LayoutButtonBar(*this,
                     {.modelCrud1 = bModelCrud1,
                      .modelCrud2 = bModelCrud2,
                      .modelCrud3 = bModelCrud3,
                      .searchShown = false,
                      .newGroupWidth = 72,
                      .buttonClass = bModelCrud2 ? ov_ButtonClassOverride(hint) : std::string()},
                     c);
  // The list always holds every detail row of the master record: the search
  // button keeps its place in the column and the phone's row, but offers
  // nothing; the title bar's exit and Esc close the form.
  part<ui::Control>("btnSearch").Enabled = false;
  part<ui::Control>("btnCloseForm").Visible = false;
}

void TfrmBaseCRUDDetail::ov_SetBarGeometry() {
  // The rows' own buttons take the bar's place only where the title toolbar
  // (model 3) brings New, Save and Cancel; otherwise the column stays, or a
  // form whose rows carry buttons could not insert, save or cancel.
  const bool rowButtons = bActions && bModelCrud3;
  part<ui::Control>("paBaseTop").Height = rowButtons || bModelCrud1 || bModelCrud2 ? 90 : 46;
  const bool noColumn = rowButtons || bModelCrud1;
  if (!bModelCrud2 && !bModelCrud3) part<ui::Control>("paBaseButtons").Width = noColumn ? 0 : 37;
  part<ui::Control>("labState").Width = noColumn ? 120 : 164;
  for (const char* name : {"labNew", "labEdit", "labDelete", "labOptions"})
    part<ui::Control>(name).Visible = bModelCrud1;
  const bool saveCancel = !bActions && !part<ui::Control>("labNew").Visible && !bModelCrud2;
  part<ui::Control>("labCancel").Visible = saveCancel;
  part<ui::Control>("labSave").Visible = saveCancel;
  auto& quick = part<ui::Control>("edQuickSearch");
  quick.Enabled = bModelCrud1 || bModelCrud3;
  quick.Visible = false;
  auto& quickButton = part<ui::Control>("btnQuickSearch");
  quickButton.Visible = quickButton.Enabled = false;
  part<ui::Control>("btnCloseForm").Visible = false;
}

void TfrmBaseCRUDDetail::dsSearchMasterStateChange(ui::Component* sender) {
  if (freeing_) return;
  auto* source = dynamic_cast<ui::DataSourceComponent*>(sender);
  if (!source || source->Source().State() == data::DataSetState::dsInactive) return;
  toolkit::ov_DSReactiveCheck(this, source);
  // Once the grid has drawn its rows its hint holds its column list alone:
  // the grid and the not-found panel follow the list here too.
  const bool empty = sqlSearchMaster.IsEmpty();
  part<ui::Control>("dbgSearchCRUD").Visible = !empty;
  part<ui::Control>("paNotFound_dbgSearchCRUD").Visible = empty;
}

void TfrmBaseCRUDDetail::dsMasterDataChange(ui::Component*) {
  if (!freeing_) toolkit::ov_UpdateDBComboBox(this, true);
}

void TfrmBaseCRUDDetail::dsMasterStateChange(ui::Component* sender) {
  if (freeing_) return;
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  if (auto* source = dynamic_cast<ui::DataSourceComponent*>(sender);
      source && source->Source().State() != data::DataSetState::dsInactive)
    toolkit::ov_DSReactiveCheck(this, source);
  if (sqlMaster.Active()) dm.ov_BootStrapRender(this, true, nullptr);

  const data::DataSetState state = sqlMaster.State();
  const bool busy = state == data::DataSetState::dsEdit || state == data::DataSetState::dsInsert;
  auto& label = part<ui::Label>("labState");
  if (state == data::DataSetState::dsEdit) {
    label.Caption = m.LAB_STATE_E;
    stateEdit("ed_Table_Status").Text = "E";
  } else if (state == data::DataSetState::dsInsert) {
    label.Caption = m.LAB_STATE_I;
    stateEdit("ed_Table_Status").Text = "I";
  } else {
    if (sqlSearchMaster.Active()) label.Caption = m.LAB_STATE_B;
    stateEdit("ed_Table_Status").Text = "P";
  }
  if (busy) {
    stateEdit("ed_OldPKValue").Text.clear();
    stateEdit("ed_Table_Status_OLD").Text.clear();
  }

  auto enable = [&](const char* name, bool on) {
    dm.ov_ObjectEnabled(this, FindComponent(name), on);
  };
  for (const char* name :
       {"btnNewReg", "btnEditReg", "btnDeleteReg", "labNew", "labEdit", "labDelete"})
    enable(name, !busy);
  for (const char* name : {"btnSaveReg", "btnCancelReg", "labSave", "labCancel"})
    enable(name, busy);
  for (const char* name : {"btnOptions", "labOptions"})
    enable(name, !busy && part<ui::PopupMenu>("popMenuOptions").Count() > 0);

  if (bModelCrud3) {
    part<ui::Control>("btnNewReg").Visible = !busy;
    part<ui::Control>("paNAE").Visible = !busy;
    part<ui::Control>("paGC").Visible = busy;
    part<ui::Control>("btnEditReg").Width = 0;
    part<ui::Control>("btnDeleteReg").Width = 0;
    part<ui::Control>("btnSaveReg").Visible = busy;
    part<ui::Control>("btnCancelReg").Visible = busy;
    part<ui::Control>("btnOptions").Visible = false;
  }
  auto& labNew = part<ui::Control>("labNew");
  labNew.Visible = !busy && bModelCrud1;
  for (const char* name : {"labEdit", "labDelete", "labOptions"})
    part<ui::Control>(name).Visible = labNew.Visible && bModelCrud1;
  const bool saveCancel = !bActions && !labNew.Visible && !bModelCrud2;
  part<ui::Control>("labCancel").Visible = saveCancel;
  part<ui::Control>("labSave").Visible = saveCancel;

  part<ui::Control>("edQuickSearch").Enabled = !busy;
  part<ui::Control>("btnQuickSearch").Enabled = !busy;
  ov_EnableExitLabel(part<ui::Label>("labExit"), !busy);
  label.Visible = !m.varB_Mobile_Screen_Portrait;
  dm.ov_ApplyEditMasks(this);
}

}  // namespace records
