// The data grid and the data-aware controls without a browser, over memory
// tables: which rows a page holds, the default columns, where a draw
// callback's attributes land, sorting without a handler, the values the
// controls take from the browser in each dataset state, check box values and
// number texts by display format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Random.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "tests/unit/ControlProbes.h"

namespace {

using data::FieldType;

std::uint64_t printOf(const ui::Control& control, std::string_view name) {
  ui::PropWriter writer;
  control.describe(writer);
  for (size_t i = 0; i < writer.entries().size(); ++i)
    if (writer.entries()[i].first == name) return writer.fingerprints()[i];
  return 0;
}

// A table of `rows` rows: id 1..rows, name "n<id>", amount id * 10.5,
// created 2024-01-<id % 28 + 1>, active "S" for odd ids.
void fill(data::MemTable& t, int rows) {
  t.AddFieldDef(data::FieldDef{"id", FieldType::ftInteger});
  t.AddFieldDef(data::FieldDef{"name", FieldType::ftString, 20});
  t.AddFieldDef(data::FieldDef{"amount", FieldType::ftBCD, 2, 12, 2});
  t.AddFieldDef(data::FieldDef{"created", FieldType::ftDate});
  t.AddFieldDef(data::FieldDef{"active", FieldType::ftString, 1});
  t.CreateDataSet();
  for (int i = 1; i <= rows; ++i) {
    t.Append();
    t.FieldByName("id").SetAsInteger(i);
    t.FieldByName("name").SetAsString("n" + std::to_string(i));
    t.FieldByName("amount").SetAsFloat(i * 10.5);
    t.FieldByName("created").SetAsDateTime(data::DateTime::Date(2024, 1, i % 28 + 1));
    t.FieldByName("active").SetAsString(i % 2 ? "S" : "N");
    t.Post();
  }
  t.First();
}

// Rows of ids as the grid writes a page with the one column "id".
std::string idRows(int from, int to) {
  std::string json = "[";
  for (int i = from; i <= to; ++i) json += (i > from ? ",[\"" : "[\"") + std::to_string(i) + "\"]";
  return json + "]";
}

struct GridFixture {
  data::MemTable table;
  data::DataSource source;
  ui::DBGrid grid{nullptr};
  explicit GridFixture(int rows, bool idOnly = true) {
    fill(table, rows);
    source.SetDataSet(&table);
    grid.SetDataSource(&source);
    if (idOnly) grid.Columns().Add().FieldName = "id";
  }
};

TEST(UiDBGrid, APageHoldsItsSliceOfTheDatasetsRows) {
  struct Case {
    int rows, pageSize, page;
    bool paged;
    std::string expected;
    int currentPage, pageCount;
    int recNo;  // where loading the page put the cursor
  };
  const Case cases[] = {
      {35, 10, 1, true, idRows(1, 10), 1, 4, 1},
      {35, 10, 2, true, idRows(11, 20), 2, 4, 11},
      {35, 10, 4, true, idRows(31, 35), 4, 4, 31},  // the last page is short
      {35, 10, 9, true, idRows(31, 35), 4, 4, 31},  // past the end: the last page
      {35, 10, 0, true, idRows(1, 10), 1, 4, 1},    // before the start: the first
      {30, 10, 3, true, idRows(21, 30), 3, 3, 21},  // exactly full
      {0, 10, 1, true, "[]", 1, 1, 0},              // empty: one empty page
      {12, 10, 2, false, idRows(1, 12), 1, 1, 1},   // not paged: every row
      {12, 0, 2, true, idRows(1, 12), 1, 1, 1},     // no page size: every row
  };
  for (const Case& c : cases) {
    GridFixture f(c.rows);
    f.grid.PageSize = c.pageSize;
    f.grid.Paged = c.paged;
    f.grid.LoadPage(c.page);
    const std::string what = std::to_string(c.rows) + " rows, page " + std::to_string(c.page) +
                             " of size " + std::to_string(c.pageSize);
    EXPECT_EQ(f.grid.pageRowsJson(), c.expected) << what;
    EXPECT_EQ(f.grid.CurrentPage(), c.currentPage) << what;
    EXPECT_EQ(f.grid.PageCount(), c.pageCount) << what;
    EXPECT_EQ(f.table.RecNo(), c.recNo) << what;
    EXPECT_EQ(described(f.grid, "total"), std::to_string(c.rows)) << what;
  }
}

// A hidden grid (a screen's export grid on the same data) neither draws nor
// sends its rows; shown, it draws them and the browser gets them.
TEST(UiDBGrid, AHiddenGridDrawsItsRowsOnlyOnceShown) {
  GridFixture f(12);
  f.grid.Paged = false;
  int cells = 0;
  f.grid.event("OnDrawColumnCell") = [&](ui::Component&, ui::EventArgs&) { ++cells; };
  f.grid.Visible = false;
  EXPECT_EQ(described(f.grid, "rows"), "[]");
  EXPECT_EQ(cells, 0);
  EXPECT_EQ(described(f.grid, "total"), "12");
  const auto hiddenPrint = printOf(f.grid, "rows");
  f.grid.Visible = true;
  EXPECT_EQ(described(f.grid, "rows"), idRows(1, 12));
  EXPECT_EQ(cells, 12);
  EXPECT_NE(printOf(f.grid, "rows"), hiddenPrint);
}

TEST(UiDBGrid, PagesFollowTheGridNotTheCursorAndRowsComeOnlyFromThePage) {
  GridFixture f(35);
  f.grid.PageSize = 10;
  f.grid.LoadPage(2);
  // A cursor moved by code on another page leaves the page and clears the selection.
  f.table.SetRecNo(34);
  EXPECT_EQ(f.grid.pageRowsJson(), idRows(11, 20));
  EXPECT_EQ(described(f.grid, "selected"), "-1");
  // The browser's row counts on the page; outside it nothing moves.
  EXPECT_TRUE(f.grid.acceptBrowserValue("row", 3LL));
  EXPECT_EQ(f.table.RecNo(), 14);
  EXPECT_EQ(described(f.grid, "selected"), "3");
  for (long long bad : {-1LL, 10LL, 25LL}) {
    EXPECT_FALSE(f.grid.acceptBrowserValue("row", bad)) << bad;
    EXPECT_EQ(f.table.RecNo(), 14) << bad;
  }
  // Not while the row is being edited either.
  f.table.Edit();
  EXPECT_FALSE(f.grid.acceptBrowserValue("row", 5LL));
  EXPECT_EQ(f.table.State(), data::DataSetState::dsEdit);
}

TEST(UiDBGrid, ReopeningTheDatasetIsALoadOnPageOne) {
  GridFixture f(35);
  f.grid.PageSize = 10;
  int counts = 0;
  std::string lastCount;
  f.grid.event("OnRecordCount") = [&](ui::Component&, ui::EventArgs& a) {
    ++counts;
    lastCount = a.param("count");
  };
  const std::string firstLoad = described(f.grid, "load");
  ui::EventArgs page = ownEvent("page", {{"page", "3"}});
  ASSERT_TRUE(f.grid.handleOwnEvent(page));
  EXPECT_EQ(counts, 1) << "a page the browser asked for is counted at once";
  EXPECT_EQ(f.grid.CurrentPage(), 3);

  f.table.Close();
  f.table.Open();
  EXPECT_EQ(f.grid.CurrentPage(), 1);
  const std::string load = described(f.grid, "load");
  EXPECT_NE(load, firstLoad);
  // The count runs when the browser confirms it has that load, once.
  ui::EventArgs stale = ownEvent("loaded", {{"load", firstLoad}});
  f.grid.handleOwnEvent(stale);
  EXPECT_EQ(counts, 1);
  for (int i = 0; i < 2; ++i) {
    ui::EventArgs loaded = ownEvent("loaded", {{"load", load}});
    f.grid.handleOwnEvent(loaded);
  }
  EXPECT_EQ(counts, 2);
  EXPECT_EQ(lastCount, "0") << "a memory table opens empty again";
}

TEST(UiDBGrid, WithOnLoadPageTheApplicationReadsEachPageItself) {
  // The table holds one page at a time of a result of 95 rows.
  GridFixture f(0);
  f.grid.PageSize = 10;
  f.grid.TotalRecords = 95;
  std::vector<std::string> asked;
  f.grid.event("OnLoadPage") = [&](ui::Component&, ui::EventArgs& a) {
    asked.push_back(a.param("page") + "/" + a.param("start") + "/" + a.param("limit"));
    const int start = std::stoi(a.param("start"));
    f.table.CreateDataSet();  // opened again, as a query for the page would be
    for (int id = start + 1; id <= std::min(start + 10, 95); ++id) {
      f.table.Append();
      f.table.FieldByName("id").SetAsInteger(id);
      f.table.Post();
    }
    f.table.First();
  };
  std::string counted;
  f.grid.event("OnRecordCount") = [&](ui::Component&, ui::EventArgs& a) {
    counted = a.param("count");
  };
  const std::string load = described(f.grid, "load");

  ui::EventArgs last = ownEvent("page", {{"page", "10"}});
  f.grid.handleOwnEvent(last);
  EXPECT_EQ(asked, (std::vector<std::string>{"10/90/10"}));
  EXPECT_EQ(f.grid.pageRowsJson(), idRows(91, 95));
  EXPECT_EQ(f.grid.CurrentPage(), 10) << "opening the page's rows is no reload";
  EXPECT_EQ(f.grid.PageCount(), 10);
  EXPECT_EQ(counted, "95");
  EXPECT_EQ(described(f.grid, "load"), load) << "nothing for the browser to confirm";
  EXPECT_TRUE(f.grid.acceptBrowserValue("row", 4LL));
  EXPECT_EQ(f.table.FieldByName("id").AsInteger(), 95);
  EXPECT_FALSE(f.grid.acceptBrowserValue("row", 5LL));

  ui::EventArgs second = ownEvent("page", {{"page", "2"}});
  f.grid.handleOwnEvent(second);
  EXPECT_EQ(asked.back(), "2/10/10");
  EXPECT_EQ(f.grid.pageRowsJson(), idRows(11, 20));
}

TEST(UiDBGrid, DefaultColumnsComeFromTheFieldsUntilTheApplicationAddsSome) {
  GridFixture f(3, false);
  f.table.FieldByName("amount").SetDisplayLabel("Amount due");
  f.table.FieldByName("active").SetVisible(false);
  ui::DBGridColumns& columns = f.grid.Columns();
  ASSERT_EQ(columns.Count(), 5);
  struct Expected {
    const char* field;
    const char* title;
    const char* alignment;
    bool visible;
  };
  const Expected expected[] = {{"id", "id", "taRightJustify", true},
                               {"name", "name", "taLeftJustify", true},
                               {"amount", "Amount due", "taRightJustify", true},
                               {"created", "created", "taLeftJustify", true},
                               {"active", "active", "taLeftJustify", false}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(columns[i].FieldName, expected[i].field);
    EXPECT_EQ(columns[i].Title.Caption, expected[i].title);
    EXPECT_EQ(columns[i].Alignment, expected[i].alignment) << expected[i].field;
    EXPECT_EQ(columns[i].Visible, expected[i].visible) << expected[i].field;
    EXPECT_EQ(columns[i].Index(), i);
  }
  // The application's changes to them stay while the fields do.
  columns[1].Title.Caption = "Name";
  f.table.Close();
  f.table.Open();
  EXPECT_EQ(f.grid.Columns()[1].Title.Caption, "Name");

  // Other fields: the defaults are made again, with labels and visibility.
  f.table.Close();
  f.table.ClearFieldDefs();
  f.table.AddFieldDef(data::FieldDef{"code", FieldType::ftString, 8});
  f.table.AddFieldDef(data::FieldDef{"total", FieldType::ftFloat});
  f.table.Open();
  f.table.FieldByName("total").SetDisplayLabel("Total");
  f.table.FieldByName("code").SetVisible(false);
  f.table.Close();
  f.table.ClearFieldDefs();
  f.table.AddFieldDef(data::FieldDef{"code", FieldType::ftString, 8});
  f.table.AddFieldDef(data::FieldDef{"total", FieldType::ftFloat});
  f.table.AddFieldDef(data::FieldDef{"extra", FieldType::ftInteger});
  f.table.Open();  // kept fields keep their settings
  ASSERT_EQ(f.grid.Columns().Count(), 3);
  EXPECT_EQ(f.grid.Columns()[1].Title.Caption, "Total");
  EXPECT_FALSE(f.grid.Columns()[0].Visible);
  EXPECT_EQ(f.grid.Columns().Find("TOTAL"), &f.grid.Columns()[1]);
  EXPECT_EQ(described(f.grid, "columns").find("\"field\":\"code\""), std::string::npos)
      << "a hidden column is not sent";

  // Added columns replace the defaults and stay when the fields change.
  ui::DBGridColumn& only = f.grid.Columns().Add();
  only.FieldName = "total";
  EXPECT_EQ(f.grid.Columns().Count(), 1);
  EXPECT_TRUE(f.grid.Columns().custom());
  f.grid.Columns().Clear();
  EXPECT_EQ(f.grid.Columns().Count(), 3) << "cleared: the defaults again";
  EXPECT_THROW(f.grid.Columns()[3], std::out_of_range);
}

TEST(UiDBGrid, DrawCallbackAttributesLandOnTheirCellOnly) {
  GridFixture f(6, false);
  f.grid.PageSize = 3;
  f.grid.LoadPage(2);  // rows 4..6, the cursor on 4
  for (const char* name : {"id", "amount"}) f.grid.Columns().Add().FieldName = name;
  int scrolls = 0;
  f.table.AfterScroll = [&](data::DataSet&) { ++scrolls; };
  std::vector<std::string> seen;
  f.grid.event("OnDrawColumnCell") = [&](ui::Component& sender, ui::EventArgs& a) {
    auto& grid = static_cast<ui::DBGrid&>(sender);
    // The dataset reads the row drawn.
    seen.push_back(a.param("recno") + ":" + f.table.FieldByName("id").AsString() + ":" +
                   std::to_string(f.table.RecNo()) + ":" + grid.DrawingColumn()->FieldName + ":" +
                   a.param("row") + ":" + a.param("col"));
    if (grid.DrawingColumn()->FieldName == "amount" && f.table.FieldByName("id").AsInteger() == 5) {
      grid.CellAttribs().Font.Color = 0x0000FF;
      grid.CellAttribs().Font.Bold = true;
      grid.CellAttribs().Color = 0xFFFFFF;
      grid.CellAttribs().CssClass = "high";
    }
  };
  EXPECT_EQ(
      f.grid.pageRowsJson(),
      R"([["4","42"],["5",{"v":"52.5","cls":"high","color":"#ff0000","bg":"#ffffff","bold":true}],)"
      R"(["6","63"]])");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"4:4:4:id:0:0", "4:4:4:amount:0:1", "5:5:5:id:1:0",
                                      "5:5:5:amount:1:1", "6:6:6:id:2:0", "6:6:6:amount:2:1"}));
  EXPECT_EQ(f.table.RecNo(), 4) << "drawing does not move the cursor";
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(f.grid.DrawingColumn(), nullptr);
  EXPECT_THROW(f.grid.CellAttribs(), std::logic_error);

  // Nothing changed: the rows are not drawn again; Invalidate draws them.
  seen.clear();
  (void)f.grid.pageRowsJson();
  EXPECT_TRUE(seen.empty());
  f.grid.Invalidate();
  (void)f.grid.pageRowsJson();
  EXPECT_EQ(seen.size(), 6u);
  // A callback that fails leaves its cell plain and the others drawn.
  f.grid.event("OnDrawColumnCell") = [](ui::Component&, ui::EventArgs& a) {
    if (a.param("recno") == "6") throw std::runtime_error("broken");
  };
  f.grid.Invalidate();  // another callback: its inputs changed
  EXPECT_EQ(f.grid.pageRowsJson(), R"([["4","42"],["5","52.5"],["6","63"]])");
}

