/*
 * Fills the CRM dashboard frame once it is ready. Four circle gauges come from a fixed table. Four
 * doughnuts each show one page of three rows of the chart table, with a legend built as controls
 * beneath it. Three stage rows each show a name, a progress bar and a badge, and a relayout
 * follows. Creation and readiness go through the shared dashboard helpers. Each quarter uses the
 * shared query sqlDS and closes it before the next one runs.
 */
#include "reports/dashboards/DashboardCRM.h"

#include <string>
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

// Turns an HTML colour such as "#408080" into a colour, with the default colour as fallback.
base::Color colour(std::string_view html) {
  return core::ov_HtmlToColor(html, base::clDefault);
}

// One gauge: the HTML frame it fills, its caption, the element id, a value on the gauge's 0 to 12
// scale, a width scale, the animation time in ms, the level colour, and the donut and pointer
// flags.
struct Gauge {
  const char* frame;
  const char* label;
  const char* id;
  int value;
  double widthScale;
  int animationMs;
  const char* level;
  bool donut, pointer;
};
constexpr Gauge kGauges[] = {
    {"htmlOpenTasks", "Open Task", "opentsk", 7, 1.0, 500, "#408080", false, true},
    {"htmlCompletedTasks", "Complete Task", "completetsk", 5, 0.6, 600, "#188EC7", true, false},
    {"htmlPendingTasks", "Pending Task", "pendtsk", 7, 0.6, 300, "#E38D37", true, false},
    {"htmlAverageTimeTasks", "Expired Task", "exptsk", 6, 0.6, 900, "#D64545", true, false},
};

// The block that holds quarter k's legend, at index k - 1.
constexpr const char* kQuarterBlocks[] = {"ovBlock90", "ovBlock100", "ovBlock110", "ovBlock120"};

// percent is kept as text: it sizes the progress bar and is the badge's caption. colour is a
// colour name resolved through colorFromName.
struct Stage {
  const char* name;
  const char* percent;
  const char* colour;
};
constexpr Stage kStages[] = {
    {"Prototype", "100%", "clBlue"},
    {"Design", "69%", "clGreen"},
    {"Development", "45%", "clRed"},
};

}  // namespace

TfrmDashboardCRM::TfrmDashboardCRM(ui::Component* owner) : ui::Frame(owner) {}

