// Chart scripts for bar charts, doughnuts and gauges.
#include "toolkit/ChartScripts.h"

#include <array>
#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "core/WebUtilities.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"

namespace toolkit {

namespace {

// JavaScript boolean literals for the chart options.
std::string boolText(bool value) {
  return value ? "true" : "false";
}

// A currency amount in its shortest form with a decimal point, whatever the
// session's separators.
std::string amount(const data::Field& field) {
  // A null field counts as 0, so the data array never gets an empty slot.
  return field.IsNull() ? "0" : field.AsCurrency().ToString();
}

std::string shortestFloat(double value) {
  char buffer[64];
  // std::to_chars without a format gives the shortest text that reads back to the same double: 0.5
  // gives "0.5" and 2.0 gives "2". On an error the text is "0".
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : "0";
}

// The rows' labels (JSON strings) and one value field, comma-separated.
struct Series {
  std::string labels;
  std::string values;
};

// Opens the data set and walks every row from First to Eof, leaving the cursor at the end; both
// fields are looked up once before the walk. Two rows "Jan" and "Feb", the second with a null
// value, give the labels "Jan","Feb" as JSON strings and values ending in ",0".
Series readSeries(data::DataSet& dataSet, const std::string& valueField) {
  Series series;
  dataSet.Open();
  const data::Field& label = dataSet.FieldByName("serie");
  const data::Field& value = dataSet.FieldByName(valueField);
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    // values is tested because amount never returns an empty text, so both lists gain their commas
    // together and stay aligned row for row.
    if (!series.values.empty()) {
      series.labels += ",";
      series.values += ",";
    }
    series.labels += base::jsonString(label.AsString());
    series.values += amount(value);
  }
  return series;
}

std::string datasetBlock(std::string_view label, base::Color background, base::Color border,
                         base::Color pointStroke, const std::string& values) {
  // The label is JSON-encoded and the colours are written as quoted HTML colours; values is
  // inserted as it stands, already a comma list of numbers.
  return "        {"
         "          label               : " +
         base::jsonString(label) +
         ","
         "          backgroundColor     : '" +
         core::ColorToHtml(background) +
         "',"
         "          borderColor         : '" +
         core::ColorToHtml(border) +
         "',"
         "          pointRadius          : false,"
         "          pointColor          : '#3b8bba',"
         "          pointStrokeColor    : '" +
         core::ColorToHtml(pointStroke) +
         "',"
         "          pointHighlightFill  : '#fff',"
         "          pointHighlightStroke: 'rgba(60,141,188,1)',"
         "          data                : [ " +
         values +
         " ]"
         "        }";
}

// Any value without its own case, gcRandom and gcRainbow among them, gives ARRAY_COLORS1.
const core::GraphPalette& palette(core::TOVGraphColor color) {
  switch (color) {
    case core::gcInferno:
      return core::ARRAY_COLORS2;
    case core::gcMagma:
      return core::ARRAY_COLORS3;
    case core::gcPurples:
      return core::ARRAY_COLORS5;
    case core::gcGreens:
      return core::ARRAY_COLORS4;
    case core::gcReds:
      return core::ARRAY_COLORS6;
    default:
      return core::ARRAY_COLORS1;
  }
}

// Row n (from 1) of a fixed palette takes colour 11 - n: colours 10 down to
// 1, then round again.
std::string_view rowColour(core::TOVGraphColor color, int row) {
  if (color == core::gcRandom) {
    // One generator per thread, seeded once from std::random_device, so the draws need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    // gcRandom ignores the row: it draws a palette kind from the enumerator range gcRainbow to
    // gcReds, then an index from 0 to 10 within that palette.
    const auto kind = static_cast<core::TOVGraphColor>(
        std::uniform_int_distribution<int>(core::gcRainbow, core::gcReds)(generator));
    return palette(kind)[std::uniform_int_distribution<int>(1, 11)(generator) - 1];
  }
  // Row 1 takes index 9, row 10 index 0, row 11 index 9 again and row 12 index 8.
  return palette(color)[10 - ((row - 1) % 10 + 1)];
}

}  // namespace

// The id is HTML-escaped both in the #ov_ selector and in the div id, so the style reaches the
// container that a gauge script fills.
std::string ov_GraphDefaultStyle(std::string_view pId) {
  const std::string id = base::htmlEscape(pId);
  return "<style>"
         "    .ov_clear:before, .ov_clear:after { content: \"\"; display: table; }"
         "    .ov_clear:after { clear: both; }"
         "    .ov_clear { zoom: 1; }"
         "    .ov_wrapper { position: absolute; top: 0; right: 0; bottom: 0; left: 0;"
         " margin: 0; border: 0px solid #cccccc; padding: 10px; }"
         "    .ov_graph { display: block; float: left; }"
         "#ov_" +
         id +
         " {"
         "        width: 100%;"
         "        height: 100%;"
         "    }"
         "    </style>"
         "    <div class=\"ov_wrapper ov_clear\">"
         "        <div id=\"ov_" +
         id +
         "\" class=\"ov_graph\"></div>"
         "    </div>";
}

