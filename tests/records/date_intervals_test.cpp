// The named date intervals with "today" given: the worked dates of weeks,
// fortnights, months, bimesters, quarters and semesters across month, year
// and leap-year boundaries, the labels of another language, and every label
// on every day of a leap year.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/ServiceDataModule.h"
#include "records/frame/DateIntervals.h"
#include "tests/core/core_session_fixture.h"

namespace {

using namespace std::chrono;
using records::ov_DateIntervalFor;

// Builds a calendar date, used both for the expected ends and for the trace text.
data::DateTime date(int y, int m, int d) {
  return data::DateTime::Date(y, m, d);
}

// Loads the shipped pt_BR texts before each test, so the labels below are the Portuguese ones
// unless a test loads another language.
class DateIntervals : public core::CoreSessionTest {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    useShippedTexts("pt_BR");
  }
};

TEST_F(DateIntervals, WorkedDates) {
  // Each row gives today, a label and the expected first and last day. The rows show that weeks
  // run Sunday to Saturday: a Saturday the 14th lies in the 8th to 14th, and the week of a 1st of
  // January starts on 28 December of the year before. Fortnights run from the 1st to the 15th and
  // from the 16th to month end. Bimesters, quarters and semesters are fixed blocks of the year.
  // Month ends follow the month and year, so February gives the 29th in a leap year.
  struct Case {
    year_month_day today;
    std::string label;
    data::DateTime start, end;
  } cases[] = {
      // Saturday 14 and Sunday 15 March 2026.
      {2026y / 3 / 14, "Essa Semana", date(2026, 3, 8), date(2026, 3, 14)},
      {2026y / 3 / 14, "Semana Passada", date(2026, 3, 1), date(2026, 3, 7)},
      {2026y / 3 / 14, "Próxima Semana", date(2026, 3, 15), date(2026, 3, 21)},
      {2026y / 3 / 15, "Essa Semana", date(2026, 3, 15), date(2026, 3, 21)},
      {2026y / 1 / 1, "Essa Semana", date(2025, 12, 28), date(2026, 1, 3)},
      // Fortnights split at the 15th and step over months and years.
      {2026y / 3 / 10, "Essa Quinzena", date(2026, 3, 1), date(2026, 3, 15)},
      {2026y / 3 / 10, "Quinzena Passada", date(2026, 2, 16), date(2026, 2, 28)},
      {2026y / 3 / 10, "Próxima Quinzena", date(2026, 3, 16), date(2026, 3, 31)},
      {2026y / 3 / 16, "Essa Quinzena", date(2026, 3, 16), date(2026, 3, 31)},
      {2026y / 3 / 16, "Quinzena Passada", date(2026, 3, 1), date(2026, 3, 15)},
      {2026y / 12 / 20, "Próxima Quinzena", date(2027, 1, 1), date(2027, 1, 15)},
      {2027y / 1 / 5, "Quinzena Passada", date(2026, 12, 16), date(2026, 12, 31)},
      // Months end by month and year alone.
      {2028y / 1 / 31, "Nesse Bimestre", date(2028, 1, 1), date(2028, 2, 29)},
      {2028y / 3 / 31, "Mês Passado", date(2028, 2, 1), date(2028, 2, 29)},
      {2026y / 1 / 31, "Próximo Mês", date(2026, 2, 1), date(2026, 2, 28)},
      {2026y / 12 / 31, "Próximo Mês", date(2027, 1, 1), date(2027, 1, 31)},
      {2026y / 1 / 15, "Mês Passado", date(2025, 12, 1), date(2025, 12, 31)},
      {2026y / 4 / 30, "Esse Mês", date(2026, 4, 1), date(2026, 4, 30)},
      {2026y / 12 / 1, "Nesse Bimestre", date(2026, 11, 1), date(2026, 12, 31)},
      {2026y / 3 / 31, "Nesse Trimestre", date(2026, 1, 1), date(2026, 3, 31)},
      {2026y / 11 / 2, "Nesse Trimestre", date(2026, 10, 1), date(2026, 12, 31)},
      {2026y / 8 / 20, "Nesse Semestre", date(2026, 7, 1), date(2026, 12, 31)},
      {2026y / 6 / 30, "Nesse Semestre", date(2026, 1, 1), date(2026, 6, 30)},
      {2026y / 5 / 5, "Nesse Ano", date(2026, 1, 1), date(2026, 12, 31)},
      {2026y / 5 / 5, "Ano Passado", date(2025, 1, 1), date(2025, 12, 31)},
      // Single days.
      {2026y / 1 / 1, "Ontem", date(2025, 12, 31), date(2025, 12, 31)},
      {2026y / 3 / 1, "Antes de Ontem", date(2026, 2, 27), date(2026, 2, 27)},
      {2028y / 2 / 28, "Amanhã", date(2028, 2, 29), date(2028, 2, 29)},
      {2026y / 12 / 30, "Depois de Amanhã", date(2027, 1, 1), date(2027, 1, 1)},
      {2026y / 7 / 4, "Hoje", date(2026, 7, 4), date(2026, 7, 4)},
      {2026y / 7 / 4, "Processar Tudo", date(1800, 1, 1), date(5000, 1, 1)},
      {2026y / 7 / 4, "Processar Tudo: Até Hoje", date(1800, 1, 1), date(2026, 7, 4)},
  };
  for (const Case& c : cases) {
    // The trace names the label and today's date so that a failing row can be told apart. Year,
    // month and day leave year_month_day through int and unsigned.
    SCOPED_TRACE(
        c.label + " on " +
        date(int(c.today.year()), int(unsigned(c.today.month())), int(unsigned(c.today.day())))
            .DateString());
    const auto interval = ov_DateIntervalFor(*m_, c.label, c.today);
    // An ASSERT inside the loop ends the test at the first label with no interval, so the rows
    // after it are not checked.
    ASSERT_TRUE(interval.has_value());
    EXPECT_EQ(interval->Start, c.start);
    EXPECT_EQ(interval->End, c.end);
  }
}

