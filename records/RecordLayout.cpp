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
#include "records/BaseRecordFrame.h"
#include "toolkit/LayoutEntry.h"

namespace records {
namespace {

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

struct Captions {
  const char* notFound;
  const char *search, *create, *edit, *del, *save, *cancel, *options;
};

constexpr Captions kPortuguese = {
    "Pesquisa Não Encontrada", "Pesquisa", "Novo", "Edita", "Exclui", "Salva", "Cancela", "Opções"};
constexpr Captions kSpanish = {"Búsqueda no encontrada",
                               "Buscar",
                               "Nuevo",
                               "Editar",
                               "Elimina",
                               "Guardar",
                               "Cancelar",
                               "Opciones"};
constexpr Captions kEnglish = {"No records found", "Search", "New",    "Edit",
                               "Delete",           "Saves",  "Cancel", "Options"};
constexpr Captions kArabic = {"لا توجد سجلات", "Search", "New",    "Edit",
                              "Delete",        "Saves",  "Cancel", "Options"};

// Portuguese of Portugal and a session without a language take the
// Brazilian texts.
const Captions& captionsFor(core::TOVLanguagesType lang) {
  switch (lang) {
    case core::ltes_ES:
      return kSpanish;
    case core::ltar_SA:
      return kArabic;
    case core::lten_US:
    case core::lten_GB:
    case core::ltfr_FR:
    case core::ltde_DE:
    case core::ltit_IT:
    case core::lttr_TR:
    case core::ltru_RU:
    case core::ltzn_CH:
    case core::ltin_ID:
    case core::ltth_TH:
    case core::lthi_IN:
      return kEnglish;
    default:
      return kPortuguese;
  }
}

// The hint of a captioned button of the title-bar toolbars.
std::string captionedHint(std::string_view cls, std::string_view icon, int width, int upright,
                          bool compactIcon) {
  return "[[cls:" + std::string(cls) + " |" + "ico:" + std::string(icon) +
         (compactIcon ? "|" : " |") + "caption-hide:mobile-v|" + "width:" + std::to_string(width) +
         " mobile-v-" + std::to_string(upright) + "|" + "append |" + "]]";
}

// A group's buttons stand in a row in a bar that runs across the screen, as
// the browser lays them from the left (kept one above the other as in the
// left column, all but the first would lie below the bar, out of reach); in
// the column they keep their design places.
void buttonsInRow(ui::Control& group, bool row) {
  for (ui::Control* child : group.Controls()) {
    if (!dynamic_cast<ui::Button*>(child)) continue;
    child->Align = row ? ui::TAlign::alLeft : ui::TAlign::alNone;
    child->AlignWithMargins = row;
    if (row) child->Margins = ui::TMargins(2, 2, 0, 2);
  }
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

  const Captions& c = captionsFor(m ? m->varLT_Lang : core::ltUNDEF);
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

  auto& paP = part<ui::Control>("paP");
  auto& paNAE = part<ui::Control>("paNAE");
  auto& paGC = part<ui::Control>("paGC");
  auto& paOF = part<ui::Control>("paOF");
  auto button = [&](const char* name) -> ui::Button& { return part<ui::Button>(name); };
  const bool phone = m && (m->varB_Mobile_Screen || m->varB_Mobile_Screen_Portrait);

  if (bModelCrud2 || bModelCrud3) {
    // The bar moves into the title bar, level with the quick search.
    auto& title = part<ui::Control>("paBaseTopTitle");
    bar.setParent(&title);
    bar.Align = ui::TAlign::alBottom;
    bar.Height = 37;
    bar.Color = title.Color;
    bar.Width = title.Width;
    std::string clsAll;
    if (bModelCrud2) {
      const size_t at = hint.find("model-crud:2(btns-cls:");
      if (at != std::string::npos) {
        const size_t from = at + std::string_view("model-crud:2(btns-cls:").size();
        clsAll = base::trim(std::string_view(hint).substr(from, hint.find(')', from) - from));
      }
    }
    auto styled = [&](const char* name, const std::string& caption, std::string_view cls,
                      std::string_view icon, int width, int upright) {
      ui::Button& b = button(name);
      b.Caption = caption;
      b.Font.Size = 10;
      b.Hint = captionedHint(clsAll.empty() ? cls : clsAll, icon, width, upright,
                             std::string_view(name) == "btnEditReg");
      // The alignment pass sizes enabled controls only: a button disabled
      // in this state (Save while browsing) takes its size here, or shows
      // its caption cut to its design width.
      b.Width = m && m->varB_Mobile_Screen_Portrait ? upright : width;
    };
    for (ui::Control* group : {&paP, &paNAE, &paGC, &paOF}) {
      group->Align = ui::TAlign::alLeft;
      buttonsInRow(*group, true);
    }
    if (bModelCrud2) {
      paP.Width = 105;
      paP.Hint = "[[width:105 mobile-v-46|]]";
      button("btnSearch").Width = 95;
      button("btnSearch").Height = 36;
      styled("btnSearch", cBTN_SEARCH_CAPTION, "ButtonBlue", "fas-search", 95, 32);
      paNAE.Width = 220;
      paNAE.Hint = "[[width:220 mobile-v-115|]]";
      styled("btnNewReg", cBTN_NEW_CAPTION, "ButtonBlue", "fas-plus", 70, 32);
      styled("btnEditReg", cBTN_EDIT_CAPTION, "ButtonOrange", "fas-pencil-alt", 70, 32);
      styled("btnDeleteReg", cBTN_DEL_CAPTION, "ButtonRed", "fas-trash-alt", 70, 32);
      paGC.Width = 160;
      paGC.Hint = "[[width:160 mobile-v-82|]]";
      paOF.Width = 80;
      paOF.Hint = "[[width:80 mobile-v-36|]]";
    } else {
      paP.Width = bSearchComplete ? 105 : 0;
      paP.Hint = bSearchComplete ? "[[width:105 mobile-v-46|]]" : "[[width:0 mobile-v-0|]]";
      styled("btnSearch", cBTN_SEARCH_CAPTION, "ButtonThemeCrud", "fas-search", 95, 32);
      for (ui::Control* group : {&paNAE, &paGC, &paOF}) group->Align = ui::TAlign::alRight;
      paNAE.Width = 74;
      paNAE.Hint = "[[width:74 mobile-v-34|]]";
      styled("btnNewReg", cBTN_NEW_CAPTION, "ButtonThemeCrud", "fas-plus", 70, 32);
      button("btnEditReg").Caption = cBTN_EDIT_CAPTION;
      button("btnEditReg").Width = 70;
      button("btnDeleteReg").Caption = cBTN_DEL_CAPTION;
      button("btnDeleteReg").Width = 70;
      paGC.Width = 160;
      paGC.Hint = "[[width:160 mobile-v-75|]]";
      paOF.Width = 0;
    }
    styled("btnSaveReg", cBTN_SAVE_CAPTION, "ButtonGreen", "fas-check", 75, 32);
    styled("btnCancelReg", cBTN_CANCEL_CAPTION, "ButtonRed", "fas-times", 75, 32);
    styled("btnOptions", cBTN_OPTIONS_CAPTION, "ButtonGray", "fas-bars", 75, 32);
    // The button row now lies over the title card: the quick search must
    // stay above it to be clicked.
    if (bModelCrud3 && !bSearchComplete)
      for (const char* name : {"edQuickSearch", "btnQuickSearch"})
        toolkit::ov_BringToFront(&part<ui::Control>(name));
  } else if (!phone || bModelCrud1) {
    // A vertical icon column on the left; with icon labels it is hidden.
    int y = 0;
    for (auto [group, height] : {std::pair{&paP, 40}, {&paNAE, 120}, {&paGC, 77}, {&paOF, 40}}) {
      buttonsInRow(*group, false);
      group->Align = ui::TAlign::alNone;
      group->Left = 0;
      group->Top = y;
      group->Width = 37;
      group->Height = height;
      y += height;
    }
    for (const char* name : {"btnSearch", "btnNewReg", "btnEditReg", "btnDeleteReg", "btnSaveReg",
                             "btnCancelReg", "btnOptions", "btnCloseForm"}) {
      button(name).Width = 33;
      button(name).Caption.clear();
      button(name).Font.Size = 14;
    }
    bar.Width = bModelCrud1 ? 0 : 37;
  } else {
    // A phone: a horizontal bar at the top.
    bar.Align = ui::TAlign::alTop;
    bar.Height = 36;
    int x = 0;
    for (auto [group, width] : {std::pair{&paP, 36}, {&paNAE, 120}, {&paGC, 80}, {&paOF, 36}}) {
      group->Align = ui::TAlign::alNone;
      group->Left = x;
      group->Top = 0;
      group->Width = width;
      group->Height = 36;
      x += width + 15;
      buttonsInRow(*group, true);
    }
  }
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
