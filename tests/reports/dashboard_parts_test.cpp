// The dashboards' pieces that need no session: the chart page queries of
// each database kind, the legend colours, the fixed lists past their end and
// the featured products' links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/dashboards/DashboardECOMMERCE.h"
#include "reports/dashboards/DashboardParts.h"

namespace reports {
namespace {

// Each case pairs a database kind with a row count and a skip count. Firebird puts FIRST and SKIP
// right after select and leaves SKIP out when it is 0. SQL Server always writes offset and fetch,
// even offset 0. MySQL with no skip writes LIMIT alone. Every dialect keeps the same order by
// codigo ahead of its paging clause.
TEST(DashboardParts, PageQueriesAreOrderedInEveryDialect) {
  struct Case {
    const char* kind;
    int rows, skip;
    const char* sql;
  };
  const Case cases[] = {
      {"FIREBIRD", 3, 0, "select FIRST 3 * from tb_graphs order by codigo"},
      {"FIREBIRD", 3, 3, "select FIRST 3 SKIP 3 * from tb_graphs order by codigo"},
      {"SQLSERVER", 3, 9,
       "select * from tb_graphs order by codigo offset 9 rows fetch next 3 rows only"},
      {"SQLSERVER", 5, 0,
       "select * from tb_graphs order by codigo offset 0 rows fetch next 5 rows only"},
      {"PGSQL", 3, 6, "select * from tb_graphs order by codigo LIMIT 3 OFFSET 6"},
      {"MYSQL", 5, 0, "select * from tb_graphs order by codigo LIMIT 5"},
      {"SQLITE", 3, 3, "select * from tb_graphs order by codigo LIMIT 3 OFFSET 3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_ChartPageSql(c.kind, kChartTable, c.rows, c.skip), c.sql) << c.kind;
  // The unpaged query is the same select and order with no paging clause at all.
  EXPECT_EQ(ov_ChartRowsSql(kChartTable), "select * from tb_graphs order by codigo");
}

TEST(DashboardParts, LegendRowsTakeTheSlicesGreens) {
  std::vector<std::string> colours;
  // Rows are numbered from 1, and the five expected colours are taken one per row, from row 1 to
  // row 5.
  for (int row = 1; row <= 5; ++row) colours.emplace_back(ov_LegendColour(row));
  EXPECT_EQ(colours,
            (std::vector<std::string>{"#228c49", "#37a266", "#4eb485", "#68c2a3", "#88d1bc"}));
}

TEST(DashboardParts, ListsAndPercentages) {
  const std::vector<std::string_view> list = {"a", "b"};
  // The index is 1-based: 1 gives the first entry, while 0 and any index past the end give an
  // empty string instead of failing.
  EXPECT_EQ(ov_ListEntry(list, 1), "a");
  EXPECT_EQ(ov_ListEntry(list, 3), "");  // a sixth user past a five-entry list
  EXPECT_EQ(ov_ListEntry(list, 0), "");
  // The width is the number before the percent sign, and an empty text gives 0.
  EXPECT_EQ(ov_PercentWidth("100%"), 100);
  EXPECT_EQ(ov_PercentWidth("69%"), 69);
  EXPECT_EQ(ov_PercentWidth(""), 0);
}

TEST(DashboardParts, FailureNoteIsEscapedText) {
  // The text passed in carries tags and an ampersand, and the note must hold them as escaped
  // entities so they show literally instead of as markup.
  const std::string note = ov_ChartFailureHtml("table <b>x</b> & y");
  EXPECT_NE(note.find("table &lt;b&gt;x&lt;/b&gt; &amp; y"), std::string::npos) << note;
}

TEST(DashboardECOMMERCE, EachProductsSearchPostsItsItem) {
  const std::string html = ov_FeaturedProductsHtml();
  // Each featured product's search must post its own item name to the _dashboard target through
  // ajaxRequest on MainForm.htmlFrame. The default image path is checked once for the whole block.
  for (const char* item : {"prod1", "prod2", "prod3", "prod4"})
    EXPECT_NE(html.find("ajaxRequest( MainForm.htmlFrame , '_dashboard', ['item=" +
                        std::string(item) + "']);"),
              std::string::npos)
        << item;
  EXPECT_NE(html.find("files/images/default-150x150.png"), std::string::npos);
}

}  // namespace
}  // namespace reports