TEST_F(DateIntervals, LabelsOfTheSessionLanguageOnly) {
  const year_month_day today = 2026y / 3 / 14;
  EXPECT_FALSE(ov_DateIntervalFor(*m_, "", today));             // the combo's empty item
  EXPECT_FALSE(ov_DateIntervalFor(*m_, "essa semana", today));  // case counts
  // After switching to en_US the Portuguese label stops matching, and "This Week" gives the same
  // Sunday start, the 8th, that the Portuguese week did.
  useShippedTexts("en_US");
  EXPECT_FALSE(ov_DateIntervalFor(*m_, "Essa Semana", today));
  const auto week = ov_DateIntervalFor(*m_, "This Week", today);
  ASSERT_TRUE(week);
  EXPECT_EQ(week->Start, date(2026, 3, 8));

  // The session fields keep their values when nothing matches; "today" does
  // not enter the whole range.
  dm_->ov_ReportDateInterval("Process All");
  // ov_ReportDateInterval writes the matched interval into varD_DtIni and varD_DtEnd.
  EXPECT_EQ(m_->varD_DtIni, date(1800, 1, 1));
  EXPECT_EQ(m_->varD_DtEnd, date(5000, 1, 1));
  // Neither "Processar Tudo", no longer a label under en_US, nor the empty text matches. The end
  // therefore stays at the value set by the "Process All" call before.
  dm_->ov_ReportDateInterval("Processar Tudo");
  dm_->ov_ReportDateInterval("");
  EXPECT_EQ(m_->varD_DtEnd, date(5000, 1, 1));
}

TEST_F(DateIntervals, EveryLabelOnEveryDayOfALeapYear) {
  // The labels are read from the session's message fields, so they are the texts of whichever
  // language is loaded, pt_BR here.
  const std::string* labels[] = {
      &m_->MSG_DATE_INTERVALS_TODAY,
      &m_->MSG_DATE_INTERVALS_YESTERDAY,
      &m_->MSG_DATE_INTERVALS_BEFORE_YESTERDAY,
      &m_->MSG_DATE_INTERVALS_TOMORROW,
      &m_->MSG_DATE_INTERVALS_AFTER_TOMORROW,
      &m_->MSG_DATE_INTERVALS_THIS_WEEK,
      &m_->MSG_DATE_INTERVALS_LAST_WEEK,
      &m_->MSG_DATE_INTERVALS_NEXT_WEEK,
      &m_->MSG_DATE_INTERVALS_THIS_FORTNIGHT,
      &m_->MSG_DATE_INTERVALS_LAST_FORTNIGHT,
      &m_->MSG_DATE_INTERVALS_NEXT_FORTNIGHT,
      &m_->MSG_DATE_INTERVALS_THIS_MONTH,
      &m_->MSG_DATE_INTERVALS_LAST_MONTH,
      &m_->MSG_DATE_INTERVALS_NEXT_MONTH,
      &m_->MSG_DATE_INTERVALS_THIS_BIMESTER,
      &m_->MSG_DATE_INTERVALS_THIS_QUARTER,
      &m_->MSG_DATE_INTERVALS_THIS_SEMESTER,
      &m_->MSG_DATE_INTERVALS_THIS_YEAR,
      &m_->MSG_DATE_INTERVALS_LAST_YEAR,
      &m_->MSG_DATE_INTERVALS_ALL,
      &m_->MSG_DATE_INTERVALS_ALL_UNTIL_TODAY,
  };
  // 2028 is a leap year, so the loop runs 366 days with 31 December included; with 21 labels that
  // makes 7686 calls.
  for (sys_days d = sys_days(2028y / 1 / 1); d <= sys_days(2028y / 12 / 31); d += days{1}) {
    for (const std::string* label : labels) {
      const auto interval = ov_DateIntervalFor(*m_, *label, year_month_day(d));
      ASSERT_TRUE(interval) << *label;
      // The checks are that both ends are valid and that the start is not after the end; the first
      // failure ends the test.
      ASSERT_TRUE(interval->Start.Valid() && interval->End.Valid()) << *label;
      ASSERT_LE(interval->Start, interval->End) << *label;
    }
  }
}

}  // namespace
