// The named date intervals; see DateIntervals.h. ov_ReportDateInterval
// writes the interval of a label into the session's varD_DtIni and
// varD_DtEnd for the callers that read them there.
#include "records/frame/DateIntervals.h"

#include <ctime>
#include <string>
#include <utility>

#include "core/ServiceDataModule.h"

namespace records {
namespace {

using namespace std::chrono;

// Chrono's month and day convert only to unsigned, so they pass through unsigned before the int
// the platform date takes.
data::DateTime toDate(const year_month_day& d) {
  return data::DateTime::Date(static_cast<int>(d.year()), static_cast<int>(unsigned(d.month())),
                              static_cast<int>(unsigned(d.day())));
}

TOVDateInterval span(const year_month_day& start, const year_month_day& end) {
  return {toDate(start), toDate(end)};
}
// Takes day counts, so callers can add or subtract days across month and year ends: 2024-03-01
// minus one day becomes 2024-02-29.
TOVDateInterval dayRange(const sys_days& start, const sys_days& end) {
  return span(year_month_day(start), year_month_day(end));
}
// Whole months: from the first day of first to the last day of last.
TOVDateInterval monthRange(const year_month& first, const year_month& last) {
  // last / std::chrono::last resolves to that month's final day, so February 2024 ends on the 29th
  // and February 2023 on the 28th.
  return span(first / 1, year_month_day(last / std::chrono::last));
}
TOVDateInterval fortnight(const year_month& ym, bool second) {
  // The first half runs from day 1 to day 15, the second from day 16 to the month's last day; ym /
  // last needs converting, ym / 1 and ym / 15 are already full dates.
  return second ? span(ym / 16, year_month_day(ym / std::chrono::last)) : span(ym / 1, ym / 15);
}

enum class Kind {
  All,
  AllUntilToday,
  Today,
  Yesterday,
  BeforeYesterday,
  Tomorrow,
  AfterTomorrow,
  ThisWeek,
  LastWeek,
  NextWeek,
  ThisFortnight,
  LastFortnight,
  NextFortnight,
  ThisMonth,
  LastMonth,
  NextMonth,
  ThisBimester,
  ThisQuarter,
  ThisSemester,
  ThisYear,
  LastYear,
};

// Every interval is worked out from today alone, so the same label gives a different range on
// another day.
TOVDateInterval intervalOf(Kind kind, const year_month_day& today) {
  const sys_days d{today};
  const year_month ym = today.year() / today.month();
  const unsigned month = unsigned(today.month());
  // Days 1 to 15 are the first half and day 16 onward the second half, matching fortnight.
  const bool secondHalf = unsigned(today.day()) >= 16;
  // c_encoding is 0 for Sunday to 6 for Saturday, so subtracting it reaches the Sunday on or
  // before today: Wednesday 2024-05-15 encodes 3, giving Sunday 2024-05-12, and ThisWeek runs 12
  // to 18 May.
  const sys_days weekStart = d - std::chrono::days{weekday(d).c_encoding()};  // the Sunday
  switch (kind) {
    case Kind::All:
      // Fixed bounds from 1800-01-01 to 5000-01-01 stand in for no date limit; AllUntilToday keeps
      // the same start.
      return span(year{1800} / 1 / 1, year{5000} / 1 / 1);
    case Kind::AllUntilToday:
      return span(year{1800} / 1 / 1, today);
    case Kind::Today:
      return dayRange(d, d);
    case Kind::Yesterday:
      return dayRange(d - std::chrono::days{1}, d - std::chrono::days{1});
    case Kind::BeforeYesterday:
      return dayRange(d - std::chrono::days{2}, d - std::chrono::days{2});
    case Kind::Tomorrow:
      return dayRange(d + std::chrono::days{1}, d + std::chrono::days{1});
    case Kind::AfterTomorrow:
      return dayRange(d + std::chrono::days{2}, d + std::chrono::days{2});
    case Kind::ThisWeek:
      return dayRange(weekStart, weekStart + std::chrono::days{6});
    case Kind::LastWeek:
      return dayRange(weekStart - std::chrono::days{7}, weekStart - std::chrono::days{1});
    case Kind::NextWeek:
      return dayRange(weekStart + std::chrono::days{7}, weekStart + std::chrono::days{13});
    case Kind::ThisFortnight:
      return fortnight(ym, secondHalf);
    case Kind::LastFortnight:
      // On 10 March 2024 (first half) the last fortnight is 16 to 29 February; year_month
      // arithmetic wraps the year, so January minus one month is the previous December.
      return secondHalf ? fortnight(ym, false) : fortnight(ym - std::chrono::months{1}, true);
    case Kind::NextFortnight:
      // In the second half the next fortnight is the 1st to 15th of the next month; in the first
      // half it is this month's 16th to its end.
      return secondHalf ? fortnight(ym + std::chrono::months{1}, false) : fortnight(ym, true);
    case Kind::ThisMonth:
      return monthRange(ym, ym);
    case Kind::LastMonth:
      return monthRange(ym - std::chrono::months{1}, ym - std::chrono::months{1});
    case Kind::NextMonth:
      return monthRange(ym + std::chrono::months{1}, ym + std::chrono::months{1});
    case Kind::ThisBimester: {
      // Rounds the month down to an odd one: month 4 gives 4 - 3 % 2 = 3, so March to April.
      const unsigned first = month - (month - 1) % 2;
      return monthRange(today.year() / first, today.year() / (first + 1));
    }
    case Kind::ThisQuarter: {
      // Rounds down to 1, 4, 7 or 10: month 8 gives 8 - 7 % 3 = 7, so July to September.
      const unsigned first = month - (month - 1) % 3;
      return monthRange(today.year() / first, today.year() / (first + 2));
    }
    case Kind::ThisSemester:
      return month <= 6 ? monthRange(today.year() / 1, today.year() / 6)
                        : monthRange(today.year() / 7, today.year() / 12);
    case Kind::ThisYear:
      return monthRange(today.year() / 1, today.year() / 12);
    case Kind::LastYear:
      // Years arithmetic moves only the year, so January to December of the year before.
      return monthRange((today.year() - years{1}) / 1, (today.year() - years{1}) / 12);
  }
  // Reached only by a Kind value outside the enumerators; such a value falls back to today alone.
  return dayRange(d, d);
}

}  // namespace

// The labels are compared one by one in the table's order and the first exact match wins, so two
// texts that are equal resolve to the earlier Kind. A date that is not valid, such as 30 February,
// also gives nothing.
std::optional<TOVDateInterval> ov_DateIntervalFor(const core::Tmm& m, std::string_view label,
                                                  std::chrono::year_month_day today) {
  // The order in which the labels are compared.
  const std::pair<const std::string&, Kind> labels[] = {
      {m.MSG_DATE_INTERVALS_ALL, Kind::All},
      {m.MSG_DATE_INTERVALS_ALL_UNTIL_TODAY, Kind::AllUntilToday},
      {m.MSG_DATE_INTERVALS_TODAY, Kind::Today},
      {m.MSG_DATE_INTERVALS_YESTERDAY, Kind::Yesterday},
      {m.MSG_DATE_INTERVALS_BEFORE_YESTERDAY, Kind::BeforeYesterday},
      {m.MSG_DATE_INTERVALS_TOMORROW, Kind::Tomorrow},
      {m.MSG_DATE_INTERVALS_AFTER_TOMORROW, Kind::AfterTomorrow},
      {m.MSG_DATE_INTERVALS_THIS_WEEK, Kind::ThisWeek},
      {m.MSG_DATE_INTERVALS_LAST_WEEK, Kind::LastWeek},
      {m.MSG_DATE_INTERVALS_NEXT_WEEK, Kind::NextWeek},
      {m.MSG_DATE_INTERVALS_THIS_FORTNIGHT, Kind::ThisFortnight},
      {m.MSG_DATE_INTERVALS_LAST_FORTNIGHT, Kind::LastFortnight},
      {m.MSG_DATE_INTERVALS_NEXT_FORTNIGHT, Kind::NextFortnight},
      {m.MSG_DATE_INTERVALS_THIS_MONTH, Kind::ThisMonth},
      {m.MSG_DATE_INTERVALS_LAST_MONTH, Kind::LastMonth},
      {m.MSG_DATE_INTERVALS_NEXT_MONTH, Kind::NextMonth},
      {m.MSG_DATE_INTERVALS_THIS_BIMESTER, Kind::ThisBimester},
      {m.MSG_DATE_INTERVALS_THIS_QUARTER, Kind::ThisQuarter},
      {m.MSG_DATE_INTERVALS_THIS_SEMESTER, Kind::ThisSemester},
      {m.MSG_DATE_INTERVALS_THIS_YEAR, Kind::ThisYear},
      {m.MSG_DATE_INTERVALS_LAST_YEAR, Kind::LastYear},
  };
  // A language without texts must not turn the combo's empty item into one.
  if (label.empty() || !today.ok()) return std::nullopt;
  // The comparison is exact: case, accents and spaces must all match the language's text.
  for (const auto& [text, kind] : labels)
    if (text == label) return intervalOf(kind, today);
  return std::nullopt;
}

// The list order differs from the matching order: All and AllUntilToday come last here. The texts
// are copied, so the list stays as it is if the language changes later.
std::vector<std::string> ov_DateIntervalLabels(const core::Tmm& m) {
  return {m.MSG_DATE_INTERVALS_TODAY,
          m.MSG_DATE_INTERVALS_YESTERDAY,
          m.MSG_DATE_INTERVALS_BEFORE_YESTERDAY,
          m.MSG_DATE_INTERVALS_TOMORROW,
          m.MSG_DATE_INTERVALS_AFTER_TOMORROW,
          m.MSG_DATE_INTERVALS_THIS_WEEK,
          m.MSG_DATE_INTERVALS_LAST_WEEK,
          m.MSG_DATE_INTERVALS_NEXT_WEEK,
          m.MSG_DATE_INTERVALS_THIS_FORTNIGHT,
          m.MSG_DATE_INTERVALS_LAST_FORTNIGHT,
          m.MSG_DATE_INTERVALS_NEXT_FORTNIGHT,
          m.MSG_DATE_INTERVALS_THIS_MONTH,
          m.MSG_DATE_INTERVALS_LAST_MONTH,
          m.MSG_DATE_INTERVALS_NEXT_MONTH,
          m.MSG_DATE_INTERVALS_THIS_BIMESTER,
          m.MSG_DATE_INTERVALS_THIS_QUARTER,
          m.MSG_DATE_INTERVALS_THIS_SEMESTER,
          m.MSG_DATE_INTERVALS_THIS_YEAR,
          m.MSG_DATE_INTERVALS_LAST_YEAR,
          m.MSG_DATE_INTERVALS_ALL,
          m.MSG_DATE_INTERVALS_ALL_UNTIL_TODAY};
}

// Uses the server's time zone through POSIX localtime_r; tm_year counts from 1900 and tm_mon from
// 0, so 124 and 4 become May 2024.
std::chrono::year_month_day ov_Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
}

}  // namespace records

namespace core {

// A label that names no interval, the empty one included, leaves varD_DtIni and varD_DtEnd as they
// were.
void tdm_ov::ov_ReportDateInterval(const std::string& pLabel) {
  Tmm& m = mainModule();
  if (const auto interval = records::ov_DateIntervalFor(m, pLabel, records::ov_Today())) {
    m.varD_DtIni = interval->Start;
    m.varD_DtEnd = interval->End;
  }
}

}  // namespace core
