// The dashboards' chart data against every database kind the test set-up
// starts (tests/db/servers.sh): the pages of the chart table follow its
// codes whatever order the rows were stored in, a short table gives short
// pages, and a chart whose query fails gives a note instead of the chart.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "reports/dashboards/DashboardParts.h"
#include "tests/core/core_session_fixture.h"
#include "tests/db/DatabaseTargets.h"
#include "tests/recordsdb/SessionDatabase.h"
#include "toolkit/ChartScripts.h"

namespace reports {
namespace {

using dbtest::Target;

constexpr const char* kMonths[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                   "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

std::string runTag() {
  static const std::string tag = [] {
    std::mt19937 rng(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06x", static_cast<unsigned>(rng() & 0xFFFFFF));
    return "g" + std::string(buf);
  }();
  return tag;
}

class DashboardChartsDb : public core::CoreSessionTest,
                          public ::testing::WithParamInterface<Target> {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    std::string why;
    if (!configure(why)) GTEST_FAIL() << why;
    m_->varB_Use_FireDac = true;
    ASSERT_TRUE(dm_->ov_ProcessFirstConnection(false));
    table_ = runTag() + "_" + std::to_string(::getpid() % 1000) + "_" + std::to_string(++serial_);
    m_->SQLConn.ExecSQL("create table " + table_ +
                        " (codigo integer not null primary key, serie varchar(20), value1 "
                        "numeric(15,4), value2 numeric(15,4))");
  }

  void TearDown() override {
    if (!m_) return;
    dm_->sqlDS.Close();
    try {
      m_->SQLConn.ExecSQL("drop table " + table_);
    } catch (const std::exception&) {
    }
    m_->SQLConn.Close();
    // This test's own Firebird database, on this machine.
    if (GetParam() == Target::FIREBIRD_TCP) {
      std::error_code ignored;
      std::filesystem::remove(m_->CONFIG_DATABASE_NAME, ignored);
    }
  }

  bool configure(std::string& why) {
    return dbtest::configureSessionDatabase(
        *m_, GetParam(), folder_,
        runTag() + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial_ + 1), why);
  }

  // Months 1 to `count`, stored second half first so that the stored order
  // is not the codes' order.
  void fill(int count) {
    std::vector<int> order;
    for (int c = count / 2 + 1; c <= count; ++c) order.push_back(c);
    for (int c = 1; c <= count / 2; ++c) order.push_back(c);
    for (int c : order)
      m_->SQLConn.ExecSQL("insert into " + table_ + " (codigo, serie, value1, value2) values (" +
                          std::to_string(c) + ", '" + kMonths[c - 1] + "', " +
                          std::to_string(1000 + c) + ".5, " + std::to_string(c) + ")");
  }

  // The labels of the doughnut over page `page` of three rows.
  std::vector<std::string> page(int page) {
    const std::string html = ov_ChartOrFailure(
        dm_->sqlDS, ov_ChartPageSql(m_->CONFIG_DATABASE_FIREDAC, table_, 3, (page - 1) * 3),
        [](data::DataSet& rows) {
          return toolkit::ov_GraphPieDoughnut(rows, "p", "", core::gtDOUGHNUT, core::gcGreens,
                                              false, true, false, 2, false, 150, 150);
        });
    return labels(html, "xValues = \\[ ([^\\]]*)\\]");
  }

  static std::vector<std::string> labels(const std::string& html, const char* pattern) {
    std::smatch list;
    if (!std::regex_search(html, list, std::regex(pattern))) return {"no chart: " + html};
    std::vector<std::string> out;
    const std::string text = list[1];
    const std::regex item("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item);
         it != std::sregex_iterator(); ++it)
      out.push_back((*it)[1]);
    return out;
  }

  std::string table_;
  static inline int serial_ = 0;
};

using Strings = std::vector<std::string>;

TEST_P(DashboardChartsDb, QuarterPagesFollowTheCodes) {
  fill(12);
  EXPECT_EQ(page(1), (Strings{"JAN", "FEV", "MAR"}));
  EXPECT_EQ(page(2), (Strings{"ABR", "MAI", "JUN"}));
  EXPECT_EQ(page(3), (Strings{"JUL", "AGO", "SET"}));
  EXPECT_EQ(page(4), (Strings{"OUT", "NOV", "DEZ"}));

  // The year's bars: every row in order, both value columns with a point.
  const std::string bars =
      ov_ChartOrFailure(dm_->sqlDS, ov_ChartRowsSql(table_),
                        [](data::DataSet& rows) { return ov_ProductsServicesBars(rows, "b"); });
  const Strings months(std::begin(kMonths), std::end(kMonths));
  EXPECT_EQ(labels(bars, "labels: \\[ ([^\\]]*)\\]"), months);
  EXPECT_NE(bars.find("data                : [ 1001.5,1002.5,"), std::string::npos) << bars;
  EXPECT_NE(bars.find("\"Serviços\""), std::string::npos);
}

TEST_P(DashboardChartsDb, ShortTableGivesShortPages) {
  fill(7);
  EXPECT_EQ(page(3), (Strings{"JUL"}));
  EXPECT_EQ(page(4), Strings{});
}

TEST_P(DashboardChartsDb, FailingQueryGivesANoteInPlaceOfTheChart) {
  const std::string html =
      ov_ChartOrFailure(dm_->sqlDS, ov_ChartRowsSql(table_ + "_missing"),
                        [](data::DataSet& rows) { return ov_ProductsServicesBars(rows, "b"); });
  EXPECT_NE(html.find("ov-chart-failure"), std::string::npos) << html;
  EXPECT_EQ(html.find("<script"), std::string::npos);
  // Neither the database's words nor the statement: those are in the log.
  EXPECT_EQ(base::asciiLower(html).find(base::asciiLower(table_)), std::string::npos) << html;
  EXPECT_EQ(base::asciiLower(html).find("select"), std::string::npos) << html;
  // The next chart of the screen still draws.
  fill(3);
  EXPECT_EQ(page(1), (Strings{"JAN", "FEV", "MAR"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DashboardChartsDb,
                         ::testing::Values(Target::SQLITE, Target::PGSQL, Target::MYSQL,
                                           Target::FIREBIRD_TCP),
                         [](const auto& info) { return dbtest::targetName(info.param); });

}  // namespace
}  // namespace reports
