// The pieces under every database test that need no database: finding
// ":name" parameters in SQL text, naming the table to update, and exact
// decimal and date values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/data/Connection.h"
#include "platform/data/SqlText.h"
#include "platform/data/TextFold.h"
#include "platform/data/Value.h"

namespace data {
namespace {

// One row of the parameter test: the SQL text, the distinct parameter names ParseSql must report
// in first-seen order, and, when the third field is not null, the text RewriteParams must give
// with numbered placeholders.
struct ParamCase {
  const char* sql;
  std::vector<std::string> names;
  const char* numbered;  // rewritten for PostgreSQL, or nullptr
};

TEST(SqlText, ParametersOutsideLiteralsCommentsAndCasts) {
  // A colon inside single quotes, double quotes, backticks, line or block comments, dollar-quoted
  // bodies, or E-strings with backslash or doubled quotes starts no parameter. Neither does a "::"
  // cast, a ":=" assignment or an array slice such as "[1:2]". ":A" and ":a" are one name that
  // keeps its first spelling, so both become $1.
  const std::vector<ParamCase> cases = {
      {"select * from t where a = :a and b = ':b' and c = \"x:y\"", {"a"}, nullptr},
      {"select x::int, :y::text from t", {"y"}, "select x::int, $1::text from t"},
      {"select 1 -- :c\n, :d /* :e */", {"d"}, nullptr},
      {"select $$ :f $$, $tag$ :g $tag$, :h", {"h"}, nullptr},
      {"select E'it\\'s :i', 'it''s :j', :k", {"k"}, nullptr},
      {"set @v := 1; select :A, :a", {"A"}, "set @v := 1; select $1, $1"},
      {"select arr[1:2] from t", {}, nullptr},
      {"insert into t values (:p1, :p2, :p1)", {"p1", "p2"}, "insert into t values ($1, $2, $1)"},
      {"select ':' || :x from t where `a:b` = :y", {"x", "y"}, nullptr},
  };
  for (const auto& c : cases) {
    // Tags any failure with the SQL of the current row, since all rows share one set of
    // assertions.
    SCOPED_TRACE(c.sql);
    const ParsedSql parsed = ParseSql(c.sql);
    EXPECT_EQ(parsed.names, c.names);
    // Rows whose third field is null check only the names.
    if (c.numbered) {
      EXPECT_EQ(RewriteParams(parsed, true), c.numbered);
    }
  }
  const ParsedSql p = ParseSql("values (:p1, :p2, :p1)");
  // With false, every occurrence becomes "?", repeats included. The caller must then bind one
  // value per occurrence, not one per name.
  EXPECT_EQ(RewriteParams(p, false), "values (?, ?, ?)");
  ASSERT_EQ(p.occurrences.size(), 3u);
  // Each occurrence holds the index of its name in names: the third one, the second ":p1", points
  // back to 0.
  EXPECT_EQ(p.occurrences[2].index, 0u);
  // Find matches names ignoring case, so "P2" finds index 1.
  EXPECT_EQ(p.Find("P2"), 1);
}

TEST(SqlText, TheTablesAStatementWritesAndReads) {
  // WrittenTable gives the lower-cased target of insert, update, delete or merge, without schema
  // prefix or quotes. It skips modifiers such as OR REPLACE, IGNORE, LOW_PRIORITY and OR INSERT.
  // It gives "" when nothing is written, as with a select, a string holding "delete", a leading
  // parenthesis, commit or set. It gives "*" when a write is possible but its table is unknown:
  // DDL, procedures, a CTE that deletes, or insert without INTO.
  const std::vector<std::pair<const char*, const char*>> written = {
      {"insert into Clientes (a) values (1)", "clientes"},
      {"INSERT OR REPLACE INTO public.\"Items\" values (1)", "items"},
      {"insert ignore into t2 select * from t1", "t2"},
      {"update cidades set nome = 'x' where codigo = 1", "cidades"},
      {"update low_priority t3 set a = 1", "t3"},
      {"UPDATE OR INSERT INTO feriados (codigo) VALUES (1) MATCHING (codigo)", "feriados"},
      {"delete from compras_itens where codcompra = :c", "compras_itens"},
      {"merge into alvo using origem on (1 = 1) when matched then delete", "alvo"},
      {"select * from t where a = 'delete from x'", ""},
      {"  (select 1)", ""},
      {"commit", ""},
      {"set names utf8", ""},
      {"alter table t add c integer", "*"},
      {"execute procedure limpa", "*"},
      {"with x as (delete from t returning *) select * from x", "*"},
      {"insert t values (1)", "*"},
  };
  for (const auto& [sql, table] : written) EXPECT_EQ(WrittenTable(sql), table) << sql;

  // TablesRead lower-cases names and drops schema prefixes. It also collects tables from
  // subqueries, ignores text inside strings, and lists each table once in first-seen order. In the
  // second call, t joined to itself yields a single "t".
  EXPECT_EQ(TablesRead("select c.a from public.Clientes c left join cidades d on d.id = c.id "
                       "where c.x in (select y from UFS) and c.b = 'from z' order by 1"),
            (std::vector<std::string>{"clientes", "cidades", "ufs"}));
  EXPECT_EQ(TablesRead("select count(*) from (select a from t join t on 1 = 1) q"),
            (std::vector<std::string>{"t"}));
}

TEST(SqlText, FirstTableAfterFrom) {
  // Unlike WrittenTable, FirstTableAfterFrom keeps the case as written, stripping only quotes and
  // schema. It skips a FROM nested in a select-list subquery, in a string or in a comment. It
  // gives "" when the first top-level FROM is followed by a subquery, or when there is no FROM at
  // all.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"select a from clientes c join x on x.id = c.id", "clientes"},
      {"SELECT * FROM \"Mixed\" m", "Mixed"},
      {"select (select max(id) from inner_t) as m from outer_t", "outer_t"},
      {"select * from public.items where 1 = 1", "items"},
      {"select * from (select 1 as x) s", ""},
      {"select 'from x' as f from real_t -- from other", "real_t"},
      {"update t set x = 1", ""},
  };
  for (const auto& [sql, table] : cases) EXPECT_EQ(FirstTableAfterFrom(sql), table) << sql;
}

TEST(SqlText, OnlyAnOrderedSelectWithoutLimitsIsReadInWindows) {
  struct Case {
    const char* sql;
    bool windowable;
  };
  // A select is windowable only when its top level ends in ORDER BY with nothing after the sort
  // keys. Any LIMIT, FIRST, ROWS, FOR UPDATE, NULLS FIRST or trailing semicolon rules it out, as
  // do a UNION and a non-select. ORDER BY or LIMIT inside a CTE, a subquery or a string does not
  // count.
  for (const Case& c : std::initializer_list<Case>{
           {"select a from t order by a", true},
           {"with x as (select a from t limit 3) select a from x order by a desc", true},
           {"select a, (select max(b) from u order by 1 limit 1) m from t order by upper(a)", true},
           {"select a from t where b = 'order by' order by a", true},
           {"select a from t", false},
           {"select a from t order by a limit 10", false},
           {"select first 10 a from t order by a", false},
           {"select a from t order by a rows 5", false},
           {"select a from t order by a for update", false},
           {"select a from t union select a from u order by 1", false},
           {"select a from t order by a nulls first", false},
           {"select a from t order by a;", false},
           {"update t set a = 1", false},
       }) {
    EXPECT_EQ(IsWindowableSelect(c.sql), c.windowable) << c.sql;
  }
}

TEST(SqlText, StatementsThatMayChangeTheSchemaAreKnown) {
  struct Case {
    const char* sql;
    bool changes;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"  ALTER TABLE t ADD c int", true},
           {"-- note\ncreate table t (a int)", true},
           {"/* x */ drop index i", true},
           {"recreate table t (a int)", true},
           {"execute block as begin end", true},
           {"do $$ begin alter table t add c int; end $$", true},
           {"call migrate()", true},
           {"select 'alter table' from t", false},
           {"insert into t (a) values ('drop')", false},
           {"PRAGMA schema_version", false},
           {"", false},
       }) {
    EXPECT_EQ(MayChangeSchema(c.sql), c.changes) << c.sql;
  }
}

