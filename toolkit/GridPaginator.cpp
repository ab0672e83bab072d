// The grid page bar's handlers: the page arithmetic, the browser script that
// loads a page, the page number and count the bar shows, and which of its
// navigation labels stand ready. Page numbers come from the grid itself (its
// current page and page count), so a grid that pages by the application,
// whose data set holds one page, counts its pages right.
//
// The bar's state lives in its controls: the page edit's text, the count
// label's caption (" - " + page count) and the count label's Tag, the mark
// of a navigation whose load is on its way (the record count that follows
// the load only clears it; otherwise a record count puts the bar on the
// grid's page, page 1 after a search or refresh).
#include <algorithm>
#include <string>
#include <string_view>

#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Session.h"
#include "toolkit/DataState.h"

namespace core {

namespace {

constexpr int kEnter = 13;
constexpr base::Color kReady = 0x000000;
constexpr base::Color kIdle = 0xC0C0C0;

ui::DBGrid* asGrid(ui::Component* c) {
  return dynamic_cast<ui::DBGrid*>(c);
}

// The grid of a page-bar control: the text after the first "_" of its name,
// among its owner's components.
ui::DBGrid* gridOf(ui::Component* sender) {
  if (!sender || !sender->Owner()) return nullptr;
  const std::size_t cut = sender->Name.find('_');
  if (cut == std::string::npos) return nullptr;
  return asGrid(sender->Owner()->FindComponent(sender->Name.substr(cut + 1)));
}

template <class T>
T* barControl(const ui::DBGrid& grid, std::string_view prefix) {
  if (!grid.Owner()) return nullptr;
  return dynamic_cast<T*>(grid.Owner()->FindComponent(std::string(prefix) + grid.Name));
}

ui::Edit* pageEdit(const ui::DBGrid& grid) {
  return barControl<ui::Edit>(grid, "edPageNumber_");
}
ui::Label* countLabel(const ui::DBGrid& grid) {
  return barControl<ui::Label>(grid, "labPageCurrPage_");
}

void showPage(const ui::DBGrid& grid, int page) {
  if (ui::Edit* e = pageEdit(grid)) e->Text = std::to_string(page);
  if (ui::Label* l = countLabel(grid)) l->Caption = " - " + std::to_string(grid.PageCount());
}

void markNavigation(const ui::DBGrid& grid) {
  if (ui::Label* l = countLabel(grid)) l->Tag = 1;
}

// The grid asks the server for the page when the browser runs this.
void loadPage(const ui::DBGrid& grid, int page) {
  ui::Session* session = grid.session() ? grid.session() : ui::Session::current();
  if (!session) return;
  const std::string js = tdm_ov::ov_GetJSName(&grid);
  session->addScript("if (window." + js + ") " + js + ".store.loadPage(" + std::to_string(page) +
                     ");");
}

void navigate(tdm_ov& dm, ui::DBGrid& grid, int page) {
  showPage(grid, page);
  markNavigation(grid);
  loadPage(grid, page);
  dm.ov_GridPaginatorUpdateControls(&grid, page, grid.PageCount());
}

bool editing(const data::DataSet* ds) {
  return ds &&
         (ds->State() == data::DataSetState::dsEdit || ds->State() == data::DataSetState::dsInsert);
}

}  // namespace

void tdm_ov::ov_GridPaginatorUpdateControls(ui::Component* pGrid, int iPageNumber, int iCurrPage) {
  ui::DBGrid* grid = asGrid(pGrid);
  if (!grid || !grid->Owner()) return;
  if (iPageNumber == -1) {
    const ui::Edit* e = pageEdit(*grid);
    iPageNumber = e ? static_cast<int>(base::parseInt(base::trim(e->Text)).value_or(0)) : 0;
  }
  if (iCurrPage == -1) {
    std::string digits;
    if (const ui::Label* l = countLabel(*grid))
      for (char c : l->Caption)
        if (c >= '0' && c <= '9') digits += c;
    iCurrPage = static_cast<int>(base::parseInt(digits).value_or(0));
  }
  auto ready = [&](std::string_view prefix, bool on) {
    auto* label = barControl<ui::Label>(*grid, prefix);
    if (!label) return;
    ov_ObjectEnabled(grid->Owner(), label, on);
    label->Font.Color = on ? kReady : kIdle;
  };
  ready("labPageFirst_", iPageNumber > 1);
  ready("labPagePrior_", iPageNumber > 1);
  ready("labPageNext_", iPageNumber < iCurrPage);
  ready("labPageLast_", iPageNumber < iCurrPage);
}

// A navigation: the bar shows the page at once, the grid loads it next.
void tdm_ov::ov_GridPaginatorFirst(ui::Component* pGrid) {
  if (ui::DBGrid* grid = asGrid(pGrid)) navigate(*this, *grid, 1);
}

void tdm_ov::ov_GridPaginatorPrior(ui::Component* pGrid) {
  if (ui::DBGrid* grid = asGrid(pGrid))
    navigate(*this, *grid, std::max(1, grid->CurrentPage() - 1));
}

void tdm_ov::ov_GridPaginatorNext(ui::Component* pGrid) {
  if (ui::DBGrid* grid = asGrid(pGrid))
    navigate(*this, *grid, std::min(grid->CurrentPage() + 1, grid->PageCount()));
}

void tdm_ov::ov_GridPaginatorLast(ui::Component* pGrid) {
  if (ui::DBGrid* grid = asGrid(pGrid)) navigate(*this, *grid, grid->PageCount());
}

void tdm_ov::ov_GridPaginatorRefresh(ui::Component* pGrid) {
  ui::DBGrid* grid = asGrid(pGrid);
  data::DataSet* ds = grid ? grid->DataSet() : nullptr;
  if (!ds || editing(ds)) return;
  // The record count that follows the new load puts the bar on page 1.
  ds->Close();
  ds->Open();
}

void tdm_ov::ov_GridPaginatorGoPageKeyDown(ui::Component* pGrid, int Key, bool Shift) {
  ui::DBGrid* grid = asGrid(pGrid);
  if (!grid || Key != kEnter) return;
  ov_GridPaginatorGoPage(grid, pageEdit(*grid), countLabel(*grid), false);
}

void tdm_ov::ov_GridPaginatorGoPage(ui::Component* pGrid, ui::Component* pPage,
                                    ui::Component* pTotPages, bool bInit) {
  ui::DBGrid* grid = asGrid(pGrid);
  auto* edit = dynamic_cast<ui::Edit*>(pPage);
  if (!grid || !edit) return;
  const int count = grid->PageCount();
  const auto typed = base::parseInt(base::trim(edit->Text));
  // Anything but a number of one of the pages keeps the page shown.
  const int page =
      typed && *typed >= 1 && *typed <= count ? static_cast<int>(*typed) : grid->CurrentPage();
  edit->Text = std::to_string(page);
  if (auto* label = dynamic_cast<ui::Label*>(pTotPages))
    label->Caption = " - " + std::to_string(count);
  // Every Enter loads the page, the first one after the bar was built too.
  edit->Tag = 1;
  markNavigation(*grid);
  loadPage(*grid, page);
  ov_GridPaginatorUpdateControls(grid, page, count);
}

void tdm_ov::ov_GridPaginatorUpdatePages(ui::Component* pGrid) {
  ui::DBGrid* grid = asGrid(pGrid);
  if (!grid) return;
  ui::Label* mark = countLabel(*grid);
  if (mark && mark->Tag != 0 && mark->Tag != 2) {
    mark->Tag = 0;
    return;
  }
  const int page = grid->CurrentPage();
  showPage(*grid, page);
  ov_GridPaginatorUpdateControls(grid, page, grid->PageCount());
  if (mark) mark->Tag = 0;
}

void tdm_ov::DynamicGridPaginatorRefresh(ui::Component* Sender) {
  if (ui::DBGrid* grid = gridOf(Sender)) ov_GridPaginatorRefresh(grid);
}
void tdm_ov::DynamicGridPaginatorFirst(ui::Component* Sender) {
  if (ui::DBGrid* grid = gridOf(Sender)) ov_GridPaginatorFirst(grid);
}
void tdm_ov::DynamicGridPaginatorPrior(ui::Component* Sender) {
  if (ui::DBGrid* grid = gridOf(Sender)) ov_GridPaginatorPrior(grid);
}
void tdm_ov::DynamicGridPaginatorNext(ui::Component* Sender) {
  if (ui::DBGrid* grid = gridOf(Sender)) ov_GridPaginatorNext(grid);
}
void tdm_ov::DynamicGridPaginatorLast(ui::Component* Sender) {
  if (ui::DBGrid* grid = gridOf(Sender)) ov_GridPaginatorLast(grid);
}
void tdm_ov::DynamicGridPaginatorGoPageDown(ui::Component* Sender, int Key, bool Shift) {
  if (ui::DBGrid* grid = gridOf(Sender)) ov_GridPaginatorGoPageKeyDown(grid, Key, Shift);
}

void tdm_ov::DynamicGridPaginatorOnRecCount(ui::Component* Sender) {
  ov_GridPaginatorUpdatePages(Sender);
}

void tdm_ov::DynamicGridPaginatorOnStateChange(ui::Component* Sender) {
  auto* source = dynamic_cast<ui::DataSourceComponent*>(Sender);
  if (!source) return;
  const data::DataSetState state = source->Source().State();
  if (state == data::DataSetState::dsBrowse || state == data::DataSetState::dsEdit ||
      state == data::DataSetState::dsInsert)
    toolkit::ov_DSReactiveCheck(source->Owner(), source);
}

}  // namespace core