TEST(UiDBGrid, ACallbackThatHidesItsColumnGetsRowsWithoutIt) {
  GridFixture f(2, false);
  for (const char* name : {"id", "amount"}) f.grid.Columns().Add().FieldName = name;
  f.grid.event("OnDrawColumnCell") = [](ui::Component& sender, ui::EventArgs&) {
    auto& grid = static_cast<ui::DBGrid&>(sender);
    if (grid.DrawingColumn()->FieldName == "amount") grid.DrawingColumn()->Visible = false;
  };
  // One description: rows and columns agree.
  EXPECT_EQ(described(f.grid, "rows"), R"([["1"],["2"]])");
  EXPECT_EQ(described(f.grid, "columns").find("amount"), std::string::npos);
}

TEST(UiDBGrid, SortingWithoutAHandlerSetsTheIndexOnTheColumnsOwnField) {
  GridFixture f(35, false);
  f.grid.PageSize = 10;
  f.grid.Columns().Add().FieldName = "name";
  ui::DBGridColumn& id = f.grid.Columns().Add();
  id.FieldName = "id";
  id.Sortable = true;
  f.grid.LoadPage(3);
  int counts = 0;
  f.grid.event("OnRecordCount") = [&](ui::Component&, ui::EventArgs&) { ++counts; };

  // Refused: a column that is not sortable, a field without a column, a
  // field the browser spelt as an index list.
  for (const char* field : {"name", "amount", "id:D;name", ""}) {
    ui::EventArgs sort = ownEvent("sort", {{"field", field}, {"direction", "DESC"}});
    EXPECT_TRUE(f.grid.handleOwnEvent(sort));
    EXPECT_EQ(f.table.IndexFieldNames(), "") << field;
  }
  EXPECT_EQ(counts, 0);

  ui::EventArgs sort = ownEvent("sort", {{"field", "ID"}, {"direction", "DESC"}});
  EXPECT_TRUE(f.grid.handleOwnEvent(sort));
  EXPECT_EQ(f.table.IndexFieldNames(), "id:D");
  EXPECT_EQ(f.table.RecNo(), 1);
  EXPECT_EQ(f.grid.CurrentPage(), 1);
  EXPECT_EQ(counts, 1);
  EXPECT_EQ(described(f.grid, "sortField"), "\"id\"");
  EXPECT_EQ(described(f.grid, "sortDesc"), "true");
  EXPECT_EQ(f.grid.pageRowsJson().substr(0, 17), R"([["n35","35"],["n)");

  ui::EventArgs up = ownEvent("sort", {{"field", "id"}, {"direction", "ASC"}});
  f.grid.handleOwnEvent(up);
  EXPECT_EQ(f.table.IndexFieldNames(), "id");

  // With a handler the grid leaves the dataset to it and names the field itself.
  std::string asked;
  f.grid.event("OnColumnSort") = [&](ui::Component&, ui::EventArgs& a) {
    asked = a.param("field") + " " + a.param("direction") + " " + a.param("col");
  };
  ui::EventArgs handled = ownEvent("sort", {{"field", "Id"}, {"direction", "DESC"}});
  f.grid.handleOwnEvent(handled);
  EXPECT_EQ(asked, "id DESC 1");
  EXPECT_EQ(f.table.IndexFieldNames(), "id");
}

