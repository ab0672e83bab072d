// The further controls without a browser: date arithmetic and date texts,
// spin limits, the string grid's frozen updates, which page of a page control
// shows, tree nodes and the browser events these controls handle themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TreeMenu.h"
#include "tests/unit/ControlProbes.h"

namespace {

using ui::DateTimeParts;

// Runs the control's describe into a fresh PropWriter and returns every key and value it wrote, in
// order, so a test can compare whole snapshots of what the browser would receive.
std::vector<std::pair<std::string, std::string>> describedAll(const ui::Control& control) {
  ui::PropWriter writer;
  control.describe(writer);
  return writer.entries();
}

// ---- dates ----

TEST(UiDates, DayCountsRoundTrip) {
  // Each case pairs the parts with their day count: whole days from day 0, plus the time as a
  // fraction of 86400 seconds.
  struct Case {
    DateTimeParts parts;
    double value;
  };
  // Worked example: six hours is 6/24 of a day, so that entry is 36526 + 0.25. For day -1 the
  // quarter day moves the value away from zero, giving -1 - 0.25 = -1.25.
  const Case cases[] = {
      {{1899, 12, 30}, 0},
      {{1899, 12, 31}, 1},
      {{1900, 1, 1}, 2},
      {{2000, 1, 1}, 36526},
      {{2000, 1, 1, 12}, 36526.5},
      {{2000, 1, 1, 6}, 36526.25},
      {{2024, 2, 29, 18, 30, 15}, 45351 + (18 * 3600 + 30 * 60 + 15) / 86400.0},
      {{1899, 12, 29, 6}, -1.25},  // before day 0 the time still adds
      {{1899, 12, 30, 23, 59, 59, 999}, 86399999 / 86400000.0},
      {{1, 1, 1}, -693593},
      {{9999, 12, 31}, 2958465},
  };
  for (const auto& c : cases) {
    const auto& p = c.parts;
    // The label for failure messages shows only the date and the hours and minutes, not seconds or
    // milliseconds.
    std::string what = std::to_string(p.year) + "-" + std::to_string(p.month) + "-" +
                       std::to_string(p.day) + " " + std::to_string(p.hour) + ":" +
                       std::to_string(p.minute);
    // Encoding must succeed and land within 1e-9 of the table's value.
    std::optional<double> encoded = ui::encodeDateTime(p);
    ASSERT_TRUE(encoded) << what;
    EXPECT_NEAR(*encoded, c.value, 1e-9) << what;
    // The table's value is decoded, not the encoded one, so both directions are checked against
    // the same expected numbers.
    EXPECT_EQ(ui::decodeDateTime(c.value), p) << what;
  }
}

// Decoding rounds the time to whole milliseconds. 36526.9999999999 lies within a millisecond of
// 36527, so it becomes midnight of day 36527.
TEST(UiDates, DecodingRoundsToTheMillisecond) {
  // Just short of midnight rounds into the next day.
  EXPECT_EQ(ui::decodeDateTime(36526.9999999999), (DateTimeParts{2000, 1, 2}));
  // For a negative value the time is the part beyond the whole day. -1.9999999999 is day -1 with
  // almost a whole day of time, and rounding carries it to day 0 at midnight.
  EXPECT_EQ(ui::decodeDateTime(-1.9999999999), (DateTimeParts{1899, 12, 30}));
  // 0.4 ms past noon rounds down, leaving the millisecond field at 0.
  EXPECT_EQ(ui::decodeDateTime(36526.5 + 0.4 / 86400000.0), (DateTimeParts{2000, 1, 1, 12}));
}

TEST(UiDates, ImpossibleDatesAndTimesDoNotEncode) {
  // Each entry breaks one range: a day past its month's length, the 29th of February in a common
  // year or in a century year not divisible by 400, month 0 or 13, day 0, year 0 or 10000, hour
  // 24, minute or second 60, millisecond 1000, or a negative hour.
  const DateTimeParts cases[] = {
      {2024, 2, 30},
      {2023, 2, 29},
      {1900, 2, 29},
      {2024, 4, 31},
      {2024, 13, 1},
      {2024, 0, 1},
      {2024, 1, 0},
      {0, 1, 1},
      {10000, 1, 1},
      {2024, 1, 1, 24},
      {2024, 1, 1, 12, 60},
      {2024, 1, 1, 12, 0, 60},
      {2024, 1, 1, 12, 0, 0, 1000},
      {2024, 1, 1, -1},
  };
  for (const auto& p : cases)
    EXPECT_FALSE(ui::encodeDateTime(p))
        << p.year << "-" << p.month << "-" << p.day << " " << p.hour << ":" << p.minute << ":"
        << p.second << "." << p.millisecond;
  // 2000 is divisible by 400, so its 29th of February is accepted, while 2100 at 93 is not.
  EXPECT_TRUE(ui::encodeDateTime({2000, 2, 29}));
  EXPECT_TRUE(ui::isValidDate(2024, 2, 29));
  EXPECT_FALSE(ui::isValidDate(2100, 2, 29));
}

TEST(UiDates, TextsParseAndFormatByFormat) {
  struct Case {
    const char* format;
    const char* text;
    std::optional<DateTimeParts> parts;  // null: refused
    const char* written;                 // the parts formatted again; null: the text itself
  };
  // The table shows the parser's rules. One-digit fields are accepted and written back
  // zero-padded. Surrounding spaces are trimmed. Separators and field widths must match, and
  // trailing text is refused. With yy, 24 reads as 2024 and 87 as 1987. A time-only format yields
  // day 0 as its date. m means month or minutes depending on its neighbours, and n means minutes.
  const Case cases[] = {
      {"dd/MM/yyyy", "15/03/2024", DateTimeParts{2024, 3, 15}, nullptr},
      {"dd/MM/yyyy", "5/3/2024", DateTimeParts{2024, 3, 5}, "05/03/2024"},
      {"dd/MM/yyyy", " 15/03/2024 ", DateTimeParts{2024, 3, 15}, "15/03/2024"},
      {"dd/MM/yyyy", "29/02/2024", DateTimeParts{2024, 2, 29}, nullptr},
      {"dd/MM/yyyy", "31/02/2024", std::nullopt, nullptr},
      {"dd/MM/yyyy", "29/02/2023", std::nullopt, nullptr},
      {"dd/MM/yyyy", "00/01/2024", std::nullopt, nullptr},
      {"dd/MM/yyyy", "15-03-2024", std::nullopt, nullptr},
      {"dd/MM/yyyy", "15/03/24", std::nullopt, nullptr},
      {"dd/MM/yyyy", "15/03/2024 10:00", std::nullopt, nullptr},
      {"dd/MM/yyyy", "150/3/2024", std::nullopt, nullptr},
      {"dd/MM/yyyy", "aa/03/2024", std::nullopt, nullptr},
      {"dd/MM/yyyy", "", std::nullopt, nullptr},
      {"MM/dd/yyyy", "03/15/2024", DateTimeParts{2024, 3, 15}, nullptr},
      {"MM/dd/yyyy", "15/03/2024", std::nullopt, nullptr},
      {"dd/mm/yyyy", "15/03/2024", DateTimeParts{2024, 3, 15},
       nullptr},  // m between days and years: month
      {"d.M.yyyy", "5.3.2024", DateTimeParts{2024, 3, 5}, nullptr},
      {"dd/MM/yy", "15/03/24", DateTimeParts{2024, 3, 15}, nullptr},
      {"dd/MM/yy", "15/03/87", DateTimeParts{1987, 3, 15}, nullptr},
      {"yyyy-MM-dd HH:mm:ss", "2024-03-15 13:45:30", DateTimeParts{2024, 3, 15, 13, 45, 30},
       nullptr},
      {"yyyy-MM-dd HH:mm", "2024-03-15 24:00", std::nullopt, nullptr},
      {"HH:mm", "13:45", DateTimeParts{1899, 12, 30, 13, 45}, nullptr},
      {"HH:mm", "9:05", DateTimeParts{1899, 12, 30, 9, 5}, "09:05"},
      {"HH:mm", "12:60", std::nullopt, nullptr},
      {"hh:nn", "09:05", DateTimeParts{1899, 12, 30, 9, 5}, nullptr},  // minutes as n
      {"mm:ss", "07:09", DateTimeParts{1899, 12, 30, 0, 7, 9},
       nullptr},  // m before seconds: minutes
  };
  for (const auto& c : cases) {
    std::string what = std::string(c.format) + " '" + c.text + "'";
    std::optional<double> value = ui::parseDateTime(c.text, c.format);
    // Stops the case when acceptance differs, so a refused text is never decoded.
    ASSERT_EQ(value.has_value(), c.parts.has_value()) << what;
    if (!value) continue;
    EXPECT_EQ(ui::decodeDateTime(*value), *c.parts) << what;
    // Formatting the parsed value again must give the normalised text, or the input itself when no
    // written form is listed.
    EXPECT_EQ(ui::formatDateTime(*value, c.format), c.written ? c.written : c.text) << what;
  }
}

TEST(UiDates, PickerTakesOnlyTextsThatParseAndKeepsTheOtherHalf) {
  ui::DateTimePicker picker(nullptr);
  EXPECT_EQ(picker.DateFormat, "dd/MM/yyyy");  // no session: the platform's default
  // The start value carries both a date and a time, so the tests below can see which half a
  // browser value replaces.
  double start = *ui::encodeDateTime({2024, 1, 10, 8, 30});
  picker.DateTime = start;
  // The date kind describes only the date half, using DateFormat.
  EXPECT_EQ(described(picker, "dateTime"), "\"10/01/2024\"");

  // An impossible date, a text in another format and an unknown property name are all refused, and
  // none of them changes DateTime (checked at 154).
  EXPECT_FALSE(picker.acceptBrowserValue("dateTime", std::string("31/02/2024")));
  EXPECT_FALSE(picker.acceptBrowserValue("dateTime", std::string("2024-03-15")));
  EXPECT_FALSE(picker.acceptBrowserValue("text", std::string("15/03/2024")));
  EXPECT_EQ(picker.DateTime, start);

  // An accepted date text replaces only the date, and the 08:30 time is kept.
  ASSERT_TRUE(picker.acceptBrowserValue("dateTime", std::string("15/03/2024")));
  EXPECT_EQ(ui::decodeDateTime(picker.DateTime), (DateTimeParts{2024, 3, 15, 8, 30}));

  // With the time kind the description and parsing use HH:mm, and an accepted time keeps the date
  // set at 156.
  picker.Kind = "tUniTime";
  EXPECT_EQ(described(picker, "dateTime"), "\"08:30\"");
  ASSERT_TRUE(picker.acceptBrowserValue("dateTime", std::string("17:05")));
  EXPECT_EQ(ui::decodeDateTime(picker.DateTime), (DateTimeParts{2024, 3, 15, 17, 5}));

  // The combined kind joins the date and time formats with a space, and parsing its text sets both
  // halves.
  picker.Kind = "tUniDateTime";
  EXPECT_EQ(described(picker, "format"), "\"dd/MM/yyyy HH:mm\"");
  ASSERT_TRUE(picker.acceptBrowserValue("dateTime", std::string("01/12/2023 06:00")));
  EXPECT_EQ(ui::decodeDateTime(picker.DateTime), (DateTimeParts{2023, 12, 1, 6}));

  // ReadOnly refuses even a text that parses.
  picker.ReadOnly = true;
  EXPECT_FALSE(picker.acceptBrowserValue("dateTime", std::string("02/12/2023 06:00")));
}

// ---- spin edit ----

TEST(UiSpinEdit, BrowserValuesAreClampedToTheLimits) {
  // Each case gives the limits, a browser value as an integer, string or double, whether it is
  // taken, and the resulting Value after starting from 5.
  struct Case {
    int min, max;
    ui::PropValue typed;
    bool taken;
    int value;
  };
  // Worked cases: with limits 1..100, 150 becomes 100 and -7 becomes 1. "77" is read as a number,
  // while "many" is refused and 5 stays. With equal or reversed limits nothing is clamped, yet
  // 1000000000000 still becomes 2147483647, the largest int. 42.9 is cut to 42. A double outside
  // the range of long long, or NaN, is refused.
  const Case cases[] = {
      {1, 100, 150LL, true, 100},
      {1, 100, 0LL, true, 1},
      {1, 100, -7LL, true, 1},
      {1, 100, 42LL, true, 42},
      {1, 100, 1000000000000LL, true, 100},
      {1, 100, std::string("77"), true, 77},
      {1, 100, std::string("many"), false, 5},
      {0, 0, -5LL, true, -5},  // equal limits: none
      {0, 0, 1000000000000LL, true, 2147483647},
      {10, 3, 99LL, true, 99},  // limits the wrong way round: none
      {1, 100, 42.9, true, 42},
      // Numbers no whole number holds are refused like any other bad value.
      {1, 100, 1e308, false, 5},
      {1, 100, -1e308, false, 5},
      {1, 100, 9223372036854775808.0, false, 5},
      {1, 100, std::nan(""), false, 5},
  };
  for (const auto& c : cases) {
    // A fresh control for each case. Value is set after the limits, so a refused case shows the 5
    // unchanged.
    ui::SpinEdit spin(nullptr);
    spin.MinValue = c.min;
    spin.MaxValue = c.max;
    spin.Value = 5;
    EXPECT_EQ(spin.acceptBrowserValue("value", c.typed), c.taken) << c.min << ".." << c.max;
    EXPECT_EQ(spin.Value, c.value) << c.min << ".." << c.max;
  }
  ui::SpinEdit readOnly(nullptr);
  readOnly.ReadOnly = true;
  EXPECT_FALSE(readOnly.acceptBrowserValue("value", 3LL));
  // The refused value leaves the default of 0.
  EXPECT_EQ(readOnly.Value, 0);
}

// ---- string grid ----

TEST(UiStringGrid, BeginUpdateFreezesWhatTheBrowserGetsUntilEndUpdate) {
  ui::StringGrid grid(nullptr);
  grid.ColCount = 2;
  grid.RowCount = 2;
  // Cells takes the column first: Cells(1, 1) appears in the second entry of the second row of the
  // JSON below.
  grid.Cells(0, 0) = "Code";
  grid.Cells(1, 1) = "Ana";
  // Snapshot to compare against while updates are frozen.
  auto before = describedAll(grid);
  EXPECT_EQ(described(grid, "cells"), R"([["Code",""],["","Ana"]])");

  // BeginUpdate calls nest. Changes to row count, cells, column widths and visibility made after
  // them do not reach describe until every call has been matched.
  grid.BeginUpdate();
  grid.BeginUpdate();  // nested
  grid.RowCount = 3;
  grid.Cells(1, 2) = "Bruno";
  grid.Cells(1, 1) = "<b>Ana</b>";
  grid.ColWidths(0) = 30;
  grid.Visible = false;
  EXPECT_EQ(describedAll(grid), before);
  grid.EndUpdate();
  EXPECT_EQ(describedAll(grid), before) << "still inside the outer update";
  grid.EndUpdate();
  EXPECT_EQ(described(grid, "cells"),
            R"([["Code",""],["","\u003cb\u003eAna\u003c/b\u003e"],["","Bruno"]])");
  EXPECT_EQ(described(grid, "colWidths"), "[30,64]");
  EXPECT_EQ(described(grid, "visible"), "false");
  grid.EndUpdate();  // one too many changes nothing
  EXPECT_FALSE(grid.updating());
}

TEST(UiStringGrid, CellsAndSelectionStayInsideTheGrid) {
  ui::StringGrid grid(nullptr);
  grid.ColCount = 3;
  grid.RowCount = 4;
  // Cells throws out_of_range for a column at or past ColCount, a row at or past RowCount, or a
  // negative index.
  EXPECT_THROW(grid.Cells(3, 0), std::out_of_range);
  EXPECT_THROW(grid.Cells(0, 4), std::out_of_range);
  EXPECT_THROW(grid.Cells(-1, 0), std::out_of_range);
  // The const overload returns an empty string for an in-range cell that was never set.
  EXPECT_EQ(std::as_const(grid).Cells(2, 3), "");
  struct Case {
    const char* prop;
    long long value;
    bool taken;
  };
  // Row 3 and column 2 are the last valid indices of this grid and are taken. Row 0 and row 4,
  // column 3 and column -1 are refused, and "cells" is not a property the browser may set.
  const Case cases[] = {{"row", 3, true},  {"row", 0, false},  {"row", 4, false},  {"col", 2, true},
                        {"col", 3, false}, {"col", -1, false}, {"cells", 1, false}};
  for (const auto& c : cases)
    EXPECT_EQ(grid.acceptBrowserValue(c.prop, c.value), c.taken) << c.prop << "=" << c.value;
  // Only the taken values remain: the last accepted row and column.
  EXPECT_EQ(grid.Row, 3);
  EXPECT_EQ(grid.Col, 2);

  // The handler runs only for the cell the values made current.
  int ran = 0;
  grid.event("OnSelectCell") = [&](ui::Component&, ui::EventArgs&) { ++ran; };
  // The stale event names cell (1,1), not the current Row and Col. It is still reported as
  // handled, but it runs no handler.
  auto stale = ownEvent("cellselect", {{"col", "1"}, {"row", "1"}});
  auto current = ownEvent("cellselect", {{"col", "2"}, {"row", "3"}});
  EXPECT_TRUE(grid.handleOwnEvent(stale));
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(grid.handleOwnEvent(current));
  EXPECT_EQ(ran, 1);
}

// ---- page control ----

class UiPageControl : public ::testing::Test {
 protected:
  ui::Panel owner{nullptr};  // owns the pages, so Free() can free them
  // The control created here is the one every helper and test below uses.
  ui::PageControl* pc = ui::make<ui::PageControl>(&owner);
  // Creates a page owned by the panel and attaches it to the control. Pages take their indices in
  // the order they are attached.
  ui::TabSheet* addPage(const char* name) {
    auto* page = ui::make<ui::TabSheet>(&owner);
    page->Name = name;
    page->setPageControl(pc);
    return page;
  }
  // Lists the names of the visible pages in page order.
  std::vector<std::string> shownPages() {
    (void)describedAll(*pc);  // drawing settles which page shows
    std::vector<std::string> out;
    for (int i = 0; i < pc->PageCount(); ++i)
      if (pc->Pages(i)->Visible) out.push_back(pc->Pages(i)->Name);
    return out;
  }
};

TEST_F(UiPageControl, OnePageShowsAndOnlyPagesWithTheirTabsCanBeActive) {
  auto* a = addPage("a");
  auto* b = addPage("b");
  auto* c = addPage("c");
  EXPECT_EQ(pc->PageCount(), 3);
  // The first page attached becomes active without being chosen.
  EXPECT_EQ(pc->ActivePage(), a);
  EXPECT_EQ(shownPages(), std::vector<std::string>{"a"});
  pc->setActivePageIndex(2);
  EXPECT_EQ(pc->ActivePage(), c);
  EXPECT_EQ(shownPages(), std::vector<std::string>{"c"});
  EXPECT_EQ(b->PageIndex(), 1);

  // With its tab hidden, b is ignored by setActivePage, so c stays active.
  b->TabVisible = false;
  pc->setActivePage(b);
  EXPECT_EQ(pc->ActivePage(), c) << "a page without its tab cannot be activated";
  c->TabVisible = false;  // the active page loses its tab: its neighbour shows
  // With b's tab also hidden, a is the only page left with a tab.
  EXPECT_EQ(pc->ActivePage(), a);
  EXPECT_EQ(shownPages(), std::vector<std::string>{"a"});

  ui::Label stranger(nullptr);
  // A sheet that was never attached to this control is ignored.
  ui::TabSheet elsewhere(nullptr);
  pc->setActivePage(&elsewhere);
  EXPECT_EQ(pc->ActivePage(), a);
  // With three pages, index 3 is out of range.
  EXPECT_THROW(pc->Pages(3), std::out_of_range);
}

TEST_F(UiPageControl, TheBrowserMayOnlyChooseAUsableTab) {
  auto* a = addPage("a");
  auto* b = addPage("b");
  b->Enabled = false;
  // Without a session every id is 0, which names no page.
  EXPECT_FALSE(pc->acceptBrowserValue("activePage", static_cast<long long>(b->id())));
  // 99 is no page's id, and "tabs" is not a property the browser may set.
  EXPECT_FALSE(pc->acceptBrowserValue("activePage", 99LL));
  EXPECT_FALSE(pc->acceptBrowserValue("tabs", 1LL));
  EXPECT_EQ(pc->ActivePage(), a);
}

TEST_F(UiPageControl, ClosingFollowsTheActionTheHandlerChose) {
  auto* a = addPage("a");
  auto* b = addPage("b");
  auto* c = addPage("c");
  auto* label = ui::make<ui::Label>(&owner);  // on page b, owned elsewhere
  // Parenting the label to b makes it part of what freeing b takes.
  label->setParent(b);
  std::string action;
  int closes = 0;
  // One handler serves all three pages. It checks the default action it is handed and replaces it
  // with the action the test chose, which the page then follows.
  for (ui::TabSheet* page : {a, b, c})
    page->event("OnClose") = [&](ui::Component&, ui::EventArgs& args) {
      ++closes;
      for (auto& [k, v] : args.params)
        if (k == "action") {
          EXPECT_EQ(v, "caFree");  // the default the handler sees
          v = action;
        }
    };
  pc->setActivePage(b);

  // caNone leaves the page, its tab and the selection as they were.
  action = "caNone";
  b->Close();
  EXPECT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(pc->ActivePage(), b);

  // caHide hides the tab and moves the selection to the next tab.
  action = "caHide";
  b->Close();
  EXPECT_EQ(pc->PageCount(), 3);
  EXPECT_FALSE(b->TabVisible);
  EXPECT_EQ(pc->ActivePage(), c) << "the next tab takes over";
  // Restores b's tab so it can be chosen again for the caFree step.
  b->TabVisible = true;

  pc->setActivePage(b);
  action = "caFree";
  // caFree removes b from the control and frees it along with the label, so the panel's count
  // drops by two.
  int before = owner.ComponentCount();
  b->Close();
  EXPECT_EQ(closes, 3);
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(owner.ComponentCount(), before - 2) << "the page and the label on it are freed";
  EXPECT_EQ(pc->ActivePage(), c);
  EXPECT_EQ(shownPages(), std::vector<std::string>{"c"});

  c->Free();  // the last page goes: the one before it shows
  EXPECT_EQ(pc->ActivePage(), a);
  EXPECT_EQ(shownPages(), std::vector<std::string>{"a"});
}

TEST_F(UiPageControl, ADefinitionNamesItsActivePageBeforeThePagesExist) {
  // The name is stored while no page exists. The page added later under that name becomes active,
  // and both the name and the index can be read back.
  ASSERT_TRUE(pc->setProperty("ActivePage", std::string("tabSecond")));
  addPage("tabFirst");
  auto* second = addPage("tabSecond");
  EXPECT_EQ(pc->ActivePage(), second);
  EXPECT_EQ(shownPages(), std::vector<std::string>{"tabSecond"});
  EXPECT_EQ(std::get<std::string>(pc->getProperty("ActivePage")), "tabSecond");
  EXPECT_EQ(std::get<long long>(pc->getProperty("ActivePageIndex")), 1);
}

// ---- tree menu ----

TEST(UiTreeMenu, NodesKeepTheirIdsAndCountInDisplayOrder) {
  ui::TreeMenu tree(nullptr);
  auto& items = tree.Items;
  // A nullptr parent adds a root node.
  ui::TreeNode* records = items.Add(nullptr, "Records");
  ui::TreeNode* tools = items.Add(nullptr, "Tools");
  ui::TreeNode* clients = items.Add(records, "Clients");
  items.Add(tools, "Settings");
  items.Add(clients, "Revisions");
  std::vector<std::string> order;
  // Indexing follows display order: each node comes right after its parent and its earlier
  // children. Settings was added before Revisions but is listed last.
  for (int i = 0; i < items.Count(); ++i) order.push_back(items[i]->Text);
  EXPECT_EQ(order,
            (std::vector<std::string>{"Records", "Clients", "Revisions", "Tools", "Settings"}));
  // Ids follow the order in which nodes were added, starting at 1, so Clients, the third node
  // added, gets id 3.
  EXPECT_EQ(clients->id(), 3);
  EXPECT_EQ(items.FindById(3), clients);
  EXPECT_EQ(clients->Parent(), records);
  // items[2] is Revisions. Roots are level 0, so Revisions is at level 2.
  EXPECT_EQ(items[2]->Level(), 2);
  // Five nodes occupy indices 0 to 4.
  EXPECT_THROW(items.Item(5), std::out_of_range);

  tree.Selected(clients);
  // Deleting Records removes its three-node subtree and leaves Tools and Settings. The selection,
  // which pointed into that subtree, is cleared.
  items.Delete(records);
  EXPECT_EQ(items.Count(), 2);
  EXPECT_EQ(tree.Selected(), nullptr) << "a deleted node is no longer selected";
  items.Clear();
  // Five ids were handed out before Clear, so the next node gets 6.
  ui::TreeNode* fresh = items.Add(nullptr, "Again");
  EXPECT_EQ(fresh->id(), 6) << "ids are never reused";
  EXPECT_EQ(items.FindById(1), nullptr);
}

TEST(UiTreeMenu, AClickActsOnlyOnAUsableNodeTheBrowserSelected) {
  ui::TreeMenu tree(nullptr);
  // SingleExpand makes expanding one node fold its expanded siblings.
  tree.SingleExpand = true;
  ui::TreeNode* records = tree.Items.Add(nullptr, "Records");
  ui::TreeNode* clients = tree.Items.Add(records, "Clients");
  ui::TreeNode* tools = tree.Items.Add(nullptr, "Tools");
  ui::TreeNode* settings = tree.Items.Add(tools, "Settings");
  ui::TreeNode* locked = tree.Items.Add(nullptr, "Locked");
  locked->Enabled = false;
  std::vector<std::string> clicked;
  tree.event("OnClick") = [&](ui::Component&, ui::EventArgs& args) {
    clicked.push_back(args.param("node"));
  };
  // Imitates the browser: the selected value is sent first, then the nodeclick event. The return
  // value reports whether the selection was taken. The event is always reported as handled, and
  // its handler runs only for a node whose selection was taken.
  auto clickNode = [&](const ui::TreeNode* node) {
    bool taken = tree.acceptBrowserValue("selected", static_cast<long long>(node->id()));
    auto args = ownEvent("nodeclick", {{"node", std::to_string(node->id())}});
    EXPECT_TRUE(tree.handleOwnEvent(args));
    return taken;
  };

  // Clicking a node that has children expands it.
  EXPECT_TRUE(clickNode(records));
  EXPECT_TRUE(records->Expanded);
  EXPECT_TRUE(clickNode(tools));
  EXPECT_TRUE(tools->Expanded);
  EXPECT_FALSE(records->Expanded) << "single expand folds the sibling";
  EXPECT_TRUE(clickNode(settings));
  // A disabled node's selection is refused, and its click is not recorded.
  EXPECT_FALSE(clickNode(locked));
  // Hiding Tools makes its child Settings unusable, even though Settings is still the selected
  // node.
  tools->Visible = false;
  EXPECT_FALSE(clickNode(settings)) << "a node under a hidden one, though still selected";
  EXPECT_TRUE(clickNode(clients)) << "under a folded node, but usable";
  // The recorded ids are those of Records, Tools, Settings and Clients. The refused clicks added
  // nothing.
  EXPECT_EQ(clicked, (std::vector<std::string>{"1", "3", "4", "2"}));
  EXPECT_EQ(tree.Selected(), clients);
  EXPECT_FALSE(records->Expanded) << "a leaf's click folds nothing";
}

// ---- timer ----

TEST(UiTimer, ARunOnceTimerStopsWhenItFiresUnlessItsHandlerStartsItAgain) {
  ui::Timer timer(nullptr);
  timer.RunOnce = true;
  // "armed" stays false while no OnTimer handler is assigned.
  EXPECT_EQ(described(timer, "armed"), "false") << "no handler waits";
  bool restart = false;
  int fired = 0;
  // The handler counts its runs and, when told to, re-enables the timer through the component it
  // receives.
  timer.event("OnTimer") = [&](ui::Component& t, ui::EventArgs&) {
    ++fired;
    if (restart) static_cast<ui::Timer&>(t).Enabled = true;
  };
  EXPECT_EQ(described(timer, "armed"), "true");
  auto args = ownEvent("timer", {});
  // A "timer" event runs the handler once. RunOnce then disables the timer, since the handler did
  // not restart it.
  EXPECT_TRUE(timer.handleOwnEvent(args));
  EXPECT_FALSE(timer.Enabled);
  EXPECT_EQ(described(timer, "armed"), "false");

  timer.Enabled = true;
  // Records the restart marker, so a change to it can be detected after the handler restarts the
  // timer.
  std::string restarts = described(timer, "restarts");
  restart = true;
  EXPECT_TRUE(timer.handleOwnEvent(args));
  EXPECT_TRUE(timer.Enabled);
  EXPECT_NE(described(timer, "restarts"), restarts) << "the browser must hear of the restart";
  EXPECT_EQ(fired, 2);

  auto other = ownEvent("click", {});
  // An event of another kind is not the timer's own, so handleOwnEvent reports false.
  EXPECT_FALSE(timer.handleOwnEvent(other));
}

}  // namespace