TEST(SqlText, GeneratedIdentifiersAreCheckedAndQuoted) {
  // PostgreSQL and Firebird get double quotes and MySQL gets backticks, with the name's case kept.
  EXPECT_EQ(QuoteIdentifier(DriverKind::PGSQL, "nome"), "\"nome\"");
  EXPECT_EQ(QuoteIdentifier(DriverKind::FIREBIRD, "NOME_2"), "\"NOME_2\"");
  EXPECT_EQ(QuoteIdentifier(DriverKind::MYSQL, "_x"), "`_x`");
  // Empty text, a leading digit, a space, a quote, a semicolon, a non-ASCII letter or a hyphen
  // each make QuoteIdentifier throw, so the name is never escaped into the SQL.
  for (const char* bad : {"", "1abc", "a b", "a\"b", "a;drop", "nomé", "a-b"}) {
    EXPECT_THROW(QuoteIdentifier(DriverKind::SQLITE, bad), DatabaseError) << bad;
  }
}

TEST(Values, DecimalsStayExact) {
  struct Case {
    const char* text;
    int scale;
    const char* expected;
  };
  // Rescaled rounds half away from zero: -0.05 at one place gives -0.1, 12.345 at two gives 12.35.
  // Trailing zeros are dropped, so "7" at scale 2 prints as "7".
  for (const Case& c : std::vector<Case>{{"-0.05", 1, "-0.1"},
                                         {"12.345", 2, "12.35"},
                                         {"12.344", 2, "12.34"},
                                         {"1234567890123.45", 4, "1234567890123.45"},
                                         {"0.0001", 4, "0.0001"},
                                         {"7", 2, "7"}}) {
    const auto d = Decimal::Parse(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->Rescaled(c.scale).ToString(), c.expected) << c.text;
  }
  // Decimal(150, 2) is 150 × 10^-2. Passing true keeps the full scale, giving "1.50".
  EXPECT_EQ(Decimal(150, 2).ToString(true), "1.50");
  // Parse refuses exponent notation, a twenty-digit integer and a second decimal point, returning
  // an empty result.
  EXPECT_FALSE(Decimal::Parse("1e3"));
  EXPECT_FALSE(Decimal::Parse("99999999999999999999"));
  EXPECT_FALSE(Decimal::Parse("1.2.3"));
  // The double 0.30000000000000004 comes back as exactly 0.3.
  EXPECT_EQ(ValueToDecimal(0.1 + 0.2).ToString(), "0.3");
  // Equality compares values, not scales: 1 × 10^-1 equals 100 × 10^-3.
  EXPECT_EQ(Decimal(1, 1), Decimal(100, 3));
  EXPECT_LT(CompareValues(Decimal(-1, 0), std::int64_t{0}), 0);
}

