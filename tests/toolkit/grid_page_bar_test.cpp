// The grid page bar in a real session: which grids get it, that a second
// control pass adds nothing, its centring, and the page arithmetic of its
// handlers with the page number, count and ready buttons they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/MemTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "tests/core/core_session_fixture.h"
#include "toolkit/GridPageBar.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutPasses.h"

namespace {

// Each test gets a form holding a 900 by 400 panel, a memory table with one integer field
// "codigo", and a data source over that table. Grids made by grid() go into the panel and read
// from that source, so one table feeds every grid in a test.
class GridPageBarTest : public core::CoreSessionTest {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    form_ = make<ui::Form>(nullptr, "frmGrid");
    holder_ = make<ui::Panel>(form_, "paGrid");
    holder_->SetBounds(0, 0, 900, 400);
    table_.SetName("qryItens");
    table_.AddFieldDef("codigo", data::FieldType::ftInteger);
    table_.CreateDataSet();
    source_ = make<ui::DataSourceComponent>(form_, "dsItens");
    source_->SetDataSet(&table_);
  }
  // Empties the table, then appends rows with codigo 1 to n, then moves back to the first row so
  // the bar starts on page 1; rows(39) at the default page size of 19 gives pages of 19, 19 and 1,
  // and rows(0) leaves the table empty.
  void rows(int n) {
    table_.EmptyDataSet();
    for (int i = 1; i <= n; ++i) {
      table_.Append();
      table_.FieldByName("codigo").SetAsInteger(i);
      table_.Post();
    }
    table_.First();
  }
  // The default page size of 19 is what the page counts in these tests are worked out from; the
  // 800-pixel width is the width the centring cases start from.
  ui::DBGrid* grid(const char* name, std::string hint, int pageSize = 19) {
    auto* g = make<ui::DBGrid>(form_, name);
    g->setParent(holder_);
    g->SetBounds(0, 0, 800, 300);
    g->Hint = std::move(hint);
    g->PageSize = pageSize;
    g->SetDataSource(&source_->Source());
    return g;
  }
  // With the setting "OFF" only a grid whose hint asks for "grid-paginator" gets a bar; with "ON"
  // a paged grid gets one without asking, as the cases of WhichGridsGetTheBar show.
  void render(const std::string& setting = "OFF") {
    m_->CONFIG_LAYOUT_GRID_OV_PAGINATOR = setting;
    toolkit::ov_RenderControlsExecute(form_, "", nullptr);
  }
  // Each bar control is named by a prefix followed by the grid's name; dynamic_cast gives null
  // when the name is absent or of another type, so a helper that dereferences it fails on a
  // missing control.
  template <class T>
  T* bar(const std::string& prefix, const ui::DBGrid* g) {
    return dynamic_cast<T*>(form_->FindComponent(prefix + g->Name));
  }
  std::string page(const ui::DBGrid* g) { return bar<ui::Edit>("edPageNumber_", g)->Text; }
  std::string count(const ui::DBGrid* g) { return bar<ui::Label>("labPageCurrPage_", g)->Caption; }
  // first, prior, next, last: ready or not.
  std::vector<bool> ready(const ui::DBGrid* g) {
    // Checks each button's font colour against its state as it goes (black when enabled, grey
    // 0xC0C0C0 when not), so a button whose colour and Enabled disagree fails the test.
    std::vector<bool> out;
    for (const char* p : {"labPageFirst_", "labPagePrior_", "labPageNext_", "labPageLast_"}) {
      auto* l = bar<ui::Label>(p, g);
      EXPECT_EQ(l->Font.Color, l->Enabled ? 0x000000 : 0xC0C0C0) << p;
      out.push_back(l->Enabled);
    }
    return out;
  }
  // The browser asks for the page a script named.
  void browserLoads(ui::DBGrid* g, int n) {
    // Sends the grid the event the browser raises for a "page" request, with the page number as
    // text in its "page" parameter.
    ui::EventArgs args;
    args.browserEvent = "page";
    args.params = {{"page", std::to_string(n)}};
    g->handleOwnEvent(args);
  }
  void click(const std::string& prefix, ui::DBGrid* g) {
    // Runs the label's OnClick handler directly with empty arguments, as a click in the browser
    // would.
    auto* l = bar<ui::Label>(prefix, g);
    ui::EventArgs args;
    l->event("OnClick")(*l, args);
  }
  void enter(ui::DBGrid* g, const std::string& typed) {
    // Types text into the page-number edit, then sends OnKeyDown with key 13, which is Enter.
    auto* e = bar<ui::Edit>("edPageNumber_", g);
    e->Text = typed;
    ui::EventArgs args;
    args.key = 13;
    e->event("OnKeyDown")(*e, args);
  }

