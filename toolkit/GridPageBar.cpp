// The grid page bar's controls under a paged data grid, and the hiding of
// the platform's own paging toolbar.
#include <string>
#include <string_view>

#include "core/ServiceDataModule.h"
#include "platform/base/Colors.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "toolkit/GridPageBar.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"

namespace core {

void tdm_ov::ov_DBGridHidePaginationBar(ui::Component* pGrid) {
  // The platform's paging toolbar is hidden on the browser side through its beforeInit hook, which
  // replaces any handler already stored under that key. Components that are not controls are left
  // alone.
  if (auto* grid = dynamic_cast<ui::Control*>(pGrid))
    grid->ClientEvents["pagingBar.beforeInit"] =
        "function (sender, config) {config.hidden = " + std::string("true") + ";}";
}

}  // namespace core

namespace toolkit {

namespace {

constexpr int kBarHeight = 40;
// This is the starting width of the buttons panel; a centred bar later resizes it to the buttons'
// total width.
constexpr int kButtonsWidth = 355;

// A control of the form by name, made with the form as owner when missing.
template <class T>
T* ensure(ui::Component& form, const std::string& name, bool& made) {
  // Lookup by name lets a second run reuse the controls. made tells the caller whether the control
  // is new, so one-time settings such as captions and key handlers are applied only once.
  made = false;
  if (auto* found = dynamic_cast<T*>(form.FindComponent(name))) return found;
  T* created = ui::make<T>(&form);
  created->Name = name;
  made = true;
  return created;
}

core::tdm_ov* dm() {
  return core::dm_ov();
}

// The data source component of the grid's own data source, on the form.
ui::DataSourceComponent* gridSourceComponent(ui::Component& form, ui::DBGrid& grid) {
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* ds = dynamic_cast<ui::DataSourceComponent*>(form.Components(i)))
      if (&ds->Source() == grid.DataSource()) return ds;
  return nullptr;
}

// The data source that carries the bar's state changes.
std::string barDataSource(ui::Component& form, ui::DBGrid& grid) {
  const ui::DataSourceComponent* own = gridSourceComponent(form, grid);
  // The name joins the data source's name with the grid's, so "dsOrders" and "grid1" give
  // "dsOrdersgrid1". An existing component of that name is reused untouched; a new one shares the
  // grid's data set and forwards state changes to the service data module.
  const std::string name = (own ? own->Name : grid.DataSourceName()) + grid.Name;
  if (form.FindComponent(name)) return name;
  auto* source = ui::make<ui::DataSourceComponent>(&form);
  source->Name = name;
  source->SetDataSet(grid.DataSet());
  source->event("OnStateChange") = [](ui::Component& sender, ui::EventArgs&) {
    if (core::tdm_ov* d = dm()) d->DynamicGridPaginatorOnStateChange(&sender);
  };
  return name;
}

// For example, stateHint("fas-sync-alt", "X", false, false) yields
// "[[ico:fas-sync-alt|state-enable:i-false e-false b-true ds:X|state-font-color:i-clsilver
// e-clsilver b-clblack ds:X| ]]". The two flags insert only " empty-false" and " empty-clsilver".
std::string stateHint(std::string_view icon, std::string_view ds, bool emptyOff, bool emptyGrey) {
  std::string h = "[[";
  if (!icon.empty()) h += "ico:" + std::string(icon);
  h += "|state-enable:i-false e-false b-true";
  if (emptyOff) h += " empty-false";
  h += " ds:" + std::string(ds) + "|state-font-color:i-clsilver e-clsilver b-clblack";
  if (emptyGrey) h += " empty-clsilver";
  h += " ds:" + std::string(ds) + "| ]]";
  return h;
}

struct ButtonSpec {
  std::string_view prefix;
  std::string_view caption;
  std::string_view icon;
  bool emptyOff, emptyGrey;
  int marginLeft;
  void (core::tdm_ov::*click)(ui::Component*);
};

// The centring width of "grid-paginator:center(500)"; 0 when there is none
// or when a point follows "center(" anywhere in the hint (a later column
// mask, say): the grid's width is used then.
int centringWidth(std::string_view hint) {
  const std::size_t at = hint.find("center(");
  if (at == std::string_view::npos) return 0;
  const std::string_view rest = hint.substr(at + 7);
  const std::size_t close = rest.find(')');
  if (close == std::string_view::npos || rest.find('.') != std::string_view::npos) return 0;
  return static_cast<int>(base::parseInt(base::trim(rest.substr(0, close))).value_or(0));
}

// The parameters take height before width, but SetBounds is called in left, top, width, height
// order.
void styleButton(ui::Control& c, int left, int top, int height, int width, int fontSize) {
  c.Anchors = ui::TAnchors{true, true, false, false};
  c.SetBounds(left, top, width, height);
  c.Font.Size = fontSize;
  c.Font.Color = 0;  // black
}

}  // namespace

