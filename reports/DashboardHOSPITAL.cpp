/*
 * Builds a hospital dashboard frame. Creation and readiness go to the shared dashboard helpers,
 * and readiness then fills a products and services bar chart and a list with one row per dashboard
 * user. Each row is three numbered blocks: photo and name, a specialty picked by row position from
 * a fixed list, and a score badge. A closing block numbered from the last row block follows the
 * rows.
 */
#include "reports/DashboardHOSPITAL.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "reports/DashboardParts.h"
#include "toolkit/RunTimeBlocks.h"

namespace reports {

namespace {

const std::vector<std::string_view> kSpecialties = {"Cardiologista", "Endocrinologista",
                                                    "Fonoaudiólogo", "Pneumologista", "Pediátra"};
const std::vector<std::string_view> kScores = {"9.2", "8.7", "7.9", "7.3", "7.0"};

// Row blocks are numbered upward from here, three per user.
constexpr int kFirstRowBlock = 141;
}  // namespace

TfrmDashboardHOSPITAL::TfrmDashboardHOSPITAL(ui::Component* owner) : ui::Frame(owner) {}

const ui::ClassInfo& TfrmDashboardHOSPITAL::staticClassInfo() {
  using T = TfrmDashboardHOSPITAL;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDashboardHOSPITAL", &ui::Frame::staticClassInfo())
          .definition("reports/DashboardHOSPITAL.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .build();
  return info;
}

void TfrmDashboardHOSPITAL::UniFrameCreate(ui::Component*) {
  ov_DashboardCreate(this, "ovBlock120", "ovBlock140");
}

void TfrmDashboardHOSPITAL::UniFrameReady(ui::Component*) {
  ov_DashboardReady(this);
  ov_UpdateCharts();
}

void TfrmDashboardHOSPITAL::ov_UpdateCharts() {
  core::tdm_ov* dm = core::dm_ov();
  // Without the service data module, neither the chart nor the list is touched.
  if (!dm) return;
  ov_Part<ui::HTMLFrame>(this, "htmlChartHospital").HTML = ov_ChartOrFailure(
      dm->sqlDS, ov_ChartRowsSql(kChartTable),
      [](data::DataSet& rows) { return ov_ProductsServicesBars(rows, "hospital_ps"); });

  const auto users = ov_DashboardUsers();
  // With no user list the chart is already set, but old rows are neither cleared nor rebuilt.
  if (!users) return;
  // Rows of an earlier build go; the designed blocks are numbered lower.
  toolkit::ov_ClearBlocks(this, kFirstRowBlock, 5000);

  // dynamic_cast gives null if the part is missing or is not a Control.
  auto* list = dynamic_cast<ui::Control*>(ov_FindPart(this, "ovBlock140"));
  // With no users this stays 140, so the closing block becomes 1140.
  int last = kFirstRowBlock - 1;
  int row = 0;
  for (const DashboardUser& user : *users) {
    ++row;
    // Row 1 uses blocks 141 to 143 and row 2 uses 144 to 146, so each row's numbers are distinct.
    const int n = kFirstRowBlock + (row - 1) * 3;
    const std::string person = std::to_string(n);
    if (ui::Control* block =
            ov_RowBlock(this, list, n, 100, "[[cols:6|noborder-top|noborder-bottom]]")) {
      ov_DashboardLabel(this, block, "avatar" + person, 100, 30, 0, 0, "",
                        ov_DashboardPhotoHtml(user.avatar));
      // The name is HTML-escaped before the "Dr. " prefix is added, so markup in a user's name is
      // shown as text.
      if (ui::Label* name = ov_DashboardLabel(this, block, "name" + person, 100, 30, 50, 12, "",
                                              "Dr. " + base::htmlEscape(user.name))) {
        name->Anchors = ui::TAnchors{true, true, true, false};
        name->Font.Size = 12;
        name->Font.Bold = true;
      }
    }
    if (ui::Control* block =
            ov_RowBlock(this, list, n + 1, 100, "[[cols:4|noborder-top|noborder-bottom|]]"))
      if (ui::Label* specialty =
              ov_DashboardLabel(this, block, "spec" + std::to_string(n + 1), 100, 30, 6, 12, "",
                                base::htmlEscape(ov_ListEntry(kSpecialties, row))))
        specialty->Anchors = ui::TAnchors{true, true, true, false};
    // The badge column is 40 high against 100 for the other two blocks.
    if (ui::Control* block =
            ov_RowBlock(this, list, n + 2, 40, "[[cols:2|noborder-top|noborder-bottom|]]")) {
      // Past the fifth user there is no score to show.
      const std::string_view score = ov_ListEntry(kScores, row);
      if (!score.empty())
        ov_Badge(this, block, n + 2,
                 {35, 13, "[[center:parent y|round:all]]",
                  core::ov_HtmlToColor("#A6CAF0", base::clDefault),
                  core::ov_HtmlToColor("#0000FF", base::clDefault), 16},
                 std::string(score));
    }
    last = n + 2;
  }
  // With two users, last is 146, so this closing block is numbered 1146, inside the range cleared
  // above.
  toolkit::ov_CreateBlock(this, dynamic_cast<ui::Control*>(ov_FindPart(this, "sboxHospital")),
                          1000 + last, 100, 2, "[[cols:12]]");
  ov_FitListCard(this, dynamic_cast<ui::Control*>(ov_FindPart(this, "ovBlock120")), list);
}

}  // namespace reports
