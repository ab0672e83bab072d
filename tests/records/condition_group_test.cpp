// Conditions joined onto a fixed filter or a WHERE: each side stays one group.
#include <gtest/gtest.h>

#include <string>

#include "records/query/ConditionGroup.h"

namespace records {
namespace {

TEST(ConditionGroup, AnOrOnEitherSideStaysInsideItsGroup) {
  struct Case {
    const char* where;
    const char* condition;
    const char* joined;
  };
  const Case cases[] = {
      {" WHERE tab.a = 1 OR tab.b = 2", "tab.codiemp = 2",
       " WHERE (tab.a = 1 OR tab.b = 2) AND (tab.codiemp = 2)"},
      {"where(tab.a = 1)", "tab.x = :k OR 1 = 1", " WHERE (tab.a = 1) AND (tab.x = :k OR 1 = 1)"},
      // Two groups side by side are not one.
      {"(tab.a = 1) OR (tab.b = 2)", "", " WHERE ((tab.a = 1) OR (tab.b = 2))"},
      // A parenthesis inside quoted text does not close the group.
      {"(tab.n = ')' OR tab.n = 'it''s')", "(c)",
       " WHERE (tab.n = ')' OR tab.n = 'it''s') AND (c)"},
      {"(tab.n = ')') OR (tab.m = 1)", "", " WHERE ((tab.n = ')') OR (tab.m = 1))"},
      {"((  ((tab.codiemp = 2)) )) ", "", " WHERE ((  ((tab.codiemp = 2)) ))"},
      {"  ", "tab.a = 1", " WHERE (tab.a = 1)"},
      {" where ", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ov_WhereAnd(c.where, c.condition), c.joined) << c.where;
}

}  // namespace
}  // namespace records