// Built once, on the first call. It maps the definition's create and ready events to their
// members, with Frame as parent class.
const ui::ClassInfo& TfrmDashboardCRM::staticClassInfo() {
  using T = TfrmDashboardCRM;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDashboardCRM", &ui::Frame::staticClassInfo())
          .definition("reports/dashboards/DashboardCRM.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .build();
  return info;
}

void TfrmDashboardCRM::UniFrameCreate(ui::Component*) {
  ov_DashboardCreate(this);
}

void TfrmDashboardCRM::UniFrameReady(ui::Component*) {
  // The frame is fitted and its blocks sized before the charts are drawn into them.
  ov_DashboardReady(this);
  ov_UpdateCharts();
}

void TfrmDashboardCRM::ov_UpdateCharts() {
  for (const Gauge& g : kGauges)
    ov_Part<ui::HTMLFrame>(this, g.frame).HTML =
        toolkit::ov_GraphCircleGauge(g.label, g.id, g.value, 0, 12, g.widthScale, g.animationMs,
                                     colour(g.level), colour("#D4D4D4"), g.donut, g.pointer, "");
  // k runs from 1 to 4, one call per quarter.
  for (int k = 1; k <= 4; ++k) quarter(k);
  progressRows();
  ov_DashboardRelayout(this);
}

// Quarter k: the doughnut of page k and its legend under it.
void TfrmDashboardCRM::quarter(int k) {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  // If either module is missing, the quarter is skipped and its frame is left untouched.
  if (!m || !dm) return;
  const std::string number = std::to_string(k);
  // The first quarter's legend names carry no number. For k = 1 the legend is "blklegProj" with
  // entries "legendsProj1"; for k = 3 it is "blklegProj3" with entries "legendsProj31", and so on.
  const std::string suffix = k == 1 ? "" : number;
  auto& frame = ov_Part<ui::HTMLFrame>(this, "htmlDoughnut" + number);
  std::vector<std::string> series;
  // Reads three rows after skipping (k - 1) * 3, so quarter 2 skips 3 rows. If ov_ChartOrFailure
  // returns its failure HTML, build does not run, series stays empty and the legend gets no
  // entries.
  frame.HTML = ov_ChartOrFailure(
      dm->sqlDS, ov_ChartPageSql(m->CONFIG_DATABASE_FIREDAC, kChartTable, 3, (k - 1) * 3),
      [&](data::DataSet& rows) {
        std::string html = toolkit::ov_GraphPieDoughnut(
            rows, "projects" + number, number + "o. Trimestre", core::gtDOUGHNUT, core::gcGreens,
            false, true, false, 2, false, 150, 150);
        // After the chart is built, the rows are walked again from First, so the legend follows
        // the same row order as the doughnut.
        for (rows.First(); !rows.Eof(); rows.Next())
          series.push_back(rows.FieldByName("serie").AsString());
        return html;
      });

  auto* block = dynamic_cast<ui::Control*>(ov_FindPart(this, kQuarterBlocks[k - 1]));
  // Every quarter uses the first doughnut's height, so each legend starts 4 px below a
  // doughnut-high space, measured from its own frame's top.
  const int top = frame.Top + ov_Part<ui::Control>(this, "htmlDoughnut1").Height + 4;
  ui::Control* legend =
      toolkit::ov_CreateContainer(this, block, "blklegProj" + suffix, frame.Width, 28, frame.Left,
                                  top, "[[cols:xs-12 sm-12 md-2|max-height:112|center:parent x]]");
  if (legend) {
    legend->Color = base::colorFromName("clWhite").value_or(base::clDefault);
    // i is 1-based and each entry sits 51 px right of the one before. Entry 3 has left 102 and a
    // 50 px caption, and ov_LegendColour(3) gives its colour.
    for (size_t i = 1; i <= series.size(); ++i) {
      const std::string row = std::to_string(i);
      ov_LegendEntry(this, legend, "legendsProj" + suffix + row, "proj" + suffix + row,
                     static_cast<int>(i - 1) * 51, 2, 50, ov_LegendColour(static_cast<int>(i)),
                     base::htmlEscape(series[i - 1]));
    }
  }
  // The shared query is closed, so the next quarter or any other user of sqlDS does not find it
  // open.
  dm->sqlDS.Close();
}

// The project's three stages: name, bar, percentage, three blocks a row.
void TfrmDashboardCRM::progressRows() {
  auto* list = dynamic_cast<ui::Control*>(ov_FindPart(this, "ovBlock180"));
  // Blocks are numbered from 181, three per stage: Prototype uses 181 to 183, Design 184 to 186
  // and Development 187 to 189, all inside list block ovBlock180.
  int n = 181;
  for (const Stage& stage : kStages) {
    if (ui::Control* block =
            ov_RowBlock(this, list, n, 100, "[[cols:5|noborder-top|noborder-bottom]]"))
      if (ui::Label* name = ov_DashboardLabel(this, block, "name" + std::to_string(n), 100, 30, 0,
                                              2, "", base::htmlEscape(stage.name))) {
        name->Font.Size = 12;
        name->Font.Bold = true;
      }
    if (ui::Control* block =
            ov_RowBlock(this, list, n + 1, 100, "[[cols:5|noborder-top|noborder-bottom|]]"))
      ov_ProgressBar(this, block, n + 1, 8, stage.percent,
                     base::colorFromName(stage.colour).value_or(base::clDefault));
    if (ui::Control* block =
            ov_RowBlock(this, list, n + 2, 40, "[[cols:2|noborder-top|noborder-bottom|]]"))
      ov_Badge(this, block, n + 2,
               {40, 2, "[[round:all]]", colour("#C0DCC0"), colour("#008000"),
                std::string_view(stage.percent) == "100%" ? 30 : 24},
               stage.percent);
    n += 3;
  }
}

}  // namespace reports
