// Splitting the compiled-in SQL scripts into statements.
#include <gtest/gtest.h>

#include "core/EmbeddedDatabase.h"

namespace {

TEST(SplitSqlScript, CutsAtSemicolonsOutsideQuotesAndComments) {
  struct Case {
    const char* script;
    std::vector<std::string> statements;
  };
  const Case cases[] = {
      {"", {}},
      {"  ;  ;", {}},
      {"A; B", {"A", "B"}},
      {"INSERT INTO t VALUES ('a;b');", {"INSERT INTO t VALUES ('a;b')"}},
      {"INSERT INTO t VALUES ('it''s; here');", {"INSERT INTO t VALUES ('it''s; here')"}},
      {"-- a comment; still comment\nSELECT 1;", {"SELECT 1"}},
      {"/* block; comment */ SELECT 2;", {"SELECT 2"}},
      {"CREATE VIEW \"v;x\" AS SELECT 1;", {"CREATE VIEW \"v;x\" AS SELECT 1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(core::splitSqlScript(c.script), c.statements) << c.script;
}

}  // namespace
