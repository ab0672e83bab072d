// The named date intervals of the period filters (record screens' search
// panel, report menus): a label of the session language, one of the 21
// MSG_DATE_INTERVALS_ texts, names a start and an end date, both included.
// Weeks run Sunday to Saturday, fortnights split each month after the 15th,
// bimesters, quarters and semesters start in January.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MainModule.h"
#include "platform/data/Value.h"

namespace records {

struct TOVDateInterval {
  data::DateTime Start;
  data::DateTime End;
};

// The interval that label names in m's language (compared exactly), for the
// day today; nothing for a label that names none, the empty one included.
std::optional<TOVDateInterval> ov_DateIntervalFor(const core::Tmm& m, std::string_view label,
                                                  std::chrono::year_month_day today);

// The 21 interval labels of m's language in the order the period combos
// list them, "Hoje" first.
std::vector<std::string> ov_DateIntervalLabels(const core::Tmm& m);

// The server's current local date.
std::chrono::year_month_day ov_Today();

}  // namespace records