TEST(UiDBGrid, ACellClickRunsOnlyForTheRowTheBrowserMadeCurrent) {
  GridFixture f(20, false);
  f.grid.PageSize = 10;
  f.grid.Columns().Add().FieldName = "id";
  f.grid.Columns().Add().FieldName = "name";
  f.grid.LoadPage(2);
  std::vector<std::string> clicks;
  f.grid.event("OnCellClick") = [&](ui::Component&, ui::EventArgs& a) {
    clicks.push_back(a.param("field") + "@" + a.param("row") + "=" +
                     f.table.FieldByName("name").AsString());
  };
  ASSERT_TRUE(f.grid.acceptBrowserValue("row", 2LL));
  ui::EventArgs good = ownEvent("cellclick", {{"col", "1"}, {"row", "2"}, {"field", "forged"}});
  f.grid.handleOwnEvent(good);
  for (auto params : std::vector<std::vector<std::pair<std::string, std::string>>>{
           {{"col", "1"}, {"row", "3"}},  // not the row taken
           {{"col", "7"}, {"row", "2"}},  // no such column
           {{"col", "x"}, {"row", "2"}}}) {
    ui::EventArgs bad = ownEvent("cellclick", params);
    f.grid.handleOwnEvent(bad);
  }
  EXPECT_EQ(clicks, (std::vector<std::string>{"name@2=n13"}));
}