  ui::Form* form_ = nullptr;
  ui::Panel* holder_ = nullptr;
  data::MemTable table_;
  ui::DataSourceComponent* source_ = nullptr;
};

TEST_F(GridPageBarTest, WhichGridsGetTheBar) {
  struct Case {
    std::string hint;
    bool paged;
    std::string setting;
    bool bar;
  } cases[] = {
      {"[[grid-resize|grid-paginator:center|codigo[[align:c]];]]", true, "OFF", true},
      {"[[grid-resize]]", true, "OFF", false},
      {"[[grid-resize]]", true, "ON", true},
      {"[[grid-paginator]]", false, "ON", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own name, so bar components left over from an earlier, freed grid cannot
    // satisfy this case's name lookups.
    const std::string name = "dbgCase" + std::to_string(++n);
    auto* g = grid(name.c_str(), c.hint);
    g->Paged = c.paged;
    render(c.setting);
    EXPECT_EQ(form_->FindComponent("paPageBar_" + name) != nullptr, c.bar) << c.hint;
    // A grid that gets a bar also gets exactly one "pagingBar.beforeInit" client event; a grid
    // without a bar gets none.
    EXPECT_EQ(g->ClientEvents.count("pagingBar.beforeInit") == 1, c.bar) << c.hint;
    // Freeing the grid keeps the next case's render pass from seeing it.
    g->Free();
  }
}

TEST_F(GridPageBarTest, SecondPassAddsNothingAndLabelsTakeTheirIcons) {
  auto* g = grid("dbg_Itens", "[[grid-paginator]]");
  render();
  // Counts are taken after the first pass, so the second pass must reuse the bar it finds instead
  // of building another.
  const int components = form_->ComponentCount();
  const int height = g->Height;
  render();
  EXPECT_EQ(form_->ComponentCount(), components);
  EXPECT_EQ(g->Height, height - 40);
  EXPECT_EQ(g->Align, ui::TAlign::alClient);
  auto* barPanel = bar<ui::Control>("paPageBar_", g);
  EXPECT_EQ(barPanel->Parent(), holder_);
  EXPECT_EQ(barPanel->Align, ui::TAlign::alBottom);
  std::vector<int> lefts;
  // From left to right the slots are 35, 33 and 33 pixels wide, then 63 for the page edit and 59
  // for the count label, then 33 again.
  for (const char* p : {"labPageRefresh_", "labPageFirst_", "labPagePrior_", "edPageNumber_",
                        "labPageCurrPage_", "labPageNext_", "labPageLast_"})
    lefts.push_back(bar<ui::Control>(p, g)->Left);
  EXPECT_EQ(lefts, (std::vector<int>{8, 43, 76, 109, 172, 231, 264}));
  EXPECT_NE(bar<ui::Label>("labPageNext_", g)->Caption.find("fa-arrow-right"), std::string::npos);
  // The bar also creates a component named by the data source's name followed by the grid's name.
  EXPECT_NE(form_->FindComponent("dsItensdbg_Itens"), nullptr);
  // The grid's name holds "_": the handlers still find it.
  rows(39);
  click("labPageNext_", g);
  EXPECT_EQ(page(g), "2");
}

TEST_F(GridPageBarTest, CentringWidth) {
  struct Case {
    std::string hint;
    int left;
  } cases[] = {
      {"[[grid-paginator:center(500)]]", 800 / 2 - 297 / 2},
      {"[[grid-paginator:center(1200)]]", 1200 / 2 - 297 / 2},
      {"[[grid-paginator:center(1200)|valor[[mask:0.00]];]]", 800 / 2 - 297 / 2},
      {"[[grid-paginator]]", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "dbgCentre" + std::to_string(++n);
    auto* g = grid(name.c_str(), c.hint);
    render();
    EXPECT_EQ(bar<ui::Control>("paPagePagBtns_", g)->Left, c.left) << c.hint;
    g->Free();
  }
}

TEST_F(GridPageBarTest, NavigationPagesAndReadyButtons) {
  auto* g = grid("dbgItens", "[[grid-paginator]]");
  render();
  // With no rows the count still reads " - 1", and no button is ready.
  rows(0);
  dm_->ov_GridPaginatorUpdatePages(g);
  EXPECT_EQ(count(g), " - 1");
  EXPECT_EQ(ready(g), (std::vector<bool>{false, false, false, false}));

  rows(39);  // 3 pages of 19
  dm_->ov_GridPaginatorUpdatePages(g);
  EXPECT_EQ(page(g), "1");
  EXPECT_EQ(count(g), " - 3");
  table_.SetRecNo(19);  // the last row of page 1
  // Reading the scripts here drains the ones already queued, so the check after the click sees
  // only the click's script.
  scripts();
  click("labPageNext_", g);
  EXPECT_EQ(page(g), "2");
  EXPECT_TRUE(mentions(scripts(), ".store.loadPage(2);"));
  // Page 2 of 3 has pages on both sides, so all four buttons are ready.
  EXPECT_EQ(ready(g), (std::vector<bool>{true, true, true, true}));
  browserLoads(g, 2);  // its record count only clears the mark
  EXPECT_EQ(page(g), "2");
  EXPECT_EQ(bar<ui::Label>("labPageCurrPage_", g)->Tag, 0);

  click("labPageLast_", g);
  // On the last page only first and prior stay ready.
  EXPECT_EQ(page(g), "3");
  EXPECT_EQ(ready(g), (std::vector<bool>{true, true, false, false}));
  browserLoads(g, 3);

  // Page 7 of 3 and the text "abc" both leave page 3 in place; "2" moves to page 2; an empty entry
  // keeps page 2. Every Enter still sends a loadPage script for the resulting page, even when that
  // page has not changed.
  struct Typed {
    std::string text;
    std::string page;
  } typed[] = {{"7", "3"}, {"abc", "3"}, {"2", "2"}, {"", "2"}};
  for (const Typed& t : typed) {
    scripts();
    enter(g, t.text);  // the first Enter loads already
    EXPECT_EQ(page(g), t.page) << t.text;
    EXPECT_TRUE(mentions(scripts(), ".store.loadPage(" + t.page + ");")) << t.text;
    // The expected page is always digits, so the std::stoi call here cannot throw.
    browserLoads(g, std::stoi(t.page));
  }

  // A search or refresh puts the bar back on page 1 (a memory table comes
  // back empty from a reopen: its rows are put back).
  click("labPageRefresh_", g);
  // On page 1 of 3 only next and last are ready.
  rows(39);
  dm_->ov_GridPaginatorUpdatePages(g);
  EXPECT_EQ(page(g), "1");
  EXPECT_EQ(ready(g), (std::vector<bool>{false, false, true, true}));
}

TEST_F(GridPageBarTest, BrowseStatePassReadsPageFromTheBar) {
  auto* g = grid("dbgItens", "[[grid-paginator]]");
  rows(39);
  render();
  // The bar is set by hand to page 3 of 3 before the table leaves browse state.
  bar<ui::Edit>("edPageNumber_", g)->Text = "3";
  bar<ui::Label>("labPageCurrPage_", g)->Caption = " - 3";
  // While the table is being edited the buttons and the page edit are disabled.
  table_.Edit();
  EXPECT_FALSE(bar<ui::Label>("labPageNext_", g)->Enabled) << "disabled while editing";
  EXPECT_FALSE(bar<ui::Edit>("edPageNumber_", g)->Enabled);
  table_.Cancel();  // the bar's data source runs the data-state pass
  // Back in browse state the buttons follow the page 3 of 3 read from the bar itself: first and
  // prior are ready, next and last are not.
  EXPECT_EQ(ready(g), (std::vector<bool>{true, true, false, false}));
  EXPECT_TRUE(bar<ui::Label>("labPageRefresh_", g)->Enabled);
}

}  // namespace
