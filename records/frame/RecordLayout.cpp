// A record screen's button captions in the session language and its button
// layout, chosen by the grid hint's "model-crud:": a vertical icon column
// (the default on a desktop), icon labels in the title bar (1), a captioned
// toolbar in the title bar (2), or that toolbar beside action buttons in the
// grid rows (3). A phone without a layout gets a horizontal bar.
#include <initializer_list>
#include <string>

#include "core/MainModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/frame/RecordButtonBar.h"
#include "toolkit/LayoutEntry.h"

namespace records {
namespace {

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

void TfrmBaseCRUD::ov_UpdateLayout() {
  core::Tmm* m = core::mm();
  auto& grid = part<ui::DBGrid>("dbgSearchCRUD");
  const std::string& hint = grid.Hint;
  bModelCrud1 = has(hint, "model-crud:1");
  bModelCrud2 = has(hint, "model-crud:2");
  bModelCrud3 = has(hint, "model-crud:3");
  bSearchComplete = bModelCrud3 && has(hint, "(search:full)");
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

  // Common to every layout.
  if (m) Color = core::ov_HtmlToColor(m->CONFIG_LAYOUT_BG_COLOR, Color);
  auto& top = part<ui::Control>("paBaseTop");
  auto& bar = part<ui::Control>("paBaseButtons");
  auto& background = part<ui::Control>("paBaseBackGround");
  top.Color = bar.Color = background.Color = base::Color{0xFFFFFF};
  background.Align = ui::TAlign::alClient;
  part<ui::Control>("pgBaseCadControl").Align = ui::TAlign::alClient;
  part<ui::Control>("paBaseRegSearch").Align = ui::TAlign::alClient;
  top.Align = ui::TAlign::alTop;
  bar.Align = ui::TAlign::alLeft;
  part<ui::Control>("paSearchFilters").Height = grid.Height;

  ov_LayoutButtonBar(*this,
                     {.modelCrud1 = bModelCrud1,
                      .modelCrud2 = bModelCrud2,
                      .modelCrud3 = bModelCrud3,
                      .searchShown = bSearchComplete,
                      .newGroupWidth = 74,
                      .buttonClass = bModelCrud2 ? ov_ButtonClassOverride(hint) : std::string()},
                     c);
}

// The title bar's icon labels stand at their desktop places, which lie past
// a phone's edge: there they line up at the bar's right end, the browsing
// ones and the editing ones each as a group (only one group shows; the
// editing one shows in every layout).
void TfrmBaseCRUD::ov_FitTitleIcons() {
  const core::Tmm* m = core::mm();
  if (!m || !(m->varB_Mobile_Screen || m->varB_Mobile_Screen_Portrait)) return;
  const int width = ov_FrameAreaWidth();
  if (width <= 0) return;
  constexpr int kStep = 40;
  auto lineUp = [&](std::initializer_list<const char*> names) {
    int left = width - 10 - static_cast<int>(names.size()) * kStep;
    for (const char* name : names) {
      part<ui::Control>(name).Left = left;
      left += kStep;
    }
  };
  lineUp({"labNew", "labEdit", "labDelete", "labOptions"});
  lineUp({"labSave", "labCancel"});
}

}  // namespace records