TEST(Values, DatesParseAndConvert) {
  // The "+03" offset is accepted but not applied, so the stored hour stays 13. The last field is
  // milliseconds, so ".5" becomes 500.
  const auto t = DateTime::Parse("2024-02-29T13:45:10.5+03");
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, (DateTime{2024, 2, 29, 13, 45, 10, 500}));
  // Day and month are range-checked: 2023 is not a leap year, and month 13 is invalid.
  EXPECT_FALSE(DateTime::Parse("2023-02-29"));
  EXPECT_FALSE(DateTime::Parse("2024-13-01"));
  EXPECT_EQ(DateTime::Parse("13:45")->ToString(), "13:45:00");
  EXPECT_EQ(DateTime::Date(2024, 1, 2).ToString(), "2024-01-02");
  // The serial form counts days from 1899-12-30.
  EXPECT_DOUBLE_EQ(ValueToDouble(DateTime::Date(1900, 1, 1)), 2.0);
  // The integer part counts days from the serial origin and the fraction is time of day: 45351
  // days after 1899-12-30 is 2024-02-29, and .5 adds noon.
  EXPECT_EQ(ValueToDateTime(45351.5), (DateTime{2024, 2, 29, 12, 0, 0, 0}));
  // Text with trailing non-digits throws rather than yielding its numeric prefix. CoerceValue
  // turns digit text into an int64 for ftInteger.
  EXPECT_THROW(ValueToInt(std::string("12a")), DatabaseError);
  EXPECT_EQ(CoerceValue(std::string("42"), FieldType::ftInteger), Value(std::int64_t{42}));
}

