// The search statement of the record screens: conditions and their bound
// values, refusals, the base part kept between searches and the row limit.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "records/query/RecordSearch.h"

namespace records {
namespace {

using Kind = TOVSearchFieldKind;

// The SQLite request every test starts from: no filters, no order and no fixed filter, so the
// default order by the key descending applies.
TOVSearchRequest holidays() {
  TOVSearchRequest r;
  r.base = "SELECT tab.codigo, tab.data, tab.descricao FROM feriados tab";
  r.pk = "codigo";
  r.databaseKind = "SQLITE";
  r.limitKeyword = " LIMIT ";
  return r;
}

// A refusal fails the test but returns an empty statement, so the caller's own checks still run
// (and fail).
TOVSearchStatement built(const TOVSearchRequest& r) {
  auto result = ov_BuildSearchStatement(r);
  if (auto* refusal = std::get_if<TOVSearchRefusal>(&result)) {
    ADD_FAILURE() << "refused: " << static_cast<int>(*refusal);
    return {};
  }
  return std::get<TOVSearchStatement>(result);
}

TEST(RecordSearch, EachOperatorComparesTheTypedValueAsABoundParameter) {
  struct Case {
    Kind kind;
    int op;
    const char* content;
    const char* condition;
    data::Value value;
  };
  // Text operators add % around the bound value; typed quotes and comment marks stay inside the
  // value, never in the SQL.
  const Case cases[] = {
      {Kind::Text, soContains, "natal", "tab.x LIKE :ov_s1", std::string("%natal%")},
      {Kind::Text, soBeginsWith, "NA", "tab.x LIKE :ov_s1", std::string("NA%")},
      {Kind::Text, soEndsWith, "AL", "tab.x LIKE :ov_s1", std::string("%AL")},
      {Kind::Text, soEqual, "x' OR 'a'='a", "tab.x = :ov_s1", std::string("x' OR 'a'='a")},
      {Kind::Text, soContains, "\\' OR 1=1 -- ", "tab.x LIKE :ov_s1",
       std::string("%\\' OR 1=1 --%")},
      // A number searched with "contains" is searched for equality.
      {Kind::Number, soContains, "12", "tab.x = :ov_s1", std::int64_t{12}},
      {Kind::Number, soGreater, "12,5", "tab.x > :ov_s1", data::Decimal(125, 1)},
      {Kind::Number, soLessOrEqual, "12a", "tab.x <= :ov_s1", std::int64_t{12}},
      {Kind::DateTime, soGreaterOrEqual, "01/03/2026", "tab.x >= :ov_s1",
       data::DateTime::Date(2026, 3, 1)},
      {Kind::DateTime, soContains, "25/12/2026", "tab.x = :ov_s1",
       data::DateTime::Date(2026, 12, 25)},
      // An unreadable date is the zero date.
      {Kind::DateTime, soEqual, "2026", "tab.x = :ov_s1", data::DateTime{}},
      {Kind::Other, soGreater, "1", "tab.x = :ov_s1", std::string("1")},
      // An operator outside the list is taken as "contains".
      {Kind::Text, 42, "ab", "tab.x LIKE :ov_s1", std::string("%ab%")},
  };
  for (const auto& c : cases) {
    TOVSearchRequest r = holidays();
    r.filter1 = TOVSearchFilter{"tab.x", c.kind, c.op, c.content};
    const TOVSearchStatement s = built(r);
    // One filter is wrapped as WHERE ((  ((condition)) )), followed by the default order.
    EXPECT_EQ(s.sql, r.base + " WHERE ((  ((" + c.condition + ")) ))  order by   tab.codigo DESC ")
        << c.content;
    // One filter binds exactly one parameter, named ov_s1.
    ASSERT_EQ(s.params.size(), 1u) << c.content;
    EXPECT_EQ(s.params[0], c.value) << c.content;
    // Nothing typed reaches the text.
    if (std::string(c.content).find('\'') != std::string::npos) {
      EXPECT_EQ(s.sql.find(c.content), std::string::npos) << c.content;
    }
  }
}

TEST(RecordSearch, RefusesNonNumbersOnNumberFieldsAndComparisonsOnText) {
  struct Case {
    Kind kind;
    int op;
    const char* content;
    TOVSearchRefusal refusal;
  };
  // Zero is refused on a number field as well, and an unreadable date on a date field gets the
  // same refusal.
  const Case cases[] = {
      {Kind::Number, soContains, "abc", TOVSearchRefusal::ContentMustBeNumeric},
      {Kind::Number, soEqual, "0", TOVSearchRefusal::ContentMustBeNumeric},
      {Kind::DateTime, soEqual, "ontem", TOVSearchRefusal::ContentMustBeNumeric},
      {Kind::Text, soGreater, "NATAL", TOVSearchRefusal::InvalidOperator},
      {Kind::Text, soLessOrEqual, "NATAL", TOVSearchRefusal::InvalidOperator},
  };
  for (const auto& c : cases) {
    // Each bad filter is tried as the first and as the second filter, so a refusal is raised from
    // either place.
    for (bool second : {false, true}) {
      TOVSearchRequest r = holidays();
      const TOVSearchFilter bad{"tab.x", c.kind, c.op, c.content};
      r.filter1 = second ? TOVSearchFilter{"tab.descricao", Kind::Text, soContains, "A"} : bad;
      if (second) r.filter2 = bad;
      auto result = ov_BuildSearchStatement(r);
      ASSERT_TRUE(std::holds_alternative<TOVSearchRefusal>(result)) << c.content;
      EXPECT_EQ(std::get<TOVSearchRefusal>(result), c.refusal) << c.content;
    }
  }
}

TEST(RecordSearch, TheUsersConditionsAreOneGroupBeneathTheFixedFilter) {
  // A fixed filter already in the marker form is kept as is; a bare one (last case) is wrapped in
  // parentheses.
  const std::string marked = "((  ((tab.tipo = 'F')) )) ";
  const std::string scope = " WHERE ((  ((tab.tipo = 'F')) )) AND ((  ((";
  // With two filters bound first, the range takes ov_s3 and ov_s4.
  const std::string range = "( (tab.data >= :ov_s3)  AND (tab.data <= :ov_s4) )";
  struct Case {
    const char* name;
    std::string fixed;
    bool andCombine;
    bool withRange;
    std::string where;
  };
  // An OR between the filters, or inside the fixed filter, never reaches
  // past the AND that keeps the fixed filter.
  const Case cases[] = {
      {"and, range", marked, true, true,
       scope + "((tab.descricao LIKE :ov_s1) AND  (tab.codigo > :ov_s2)) AND " + range + ")) )) "},
      {"or, range", marked, false, true,
       scope + "((tab.descricao LIKE :ov_s1) OR  (tab.codigo > :ov_s2)) AND " + range + ")) )) "},
      {"or", marked, false, false,
       scope + "((tab.descricao LIKE :ov_s1) OR  (tab.codigo > :ov_s2)))) )) "},
      {"or beneath a fixed or", "tab.tipo = 'F' OR tab.tipo = 'M'", false, false,
       " WHERE (tab.tipo = 'F' OR tab.tipo = 'M') AND ((  ((((tab.descricao LIKE :ov_s1) OR  "
       "(tab.codigo > :ov_s2)))) )) "},
  };
  for (const auto& c : cases) {
    TOVSearchRequest r = holidays();
    r.fixedFilter = c.fixed;
    r.order = "tab.data";
    r.filter1 = TOVSearchFilter{"tab.descricao", Kind::Text, soBeginsWith, "DIA"};
    r.filter2 = TOVSearchFilter{"tab.codigo", Kind::Number, soGreater, "3"};
    r.andCombine = c.andCombine;
    if (c.withRange)
      r.dateRange = TOVSearchDateRange{
          "tab.data", data::DateTime::Date(2026, 3, 1), {2026, 3, 31, 18, 30, 0, 0}};
    const TOVSearchStatement s = built(r);
    // A given order is used as is, with nothing appended, because this request lists no keys.
    EXPECT_EQ(s.sql, r.base + c.where + " order by   tab.data") << c.name;
    std::vector<data::Value> params{std::string("DIA%"), std::int64_t{3}};
    if (c.withRange) {
      params.push_back(data::DateTime::Date(2026, 3, 1));
      params.push_back(data::DateTime::Date(2026, 3, 31));
    }
    EXPECT_EQ(s.params, params) << c.name;
  }

  // A second filter alone is ignored; a range alone still opens with the marker.
  TOVSearchRequest r = holidays();
  r.fixedFilter = marked;
  r.order = "tab.data";
  r.filter2 = TOVSearchFilter{"tab.codigo", Kind::Number, soGreater, "3"};
  r.dateRange =
      TOVSearchDateRange{"tab.data", data::DateTime::Date(2026, 3, 1), {2026, 3, 31, 18, 30, 0, 0}};
  const TOVSearchStatement s = built(r);
  EXPECT_EQ(s.sql, r.base +
                       " WHERE ((  ((tab.tipo = 'F')) )) AND ((  ((( (tab.data >= :ov_s1)  AND "
                       "(tab.data <= :ov_s2) ))) ))  order by   tab.data");
  EXPECT_EQ(s.params.size(), 2u);
}

TEST(RecordSearch, QuickSearchLooksInEveryFieldThatTakesTheText) {
  TOVSearchRequest r = holidays();
  // Each field is tried only if the text can be read as its kind; the field with no name is
  // skipped.
  r.quickFields = {{"tab.codigo", Kind::Number},
                   {"tab.descricao", Kind::Text},
                   {"tab.data", Kind::DateTime},
                   {"", Kind::Text}};
  // Filters and the date range give way to it.
  r.filter1 = TOVSearchFilter{"tab.descricao", Kind::Text, soContains, "25/12/2026"};
  r.dateRange = TOVSearchDateRange{"tab.data", data::DateTime::Date(2026, 1, 1),
                                   data::DateTime::Date(2026, 1, 31)};
  struct Case {
    const char* text;
    const char* conditions;
    std::vector<data::Value> params;
  };
  // "ANA" fits only the text field; "12" fits number and text but not date; "25/12/2026" fits text
  // and date but not number; parameters are numbered in field order.
  const Case cases[] = {
      {"ANA", " ( tab.descricao like :ov_s1 )", {std::string("%ANA%")}},
      {"12",
       " ( tab.codigo=:ov_s1 ) or  ( tab.descricao like :ov_s2 )",
       {std::int64_t{12}, std::string("%12%")}},
      {"25/12/2026",
       " ( tab.descricao like :ov_s1 ) or  ( tab.data=:ov_s2 )",
       {std::string("%25/12/2026%"), data::DateTime::Date(2026, 12, 25)}},
  };
  for (const auto& c : cases) {
    r.quickText = c.text;
    const TOVSearchStatement s = built(r);
    EXPECT_EQ(s.sql, r.base + " WHERE ((  ((" + c.conditions + ")) ))  order by   tab.codigo DESC ")
        << c.text;
    EXPECT_EQ(s.params, c.params) << c.text;
  }
}

TEST(RecordSearch, TheBasePartDropsEveryEarlierSearch) {
  const std::string base = "SELECT tab.codigo FROM feriados tab";
  struct Case {
    std::string grid;
  };
  // Both letter cases of WHERE are cut, as are the order and the row limit, back to the bare
  // SELECT.
  const Case cases[] = {
      {base},
      {base + " order by   tab.codigo DESC "},
      {base + " where ((  ((tab.x LIKE :ov_s1)) ))  order by   tab.codigo DESC "},
      {base + " WHERE ((  ((tab.tipo='F')) ))  AND ((  ((tab.x = :ov_s1)) ))  order by   x"},
      // A search with only a date range has no filter marker of its own.
      {base + " WHERE ((  (( (tab.data >= :ov_s1)  AND (tab.data <= :ov_s2) ))) ))  order by   x "
              "LIMIT 5 "},
  };
  for (const auto& c : cases) EXPECT_EQ(ov_SearchBaseOf(c.grid), base) << c.grid;
}

TEST(RecordSearch, TheFirstSearchIsRowLimited) {
  struct Case {
    const char* kind;
    const char* keyword;
    int limit;
    std::string expected;
  };
  const std::string base = "SELECT tab.codigo FROM feriados tab";
  // SQLite and Firebird append their keyword after the order; a negative limit becomes 0; SQL
  // Server gets TOP right after SELECT instead.
  const Case cases[] = {
      {"SQLITE", " LIMIT ", 5, base + " order by   tab.codigo DESC   LIMIT  5 "},
      {"FIREBIRD", " ROWS ", 1, base + " order by   tab.codigo DESC   ROWS  1 "},
      {"PGSQL", " LIMIT ", -4, base + " order by   tab.codigo DESC   LIMIT  0 "},
      {"SQLSERVER", " OFFSET ", 3,
       "SELECT TOP 3  tab.codigo FROM feriados tab order by   tab.codigo DESC"},
  };
  for (const auto& c : cases) {
    TOVSearchRequest r = holidays();
    r.base = base;
    r.databaseKind = c.kind;
    r.limitKeyword = c.keyword;
    r.rowLimit = c.limit;
    EXPECT_EQ(built(r).sql, c.expected) << c.kind;
  }
}

TEST(RecordSearch, TheOrderEndsInTheKeysSoThatTiedRowsKeepTheirPlaces) {
  const std::string tab = "SELECT tab.id, tab.itemdate FROM tb_compoundpk tab";
  const std::vector<std::string> compound{"id", "itemdate"}, single{"codigo"};
  struct Case {
    std::string sql, order;
    std::vector<std::string> keys;
    std::string expected;
  };
  // In the coalesce case, tab.id inside a call does not count as ordering by id, so it is
  // appended; the bare itemdate does count.
  const Case cases[] = {
      // The default order by the first key column gets the second.
      {tab, "tab.id DESC ", compound, "tab.id DESC, tab.itemdate DESC "},
      // A screen's own order gets every key; keys it names already, in any
      // spelling or direction, are not repeated.
      {tab, "tab.description", compound, "tab.description, tab.id DESC, tab.itemdate DESC "},
      {tab, "tab.description, TAB.\"ITEMDATE\" asc nulls last", compound,
       "tab.description, TAB.\"ITEMDATE\" asc nulls last, tab.id DESC "},
      {tab, "coalesce(tab.a, tab.id), itemdate DESC", compound,
       "coalesce(tab.a, tab.id), itemdate DESC, tab.id DESC "},
      {tab, "tab.codigo DESC ", single, "tab.codigo DESC "},
      // Without the alias, or with a key that is no plain name, the order stays.
      {"SELECT f.codigo FROM feriados f", "f.descricao", single, "f.descricao"},
      {tab, "tab.description", {"id", "item date"}, "tab.description"},
      {tab, "tab.description", {}, "tab.description"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_TotalOrder(c.sql, c.order, c.keys), c.expected) << c.order;

  // The built statement applies the same rule: the key follows the screen's own order.
  TOVSearchRequest r = holidays();
  r.order = "tab.descricao";
  r.keys = single;
  EXPECT_EQ(built(r).sql, r.base + " order by   tab.descricao, tab.codigo DESC ");
}

}  // namespace
}  // namespace records
