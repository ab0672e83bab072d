// Shared pieces of the dashboards.
#include "reports/dashboards/DashboardParts.h"

#include <algorithm>
#include <exception>

#include "core/CompanyScope.h"
#include "core/Constants.h"
#include "core/DatabaseFailure.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/Session.h"
#include "shell/MainFormScripts.h"
#include "toolkit/ChartScripts.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/RunTimeBlocks.h"

namespace reports {

namespace {

// What the main screen keeps around a screen in a tab: its top bar and pill
// bar above, the tab's own edges beside.
constexpr int kMainScreenBars = 98;
// Subtracted from the screen width together with the menu width.
constexpr int kTabPadding = 2;

// Rows keep the order they were stored in.
constexpr std::string_view kChartOrder = " order by codigo";

// Makes card `card` tall enough for the blocks its list block `list` holds
// (the list follows the card's height); true when it grew.
bool growCardForList(ui::Control* card, ui::Control* list) {
  // Either part missing means nothing grows.
  if (!card || !list) return false;
  int bottom = 0;
  for (ui::Control* child : list->Controls())
    if (child->Visible) bottom = std::max(bottom, child->Top + child->Height);
  // bottom is the lowest edge of a visible child inside the list. A list at Top 40 whose lowest
  // child ends at 300 needs a card of 348. The card only grows, never shrinks.
  const int wanted = list->Top + bottom + 8;
  if (wanted <= card->Height) return false;
  card->Height = wanted;
  return true;
}

}  // namespace

std::string ov_ChartRowsSql(std::string_view pTable) {
  return "select * from " + std::string(pTable) + std::string(kChartOrder);
}

// The dialect is picked by pKind. With 3 rows and 6 skipped, FIREBIRD gives "select FIRST 3 SKIP 6
// * from T order by codigo" and any other kind except SQLSERVER gives "... LIMIT 3 OFFSET 6". A
// skip of 0 drops SKIP or OFFSET, except that SQLSERVER keeps "offset 0 rows", which its FETCH
// clause needs.
std::string ov_ChartPageSql(std::string_view pKind, std::string_view pTable, int pRows, int pSkip) {
  const std::string table(pTable);
  const std::string rows = std::to_string(pRows);
  const std::string skip = std::to_string(pSkip);
  if (pKind == "FIREBIRD")
    return "select FIRST " + rows + (pSkip > 0 ? " SKIP " + skip : "") + " * from " + table +
           std::string(kChartOrder);
  if (pKind == "SQLSERVER")
    return "select * from " + table + std::string(kChartOrder) + " offset " + skip +
           " rows fetch next " + rows + " rows only";
  return "select * from " + table + std::string(kChartOrder) + " LIMIT " + rows +
         (pSkip > 0 ? " OFFSET " + skip : "");
}

std::string ov_ChartFailureHtml(std::string_view reason) {
  // The reason is escaped, so error text can't add markup to the page.
  return "<div class=\"ov-chart-failure alert alert-danger\" role=\"alert\">" +
         base::htmlEscape(reason) + "</div>";
}

// The query is closed and given its SQL before build receives it. With both modules present, a
// failed connection returns the failure box with the last error message, or a default text when
// that message is empty. With either module missing, the connection step is skipped.
std::string ov_ChartOrFailure(data::Query& query, const std::string& sql,
                              const std::function<std::string(data::DataSet&)>& build) {
  try {
    core::Tmm* m = core::mm();
    core::tdm_ov* dm = core::dm_ov();
    query.Close();
    query.SetSQL(sql);
    if (m && dm && !dm->ov_ConnectFireDAC(m->CONFIG_DATABASE_FIREDAC, m->SQLConn, false))
      return ov_ChartFailureHtml(m->varC_LastErrorMsg.empty() ? "No connection to the database"
                                                              : m->varC_LastErrorMsg);
    return build(query);
  } catch (const ui::EAbort&) {
    // An abort is passed on unchanged rather than turned into a failure box.
    throw;
  } catch (const std::exception& e) {
    // Any other exception closes the query and becomes a failure box, its text prepared by
    // ov_DatabaseFailure.
    query.Close();
    return ov_ChartFailureHtml(core::ov_DatabaseFailure(e, "dashboard chart", sql).text);
  }
}

std::string ov_ProductsServicesBars(data::DataSet& rows, std::string_view id) {
  auto colour = [](std::string_view html) { return core::ov_HtmlToColor(html, base::clDefault); };
  // Two series, "Produtos" and "Serviços", each with three fixed colours.
  return toolkit::ov_GraphBars(rows, id, "Produtos;Serviços", false, true, false, colour("#188EC7"),
                               colour("#142F8B"), colour("#142F8B"), colour("#E38D37"),
                               colour("#D8680B"), colour("#D8680B"));
}

std::string ov_DashboardMoney(double pValue) {
  const core::Tmm* m = core::mm();
  // Uses the currency string from the format settings, or "R$" when the module is missing,
  // followed by the amount formatted as "#,##0.00".
  return (m ? m->FormatSettings.CurrencyString : std::string("R$")) + " " +
         ov_DashboardNumber(pValue, "#,##0.00");
}

std::string ov_DashboardNumber(double pValue, std::string_view pFormat) {
  return ui::formatNumber(data::Value(pValue), pFormat);
}

std::string_view ov_LegendColour(int row) {
  // row must be at least 1. Row 1 takes index 9, row 10 takes index 0, and row 11 wraps back to
  // index 9.
  return core::ARRAY_COLORS4[10 - ((row - 1) % 10 + 1)];
}

void ov_DashboardCreate(ui::Component* screen, std::string_view listCard, std::string_view list) {
  // The first layout pass runs once at creation; the resize handler below repeats it with
  // different flags.
  toolkit::ov_RenderLayout(screen, false, false, true, true, true);
  // The main screen runs this after a resize or the menu shown or hidden:
  // the screen takes the new space, the layout pass (what shows on a phone
  // or a desktop) runs, its blocks take their places, and the people list's
  // card its new height; the reader's scroll stays. The pass leaves the main
  // screen's menu as the user has it (as if there were none: with one it
  // would close the menu on a narrow screen).
  screen->event("OnScreenResize") = [card = std::string(listCard), rows = std::string(list)](
                                        ui::Component& self, ui::EventArgs&) {
    core::tdm_ov* dm = core::dm_ov();
    if (!dm) return;
    ov_DashboardFit(&self);
    toolkit::ov_RenderLayout(&self, false, true, false, true, true);
    dm->ov_ResizeBlocks(&self, true, true, false);
    // An empty card name skips the growth check. Blocks are resized a second time only when the
    // card actually grew.
    if (!card.empty() && growCardForList(dynamic_cast<ui::Control*>(ov_FindPart(&self, card)),
                                         dynamic_cast<ui::Control*>(ov_FindPart(&self, rows))))
      dm->ov_ResizeBlocks(&self, true, true, false);
  };
}

void ov_DashboardFit(ui::Component* screen) {
  core::Tmm* m = core::mm();
  auto* frame = dynamic_cast<ui::Control*>(screen);
  // Nothing is fitted until the screen width is known.
  if (!m || !frame || m->varI_ScreenWidth <= 0) return;
  int menuWidth = 0;
  // The menu width counts only when the menu type is not "1" and the menu is visible.
  if (m->CONFIG_LAYOUT_MENU_TYPE != "1")
    if (ui::Component* main = toolkit::ov_MainScreen(ui::Session::current()))
      if (auto* menu = dynamic_cast<ui::Control*>(main->FindComponent("paLayoutMainMenu")))
        menuWidth = menu->Visible ? menu->Width.get() : 0;
  // Only the digits of the configured scroll bar size are used, with 8 when none parse.
  const int scrollBar = static_cast<int>(
      base::parseInt(core::ReturnNumbers(m->CONFIG_LAYOUT_SCROLLBAR_SIZE)).value_or(8));
  // For example, a 1366 by 768 screen with a visible 250 px menu gives a 1114 by 670 frame, and
  // 1106 px wide scroll boxes with the default bar. Each side is at least 200.
  const int width = std::max(200, m->varI_ScreenWidth - menuWidth - kTabPadding);
  const int height = std::max(200, m->varI_ScreenHeight - kMainScreenBars);
  frame->Width = width;
  frame->Height = height;
  // Only scroll boxes owned directly by the screen are resized.
  for (const auto& part : screen->ownedComponents())
    if (auto* box = dynamic_cast<ui::ScrollBox*>(part.get())) {
      box->Width = width - scrollBar;
      box->Height = height;
    }
}

void ov_DashboardReady(ui::Component* screen) {
  // Fitting comes first, so the blocks are sized against the frame's final size.
  ov_DashboardFit(screen);
  if (core::tdm_ov* dm = core::dm_ov()) {
    dm->ov_ApplyEditMasks(screen);
    dm->ov_ResizeBlocks(screen, true, true, true);
  }
}

void ov_DashboardRelayout(ui::Component* screen) {
  toolkit::ov_RenderLayout(screen, false, true, true, true, true);
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(screen, true, true, true);
}

void ov_FitListCard(ui::Component* screen, ui::Control* card, ui::Control* list) {
  ov_DashboardRelayout(screen);
  // A grown card moves the blocks below it, so the layout runs again.
  if (growCardForList(card, list)) ov_DashboardRelayout(screen);
}

ui::Component* ov_FindPart(ui::Component* screen, std::string_view name) {
  return screen ? screen->FindComponent(name) : nullptr;
}

std::optional<std::vector<DashboardUser>> ov_DashboardUsers() {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  if (!m || !dm) return std::nullopt;
  // memTemp is shared, so it is closed and unfiltered before it is reused here.
  dm->memTemp.Close();
  dm->memTemp.SetFiltered(false);
  // The users of the entered company.
  const std::string scope = core::ov_CompanyCondition("usuarios", "tab");
  data::MemTable* rows =
      dm->ov_GetRecord(true, true,
                       " select codigo,nome,avatar  from usuarios tab " +
                           (scope.empty() ? "" : " where " + scope) + " order by codigo");
  // Either a recorded error or no result counts as failure; it is shown as an error alert.
  if (!m->varC_LastErrorMsg.empty() || !rows) {
    dm->ov_ShowSweetAlert(m->MSG_ERROR, m->varC_LastErrorMsg, "error", nullptr, "", "");
    return std::nullopt;
  }
  dm->memTemp.CopyDataSet(*rows);
  std::vector<DashboardUser> users;
  data::MemTable& t = dm->memTemp;
  // Users come in codigo order, keeping only name and avatar.
  for (t.First(); !t.Eof(); t.Next())
    users.push_back({t.FieldByName("nome").AsString(), t.FieldByName("avatar").AsString()});
  return users;
}

std::string ov_DashboardPhotoHtml(std::string_view avatar, std::string_view id) {
  return shell::userPictureHtml(avatar, core::startFolder() + std::string(shell::kUserPicturesUrl),
                                "mini-avatar img-thumbnail", id);
}

void ov_PeopleList(ui::Component* screen, const PeopleList& where,
                   const std::vector<DashboardUser>& users,
                   const std::function<void(const PeopleRow&)>& fill) {
  // Rows of an earlier build go; the designed blocks are numbered lower.
  toolkit::ov_ClearBlocks(screen, where.firstBlock, 5000);
  auto* list = dynamic_cast<ui::Control*>(ov_FindPart(screen, where.list));
  int last = where.firstBlock - 1;
  int row = 0;
  for (const DashboardUser& user : users) {
    ++row;
    const int n = where.firstBlock + (row - 1) * 3;
    const std::string number = std::to_string(n);
    ui::Control* person =
        ov_RowBlock(screen, list, n, 100, "[[cols:6|noborder-top|noborder-bottom]]");
    if (person)
      ov_DashboardLabel(
          screen, person, "avatar" + number, 100, 30, 0, 0, "",
          ov_DashboardPhotoHtml(user.avatar, "userimg_" + screen->Name.str() + "_" + number));
    ui::Control* middle =
        ov_RowBlock(screen, list, n + 1, 100, "[[cols:4|noborder-top|noborder-bottom|]]");
    ui::Control* badge =
        ov_RowBlock(screen, list, n + 2, 40, "[[cols:2|noborder-top|noborder-bottom|]]");
    // fill is called even when a block could not be made, so it must check each pointer.
    fill({user, row, n, person, middle, badge});
    last = n + 2;
  }
  // A full-width spacer closes the scroll box, numbered 1000 + last block. Three users from 141
  // end at 149 and give 1149; with no users, last is 140 and the spacer is 1140.
  toolkit::ov_CreateBlock(screen, dynamic_cast<ui::Control*>(ov_FindPart(screen, where.scrollBox)),
                          1000 + last, 100, 2, "[[cols:12]]");
  ov_FitListCard(screen, dynamic_cast<ui::Control*>(ov_FindPart(screen, where.card)), list);
}

std::string_view ov_ListEntry(const std::vector<std::string_view>& list, int row) {
  // row is 1-based; an out-of-range row gives an empty view.
  return row >= 1 && row <= static_cast<int>(list.size()) ? list[row - 1] : std::string_view();
}

int ov_PercentWidth(std::string_view percent) {
  int value = 0;
  // Only digits count: "69%" gives 69 and "4.5%" gives 45. Digits stop being added once the value
  // reaches 100000, so it can't overflow. The result is the bar's width in pixels against the 100
  // px background.
  for (char c : percent)
    if (c >= '0' && c <= '9' && value < 100000) value = value * 10 + (c - '0');
  return value;
}

ui::Control* ov_RowBlock(ui::Component* screen, ui::Control* list, int n, int width,
                         std::string_view hint) {
  // Every row block is 48 px high and white.
  ui::Control* block = toolkit::ov_CreateBlock(screen, list, n, width, 48, hint);
  if (block) block->Color = base::colorFromName("clWhite").value_or(base::clDefault);
  return block;
}

ui::Label* ov_DashboardLabel(ui::Component* screen, ui::Control* parent, std::string_view stem,
                             int width, int height, int left, int top, std::string_view hint,
                             const std::string& captionHtml) {
  auto* label = dynamic_cast<ui::Label*>(
      toolkit::ov_CreateLabel(screen, parent, stem, width, height, left, top, hint));
  if (!label) return nullptr;
  // The caption is taken as HTML, so callers escape plain text themselves.
  label->TextConversionHTML = true;
  label->Caption = captionHtml;
  return label;
}

void ov_LegendEntry(ui::Component* screen, ui::Control* parent, const std::string& squareStem,
                    const std::string& captionStem, int left, int top, int captionWidth,
                    std::string_view colour, const std::string& captionHtml) {
  // A 14 px rounded square; its caption sits 18 px to the right and 1 px higher.
  ui::Control* square =
      toolkit::ov_CreateContainer(screen, parent, squareStem, 14, 14, left, top, "[[round:all]]");
  if (!square) return;
  square->Color = core::ov_HtmlToColor(colour, base::clDefault);
  ov_DashboardLabel(screen, parent, captionStem, captionWidth, 14, square->Left + 18,
                    square->Top - 1, "", captionHtml);
}

void ov_ProgressBar(ui::Component* screen, ui::Control* block, int n, int top,
                    std::string_view percent, base::Color colour) {
  const std::string number = std::to_string(n);
  // The silver background is 100 px wide; the coloured bar above it is as wide as the percentage.
  if (ui::Control* back = toolkit::ov_CreateContainer(screen, block, "pgbg_" + number, 100, 8, 0,
                                                      top, "[[round:all]]")) {
    back->Color = base::colorFromName("clSilver").value_or(base::clDefault);
    back->Anchors = ui::TAnchors(true, true, false, false);
  }
  if (ui::Control* bar = toolkit::ov_CreateContainer(
          screen, block, "pgbar_" + number, ov_PercentWidth(percent), 8, 0, top, "[[round:all]]")) {
    bar->Color = colour;
    bar->Anchors = ui::TAnchors(true, true, false, false);
  }
}

void ov_Badge(ui::Component* screen, ui::Control* block, int n, const BadgeLook& look,
              const std::string& text) {
  const std::string number = std::to_string(n);
  // The badge is 20 px high; its 14 px caption sits at 4,2, centred across the badge.
  ui::Control* badge = toolkit::ov_CreateContainer(screen, block, "pgbadge_" + number, look.width,
                                                   20, 0, look.top, look.hint);
  if (!badge) return;
  badge->Color = look.colour;
  badge->Anchors = ui::TAnchors(false, true, true, false);
  if (ui::Label* label = ov_DashboardLabel(screen, badge, "percent" + number, look.textWidth, 14, 4,
                                           2, "[[center:parent x]]", base::htmlEscape(text)))
    label->Font.Color = look.fontColour;
}

}  // namespace reports