TEST(UiDBGrid, AGridNotPagedSendsAWindowOfRowsAndAnswersScrolls) {
  GridFixture f(5000);
  f.grid.Paged = false;
  std::vector<std::string> drawnRows;
  f.grid.event("OnDrawColumnCell") = [&](ui::Component&, ui::EventArgs& a) {
    drawnRows.push_back(a.param("row") + "/" + a.param("recno"));
  };
  // The first window only, with the whole count for the scroll bar.
  EXPECT_EQ(f.grid.pageRowsJson(), idRows(1, 100));
  EXPECT_EQ(described(f.grid, "rowStart"), "0");
  EXPECT_EQ(described(f.grid, "total"), "5000");
  EXPECT_EQ(described(f.grid, "pageSize"), "0");
  EXPECT_EQ(drawnRows.size(), 100u);

  struct Case {
    std::string start, count;
    std::string rows;  // the window drawn after the ask
    int rowStart;
  };
  const Case cases[] = {
      {"2000", "30", idRows(2001, 2030), 2000},
      {"4990", "50", idRows(4951, 5000), 4950},  // past the end: the last rows
      {"-7", "20", idRows(1, 20), 0},            // before the start: the first
      {"0", "100000", idRows(1, 500), 0},        // a window has at most 500 rows
      {"x", "20", idRows(1, 500), 0},            // not a number: nothing changes
      {"99999999999", "10", idRows(4991, 5000), 4990},
  };
  for (const Case& c : cases) {
    ui::EventArgs ask = ownEvent("rows", {{"start", c.start}, {"count", c.count}});
    EXPECT_TRUE(f.grid.handleOwnEvent(ask));
    EXPECT_EQ(f.grid.pageRowsJson(), c.rows) << c.start << "+" << c.count;
    EXPECT_EQ(described(f.grid, "rowStart"), std::to_string(c.rowStart)) << c.start;
  }
  // The draw callback counts rows from the page's first, as the browser does.
  EXPECT_EQ(drawnRows.back(), "4999/5000");

  // The browser's rows count on the whole list: the last one becomes current.
  ASSERT_TRUE(f.grid.acceptBrowserValue("row", 4999LL));
  EXPECT_EQ(f.table.RecNo(), 5000);
  EXPECT_EQ(described(f.grid, "selected"), "4999");
  EXPECT_FALSE(f.grid.acceptBrowserValue("row", 5000LL));
  // A row out of the window is still on the page.
  ASSERT_TRUE(f.grid.acceptBrowserValue("row", 10LL));
  EXPECT_EQ(f.table.RecNo(), 11);
  EXPECT_EQ(described(f.grid, "selected"), "10");

  // A new result starts at its top again.
  ui::EventArgs ask = ownEvent("rows", {{"start", "3000"}, {"count", "100"}});
  f.grid.handleOwnEvent(ask);
  f.table.Close();
  f.table.Open();
  for (int id = 1; id <= 4000; ++id) {
    f.table.Append();
    f.table.FieldByName("id").SetAsInteger(id);
    f.table.Post();
  }
  EXPECT_EQ(described(f.grid, "rowStart"), "0");
  EXPECT_EQ(f.grid.pageRowsJson(), idRows(1, 100));
}

// A list over a query that reads its rows in windows: the browser first
// hears of the rows read, the count comes once it has them, and rows far
// from the window are drawn and made current on demand.
TEST(UiDBGrid, AGridNotPagedOverAWindowedQueryReadsRowsOnDemand) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("ov-grid-window-" + std::to_string(::getpid()) + ".sqlite");
  std::filesystem::remove(file);
  struct Remove {
    std::filesystem::path path;
    ~Remove() { std::filesystem::remove(path); }
  } removeFile{file};
  data::Connection conn;
  conn.SetParams({"DriverID=SQLite", "Database=" + file.string()});
  conn.Open();
  conn.ExecSQL("create table t (id integer primary key, name varchar(20))");
  conn.ExecSQL(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
      "insert into t select i, 'n' || i from n");
  data::Query query(&conn);
  query.SetSQL("select id, name from t order by id");
  query.SetFetchWindow(100);
  data::DataSource source;
  source.SetDataSet(&query);
  ui::DBGrid grid{nullptr};
  grid.SetDataSource(&source);
  grid.Columns().Add().FieldName = "id";
  grid.Paged = false;
  int cells = 0;
  grid.event("OnDrawColumnCell") = [&](ui::Component&, ui::EventArgs&) { ++cells; };
  query.Open();

  EXPECT_EQ(grid.pageRowsJson(), idRows(1, 100));
  EXPECT_EQ(described(grid, "total"), "100");  // what was read; not counted yet
  EXPECT_FALSE(query.KnownRecordCount());
  const auto rowsPrint = printOf(grid, "rows");
  ui::EventArgs loaded = ownEvent("loaded", {{"load", described(grid, "load")}});
  grid.handleOwnEvent(loaded);
  EXPECT_EQ(described(grid, "total"), "3000");
  // The count moves the scroll extent only: the rows drawn stay as they were.
  EXPECT_EQ(printOf(grid, "rows"), rowsPrint);
  EXPECT_EQ(cells, 100);

  ui::EventArgs ask = ownEvent("rows", {{"start", "2500"}, {"count", "500"}});
  grid.handleOwnEvent(ask);
  EXPECT_EQ(grid.pageRowsJson(), idRows(2501, 3000));
  EXPECT_EQ(query.RecNo(), 1);  // drawing moved no cursor
  ASSERT_TRUE(grid.acceptBrowserValue("row", 2999LL));
  EXPECT_EQ(query.RecNo(), 3000);
  EXPECT_EQ(query.FieldByName("name").AsString(), "n3000");
  EXPECT_EQ(described(grid, "selected"), "2999");
  EXPECT_FALSE(query.AllRowsFetched());
  ASSERT_TRUE(grid.acceptBrowserValue("row", 5LL));
  EXPECT_EQ(query.FieldByName("id").AsInteger(), 6);
  EXPECT_EQ(grid.pageRowsJson(), idRows(2501, 3000));
}