std::string ov_GraphBars(data::DataSet& pDataSet, std::string_view pID,
                         std::string_view pValuesLabel, bool pStacked, bool pyAxes, bool pxAxes,
                         base::Color pbackgroundColor1, base::Color pborderColor1,
                         base::Color ppointStrokeColor1, base::Color pbackgroundColor2,
                         base::Color pborderColor2, base::Color ppointStrokeColor2) {
  // Only the first ';' splits: "Produtos;Serviços" gives label1 "Produtos" and label2 "Serviços",
  // cut to 100 characters. Without ';' the whole text is label1 and one series is drawn.
  const auto semicolon = pValuesLabel.find(';');
  const std::string_view label1 = pValuesLabel.substr(0, semicolon);
  const bool two = semicolon != std::string_view::npos;
  const std::string_view label2 = two ? pValuesLabel.substr(semicolon + 1, 100) : "";

  // Each readSeries call reopens and rewalks the data set; the x labels come from the first walk
  // only.
  const Series first = readSeries(pDataSet, "value1");
  std::string datasets =
      datasetBlock(label1, pbackgroundColor1, pborderColor1, ppointStrokeColor1, first.values);
  if (two) {
    const Series second = readSeries(pDataSet, "value2");
    datasets +=
        "," +
        datasetBlock(label2, pbackgroundColor2, pborderColor2, ppointStrokeColor2, second.values) +
        ",";
  }
  const std::string id = base::htmlEscape(pID);
  // Stacking applies to the y axis only; pyAxes and pxAxes switch each axis's grid lines, not the
  // axes themselves.
  return "<div id=\"canvas-" + id + "\">  <canvas id=\"chart-" + id +
         "\"></canvas></div><script> var data = {      labels: [ " + first.labels +
         " ],    datasets: [ " + datasets +
         " ] };  var options = {      responsive: true,      maintainAspectRatio: false,      "
         "aspectRatio: 1,    scales: {      yAxes: [{        stacked: " +
         boolText(pStacked) + ",        gridLines: {          display: " + boolText(pyAxes) +
         ",          color: \"rgba(127,191,63,0.2)\"        }      }],      xAxes: [{        "
         "gridLines: {          display: " +
         boolText(pxAxes) + "        }      }]    }  };  Chart.Bar(" +
         base::jsonString("chart-" + std::string(pID)) +
         ", {    options: options,    data: data   });</script>";
}

std::string ov_GraphCircleGauge(std::string_view pLabel, std::string_view pId, int pValue, int pMin,
                                int pMax, double pWidthScale, int pTimeAnim,
                                base::Color pLevelColor, base::Color pGaugeColor, bool pDonut,
                                bool pPointer, std::string_view pTitle) {
  // The gauge is drawn into the container from ov_GraphDefaultStyle, matched by the id "ov_" +
  // pId. Texts are JSON-encoded, the width scale is written in shortest form, and the refresh
  // animation is fixed at 400 with a bounce.
  return ov_GraphDefaultStyle(pId) +
         "    <script>        var g1, g2, g3;        var g1 = new JustGage({            id: " +
         base::jsonString("ov_" + std::string(pId)) +
         ",            value: " + std::to_string(pValue) +
         ",            min: " + std::to_string(pMin) + ",            max: " + std::to_string(pMax) +
         ",            title: " + base::jsonString(pTitle) +
         ",            label: " + base::jsonString(pLabel) +
         ",            gaugeWidthScale: " + shortestFloat(pWidthScale) +
         ",            pointer: " + boolText(pPointer) +
         ",            startAnimationTime: " + std::to_string(pTimeAnim) +
         ",            startAnimationType: \">\",            refreshAnimationTime: 400,"
         "            refreshAnimationType: \"bounce\",            gaugeColor: \"" +
         core::ColorToHtml(pGaugeColor) + "\",            levelColors: [\"" +
         core::ColorToHtml(pLevelColor) +
         "\"],            relativeGaugeSize: true,            donut: " + boolText(pDonut) +
         "        });    </script>        ";
}

std::string ov_GraphPieDoughnut(data::DataSet& pDataSet, std::string_view pID,
                                std::string_view /*pValuesLabel*/, core::TOVGraphType pGraphType,
                                core::TOVGraphColor pGraphColors, bool /*pStacked*/,
                                bool /*pyAxes*/, bool /*pxAxes*/, int pAspectRatio, bool pLabels,
                                int pWidth, int pHeight) {
  // The first walk collects labels and value1. A second walk over the same rows gives one colour
  // per row, so colours and values have the same count.
  const Series series = readSeries(pDataSet, "value1");
  std::string colours;
  int rows = 0;
  for (pDataSet.First(); !pDataSet.Eof(); pDataSet.Next()) {
    ++rows;
    // For a fixed palette, three rows give its colours 10, 9 and 8, each single-quoted, with ", "
    // before all but the first.
    colours += (rows > 1 ? ", '" : "'") + std::string(rowColour(pGraphColors, rows)) + "'";
  }
  // The prefix gives a pie and a doughnut with the same pID separate element ids: gtPIE with "7"
  // gives "pie7", and any other type gives "doughnut7".
  const std::string name = (pGraphType == core::gtPIE ? "pie" : "doughnut") + std::string(pID);
  const std::string id = base::htmlEscape(name);
  return "<div id=\"canvas-" + id + "\">  <canvas id=\"chart-" + id +
         "\" style=\"width:" + std::to_string(pWidth) + "px;height:" + std::to_string(pHeight) +
         "px;\"></canvas></div><script>var xValues = [ " + series.labels + " ];var yValues = [ " +
         series.values + " ];var barColors = [ " + colours + " ];new Chart(" +
         base::jsonString("chart-" + name) +
         ", {  type: \"doughnut\",  data: {    labels: xValues,    datasets: [{      "
         "backgroundColor: barColors,      data: yValues    }]  },  options: {    title: {    "
         "},    legend: {      display: " +
         boolText(pLabels) +
         "    },    responsive: true,    maintainAspectRatio: true,     aspectRatio: " +
         std::to_string(pAspectRatio) + "  }});</script>";
}

}  // namespace toolkit
