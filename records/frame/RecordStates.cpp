// A record screen's state is its record query's state: browsing ("P"),
// editing ("E") or inserting ("I"). Every change of it sets the state
// letter and text, the title's record key, the grid page to come back to,
// and the enabled and visible state of the buttons, icon labels, quick
// search and search tab.
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PopupMenu.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/frame/RecordButtonBar.h"
#include "toolkit/DataState.h"
#include "toolkit/HintDirectives.h"

namespace records {
namespace {

// Marker written in front of the record key in the title. ov_DefaultTitleForm cuts the caption at
// it, and ov_ShowRecordKeyInTitle appends nothing while it is already there.
constexpr std::string_view kKeyMark = " [ID:";

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

// Runs only when the sender is a data source whose dataset is not inactive, and never while
// freeing_ is set.
void TfrmBaseCRUD::dsSearchMasterStateChange(ui::Component* sender) {
  if (freeing_) return;
  auto* source = dynamic_cast<ui::DataSourceComponent*>(sender);
  if (source && source->Source().State() != data::DataSetState::dsInactive)
    toolkit::ov_DSReactiveCheck(this, source);
}

// The title is first reset to its default. The edit and browse branches can then append the
// current record's key once, without stacking an old key.
void TfrmBaseCRUD::dsMasterStateChange(ui::Component*) {
  if (freeing_) return;
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  auto& source = part<ui::DataSourceComponent>("dsMaster");
  const data::DataSetState state = sqlMaster.State();
  if (state != data::DataSetState::dsInactive) {
    toolkit::ov_DSReactiveCheck(this, &source);
    if (dm) dm->ov_BootStrapRender(this, true, nullptr);
  }
  ov_DefaultTitleForm();

  // In browse state the label caption, grid page and title key change only while the search query
  // is active. Otherwise the label keeps its previous caption, but the state letter still becomes
  // "P".
  auto& label = part<ui::Label>("labState");
  const bool editing = state == data::DataSetState::dsEdit;
  const bool inserting = state == data::DataSetState::dsInsert;
  if (editing) {
    if (m) label.Caption = m->LAB_STATE_E;
    stateEdit("ed_Table_Status").Text = "E";
    ov_ShowRecordKeyInTitle();
  } else if (inserting) {
    if (m) label.Caption = m->LAB_STATE_I;
    stateEdit("ed_Table_Status").Text = "I";
  } else {
    if (sqlSearchMaster.Active()) {
      ov_SetCurrentPage();
      if (m) label.Caption = m->LAB_STATE_B;
      ov_ShowRecordKeyInTitle();
    }
    stateEdit("ed_Table_Status").Text = "P";
  }
  // Entering edit or insert records the grid page to return to and empties the old key and old
  // status edits.
  if (editing || inserting) {
    ov_SetCurrentPage();
    stateEdit("ed_OldPKValue").Text.clear();
    stateEdit("ed_Table_Status_OLD").Text.clear();
  }
  // Searching means neither editing nor inserting. dsBrowse and dsInactive both count as
  // searching.
  ov_ApplyStateRules(!editing && !inserting);
  if (dm) dm->ov_ApplyEditMasks(this);
}

// Each enable goes through the data module's ov_ObjectEnabled when there is one, and otherwise
// sets Enabled directly.
void TfrmBaseCRUD::ov_ApplyStateRules(bool searching) {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  auto enable = [&](const char* name, bool on) {
    auto& c = part<ui::Control>(name);
    if (dm) {
      dm->ov_ObjectEnabled(this, &c, on);
    } else {
      c.Enabled = on;
    }
  };
  // The icon labels obey the buttons of the same role.
  auto enablePair = [&](const char* button, const char* label, bool on) {
    enable(button, on);
    enable(label, on);
  };
  enable("btnSearch", searching);
  // Browsing is read back from the button rather than taken from searching, so whatever
  // ov_ObjectEnabled decided for btnSearch drives the rest. If it left the button disabled, new,
  // edit and delete are disabled and save and cancel enabled.
  const bool browsing = part<ui::Control>("btnSearch").Enabled;
  enablePair("btnNewReg", "labNew", browsing);
  enablePair("btnEditReg", "labEdit", browsing);
  enablePair("btnDeleteReg", "labDelete", browsing);
  enablePair("btnSaveReg", "labSave", !browsing);
  enablePair("btnCancelReg", "labCancel", !browsing);
  enablePair("btnOptions", "labOptions",
             browsing && part<ui::PopupMenu>("popMenuOptions").Count() > 0);
  // The quick-search edit is set directly. Its button then copies the edit's resulting Enabled.
  part<ui::Control>("edQuickSearch").Enabled = browsing;
  enable("btnQuickSearch", part<ui::Control>("edQuickSearch").Enabled);
  ov_EnableExitLabel(part<ui::Label>("labExit"), searching);

  // In this layout, edit and delete are hidden by zero width rather than Visible. Search and new
  // show only while searching, and save and cancel only while not.
  if (bModelCrud3) {
    part<ui::Control>("btnSearch").Visible = searching;
    part<ui::Control>("btnNewReg").Visible = searching;
    part<ui::Control>("paNAE").Visible = searching;
    part<ui::Control>("paGC").Visible = !searching;
    part<ui::Control>("btnEditReg").Width = 0;
    part<ui::Control>("btnDeleteReg").Width = 0;
    part<ui::Control>("btnSaveReg").Visible = !searching;
    part<ui::Control>("btnCancelReg").Visible = !searching;
    part<ui::Control>("btnOptions").Visible = false;
  }
  auto& labNew = part<ui::Control>("labNew");
  // labNew shows only when New ended up enabled and bModelCrud1 is set. The edit, delete and
  // options labels follow labNew.
  labNew.Visible = part<ui::Control>("btnNewReg").Enabled && bModelCrud1;
  for (const char* name : {"labEdit", "labDelete", "labOptions"})
    part<ui::Control>(name).Visible = labNew.Visible && bModelCrud1;
  // The save and cancel labels show only with no actions, labNew hidden and bModelCrud2 unset.
  const bool saveCancel = !bActions && !labNew.Visible && !bModelCrud2;
  part<ui::Control>("labCancel").Visible = saveCancel;
  part<ui::Control>("labSave").Visible = saveCancel;
  part<ui::Control>("labState").Visible = !(m && m->varB_Mobile_Screen_Portrait);
  // Hidden, the search tab hands the page over to the record tab.
  auto& tab = part<ui::TabSheet>("tabSearch");
  // Assigned only when it differs, so an unchanged tab is left alone.
  if (tab.TabVisible != browsing) tab.TabVisible = browsing;
}

// Does nothing unless the caption carries the key marker and the hint has "caption-id". Otherwise
// it cuts the caption at the marker and clears every "caption-dots-default:" text from the hint.
void TfrmBaseCRUD::ov_DefaultTitleForm() {
  auto& title = part<ui::Label>("labTitleForm");
  const size_t at = title.Caption.find(kKeyMark);
  if (at == std::string::npos || !has(title.Hint, "caption-id")) return;
  title.Caption = title.Caption.substr(0, at);
  std::string hint = toolkit::ov_SetHintProperty("", "caption-dots-default:", title.Hint, false);
  for (size_t k; (k = hint.find("caption-dots-default:")) != std::string::npos;)
    hint.erase(k, std::string_view("caption-dots-default:").size());
  title.Hint = hint;
}

// The key field's name comes from the trimmed text of ed_PK. Its value must parse as an integer
// above zero: a value of "42" turns "Clients" into "Clients [ID:42]", while "0" or "A7" adds
// nothing.
void TfrmBaseCRUD::ov_ShowRecordKeyInTitle() {
  auto& title = part<ui::Label>("labTitleForm");
  if (!has(title.Hint, "caption-id") || has(title.Caption, kKeyMark) || !sqlSearchMaster.Active() ||
      sqlSearchMaster.IsEmpty())
    return;
  const data::Field* key = sqlSearchMaster.FindField(base::trim(stateEdit("ed_PK").Text));
  if (!key) return;
  const std::string text = base::trim(key->AsString());
  const auto number = base::parseInt(text);
  if (number && *number > 0) title.Caption += std::string(kKeyMark) + text + "]";
}

void TfrmBaseCRUD::ov_SetCurrentPage() {
  const auto& grid = part<ui::DBGrid>("dbgSearchCRUD");
  const int recNo = sqlSearchMaster.Active() ? sqlSearchMaster.RecNo() : 0;
  // An unpaged grid shows every row on its one page.
  const int pageSize = grid.Paged ? grid.PageSize : 0;
  // With record 23 and a page size of 10, the page is (23 - 1) / 10 + 1 = 3. No record, an
  // inactive query or an unpaged grid gives page 1.
  iCurrentPage = recNo < 1 || pageSize <= 0 ? 1 : (recNo - 1) / pageSize + 1;
}

}  // namespace records