TEST(UiDBGrid, APagedGridIgnoresWindowAsks) {
  GridFixture f(60);
  f.grid.PageSize = 10;
  f.grid.LoadPage(2);
  ui::EventArgs ask = ownEvent("rows", {{"start", "40"}, {"count", "5"}});
  EXPECT_TRUE(f.grid.handleOwnEvent(ask));
  EXPECT_EQ(f.grid.pageRowsJson(), idRows(11, 20));
  EXPECT_EQ(described(f.grid, "rowStart"), "0");
}

// ---- data-aware controls ----

// One control of each kind on the same table, bound by name through a form.
struct Controls {
  ui::Form form{nullptr};
  data::MemTable table;
  data::MemTable choices;  // the lookup's list: code 1..3, text "c<code>"
  ui::DataSourceComponent* source = ui::make<ui::DataSourceComponent>(&form);
  data::DataSource listSource;
  Controls() {
    fill(table, 3);
    choices.AddFieldDef(data::FieldDef{"code", FieldType::ftInteger});
    choices.AddFieldDef(data::FieldDef{"text", FieldType::ftString, 10});
    choices.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
      choices.Append();
      choices.FieldByName("code").SetAsInteger(i);
      choices.FieldByName("text").SetAsString("c" + std::to_string(i));
      choices.Post();
    }
    listSource.SetDataSet(&choices);
    source->Name = "dsMain";
    source->SetDataSet(&table);
    source->Source().SetAutoEdit(false);
  }
  template <class T>
  T* bound(const char* field) {
    T* c = ui::make<T>(&form);
    EXPECT_TRUE(c->setProperty("DataSource", std::string("dsMain")));
    EXPECT_TRUE(c->setProperty("DataField", std::string(field)));
    return c;
  }
};

TEST(UiDBControls, BrowserValuesAreTakenOnlyInEditStateOrWithAutoEdit) {
  using ui::PropValue;
  struct Case {
    const char* what;
    std::function<ui::Control*(Controls&)> make;
    const char* prop;  // the value the browser changes
    PropValue value;
    const char* field;
    const char* before;  // the field's text before, and after it was taken
    const char* after;
    const char* shownProp;  // the prop that shows the value
  };
  const Case cases[] = {
      {"edit", [](Controls& c) { return c.bound<ui::DBEdit>("name"); }, "text",
       std::string("typed"), "name", "n1", "typed", "text"},
      {"edit of a number", [](Controls& c) { return c.bound<ui::DBEdit>("amount"); }, "text",
       std::string("1,234.5"), "amount", "10.5", "1234.5", "text"},
      {"memo", [](Controls& c) { return c.bound<ui::DBMemo>("name"); }, "text",
       std::string("two\r\nlines"), "name", "n1", "two\r\nlines", "text"},
      {"combo box",
       [](Controls& c) {
         auto* combo = c.bound<ui::DBComboBox>("active");
         combo->Items = {"S", "N"};
         return combo;
       },
       "itemIndex", 1LL, "active", "S", "N", "itemIndex"},
      {"check box",
       [](Controls& c) {
         auto* box = c.bound<ui::DBCheckBox>("active");
         box->ValueChecked = "S";
         box->ValueUnchecked = "N";
         return box;
       },
       "checked", false, "active", "S", "N", "checked"},
      {"date picker", [](Controls& c) { return c.bound<ui::DBDateTimePicker>("created"); },
       "dateTime", std::string("05/02/2024"), "created", "2024-01-02", "2024-02-05", "dateTime"},
      {"lookup",
       [](Controls& c) {
         auto* lookup = c.bound<ui::DBLookupComboBox>("id");
         lookup->SetListSource(&c.listSource);
         lookup->ListField = "text";
         lookup->KeyField = "code";
         return lookup;
       },
       "itemIndex", 2LL, "id", "1", "3", "itemIndex"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"browse", "edit", "autoedit"}) {
      Controls setup;
      ui::Control* control = c.make(setup);
      const std::string what = std::string(c.what) + " in " + mode;
      data::Field& field = setup.table.FieldByName(c.field);
      ASSERT_EQ(field.AsString(), c.before) << what;
      if (std::string(mode) == "edit") setup.table.Edit();
      if (std::string(mode) == "autoedit") setup.source->Source().SetAutoEdit(true);
      EXPECT_EQ(described(*control, "readOnly"), std::string(mode) == "browse" ? "true" : "false")
          << what;

      const std::uint64_t shown = printOf(*control, c.shownProp);
      const bool taken = control->acceptBrowserValue(c.prop, c.value);
      if (std::string(mode) == "browse") {
        EXPECT_FALSE(taken) << what;
        EXPECT_EQ(field.AsString(), c.before) << what;
        EXPECT_EQ(setup.table.State(), data::DataSetState::dsBrowse) << what;
        EXPECT_NE(printOf(*control, c.shownProp), shown)
            << what << ": the value goes back to the browser";
      } else {
        EXPECT_TRUE(taken) << what;
        EXPECT_EQ(field.AsString(), c.after) << what;
        EXPECT_EQ(setup.table.State(), data::DataSetState::dsEdit) << what;
      }
      // Whatever happened, the table's stored row changes only by Post.
      setup.table.Cancel();
      EXPECT_EQ(field.AsString(), c.before) << what;
    }
  }
}

