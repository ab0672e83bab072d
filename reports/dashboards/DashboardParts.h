// What the four dashboards share: the chart queries of each database kind,
// charts that show their own failure in place of the chart, the users list
// with their photos, and the small run-time pieces (legend entries,
// progress bars, badges) the screens build their lists from.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Colors.h"

namespace data {
class DataSet;
class Query;
}  // namespace data

namespace ui {
class Component;
class Control;
class Label;
}  // namespace ui

namespace reports {

// The chart table and the column that keeps its rows in one order: a page
// of rows without an order could be any rows.
inline constexpr std::string_view kChartTable = "tb_graphs";

// Every row of the chart table, in order.
std::string ov_ChartRowsSql(std::string_view pTable);
// `pRows` rows after the first `pSkip`, in the dialect of the session's
// database kind ("FIREBIRD", "SQLSERVER", anything else).
std::string ov_ChartPageSql(std::string_view pKind, std::string_view pTable, int pRows, int pSkip);

// Points the session's chart query at `sql` and builds a chart over it. A
// failure (no connection, a bad query, missing columns) gives a note with
// the reason in place of the chart, so the rest of the screen still draws.
std::string ov_ChartOrFailure(data::Query& query, const std::string& sql,
                              const std::function<std::string(data::DataSet&)>& build);

// The note a chart shows in its place when it cannot be drawn.
std::string ov_ChartFailureHtml(std::string_view reason);

// Bars of the year's products ("Produtos", value1) and services
// ("Serviços", value2), in the dashboards' blue and orange.
std::string ov_ProductsServicesBars(data::DataSet& rows, std::string_view id);

// A money value as the session writes it ("R$ 15,00" in Portuguese, "US$
// 15.00" in English), and a number by a display format ("#,##0", "0.0")
// with the session's marks.
std::string ov_DashboardMoney(double pValue);
std::string ov_DashboardNumber(double pValue, std::string_view pFormat);

// The colour of legend row `row` (from 1) with the greens palette: the same
// colour the doughnut gives that row's slice.
std::string_view ov_LegendColour(int row);

// One user of the people lists.
struct DashboardUser {
  std::string name;
  std::string avatar;
};

// Every user, in code order, through the session's record reader (its rows
// stay in memTemp); nothing after a failure, which is shown as an alert.
std::optional<std::vector<DashboardUser>> ov_DashboardUsers();

// The user's photo from the user pictures folder, or our own picture when
// the user has none or the folder lacks it; `id` is its element's id.
std::string ov_DashboardPhotoHtml(std::string_view avatar, std::string_view id);

// Where a people list goes: its rows from block number `firstBlock` on in
// the list block, the closing spacer in the scroll box, and the card that
// grows to hold them.
struct PeopleList {
  int firstBlock;
  std::string_view list, scrollBox, card;
};
// One user's row as the screen fills it: blocks n (the person, with the
// photo already in), n + 1 and n + 2; a block is null when its creation
// failed.
struct PeopleRow {
  const DashboardUser& user;
  int row;  // from 1
  int n;
  ui::Control* person;
  ui::Control* middle;
  ui::Control* badge;
};
// Builds the list afresh: a row of three blocks per user, `fill` adding what
// the screen shows in them, then the spacer and the screen laid out.
void ov_PeopleList(ui::Component* screen, const PeopleList& where,
                   const std::vector<DashboardUser>& users,
                   const std::function<void(const PeopleRow&)>& fill);

// The entry of a five-entry (or any) list for row `row` (from 1); empty past
// its end.
std::string_view ov_ListEntry(const std::vector<std::string_view>& list, int row);

// The number the digits of a percentage give ("69%" gives 69).
int ov_PercentWidth(std::string_view percent);

// ---- the frames' life ----

// At creation: the layout pass, blocks left for readiness, and the screen
// made to follow the space the main screen gives it later; a screen with a
// people list names the card and the list block in it.
void ov_DashboardCreate(ui::Component* screen, std::string_view listCard = {},
                        std::string_view list = {});
// The screen's size, and its scroll boxes' widths, from the browser's screen
// beside the side menu: the browser sizes client-aligned boxes itself, but
// the block grid lays blocks out in the widths the server knows.
void ov_DashboardFit(ui::Component* screen);
// At readiness: the size, edit masks, then the blocks laid out.
void ov_DashboardReady(ui::Component* screen);
// After generated blocks: the layout pass again and the blocks laid out.
void ov_DashboardRelayout(ui::Component* screen);
// Makes card `card` tall enough for every generated block in its list block
// `list` (the list follows the card's height), then lays the screen out.
void ov_FitListCard(ui::Component* screen, ui::Control* card, ui::Control* list);

// The named component of the screen, of type T; a screen whose definition
// lacks it is a design fault, reported as such.
ui::Component* ov_FindPart(ui::Component* screen, std::string_view name);
template <class T>
T& ov_Part(ui::Component* screen, std::string_view name);

// ---- run-time pieces; each returns nothing when its creation failed (the
// creation routine has shown why) ----

// A block of a generated list row (number n, 48 high), white like the card
// that holds the list.
ui::Control* ov_RowBlock(ui::Component* screen, ui::Control* list, int n, int width,
                         std::string_view hint);

// A label whose caption is HTML.
ui::Label* ov_DashboardLabel(ui::Component* screen, ui::Control* parent, std::string_view stem,
                             int width, int height, int left, int top, std::string_view hint,
                             const std::string& captionHtml);

// A coloured, rounded square and its caption to its right: one legend row.
void ov_LegendEntry(ui::Component* screen, ui::Control* parent, const std::string& squareStem,
                    const std::string& captionStem, int left, int top, int captionWidth,
                    std::string_view colour, const std::string& captionHtml);

// A progress bar of block `block` (number n): a silver background 100 wide
// and a bar as wide as the percentage's digits, both 8 high at `top`.
void ov_ProgressBar(ui::Component* screen, ui::Control* block, int n, int top,
                    std::string_view percent, base::Color colour);

// A rounded badge of block `block` (number n) with a centred text.
struct BadgeLook {
  int width, top;
  std::string_view hint;
  base::Color colour, fontColour;
  int textWidth;
};
void ov_Badge(ui::Component* screen, ui::Control* block, int n, const BadgeLook& look,
              const std::string& text);

template <class T>
T& ov_Part(ui::Component* screen, std::string_view name) {
  T* found = dynamic_cast<T*>(ov_FindPart(screen, name));
  if (!found) throw std::logic_error("the dashboard has no " + std::string(name));
  return *found;
}

}  // namespace reports
