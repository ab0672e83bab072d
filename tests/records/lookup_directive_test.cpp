// The lookup directive read into its parts, from the directives the shipped
// forms carry, and the search texts the lookup forms build from them.
#include <gtest/gtest.h>

#include "records/lookups/LookUpDirective.h"

namespace records {
namespace {

// The expected parts of one parsed hint; the cases show 40 as the code width and 70 as the extra
// width when the hint sets neither.
struct DirectiveCase {
  const char* hint;
  const char* list;
  const char* second;
  const char* code;
  bool searchOnly, add, popup, noButtons, codeVisible;
  int codeWidth;
  const char* extraField;
  int extraWidth;
  const char* extraColumn;
  const char* joinTable;
  const char* joinField;
  const char* ds;
};

// Going by the cases, "!" sets popup, "+" the add button, "*" noButtons, and "@n" shows the code n
// wide (40 when bare); A+B splits into list and second field; "#nF" adds extra field F n wide, and
// "#F=col" searches col; "(t|f)" names a join table and field; ds: names a data source.
TEST(LookUpDirective, TheShippedDirectivesReadAsTheirFormsMeanThem) {
  const DirectiveCase cases[] = {
      {"[[DESCRICAO CODIUF ! ]]", "DESCRICAO", "", "CODIUF", false, false, true, false, false, 40,
       "", 70, "", "", "", ""},
      {"[[DESCRICAO CODICIDADE @70 + | lkpfilter:quoted(uf=edLkpUFS<text>) | "
       "lkpfilter-empty:Selecione uma UF<translate> | lkpfilter-searchfields:codiibge | "
       "valid:blank]]",
       "DESCRICAO", "", "CODICIDADE", false, true, false, false, true, 70, "", 70, "", "", "", ""},
      {"[[DESCRICAO CODICIDADEENTREGA @60 ! +]]", "DESCRICAO", "", "CODICIDADEENTREGA", false, true,
       true, false, true, 60, "", 70, "", "", "", ""},
      {"[[NOME+FONE1 CODICLIPAI  @40 #90CGF_RG |]]", "NOME", "FONE1", "CODICLIPAI", false, false,
       false, false, true, 40, "CGF_RG", 90, "CGF_RG", "", "", ""},
      {"[[DESCRICAO(carros|codicarro)  CODIVEICULO ! #75PLACA ]]", "DESCRICAO", "", "CODIVEICULO",
       false, false, true, false, false, 40, "PLACA", 75, "PLACA", "carros", "codicarro", ""},
      {"[[DESCRICAO CodiProd @ ds:dsCOMPRAS_PRODUTOS]]", "DESCRICAO", "", "CodiProd", false, false,
       false, false, true, 40, "", 70, "", "", "", "dsCOMPRAS_PRODUTOS"},
      {"[[DESCRICAO lkponlysearch ! ||]]", "DESCRICAO", "", "", true, false, true, false, false, 40,
       "", 70, "", "", "", ""},
      {"[[NOME CODICLI @ !]]", "NOME", "", "CODICLI", false, false, true, false, true, 40, "", 70,
       "", "", "", ""},
      {"[[DESCRICAO CODIGO @5 * #PLACA=placa_busca tbl:carros]]", "DESCRICAO", "", "CODIGO", false,
       false, false, true, true, 5, "PLACA", 70, "placa_busca", "", "", ""},
  };
  for (const DirectiveCase& c : cases) {
    // Each hint is read with an empty second argument, so only the hint supplies the parts.
    const TOVLookUpDirective d = ov_ParseLookUpDirective(c.hint, "");
    EXPECT_EQ(d.listField, c.list) << c.hint;
    EXPECT_EQ(d.secondDisplay, c.second) << c.hint;
    EXPECT_EQ(d.codeField, c.code) << c.hint;
    EXPECT_EQ(d.searchOnly, c.searchOnly) << c.hint;
    EXPECT_EQ(d.addButton, c.add) << c.hint;
    EXPECT_EQ(d.popup, c.popup) << c.hint;
    EXPECT_EQ(d.noButtons, c.noButtons) << c.hint;
    EXPECT_EQ(d.codeVisible, c.codeVisible) << c.hint;
    EXPECT_EQ(d.codeWidth, c.codeWidth) << c.hint;
    EXPECT_EQ(d.extraField, c.extraField) << c.hint;
    EXPECT_EQ(d.extraWidth, c.extraWidth) << c.hint;
    EXPECT_EQ(d.extraSearchColumn, c.extraColumn) << c.hint;
    EXPECT_EQ(d.joinTable, c.joinTable) << c.hint;
    EXPECT_EQ(d.joinField, c.joinField) << c.hint;
    EXPECT_EQ(d.dataSource, c.ds) << c.hint;
  }
  // tbl: beside "+" names the table the add button uses.
  EXPECT_EQ(ov_ParseLookUpDirective("[[D C + tbl:clientes]]", "").addTable, "clientes");
  // A data field an earlier pass prepared.
  EXPECT_EQ(ov_ParseLookUpDirective("", "DESCRICAO__CODIUF").codeField, "CODIUF");
}

TEST(LookUpDirective, NamesAndRecordQueries) {
  // Going by these cases, only the edLkp name with the double-underscore suffix counts; the
  // SetDS_, CodID and PesqEXTRA companions and a plain edit do not.
  EXPECT_TRUE(ov_IsLookUpEditName("edLkpCIDADES__ENTREGA"));
  for (const char* companion :
       {"edLkpCIDADES_SetDS_CODIIBGE", "edlkpcidades_CodID", "edLkpCLIENTES_PesqEXTRA", "edNOME"})
    EXPECT_FALSE(ov_IsLookUpEditName(companion)) << companion;
  EXPECT_EQ(ov_LookUpTable(ov_LookUpTablePart("edLkpCIDADES__ENTREGA")), "CIDADES");

  const TOVLookUpDirective plain = ov_ParseLookUpDirective("[[DESCRICAO CODIUF !]]", "");
  // With no join, the table name is upper-cased and the key compares with :table_pk.
  EXPECT_EQ(ov_LookUpRecordSql(true, "ufs", "codigo", plain, ""),
            " Select * from UFS where codigo = :table_pk ");
  const TOVLookUpDirective join =
      ov_ParseLookUpDirective("[[DESCRICAO(carros|codicarro)  CODIVEICULO ! #75PLACA ]]", "");
  // The join case selects the list field from the tbJoin alias over the lowered table aliased tab,
  // joined through codicarro.
  EXPECT_EQ(ov_LookUpRecordSql(false, "CLIENTES_VEICULOS", "codigo", join, "codigo"),
            " Select tab.*,  tbJoin.DESCRICAO from clientes_veiculos tab  left join carros tbJoin "
            " on tbJoin.codigo = tab.codicarro where tab.codigo = :table_pk ");
  // A table name that carries a semicolon and spaces is refused with invalid_argument.
  EXPECT_THROW(ov_LookUpRecordSql(false, "ufs; drop table x", "codigo", plain, ""),
               std::invalid_argument);
}

TEST(LookUpDirective, TheSearchTextIsAPatternAndTheColumnsLoseTheirAliases) {
  // Columns are split on ";", trimmed and stripped of "as" aliases; codigo is left out.
  EXPECT_EQ(ov_LookUpSearchedColumns(" email;fone1 as Telefone;bloqueado;nome;codigo "),
            (std::vector<std::string>{"email", "fone1", "bloqueado", "nome"}));
  EXPECT_EQ(ov_LookUpSearchedColumns("codigo"), std::vector<std::string>{});
  // The text is lowered and wrapped in %, and each of _, % and ! is prefixed with ! to match
  // ESCAPE '!'.
  EXPECT_EQ(ov_LookUpLikePattern("São_10%!"), "%são!_10!%!!%");
  EXPECT_EQ(ov_LookUpLikeCondition("MYSQL", {"a", "b"}, "%x%"),
            "( ( LOWER(CAST(a AS CHAR)) LIKE :lkp_s ESCAPE '!' ) OR "
            "( LOWER(CAST(b AS CHAR)) LIKE :lkp_s ESCAPE '!' ) )");
  // Firebird rows run from offset+1 to offset+size: 50+1 = 51 and 50+50 = 100.
  EXPECT_EQ(ov_LookUpPageSql("FIREBIRD", "select 1", 50, 50), "select 1 ROWS 51 TO 100");
  EXPECT_EQ(ov_LookUpPageSql("PGSQL", "select 1", 0, 50), "select 1 LIMIT 50 OFFSET 0");
  // Only a plain number, surrounding spaces allowed, is taken as a key.
  EXPECT_FALSE(ov_LookUpKeyValue("1 or 1=1").has_value());
  EXPECT_TRUE(ov_LookUpKeyValue(" 15 ").has_value());
}

// The key follows the chosen order so that tied rows keep one place; an
// order that names the key already, or a statement whose key cannot be
// written, is left as it is unless sortable places are given.
TEST(LookUpDirective, TheOrderEndsWithTheKeyOrEveryColumnThatSorts) {
  const std::string lookup = " SELECT tab.descricao, tab.codigo FROM cidades tab";
  struct Case {
    std::string sql, order, key;
    std::vector<int> places;
    std::string expected;
  };
  // The key is written as tab.codigo ASC after the order and the clause is respelled Order by; an
  // order already naming the key stays; an unusable key or a statement without tab falls back to
  // the places.
  const Case cases[] = {
      {lookup, " Order by tab.descricao", "codigo", {}, " Order by tab.descricao, tab.codigo ASC"},
      {lookup, " ORDER BY 1 DESC", "codigo", {}, " Order by 1 DESC, tab.codigo ASC"},
      {lookup, " Order by tab.codigo DESC", "codigo", {}, " Order by tab.codigo DESC"},
      {lookup, "", "codigo", {}, " Order by tab.codigo ASC"},
      {lookup + " left join ufs tbJoin on tbJoin.codigo = tab.coduf",
       " Order by tbJoin.nome",
       "codigo",
       {},
       " Order by tbJoin.nome, tab.codigo ASC"},
      {lookup, " Order by tab.descricao", "", {}, " Order by tab.descricao"},
      {lookup, " Order by tab.descricao", "", {1, 2}, " Order by tab.descricao, 1 ASC, 2 ASC"},
      {lookup, " Order by tab.descricao", "cod; drop", {2}, " Order by tab.descricao, 2 ASC"},
      {"select nome, codigo from cidades",
       " order by 2",
       "codigo",
       {1, 2},
       " Order by 2, 1 ASC, 2 ASC"},
  };
  // Each case rebuilds the order from scratch, so no result depends on an earlier case.
  for (const Case& c : cases)
    EXPECT_EQ(ov_LookUpTotalOrder(c.sql, c.order, c.key, c.places), c.expected)
        << c.sql << " /" << c.order << " / " << c.key;
}

// The count joins the select list at its own level only: not inside a
// subquery, a function or a quoted text, and not where it would change the
// rows or cannot stand beside the list.
TEST(LookUpDirective, TheCountJoinsOnlyAPlainSelectList) {
  // The count is inserted before the top-level from, skipping the from inside a subquery or a
  // quoted text; distinct, first, a bare *, union, with or a missing from yield an empty text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" SELECT tab.nome, tab.codigo FROM t tab WHERE tab.nome LIKE :s",
       " SELECT tab.nome, tab.codigo, COUNT(*) OVER () AS lkp_found FROM t tab WHERE tab.nome "
       "LIKE :s"},
      {"Select tab.a, (select max(x) from u) m, 'from' f from t tab left join j tbJoin on 1 = 1",
       "Select tab.a, (select max(x) from u) m, 'from' f, COUNT(*) OVER () AS lkp_found from t "
       "tab left join j tbJoin on 1 = 1"},
      {"select tab.*, a*2 from t tab",
       "select tab.*, a*2, COUNT(*) OVER () AS lkp_found from t tab"},
      {"select distinct uf from t", ""},
      {"select first 10 nome from t", ""},
      {"select * from t", ""},
      {"select a, * from t", ""},
      {"select a from t union select b from u", ""},
      {"with x as (select 1) select * from x", ""},
      {"select 1", ""},
  };
  for (const auto& [sql, counted] : cases) EXPECT_EQ(ov_LookUpCountedSql(sql), counted) << sql;
}

}  // namespace
}  // namespace records