TEST(UiDBControls, ValuesThatDoNotFitTheFieldAreRefused) {
  Controls setup;
  auto* amount = setup.bound<ui::DBEdit>("amount");
  auto* created = setup.bound<ui::DBDateTimePicker>("created");
  auto* name = setup.bound<ui::DBEdit>("name");
  name->ReadOnly = true;
  setup.table.Edit();
  EXPECT_FALSE(amount->acceptBrowserValue("text", std::string("12abc")));
  EXPECT_FALSE(created->acceptBrowserValue("dateTime", std::string("31/02/2024")));
  EXPECT_FALSE(name->acceptBrowserValue("text", std::string("x")));
  EXPECT_EQ(described(*name, "readOnly"), "true");
  EXPECT_FALSE(amount->acceptBrowserValue("readOnly", false)) << "only the value itself";
  EXPECT_EQ(setup.table.FieldByName("amount").AsString(), "10.5");
  EXPECT_EQ(setup.table.FieldByName("created").AsString(), "2024-01-02");
  // An empty text clears a field that is not text.
  EXPECT_TRUE(amount->acceptBrowserValue("text", std::string("")));
  EXPECT_TRUE(setup.table.FieldByName("amount").IsNull());
  EXPECT_TRUE(created->acceptBrowserValue("dateTime", std::string(" ")));
  EXPECT_TRUE(setup.table.FieldByName("created").IsNull());
  // Unbound controls take nothing and show nothing.
  auto* loose = ui::make<ui::DBEdit>(&setup.form);
  loose->DataField = "name";
  EXPECT_FALSE(loose->acceptBrowserValue("text", std::string("x")));
  EXPECT_EQ(described(*loose, "text"), "\"\"");
}

// Typing the field cannot take stays in the edit, marked, for correction,
// and no post of the row passes it by; a text the field takes, or the end of
// the row's editing, lets it go.
TEST(UiDBControls, TypingTheFieldCannotTakeStaysUntilCorrected) {
  Controls setup;
  auto* amount = setup.bound<ui::DBEdit>("amount");
  setup.table.Edit();
  EXPECT_FALSE(amount->acceptBrowserValue("text", std::string("12abc")));
  EXPECT_EQ(described(*amount, "text"), "\"12abc\"");
  EXPECT_TRUE(amount->HasCls("ov-invalid"));
  EXPECT_EQ(setup.table.FieldByName("amount").AsString(), "10.5");
  try {
    setup.table.Post();
    ADD_FAILURE() << "the row was posted past the typing";
  } catch (const ui::EUnreadText& e) {
    EXPECT_EQ(&e.control(), amount);
    EXPECT_EQ(e.text(), "12abc");
    EXPECT_EQ(e.why(), ui::TextRefusal::NotANumber);
  }
  EXPECT_EQ(setup.table.State(), data::DataSetState::dsEdit);

  EXPECT_TRUE(amount->acceptBrowserValue("text", std::string("7.5")));
  EXPECT_EQ(described(*amount, "text"), "\"7.5\"");
  EXPECT_FALSE(amount->HasCls("ov-invalid"));
  setup.table.Post();
  EXPECT_EQ(setup.table.FieldByName("amount").AsString(), "7.5");

  // Cancelling the row's editing gives the edit its field back.
  setup.table.Edit();
  EXPECT_FALSE(amount->acceptBrowserValue("text", std::string("7,5,5")));
  EXPECT_EQ(described(*amount, "text"), "\"7,5,5\"");
  setup.table.Cancel();
  EXPECT_EQ(described(*amount, "text"), "\"7.5\"");
  EXPECT_FALSE(amount->HasCls("ov-invalid"));
  setup.table.Edit();
  EXPECT_NO_THROW(setup.table.Post());
}

TEST(UiDBControls, ControlsShowTheCurrentRowAsItMoves) {
  Controls setup;
  auto* edit = setup.bound<ui::DBEdit>("name");
  auto* text = setup.bound<ui::DBText>("amount");
  auto* date = setup.bound<ui::DBDateTimePicker>("created");
  setup.table.FieldByName("amount").SetDisplayFormat("#,##0.00");
  EXPECT_EQ(described(*edit, "text"), "\"n1\"");
  EXPECT_EQ(described(*text, "caption"), "\"10.50\"");
  EXPECT_EQ(described(*date, "dateTime"), "\"02/01/2024\"");
  setup.table.Last();
  EXPECT_EQ(described(*edit, "text"), "\"n3\"");
  EXPECT_EQ(described(*text, "caption"), "\"31.50\"");
  EXPECT_EQ(described(*edit, "maxLength"), "20") << "the field's size";
}

// A screen whose base frees the components in its own destructor, as record
// screens do: the data source going then runs none of the screen's handlers,
// whose object is no longer whole.
TEST(UiDBControls, NoHandlerOfAScreenRunsWhileItIsDestroyed) {
  struct BaseScreen : ui::Form {
    BaseScreen() : ui::Form(nullptr) {}
    ~BaseScreen() override { freeOwned(); }
  };
  struct Screen : BaseScreen {
    int& calls;
    Screen(data::DataSet& table, int& counter) : calls(counter) {
      auto* source = ui::make<ui::DataSourceComponent>(this);
      source->event("OnStateChange") = [this](ui::Component&, ui::EventArgs&) { ++calls; };
      source->event("OnDataChange") = [this](ui::Component&, ui::EventArgs&) { ++calls; };
      source->SetDataSet(&table);
    }
  };
  data::MemTable table;
  fill(table, 2);
  int calls = 0;
  auto screen = std::make_unique<Screen>(table, calls);
  EXPECT_EQ(calls, 2);  // the handlers run while the screen lives
  screen.reset();
  EXPECT_EQ(calls, 2);
}

