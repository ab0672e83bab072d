/*
 * Builds the three HTML parts of the e-commerce dashboard. Bars come from the chart table's rows
 * through the shared chart helper. The featured-products table comes from a fixed array, and the
 * area chart script draws a fixed price curve. The featured table and the curve are free functions
 * that need no frame. ov_UpdateCharts assigns all three to their HTML frames when the frame is
 * ready, and only when the data module exists.
 */
#include "reports/dashboards/DashboardECOMMERCE.h"

#include <string>

#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "reports/dashboards/DashboardParts.h"

namespace reports {

namespace {

// change is a per-cent figure shown with an up or down arrow; changeClass is the CSS class that
// colours it; item is sent as "item=" in the row's Ajax request.
struct FeaturedProduct {
  const char* name;
  bool isNew;
  double price;
  double sales;
  double change;  // per cent
  const char* changeClass;
  bool up;
  const char* item;
};

constexpr FeaturedProduct kFeatured[] = {
    {"Produto 1", false, 15.0, 1000, 12, "text-success", true, "prod1"},
    {"Produto 2", false, 19.0, 123, 0.5, "text-warning", false, "prod2"},
    {"Produto 3", false, 35.0, 198, 3, "text-danger", false, "prod3"},
    {"Produto 4", true, 28.0, 87, 63, "text-success", true, "prod4"},
};

// kCurve and kCurveDays pair by index and each holds 20 entries: value i is plotted at day i.
constexpr double kCurve[] = {8107.85, 8128.0,  8122.9,  8165.5,  8340.7, 8423.7,  8423.5,
                             8514.3,  8481.85, 8487.7,  8506.9,  8626.2, 8668.95, 8602.3,
                             8607.55, 8512.9,  8496.25, 8600.65, 8881.1, 9340.85};
constexpr const char* kCurveDays[] = {"13 Nov 2020", "14 Nov 2020", "15 Nov 2020", "16 Nov 2020",
                                      "17 Nov 2020", "20 Nov 2020", "21 Nov 2020", "22 Nov 2020",
                                      "23 Nov 2020", "24 Nov 2020", "27 Nov 2020", "28 Nov 2020",
                                      "29 Nov 2020", "30 Nov 2020", "01 Dec 2020", "04 Dec 2020",
                                      "05 Dec 2020", "06 Dec 2020", "07 Dec 2020", "08 Dec 2020"};

// std::to_string writes six decimals; trailing zeros are cut, but one digit after the point is
// kept. For example, 8128.0 becomes "8128.000000", then "8128.", then "8128.0"; 8107.85 becomes
// "8107.85".
std::string number(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text += '0';
  return text;
}

}  // namespace

// Each product row holds a thumbnail, the name with a "novo" badge when new, the money price, the
// change with its arrow and class, grouped sales, and a search link. The link posts "_dashboard"
// with item=prodN to MainForm.htmlFrame, and its return false keeps the browser off "#". Produto
// 2, for example, shows a down arrow, "0.5%" and "123".
std::string ov_FeaturedProductsHtml() {
  std::string rows;
  for (const FeaturedProduct& p : kFeatured) {
    rows += std::string(
                "<tr><td><img src=\"files/images/default-150x150.png\" alt=\"\" "
                "class=\"ov-dashboard-thumb\">") +
            p.name + (p.isNew ? " <span class=\"badge bg-danger\">novo</span>" : "") + "</td><td>" +
            ov_DashboardMoney(p.price) + "</td><td><small class=\"" + p.changeClass +
            " mr-1\"><i class=\"fas fa-arrow-" + (p.up ? "up" : "down") + "\"></i> " +
            ov_DashboardNumber(p.change, "0.#") + "%</small> " +
            ov_DashboardNumber(p.sales, "#,##0") +
            "</td><td><a href=\"#\" class=\"text-muted\" onclick=\"ajaxRequest( MainForm.htmlFrame "
            ", '_dashboard', ['item=" +
            p.item + "']);return false;\"><i class=\"fas fa-search\"></i></a></td></tr>";
  }
  return "<div class=\"card ov-dashboard-card\"><div class=\"card-header border-0\"><h3 "
         "class=\"card-title\">Produtos em Destaque</h3></div><div class=\"card-body "
         "table-responsive p-0\"><table class=\"table table-striped table-valign-middle\">"
         "<thead><tr><th>Produto</th><th>Preço</th><th>Vendas</th><th>Mais</th></tr></thead>"
         "<tbody>" +
         rows + "</tbody></table></div></div>";
}

namespace {

// The curve's axis and tips write its values with the session's marks.
std::string curveLabelFormatter() {
  // With no current session, '.' is the decimal mark and ',' the grouping mark.
  const ui::Session* s = ui::Session::current();
  const std::string decimal(1, s ? s->decimalSeparator : '.');
  const std::string grouping(1, s ? s->thousandSeparator : ',');
  // The JavaScript rounds to two decimals, puts the grouping mark between each group of three
  // integer digits and joins with the decimal mark. With '.' grouping and ',' decimals, 9340.85
  // shows as "9.340,85".
  return "function (v) { var p = Number(v).toFixed(2).split('.');"
         " return p[0].replace(/\\B(?=(\\d{3})+(?!\\d))/g, " +
         base::jsonString(grouping) + ") + " + base::jsonString(decimal) + " + p[1]; }";
}

}  // namespace

std::string ov_SalesCurveHtml() {
  std::string values, days;
  // A comma goes before every element but the first, so the values form a plain JavaScript array
  // body.
  for (double v : kCurve) values += (values.empty() ? "" : ",") + number(v);
  for (const char* d : kCurveDays) days += (days.empty() ? "" : ",") + base::jsonString(d);
  // The early return leaves the empty div as it is when the element is missing or ApexCharts is
  // not loaded. Later width changes call updateOptions with empty options, which only redraws the
  // existing chart.
  return "<div id=\"chart_db\"></div><script>(function () {"
         "  var element = document.getElementById('chart_db');"
         "  if (!element || typeof ApexCharts === 'undefined') return;"
         "  var chart = null;"
         "  var drawnWidth = 0;"
         // The chart is drawn once its element has a width (the dashboard's
         // tab may still be hidden or unlaid when the script runs) and is
         // drawn again when that width changes. Its own redraw on a resize
         // is off: it runs 150 ms later, when the element may have left the
         // page (the main screen closed), and measures NaN sizes there.
         "  var follow = function () {"
         "    var width = element.isConnected ? element.getBoundingClientRect().width : 0;"
         "    if (width === 0 || width === drawnWidth) return;"
         "    drawnWidth = width;"
         "    if (chart) { chart.updateOptions({}, false, false); return; }"
         "    chart = new ApexCharts(element, {"
         "    series: [{ name: " +
         base::jsonString("CURVA ABC") + ", data: [" + values +
         "] }],"
         "    chart: { type: 'area', height: 350, zoom: { enabled: false },"
         "      redrawOnParentResize: false, redrawOnWindowResize: false },"
         "    theme: { mode: 'light', palette: 'palette1' },"
         "    dataLabels: { enabled: false },"
         "    stroke: { curve: 'straight' },"
         "    title: { text: " +
         base::jsonString("Vendas totais no período") +
         ", align: 'left' },"
         "    subtitle: { text: " +
         base::jsonString("Evolução do Preço") +
         ", align: 'left' },"
         "    labels: [" +
         days +
         "],"
         "    xaxis: { type: 'datetime' },"
         "    yaxis: { opposite: true, labels: { formatter: " +
         curveLabelFormatter() +
         " } },"
         "    legend: { horizontalAlign: 'left' }"
         "    });"
         "    chart.render();"
         "  };"
         "  new ResizeObserver(follow).observe(element);"
         "})();</script>";
}

TfrmDashboardECOMMERCE::TfrmDashboardECOMMERCE(ui::Component* owner) : ui::Frame(owner) {}

const ui::ClassInfo& TfrmDashboardECOMMERCE::staticClassInfo() {
  using T = TfrmDashboardECOMMERCE;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDashboardECOMMERCE", &ui::Frame::staticClassInfo())
          .definition("reports/dashboards/DashboardECOMMERCE.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .build();
  return info;
}

void TfrmDashboardECOMMERCE::UniFrameCreate(ui::Component*) {
  ov_DashboardCreate(this);
}

void TfrmDashboardECOMMERCE::UniFrameReady(ui::Component*) {
  ov_DashboardReady(this);
  ov_UpdateCharts();
}

void TfrmDashboardECOMMERCE::ov_UpdateCharts() {
  core::tdm_ov* dm = core::dm_ov();
  // Without the module none of the three parts is assigned, including the two fixed ones.
  if (!dm) return;
  ov_Part<ui::HTMLFrame>(this, "htmlOthers").HTML = ov_ChartOrFailure(
      dm->sqlDS, ov_ChartRowsSql(kChartTable),
      [](data::DataSet& rows) { return ov_ProductsServicesBars(rows, "vendas_ps_db"); });
  ov_Part<ui::HTMLFrame>(this, "htmlSales").HTML = ov_FeaturedProductsHtml();
  ov_Part<ui::HTMLFrame>(this, "htmlSalesLines").HTML = ov_SalesCurveHtml();
}

}  // namespace reports
