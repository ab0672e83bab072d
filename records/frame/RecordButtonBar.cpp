/*
 * Picks button captions by session language, builds the hint strings that style captioned buttons,
 * and lays out a record form's button bar. The bar takes one of three shapes: a captioned toolbar
 * inside the title card for models 2 and 3, a vertical icon column, or a row across the top.
 * ov_LayoutButtonBar finds every panel and button by name through partOf, and reuses
 * ov_ButtonsInRow for each group and ov_CaptionedButtonHint for each styled button. Whether the
 * screen counts as a phone comes from the main module's mobile flags.
 */
#include "records/frame/RecordButtonBar.h"

#include <stdexcept>
#include <utility>

#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "toolkit/LayoutEntry.h"

namespace records {
namespace {

// Throws std::logic_error naming the form's class when the component is missing or not a T, so a
// wrongly built form fails at once instead of through a null pointer.
template <class T>
T& partOf(const ui::Component& form, const char* name) {
  auto* found = dynamic_cast<T*>(form.FindComponent(name));
  if (!found) throw std::logic_error(form.ClassName() + " has no " + name);
  return *found;
}

// Entries follow TOVButtonCaptions' order: notFound, then search, create, edit, del, save, cancel,
// options.
constexpr TOVButtonCaptions kPortuguese = {
    "Pesquisa Não Encontrada", "Pesquisa", "Novo", "Edita", "Exclui", "Salva", "Cancela", "Opções"};
constexpr TOVButtonCaptions kSpanish = {"Búsqueda no encontrada",
                                        "Buscar",
                                        "Nuevo",
                                        "Editar",
                                        "Elimina",
                                        "Guardar",
                                        "Cancelar",
                                        "Opciones"};
constexpr TOVButtonCaptions kEnglish = {"No records found", "Search", "New",    "Edit",
                                        "Delete",           "Saves",  "Cancel", "Options"};
constexpr TOVButtonCaptions kArabic = {"لا توجد سجلات", "Search", "New",    "Edit",
                                       "Delete",        "Saves",  "Cancel", "Options"};

}  // namespace

// Spanish and Arabic have their own tables, and the languages listed below share the English one.
// Any other value, including both Portuguese variants, falls to the default.
const TOVButtonCaptions& ov_ButtonCaptions(core::TOVLanguagesType lang) {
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

std::string ov_CaptionedButtonHint(std::string_view cls, std::string_view icon, int width,
                                   int upright, bool compactIcon) {
  // With cls "ButtonBlue", icon "fas-plus", 70, 32 and compactIcon false this gives
  // "[[cls:ButtonBlue |ico:fas-plus |caption-hide:mobile-v|width:70 mobile-v-32|append |]]". A
  // true compactIcon drops the space after the icon.
  return "[[cls:" + std::string(cls) + " |" + "ico:" + std::string(icon) +
         (compactIcon ? "|" : " |") + "caption-hide:mobile-v|" + "width:" + std::to_string(width) +
         " mobile-v-" + std::to_string(upright) + "|" + "append |" + "]]";
}

void ov_ButtonsInRow(ui::Control& group, bool row) {
  for (ui::Control* child : group.Controls()) {
    // Only buttons are moved. In a column the alignment is cleared but margins are left as they
    // were.
    if (!dynamic_cast<ui::Button*>(child)) continue;
    child->Align = row ? ui::TAlign::alLeft : ui::TAlign::alNone;
    child->AlignWithMargins = row;
    if (row) child->Margins = ui::TMargins(2, 2, 0, 2);
  }
}

std::string ov_ButtonClassOverride(std::string_view gridHint) {
  constexpr std::string_view kMark = "model-crud:2(btns-cls:";
  const size_t at = gridHint.find(kMark);
  if (at == std::string_view::npos) return {};
  const size_t from = at + kMark.size();
  // With "model-crud:2(btns-cls: Dark )" this returns "Dark". If no ")" follows, the count passed
  // to substr exceeds the rest and the text runs to the end of the hint.
  return base::trim(gridHint.substr(from, gridHint.find(')', from) - from));
}

void ov_LayoutButtonBar(ui::Component& form, const TOVBarLayout& layout,
                        const TOVButtonCaptions& captions) {
  auto& paP = partOf<ui::Control>(form, "paP");
  auto& paNAE = partOf<ui::Control>(form, "paNAE");
  auto& paGC = partOf<ui::Control>(form, "paGC");
  auto& paOF = partOf<ui::Control>(form, "paOF");
  auto button = [&](const char* name) -> ui::Button& { return partOf<ui::Button>(form, name); };
  const core::Tmm* m = core::mm();
  // Without a main module the screen counts as a desktop.
  const bool phone = m && (m->varB_Mobile_Screen || m->varB_Mobile_Screen_Portrait);
  auto& bar = partOf<ui::Control>(form, "paBaseButtons");

  if (layout.modelCrud2 || layout.modelCrud3) {
    // The bar moves into the title bar, level with the quick search.
    auto& title = partOf<ui::Control>(form, "paBaseTopTitle");
    bar.setParent(&title);
    bar.Align = ui::TAlign::alBottom;
    bar.Height = 37;
    bar.Color = title.Color;
    bar.Width = title.Width;
    // A non-empty class from the grid hint replaces each button's own colour class below.
    const std::string& clsAll = layout.buttonClass;
    auto styled = [&](const char* name, const std::string& caption, std::string_view cls,
                      std::string_view icon, int width, int upright) {
      ui::Button& b = button(name);
      b.Caption = caption;
      b.Font.Size = 10;
      b.Hint = ov_CaptionedButtonHint(clsAll.empty() ? cls : clsAll, icon, width, upright,
                                      std::string_view(name) == "btnEditReg");
      // The alignment pass sizes enabled controls only: a button disabled
      // in this state (Save while browsing) takes its size here, or shows
      // its caption cut to its design width.
      b.Width = m && m->varB_Mobile_Screen_Portrait ? upright : width;
    };
    // All four groups first go left-aligned with their buttons in a row; the model-specific widths
    // follow.
    for (ui::Control* group : {&paP, &paNAE, &paGC, &paOF}) {
      group->Align = ui::TAlign::alLeft;
      ov_ButtonsInRow(*group, true);
    }
    if (layout.modelCrud2) {
      paP.Width = 105;
      paP.Hint = "[[width:105 mobile-v-46|]]";
      button("btnSearch").Width = 95;
      button("btnSearch").Height = 36;
      styled("btnSearch", captions.search, "ButtonBlue", "fas-search", 95, 32);
      paNAE.Width = 220;
      paNAE.Hint = "[[width:220 mobile-v-115|]]";
      styled("btnNewReg", captions.create, "ButtonBlue", "fas-plus", 70, 32);
      styled("btnEditReg", captions.edit, "ButtonOrange", "fas-pencil-alt", 70, 32);
      styled("btnDeleteReg", captions.del, "ButtonRed", "fas-trash-alt", 70, 32);
      paGC.Width = 160;
      paGC.Hint = "[[width:160 mobile-v-82|]]";
      paOF.Width = 80;
      paOF.Hint = "[[width:80 mobile-v-36|]]";
    } else {
      // With its search button hidden, model 3 collapses the search group to width 0. The other
      // groups stand at the right, and the options group gets width 0.
      paP.Width = layout.searchShown ? 105 : 0;
      paP.Hint = layout.searchShown ? "[[width:105 mobile-v-46|]]" : "[[width:0 mobile-v-0|]]";
      styled("btnSearch", captions.search, "ButtonThemeCrud", "fas-search", 95, 32);
      for (ui::Control* group : {&paNAE, &paGC, &paOF}) group->Align = ui::TAlign::alRight;
      paNAE.Width = layout.newGroupWidth;
      paNAE.Hint = "[[width:" + std::to_string(layout.newGroupWidth) + " mobile-v-34|]]";
      styled("btnNewReg", captions.create, "ButtonThemeCrud", "fas-plus", 70, 32);
      // Edit and Delete only get a caption and width here; their hints stay as designed.
      button("btnEditReg").Caption = captions.edit;
      button("btnEditReg").Width = 70;
      button("btnDeleteReg").Caption = captions.del;
      button("btnDeleteReg").Width = 70;
      paGC.Width = 160;
      paGC.Hint = "[[width:160 mobile-v-75|]]";
      paOF.Width = 0;
    }
    // Both toolbar models style these three buttons alike.
    styled("btnSaveReg", captions.save, "ButtonGreen", "fas-check", 75, 32);
    styled("btnCancelReg", captions.cancel, "ButtonRed", "fas-times", 75, 32);
    styled("btnOptions", captions.options, "ButtonGray", "fas-bars", 75, 32);
    // The button row now lies over the title card: the quick search must
    // stay above it to be clicked.
    if (layout.modelCrud3 && !layout.searchShown)
      for (const char* name : {"edQuickSearch", "btnQuickSearch"})
        toolkit::ov_BringToFront(&partOf<ui::Control>(form, name));
  } else if (!phone || layout.modelCrud1) {
    // A vertical icon column on the left; with icon labels it is hidden.
    int y = 0;
    // The groups stack down from 0 in a column 37 wide. paNAE starts at 40, paGC at 160 and paOF
    // at 237, giving 277 in all.
    for (auto [group, height] : {std::pair{&paP, 40}, {&paNAE, 120}, {&paGC, 77}, {&paOF, 40}}) {
      ov_ButtonsInRow(*group, false);
      group->Align = ui::TAlign::alNone;
      group->Left = 0;
      group->Top = y;
      group->Width = 37;
      group->Height = height;
      y += height;
    }
    for (const char* name : {"btnSearch", "btnNewReg", "btnEditReg", "btnDeleteReg", "btnSaveReg",
                             "btnCancelReg", "btnOptions", "btnCloseForm"}) {
      // Icons only: captions are cleared and the font enlarged so each glyph fills a 33-wide
      // button.
      button(name).Width = 33;
      button(name).Caption.clear();
      button(name).Font.Size = 14;
    }
    // Model 1's icon labels replace the column, so the bar is given width 0.
    bar.Width = layout.modelCrud1 ? 0 : 37;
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
      // With a gap of 15 the groups start at x 0, 51, 186 and 281.
      x += width + 15;
      ov_ButtonsInRow(*group, true);
    }
  }
}

void ov_EnableExitLabel(ui::Label& exit, bool enabled) {
  exit.Enabled = enabled;
  // Colour 0 is black and 0x808080 the grey.
  exit.Font.Color = enabled ? base::Color{0} : base::Color{0x808080};
}

}  // namespace records