TEST(UiDBControls, CheckBoxReadsAndWritesItsStoredValues) {
  struct Case {
    const char* checkedValues;
    data::Value stored;
    bool checked;
  };
  const Case cases[] = {
      {"S", std::string("S"), true},    {"S", std::string("s"), true},  // case ignored
      {"S", std::string("N"), false},   {"S", data::Value{}, false},
      {"Y;S", std::string("S"), true},  // any of them
      {"Y;S", std::string("X"), false},
  };
  for (const Case& c : cases) {
    Controls setup;
    auto* box = setup.bound<ui::DBCheckBox>("active");
    box->ValueChecked = c.checkedValues;
    box->ValueUnchecked = "N";
    setup.table.Edit();
    setup.table.FieldByName("active").SetValue(c.stored);
    EXPECT_EQ(box->fieldChecked(), c.checked)
        << c.checkedValues << " / " << data::ValueToString(c.stored);
    EXPECT_EQ(described(*box, "checked"), c.checked ? "true" : "false");
  }
  // The first of the checked values is written, the unchecked value otherwise.
  Controls setup;
  auto* box = setup.bound<ui::DBCheckBox>("active");
  box->ValueChecked = "Y;S";
  box->ValueUnchecked = "N";
  setup.table.Edit();
  ASSERT_TRUE(box->acceptBrowserValue("checked", false));
  EXPECT_EQ(setup.table.FieldByName("active").AsString(), "N");
  ASSERT_TRUE(box->acceptBrowserValue("checked", true));
  EXPECT_EQ(setup.table.FieldByName("active").AsString(), "Y");

  // A Boolean field needs no texts.
  data::MemTable flags;
  flags.AddFieldDef(data::FieldDef{"on", FieldType::ftBoolean});
  flags.CreateDataSet();
  flags.Append();
  data::DataSource flagSource;
  flagSource.SetDataSet(&flags);
  ui::DBCheckBox flag(nullptr);
  flag.SetDataSource(&flagSource);
  flag.DataField = "on";
  EXPECT_FALSE(flag.fieldChecked());
  ASSERT_TRUE(flag.acceptBrowserValue("checked", true));
  EXPECT_TRUE(flags.FieldByName("on").AsBoolean());
}

