// The chart scripts: bars of one or two series, doughnuts in each palette,
// and the gauge, with texts from the data kept inside their strings.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/data/MemTable.h"
#include "tests/toolkit/TextHas.h"
#include "toolkit/ChartScripts.h"

namespace {

// Colours as $00BBGGRR.
constexpr base::Color kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x008000, kSilver = 0xC0C0C0;

// Builds the three fields the chart scripts read: serie as the label, value1 as given and value2
// as its double. A row of 987.25 gives 1974.5 in value2. CreateDataSet must come after the field
// definitions and before any Append. An empty list still yields a created table with no rows.
void graphRows(data::MemTable& table, const std::vector<std::pair<std::string, double>>& rows) {
  table.AddFieldDef("serie", data::FieldType::ftString, 80);
  table.AddFieldDef("value1", data::FieldType::ftCurrency);
  table.AddFieldDef("value2", data::FieldType::ftCurrency);
  table.CreateDataSet();
  for (const auto& [serie, value] : rows) {
    table.Append();
    table.FieldByName("serie").SetAsString(serie);
    table.FieldByName("value1").SetAsFloat(value);
    // Doubling keeps the second series apart from the first in the output, which the two-series
    // case checks as "[ 1974.5,20 ]".
    table.FieldByName("value2").SetAsFloat(value * 2);
    table.Post();
  }
}

TEST(ChartScripts, BarsWriteOneOrTwoSeries) {
  data::MemTable table;
  graphRows(table, {{"Jan", 987.25}, {"Fev", 10}});
  const std::string one = toolkit::ov_GraphBars(table, "vendas", "Vendas", false, true, false, kRed,
                                                kRed, kRed, kBlue, kBlue, kBlue);
  EXPECT_TRUE(has(one, "labels: [ \"Jan\",\"Fev\" ]"));
  EXPECT_TRUE(has(one, "data                : [ 987.25,10 ]"));
  EXPECT_TRUE(has(one, "datasets: [         {          label               : \"Vendas\""));
  EXPECT_TRUE(has(one, "stacked: false"));
  // A comma after the only dataset would leave "}, ]", so with one series the datasets array must
  // close straight after its object.
  EXPECT_FALSE(has(one, "}, ]"));

  // A caption split by a semicolon, "Produtos;Serviços", asks for two series: the second label
  // appears and value2 supplies the numbers.
  const std::string two = toolkit::ov_GraphBars(table, "ps", "Produtos;Serviços", false, true,
                                                false, kRed, kRed, kRed, kBlue, kBlue, kBlue);
  EXPECT_TRUE(has(two, "\"Serviços\""));
  EXPECT_TRUE(has(two, "[ 1974.5,20 ]"));

  // A table with no rows must still give a labels array, empty between its brackets.
  data::MemTable empty;
  graphRows(empty, {});
  EXPECT_TRUE(has(toolkit::ov_GraphBars(empty, "x", "Vendas", false, false, false, kRed, kRed, kRed,
                                        kRed, kRed, kRed),
                  "labels: [  ]"));
}

TEST(ChartScripts, DoughnutColoursFollowThePalette) {
  data::MemTable table;
  graphRows(table, {{"A", 1}, {"B", 2}, {"C", 3}});
  const std::string greens = toolkit::ov_GraphPieDoughnut(
      table, "g1", "", core::gtPIE, core::gcGreens, false, false, false, 2, false, 150, 150);
  // The greens palette gives fixed colours in row order, one for each of the three rows.
  EXPECT_TRUE(has(greens, "'#228c49', '#37a266', '#4eb485'"));
  // The canvas id joins "chart-", the chart type word and the given name; the two size arguments
  // become pixel sizes in its style.
  EXPECT_TRUE(has(greens, "<canvas id=\"chart-pieg1\" style=\"width:150px;height:150px;\">"));
  EXPECT_TRUE(has(greens, "type: \"doughnut\""));
  EXPECT_TRUE(has(greens, "aspectRatio: 2"));

  // The random palette has no fixed colours, so only the start of the colour array can be checked.
  const std::string random = toolkit::ov_GraphPieDoughnut(
      table, "r", "", core::gtDOUGHNUT, core::gcRandom, false, false, false, 1, true, 10, 10);
  EXPECT_TRUE(has(random, "id=\"chart-doughnutr\""));
  EXPECT_TRUE(has(random, "barColors = [ '#"));
}

TEST(ChartScripts, TextsFromTheDataStayText) {
  data::MemTable table;
  // The serie holds a closing script tag followed by a new script, which the chart must keep
  // inside its string as text.
  graphRows(table, {{"x\"</script><script>window.pwned=1</script>", 5}});
  const std::string chart = toolkit::ov_GraphPieDoughnut(
      table, "h", "", core::gtDOUGHNUT, core::gcReds, false, false, false, 1, true, 10, 10);
  EXPECT_FALSE(has(chart, "</script><script>window"));
  // find and rfind agreeing means at most one "</script>" is in the output, so the one in the data
  // cannot close the script early.
  EXPECT_EQ(chart.find("</script>"), chart.rfind("</script>"));

  // The gauge's first text also carries a closing script tag, and the same one-tag check applies
  // to its output.
  const std::string gauge = toolkit::ov_GraphCircleGauge("R$</script>", "meta", 75, 0, 100, 0.5,
                                                         800, kGreen, kSilver, true, false, "Meta");
  EXPECT_TRUE(has(gauge, "value: 75,"));
  EXPECT_TRUE(has(gauge, "gaugeWidthScale: 0.5,"));
  // The gauge's div id puts "ov_" before the given name.
  EXPECT_TRUE(has(gauge, "<div id=\"ov_meta\" class=\"ov_graph\">"));
  EXPECT_EQ(gauge.find("</script>"), gauge.rfind("</script>"));
}

}  // namespace