// Names compare ignoring case: ASCII and the accented Latin letters fold to
// lower case, other characters stay as they are, and folded texts order by
// their code points.
TEST(TextFold, AccentedLettersFoldToLowerCase) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // CompareFolded(a, b)
  };
  // Expected values are the sign of the comparison. "a_b" is greater than "A[B" because '_' (0x5F)
  // is above '[' (0x5B). "Zeta" is greater than "alpha" because z follows a once folded.
  const Case cases[] = {
      {"CustomerId", "customerid", 0},
      {"ID", "id_", -1},
      {"abc", "ABD", -1},
      {"", "", 0},
      {"", "a", -1},
      {"Zeta", "alpha", 1},
      {"a_b", "A[B", 1},
      {"x\x7f", "X\x7f", 0},
      {"ÉCOLE", "école", 0},
      {"Ç", "ç", 0},
      {"Ação", "AÇÃO", 0},
      {"ÀÁÂÃÄÅÆÈÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ", "àáâãäåæèêëìíîïðñòóôõöøùúûüýþ", 0},
      {"ŁÓDŹ ŽŻ ŠĆ ŐŰ ĞŞ", "łódź žż šć őű ğş", 0},
      {"Ÿ", "ÿ", 0},
      {"ÉCOLE", "ÉCOLF", -1},
      // Case only: accents stay, and so do the signs and ß.
      {"naïve", "NAIVE", 1},
      {"Straße", "STRASSE", 1},
      {"×", "÷", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(CompareFolded(c.a, c.b), c.expected);
    // Every row is also checked reversed with the sign flipped, and against EqualsFolded.
    EXPECT_EQ(CompareFolded(c.b, c.a), -c.expected);
    EXPECT_EQ(EqualsFolded(c.a, c.b), c.expected == 0);
  }
  // Only case changes: letters lose upper case while × passes through untouched.
  EXPECT_EQ(FoldCase("ÉCOLE Ação ŽUŽU ×"), "école ação žužu ×");
  EXPECT_TRUE(StartsWithFolded("José Araújo", "JOSÉ AR"));
  // Accents must match, so "JOSE" is not a prefix of "José".
  EXPECT_FALSE(StartsWithFolded("José Araújo", "JOSE"));

  // Upper-case accented initials sort with their lower-case forms, after Z.
  std::vector<std::string> words = {"Église", "zebra", "Ábaco", "ação", "école", "Abacate"};
  // Folded accented letters have code points above 'z', so "Ábaco" sorts after "zebra". "ação"
  // sorts after "Abacate" because 'b' is below 'ç'.
  std::sort(words.begin(), words.end(),
            [](const std::string& a, const std::string& b) { return CompareFolded(a, b) < 0; });
  EXPECT_EQ(words,
            (std::vector<std::string>{"Abacate", "ação", "zebra", "Ábaco", "école", "Église"}));
}

}  // namespace
}  // namespace data