TEST(UiFieldText, NumbersAreWrittenByTheirDisplayFormat) {
  struct Case {
    data::Value value;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {1234.5, "#,##0.00", "1,234.50"},
      {data::Decimal(123456789, 2), "#,##0.00", "1,234,567.89"},
      {std::int64_t{1234567}, "#,##0", "1,234,567"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {-3.0, "0.00;(0.00)", "(3.00)"},
      {0.0, "0.00;(0.00);'none'", "none"},
      {2.5, "0", "3"},  // half away from zero
      {-2.5, "0", "-3"},
      {2.5, "0.##", "2.5"},
      {2.0, "0.0#", "2.0"},
      {0.5, "#.##", ".5"},
      {7.0, "000", "007"},
      {1234.5, "R$ #,##0.00", "R$ 1,234.50"},
      {12.0, "0.00 'kg'", "12.00 kg"},
      {-0.001, "0.00", "0.00"},  // rounded to nothing: no sign
      {data::Value{}, "#,##0.00", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::formatNumber(c.value, c.format), c.text)
        << c.format << " " << data::ValueToString(c.value);

  ui::setNumberSeparators(',', '.');
  EXPECT_EQ(ui::formatNumber(1234.5, "#,##0.00"), "1.234,50");
  ui::setNumberSeparators('.', ',');
}

// The session's number format in both writings (Brazil's ".0,0##", the
// United States' ",0.00##") and a summary's " 0,0.00": an amount always
// shows its units, so zero and values below one are never ",00" or "00,50".
TEST(UiFieldText, GroupedFormatsWriteTheUnitsOfSmallAmounts) {
  struct Case {
    data::Value value;
    const char* brazil;   // ".0,0##" with "," for decimals
    const char* us;       // ",0.00##" with "." for decimals
    const char* summary;  // " 0,0.00" with "." for decimals
  };
  const Case cases[] = {
      {0.0, "0,00", "0.00", " 0.00"},
      {data::Decimal(0, 2), "0,00", "0.00", " 0.00"},
      {std::int64_t{0}, "0,00", "0.00", " 0.00"},
      {0.5, "0,50", "0.50", " 0.50"},
      {0.004, "0,004", "0.004", " 0.00"},
      {-0.5, "-0,50", "-0.50", " -0.50"},
      {-0.00001, "0,00", "0.00", " 0.00"},  // rounded to nothing: no sign
      {5.0, "5,00", "5.00", " 5.00"},
      {-1234.5, "-1.234,50", "-1,234.50", " -1,234.50"},
      {1234567.891, "1.234.567,891", "1,234,567.891", " 1,234,567.89"},
  };
  for (const Case& c : cases) {
    const std::string value = data::ValueToString(c.value);
    ui::setNumberSeparators(',', '.');
    EXPECT_EQ(ui::formatNumber(c.value, ".0,0##"), c.brazil) << value;
    ui::setNumberSeparators('.', ',');
    EXPECT_EQ(ui::formatNumber(c.value, ",0.00##"), c.us) << value;
    EXPECT_EQ(ui::formatNumber(c.value, " 0,0.00"), c.summary) << value;
  }
  // Zeros after the last grouping mark still pad.
  EXPECT_EQ(ui::formatNumber(7.0, "#,000"), "007");
  EXPECT_EQ(ui::formatNumber(0.0, "0,0"), "0");
}

// What a typed number stores: a text in the session's writing is read as
// written ("10,50" in Brazil is ten and a half, never 1050), and one in the
// other writing is refused, never guessed at ("1,5" in English is no 15).
TEST(UiFieldText, TypedNumbersReadInTheSessionsWritingOnly) {
  ui::ServerModule module;
  ui::SessionManager manager(module, 1);
  ui::Session brazil(manager, base::randomHex(16), base::randomHex(16));
  brazil.decimalSeparator = ',';
  brazil.thousandSeparator = '.';
  ui::Session english(manager, base::randomHex(16), base::randomHex(16));
  english.decimalSeparator = '.';
  english.thousandSeparator = ',';
  struct Case {
    const char* typed;
    ui::Session* session;
    std::optional<double> stored;  // none: refused
  };
  const Case cases[] = {
      {"10,50", &brazil, 10.5},
      {"1.234,50", &brazil, 1234.5},
      {"1.234.567,5", &brazil, 1234567.5},
      {"-1234,56", &brazil, -1234.56},
      {"1.234", &brazil, 1234},
      {",5", &brazil, 0.5},
      {"12.5", &brazil, std::nullopt},
      {"1,234.50", &brazil, std::nullopt},
      {"1.234,5,6", &brazil, std::nullopt},
      {"1,5", &english, std::nullopt},
      {"1,234", &english, 1234},
      {"1,234.50", &english, 1234.5},
      {"-1234.56", &english, -1234.56},
      {" 7 ", &english, 7},
      {"1.5", &english, 1.5},
      {"1234,56", &english, std::nullopt},
      {"1,23,4", &english, std::nullopt},
      {"12a", &english, std::nullopt},
      {"-", &english, std::nullopt},
      {"1.234,50", nullptr, std::nullopt},  // outside a session: the process's writing
      {"1,234.5", nullptr, 1234.5},
  };
  for (const Case& c : cases) {
    std::optional<ui::CurrentSessionScope> scope;
    if (c.session) scope.emplace(c.session);
    data::MemTable t;
    t.AddFieldDef(data::FieldDef{"price", FieldType::ftFloat});
    t.CreateDataSet();
    t.Append();
    t.FieldByName("price").SetAsFloat(99);
    const bool taken = ui::setFieldFromText(t.FieldByName("price"), c.typed);
    EXPECT_EQ(taken, c.stored.has_value()) << c.typed;
    EXPECT_DOUBLE_EQ(t.FieldByName("price").AsFloat(), c.stored.value_or(99)) << c.typed;
  }
}

// What the field does with a typed text, in either writing: the number it
// stores, or why it refuses the text. A grouping mark may only stand between
// digits (".500" in Brazil and ",500" in English are no 500), and a number
// the field cannot hold is refused, never stored as something else or none.
TEST(UiFieldText, TypedTextsAFieldCannotTakeAreRefusedWithTheReason) {
  ui::ServerModule module;
  ui::SessionManager manager(module, 1);
  ui::Session brazil(manager, base::randomHex(16), base::randomHex(16));
  brazil.decimalSeparator = ',';
  brazil.thousandSeparator = '.';
  ui::Session english(manager, base::randomHex(16), base::randomHex(16));
  english.decimalSeparator = '.';
  english.thousandSeparator = ',';
  using R = ui::TextRefusal;
  const data::FieldDef price{"price", FieldType::ftBCD, 0, 15, 2};   // NUMERIC(15,2)
  const data::FieldDef quantity{"qty", FieldType::ftBCD, 0, 15, 4};  // NUMERIC(15,4)
  const data::FieldDef count{"count", FieldType::ftInteger};
  struct Case {
    const char* typed;
    ui::Session* session;
    const data::FieldDef* field;
    std::variant<const char*, R> outcome;  // the stored value's text, or the refusal
  };
  const Case cases[] = {
      {"1.234,56", &brazil, &price, "1234.56"},
      {"1234,5", &brazil, &quantity, "1234.5"},
      {"0,500", &brazil, &price, "0.5"},
      {",5", &brazil, &price, "0.5"},
      {".500", &brazil, &price, R::NotANumber},
      {".500", &brazil, &quantity, R::NotANumber},
      {".500,5", &brazil, &price, R::NotANumber},
      {"-.500", &brazil, &price, R::NotANumber},
      {"12abc", &brazil, &price, R::NotANumber},
      {"12abc", &brazil, &quantity, R::NotANumber},
      {"1.5", &brazil, &quantity, R::NotANumber},
      {"5001.25", &brazil, &quantity, R::NotANumber},
      {"1e308", &brazil, &price, R::NotANumber},
      {"1,5", &brazil, &count, R::NotANumber},
      {"1234567890123456789012345", &brazil, &price, R::TooLarge},
      {"1234567890123,99", &brazil, &price, "1234567890123.99"},  // 13 whole digits fit
      {"12345678901234", &brazil, &price, R::TooLarge},
      {"99999999999", &brazil, &count, R::TooLarge},
      {"1,234.56", &english, &price, "1234.56"},
      {"0.5", &english, &quantity, "0.5"},
      {",500", &english, &price, R::NotANumber},
      {",500", &english, &quantity, R::NotANumber},
      {"12abc", &english, &quantity, R::NotANumber},
      {"1,5", &english, &quantity, R::NotANumber},
      {"1e308", &english, &price, R::NotANumber},
      {"1234567890123456789012345", &english, &price, R::TooLarge},
      {"00012345678901234.5", &english, &price, R::TooLarge},
      {"0001234567890123.5", &english, &price, "1234567890123.5"},
  };
  for (const Case& c : cases) {
    ui::CurrentSessionScope scope(c.session);
    data::MemTable t;
    t.AddFieldDef(*c.field);
    t.CreateDataSet();
    t.Append();
    data::Field& field = t.Fields(0);
    field.SetAsInteger(99);
    const R why = ui::writeFieldText(field, c.typed);
    const std::string what = std::string(c.typed) + " as " + c.field->name + " in " +
                             (c.session == &brazil ? "pt_BR" : "en_US");
    if (const auto* stored = std::get_if<const char*>(&c.outcome)) {
      EXPECT_EQ(why, R::None) << what;
      EXPECT_EQ(field.AsBCD().Rescaled(std::max(c.field->scale, 0)), *data::Decimal::Parse(*stored))
          << what;
    } else {
      EXPECT_EQ(why, std::get<R>(c.outcome)) << what;
      EXPECT_EQ(field.AsInteger(), 99) << what << ": the field keeps its value";
    }
  }
}

// The edit shows a number in the session's writing, so what it shows reads
// back as the same number.
TEST(UiFieldText, EditTextRoundTripsInTheSessionsWriting) {
  ui::ServerModule module;
  ui::SessionManager manager(module, 1);
  ui::Session brazil(manager, base::randomHex(16), base::randomHex(16));
  brazil.decimalSeparator = ',';
  brazil.thousandSeparator = '.';
  ui::CurrentSessionScope scope(&brazil);
  data::MemTable t;
  t.AddFieldDef(data::FieldDef{"price", FieldType::ftFloat});
  t.CreateDataSet();
  t.Append();
  t.FieldByName("price").SetAsFloat(-1234.56);
  const std::string shown = ui::fieldEditText(t.FieldByName("price"));
  EXPECT_EQ(shown, "-1234,56");
  ASSERT_TRUE(ui::setFieldFromText(t.FieldByName("price"), shown));
  EXPECT_DOUBLE_EQ(t.FieldByName("price").AsFloat(), -1234.56);
}

}  // namespace
