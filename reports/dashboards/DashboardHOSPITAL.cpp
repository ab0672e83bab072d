/*
 * Hospital dashboard. On create, it runs the shared layout with card ovBlock120 and list
 * ovBlock140, so that a resize can grow the card, and writes the four fixed takings as money. On
 * ready, it draws the year's bars from the chart table into htmlChartHospital. It then builds one
 * people-list row per user, starting at block 141, with photo, "Dr." name, specialty and score.
 * Specialty and score are picked by the row's 1-based position.
 */
#include "reports/dashboards/DashboardHOSPITAL.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "reports/dashboards/DashboardParts.h"

namespace reports {

namespace {

// Both lists are indexed by 1-based row. Rows past the fifth get an empty specialty and no score
// badge.
const std::vector<std::string_view> kSpecialties = {"Cardiologista", "Endocrinologista",
                                                    "Fonoaudiólogo", "Pneumologista", "Pediátra"};
const std::vector<double> kScores = {9.2, 8.7, 7.9, 7.3, 7.0};

// The takings of the day, week, month and year, by their labels.
constexpr std::pair<const char*, double> kTakings[] = {{"labTodayAmount", 43454},
                                                       {"labWeekAmount", 232154},
                                                       {"labMonthAmount", 1343632},
                                                       {"labYearAmount", 19343864}};

// Row r uses blocks 141 + 3 * (r - 1) to 143 + 3 * (r - 1); row 2, for example, uses 144, 145 and
// 146.
constexpr int kFirstRowBlock = 141;
}  // namespace

TfrmDashboardHOSPITAL::TfrmDashboardHOSPITAL(ui::Component* owner) : ui::Frame(owner) {}

const ui::ClassInfo& TfrmDashboardHOSPITAL::staticClassInfo() {
  using T = TfrmDashboardHOSPITAL;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDashboardHOSPITAL", &ui::Frame::staticClassInfo())
          .definition("reports/dashboards/DashboardHOSPITAL.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .build();
  return info;
}

void TfrmDashboardHOSPITAL::UniFrameCreate(ui::Component*) {
  // Naming the card and its list lets the resize handler grow the card when the list outgrows it.
  ov_DashboardCreate(this, "ovBlock120", "ovBlock140");
  for (const auto& [label, amount] : kTakings)
    ov_Part<ui::Label>(this, label).Caption = ov_DashboardMoney(amount);
}

void TfrmDashboardHOSPITAL::UniFrameReady(ui::Component*) {
  ov_DashboardReady(this);
  ov_UpdateCharts();
}

void TfrmDashboardHOSPITAL::ov_UpdateCharts() {
  core::tdm_ov* dm = core::dm_ov();
  if (!dm) return;
  ov_Part<ui::HTMLFrame>(this, "htmlChartHospital").HTML = ov_ChartOrFailure(
      dm->sqlDS, ov_ChartRowsSql(kChartTable),
      [](data::DataSet& rows) { return ov_ProductsServicesBars(rows, "hospital_ps"); });

  const auto users = ov_DashboardUsers();
  // No list is built when a module is missing or the user query failed; the failure has already
  // been shown as an alert.
  if (!users) return;
  // Field order is first block, list block, scroll box, card.
  ov_PeopleList(this, {kFirstRowBlock, "ovBlock140", "sboxHospital", "ovBlock120"}, *users,
                [this](const PeopleRow& r) {
                  if (r.person)
                    if (ui::Label* name =
                            ov_DashboardLabel(this, r.person, "name" + std::to_string(r.n), 100, 30,
                                              50, 12, "", "Dr. " + base::htmlEscape(r.user.name))) {
                      name->Anchors = ui::TAnchors{true, true, true, false};
                      name->Font.Size = 12;
                      name->Font.Bold = true;
                    }
                  if (r.middle)
                    if (ui::Label* specialty = ov_DashboardLabel(
                            this, r.middle, "spec" + std::to_string(r.n + 1), 100, 30, 6, 12, "",
                            base::htmlEscape(ov_ListEntry(kSpecialties, r.row))))
                      specialty->Anchors = ui::TAnchors{true, true, true, false};
                  // Past the fifth user there is no score to show.
                  const bool scored = r.row >= 1 && r.row <= static_cast<int>(kScores.size());
                  if (r.badge && scored)
                    ov_Badge(this, r.badge, r.n + 2,
                             {35, 13, "[[center:parent y|round:all]]",
                              core::ov_HtmlToColor("#A6CAF0", base::clDefault),
                              core::ov_HtmlToColor("#0000FF", base::clDefault), 16},
                             ov_DashboardNumber(kScores[r.row - 1], "0.0"));
                });
}

}  // namespace reports