void ov_RenderPaginator(ui::Component* pFormFrame, ui::Component* pControl, std::string_view pHint,
                        std::string_view pOVPaginator) {
  auto* grid = dynamic_cast<ui::DBGrid*>(pControl);
  // Only a grid that pages, with a positive page size, gets a bar.
  if (!pFormFrame || !grid || !grid->Paged || grid->PageSize <= 0) return;
  if (!textContains(pHint, "grid-paginator") && pOVPaginator != "ON") return;
  core::tdm_ov* d = dm();
  if (!d) return;
  ui::Component& form = *pFormFrame;
  const std::string& G = grid->Name;

  // Each record count goes to the service data module, which refreshes the page number and the
  // ready state of the navigation labels.
  grid->event("OnRecordCount") = [](ui::Component& sender, ui::EventArgs&) {
    if (core::tdm_ov* x = dm()) x->DynamicGridPaginatorOnRecCount(&sender);
  };
  d->ov_DBGridHidePaginationBar(grid);
  const std::string DS = barDataSource(form, *grid);

  grid->Height -= kBarHeight;  // the client alignment below overrides it
  bool made = false;
  // The bar shares the grid's parent, so bottom alignment docks it beneath the client-aligned grid
  // in the same container.
  auto* bar = ensure<ui::ContainerPanel>(form, "paPageBar_" + G, made);
  bar->setParent(grid->Parent());
  bar->Hint = "[[round:b | cls:card-light]]";
  grid->Align = ui::TAlign::alClient;
  bar->Align = ui::TAlign::alBottom;
  bar->SetBounds(bar->Left, grid->Top + grid->Height, grid->Width, kBarHeight);
  ov_BringToFront(bar);

  const bool centred = textContains(pHint, "grid-paginator:center");
  auto* buttons = ensure<ui::ContainerPanel>(form, "paPagePagBtns_" + G, made);
  buttons->setParent(bar);
  buttons->Hint = centred ? "[[center:parent x]]" : "";
  buttons->Anchors = ui::TAnchors{true, true, false, false};
  buttons->SetBounds(0, 0, kButtonsWidth, bar->Height);
  // The colour stays unchanged when the name does not resolve.
  if (auto c = base::colorFromName("clBtnFace")) buttons->Color = *c;

  auto bindClick = [](ui::Control& c, void (core::tdm_ov::*click)(ui::Component*)) {
    c.event("OnClick") = [click](ui::Component& sender, ui::EventArgs&) {
      // The data module is looked up at click time, so no pointer to it is held by the handler.
      if (core::tdm_ov* x = dm()) (x->*click)(&sender);
    };
  };
  // The lambda shares made with ensure, so a caption is set only when the label is created, and a
  // caption changed later (for example the page count) survives a rebuild.
  auto label = [&](std::string_view prefix, std::string_view caption, int x, int top, int height,
                   int width, int fontSize, ui::TMargins margins) {
    auto* l = ensure<ui::Label>(form, std::string(prefix) + G, made);
    l->setParent(buttons);
    styleButton(*l, x, top, height, width, fontSize);
    l->TextConversionHTML = true;
    l->AlignWithMargins = true;
    l->Margins = margins;
    if (made) l->Caption = std::string(caption);
    return l;
  };

  const ButtonSpec before[] = {
      {"labPageRefresh_", "<>", "fas-sync-alt", false, false, 10,
       &core::tdm_ov::DynamicGridPaginatorRefresh},
      {"labPageFirst_", "up", "fas-arrow-up", true, true, 10,
       &core::tdm_ov::DynamicGridPaginatorFirst},
      {"labPagePrior_", "<", "fas-arrow-left", true, false, 10,
       &core::tdm_ov::DynamicGridPaginatorPrior},
  };
  int x = 0;
  for (const ButtonSpec& b : before) {
    const bool refresh = b.prefix == "labPageRefresh_";
    ui::Label* l = label(b.prefix, b.caption, refresh ? 8 : x, 9, refresh ? 28 : 24,
                         refresh ? 35 : 33, 12, {b.marginLeft, refresh ? 8 : 9, 0, 4});
    l->Alignment = "taCenter";
    l->Hint = stateHint(b.icon, DS, b.emptyOff, b.emptyGrey);
    bindClick(*l, b.click);
    // The refresh label is placed at 8 and the others follow on from x. With the widths as set:
    // refresh 8+35 gives 43, first 43+33 gives 76, prior gives 109, and the edit at 109+59 gives
    // 168.
    x = (refresh ? 8 : x) + l->Width;
  }

  auto* edit = ensure<ui::Edit>(form, "edPageNumber_" + G, made);
  edit->setParent(buttons);
  styleButton(*edit, x, 6, 28, 59, 8);
  edit->Margins = {0, 6, 0, 6};
  edit->Hint = stateHint("", DS, true, false);
  if (made) {
    edit->Tag = 0;
    edit->event("OnKeyDown") = [](ui::Component& sender, ui::EventArgs& args) {
      if (core::tdm_ov* x = dm()) x->DynamicGridPaginatorGoPageDown(&sender, args.key, args.shift);
    };
  }
  x += edit->Width;

  // The count label auto-sizes, so its width after the caption, not the 59 given here, decides
  // where next and last go.
  ui::Label* count = label("labPageCurrPage_", "[001]", x + 4, 12, 15, 59, 10, {8, 11, 4, 6});
  count->Anchors = ui::TAnchors{true, true, false, true};
  count->AutoSize = true;
  count->Alignment = "taLeftJustify";
  count->Color = 0xFFFFFF;  // white
  count->Font.Color = 0x808080;
  count->Hint = "";
  x += 4 + count->Width;

  const ButtonSpec after[] = {
      {"labPageNext_", ">", "fas-arrow-right", true, true, 8,
       &core::tdm_ov::DynamicGridPaginatorNext},
      {"labPageLast_", "dn", "fas-arrow-down", true, true, 10,
       &core::tdm_ov::DynamicGridPaginatorLast},
  };
  for (const ButtonSpec& b : after) {
    ui::Label* l = label(b.prefix, b.caption, x, 9, 24, 33, 12, {b.marginLeft, 9, 0, 4});
    l->Alignment = "taCenter";
    l->Hint = stateHint(b.icon, DS, b.emptyOff, b.emptyGrey);
    bindClick(*l, b.click);
    x += l->Width;
  }

  if (centred) {
    if (auto* parent = bar->Parent()) bar->Width = parent->Width;
    buttons->Width = x;
    bar->Left = 0;
    int W = centringWidth(pHint);
    if (W < grid->Width) W = grid->Width;
    // The buttons are centred in the larger of the hint's width and the grid's. For example, a
    // grid of 800 with center(500) and buttons of 300 gives a left of 250; with center(1000) the
    // left is 350.
    buttons->Left = W / 2 - buttons->Width / 2;
  } else {
    buttons->Left = 0;
  }
}

}  // namespace toolkit
