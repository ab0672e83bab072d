/*
 * Builds the school dashboard. Creation names the people list's card and list block, and readiness
 * lays the screen out and then fills it: a doughnut over the chart table's first five rows, a
 * legend row per chart row named after a teacher, and one row per user with photo, name, course,
 * progress bar and badge. Teachers, courses and percentages come from fixed five-entry lists.
 */
#include "reports/dashboards/DashboardSCHOOL.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "reports/dashboards/DashboardParts.h"
#include "toolkit/ChartScripts.h"
#include "toolkit/RunTimeBlocks.h"

namespace reports {

namespace {

const std::vector<std::string_view> kTeachers = {"Helena", "Otávio", "Marina", "Rafael", "Luísa"};
const std::vector<std::string_view> kCourses = {"Administração", "Medicina", "Direito",
                                                "Odontologia", "Pedagogia"};
const std::vector<std::string_view> kPercentages = {"100%", "89%", "80%", "76%", "62%"};

constexpr int kFirstRowBlock = 101;
base::Color colour(std::string_view html) {
  return core::ov_HtmlToColor(html, base::clDefault);
}

}  // namespace

TfrmDashboardSCHOOL::TfrmDashboardSCHOOL(ui::Component* owner) : ui::Frame(owner) {}

const ui::ClassInfo& TfrmDashboardSCHOOL::staticClassInfo() {
  using T = TfrmDashboardSCHOOL;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDashboardSCHOOL", &ui::Frame::staticClassInfo())
          .definition("reports/dashboards/DashboardSCHOOL.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .build();
  return info;
}

void TfrmDashboardSCHOOL::UniFrameCreate(ui::Component*) {
  // The card and list block named here are the same ovBlock80 and ovBlock90 that ov_UpdateCharts
  // gives the people list.
  ov_DashboardCreate(this, "ovBlock80", "ovBlock90");
}

void TfrmDashboardSCHOOL::UniFrameReady(ui::Component*) {
  // The screen is sized and laid out before the charts are filled, and the legend block then takes
  // its height from the doughnut frame's height.
  ov_DashboardReady(this);
  ov_UpdateCharts();
}

void TfrmDashboardSCHOOL::ov_UpdateCharts() {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  if (!m || !dm) return;
  auto& doughnut = ov_Part<ui::HTMLFrame>(this, "htmlDoughnut1");
  std::vector<std::string> series;
  // Asks for a page of five rows starting at row 0. Besides drawing the chart, the builder copies
  // each row's serie field into series, so series stays empty whenever the builder is not reached,
  // and the legend then gets no rows.
  doughnut.HTML =
      ov_ChartOrFailure(dm->sqlDS, ov_ChartPageSql(m->CONFIG_DATABASE_FIREDAC, kChartTable, 5, 0),
                        [&](data::DataSet& rows) {
                          std::string html = toolkit::ov_GraphPieDoughnut(
                              rows, "bestteachers", "2021", core::gtDOUGHNUT, core::gcGreens, false,
                              true, false, 1, false, 150, 150);
                          for (rows.First(); !rows.Eof(); rows.Next())
                            series.push_back(rows.FieldByName("serie").AsString());
                          return html;
                        });

  // A failed read has already shown its alert, so returning here leaves out both the legend and
  // the people list.
  const auto users = ov_DashboardUsers();
  if (!users) return;

  // The legend: one row per chart row, each named after a teacher.
  if (ui::Control* legend = toolkit::ov_CreateBlock(
          this, dynamic_cast<ui::Control*>(ov_FindPart(this, "ovBlock50")), 65, 8, doughnut.Height,
          "[[cols:xs-12 sm-12 md-4|max-height:112]]")) {
    legend->Color = base::colorFromName("clWhite").value_or(base::clDefault);
    // Row i sits (i - 1) * 20 from the legend's top, so the third entry is at 40. Its square takes
    // the colour the doughnut gives its i-th slice.
    for (size_t i = 1; i <= series.size(); ++i) {
      const std::string row = std::to_string(i);
      ov_LegendEntry(this, legend, "legendsBestTeachers" + row, "teacher" + row, 6,
                     static_cast<int>(i - 1) * 20, 70, ov_LegendColour(static_cast<int>(i)),
                     "<strong>" + base::htmlEscape(ov_ListEntry(kTeachers, static_cast<int>(i))) +
                         "</strong> [" + base::htmlEscape(series[i - 1]) + "]");
    }
  }
  // By this point the chart rows have been read into the doughnut and copied into series, so the
  // chart query is closed before the users list is built.
  dm->sqlDS.Close();

  ov_PeopleList(
      this, {kFirstRowBlock, "ovBlock90", "sboxSchool", "ovBlock80"}, *users,
      [this](const PeopleRow& r) {
        if (r.person) {
          const std::string number = std::to_string(r.n);
          if (ui::Label* name = ov_DashboardLabel(this, r.person, "name" + number, 100, 30, 54, 2,
                                                  "", base::htmlEscape(r.user.name))) {
            name->Anchors = ui::TAnchors{true, true, true, false};
            name->Font.Size = 12;
            name->Font.Bold = true;
          }
          ov_DashboardLabel(this, r.person, "course" + number, 100, 30, 54, 24, "",
                            base::htmlEscape(ov_ListEntry(kCourses, r.row)));
        }
        // Past the fifth user there is no course or progress to show.
        const std::string_view percent = ov_ListEntry(kPercentages, r.row);
        if (percent.empty()) return;
        // A percentage of "89%" gives a green bar 89 wide over the 100-wide silver background, in
        // block n + 1.
        if (r.middle) ov_ProgressBar(this, r.middle, r.n + 1, 22, percent, colour("#008000"));
        // The badge text is 30 wide for the four characters of "100%" and 24 for a two-digit
        // percentage such as "89%".
        if (r.badge)
          ov_Badge(this, r.badge, r.n + 2,
                   {40, 13, "[[center:parent y|round:all]]", colour("#C0DCC0"), colour("#008000"),
                    percent == "100%" ? 30 : 24},
                   std::string(percent));
      });
}

}  // namespace reports
