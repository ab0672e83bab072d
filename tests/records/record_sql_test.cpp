// The SQL template's text steps: default parts, the split into the record
// and grid queries with the grid query's limit, the key column list and the
// grid's action buttons.
#include <gtest/gtest.h>

#include <string>

#include "records/query/RecordSql.h"

namespace records {
namespace {

TEST(RecordSql, DefaultPartsFillWhatTheTemplateLacks) {
  struct Case {
    const char *text, *expected;
  };
  const Case cases[] = {
      {"",
       " SELECT [[fields]]     FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk [grid] SELECT "
       "[[fields]]  FROM [[table]] tab "},
      // Without the separator the whole text is replaced.
      {"select * from x tab where tab.a = :table_pk",
       " SELECT [[fields]]     FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk [grid] SELECT "
       "[[fields]]  FROM [[table]] tab "},
      {"select a from t tab where tab.a = :table_pk [grid] select a, b from t tab",
       "select a from t tab where tab.a = :table_pk [grid] select a, b from t tab"},
  };
  for (const Case& c : cases) EXPECT_EQ(ov_DefaultTemplateParts(c.text), c.expected) << c.text;
}

TEST(RecordSql, TheGridQueryIsKeptWholeOrRefused) {
  const TOVTemplateParts parts =
      ov_SplitTemplate("select a from t\r\n[grid] select a,\r\nb from t");
  EXPECT_EQ(parts.record, "select a from t\r\n");
  EXPECT_EQ(parts.grid, " select a,  b from t");

  const std::string longest = std::string(kGridQueryLimit - 9, ' ') + "select 1 ";
  EXPECT_EQ(ov_SplitTemplate("r[grid]" + longest).grid, longest);
  // One more character would have been cut off: a design error instead.
  EXPECT_THROW(ov_SplitTemplate("r[grid]" + longest + "x"), TOVTemplateError);
}

TEST(RecordSql, KeyColumnsInKeyOrder) {
  EXPECT_EQ(ov_KeyColumnList({"id", "itemdate"}), "tab.id, tab.itemdate");
  EXPECT_EQ(ov_KeyColumnList({"codigo"}), "tab.codigo");
  EXPECT_EQ(ov_CompoundKeyCondition({"codigo"}), "");
  EXPECT_EQ(ov_CompoundKeyCondition({"id", "itemdate", "seq"}),
            " and tab.itemdate = :table_pk2 and tab.seq = :table_pk3");
}

// A key shown under another name must come with every key column as well,
// or the record cannot be opened from its row.
TEST(RecordSql, AKeyAliasWithoutAllKeysIsADesignError) {
  EXPECT_TRUE(ov_PkAliasWithoutAllPks("select tab.[[pk]] as \"CODE\", tab.nome from t tab"));
  EXPECT_FALSE(
      ov_PkAliasWithoutAllPks("select tab.[[pk]] as \"CODE\", [[allpks]], tab.nome from t tab"));
  EXPECT_FALSE(ov_PkAliasWithoutAllPks("select tab.[[pk]], tab.nome from t tab"));
}

TEST(RecordSql, GridButtonsBecomeOneHtmlColumn) {
  const TOVGridButtons edo = ov_ExpandGridButtons("select [[grid-btn:edo]] tab.codigo from t tab",
                                                  "dbgSearchCRUD", "frmCadX", false);
  EXPECT_EQ(edo.tokens, 3);
  EXPECT_TRUE(edo.lastMadeButton);
  EXPECT_TRUE(edo.sql.starts_with(
      "select ( '<div style=\"min-width:99px;text-align:right; margin-bottom: 4px;"
      "padding-right:8px;\">    <button onclick=\"ajaxRequest( MainForm.htmlFrame, ''_actionCol'' "
      ",  [''btn=btnEditReg'',''grid=dbgSearchCRUD'',''line=btnEditReg1'',''form=frmCadX'' ] );\""
      "     name=\"ov-actbtn-btnEditReg1\"     id=\"ov-actbtnid-btnEditReg1\" type=\"button\"      "
      "class=\"btn ButtonGreen btn-sm ov-btn-action-padding fas fa-pencil-alt\">   </button>"))
      << edo.sql;
  for (const char* part : {"ov-actbtn-btnDeleteReg2", "ButtonRed btn-sm", "fas fa-trash-alt",
                           "ov-actbtn-popMenuOptions3", "ButtonGray btn-sm", "fas fa-bars",
                           // The options button says it opens a menu; the others do not.
                           "popMenuOptions3\" type=\"button\" aria-haspopup=\"menu\" "})
    EXPECT_NE(edo.sql.find(part), std::string::npos) << part;
  EXPECT_EQ(edo.sql.find("aria-haspopup"), edo.sql.rfind("aria-haspopup"));
  EXPECT_TRUE(edo.sql.ends_with("</button> </div>' ) as ovAction_Actions   tab.codigo from t tab"))
      << edo.sql;

  const TOVGridButtons plain =
      ov_ExpandGridButtons("select [[grid-btn:edo]] 1 from t", "g", "f", true);
  for (const char* cls : {"ButtonGreenNoBg", "ButtonRedNoBg", "ButtonGrayNoBg"})
    EXPECT_NE(plain.sql.find(cls), std::string::npos) << cls;

  const TOVGridButtons styled = ov_ExpandGridButtons(
      "select [[grid-btn:new|cls:ButtonOrange|ico:fas-file]], [[grid-btn:Imprimir]] 1 from t", "g",
      "f", false);
  EXPECT_EQ(styled.tokens, 2);
  EXPECT_NE(styled.sql.find("class=\"btn ButtonOrange btn-sm ov-btn-action-padding fas fa-file\""),
            std::string::npos)
      << styled.sql;
  // A caption button names itself and shows its text; two tokens, 66 px.
  EXPECT_NE(styled.sql.find("[''btn=Imprimir''"), std::string::npos);
  EXPECT_NE(styled.sql.find("fas fa-bars\">Imprimir   </button>"), std::string::npos);
  EXPECT_NE(styled.sql.find("min-width:66px;"), std::string::npos);

  const TOVGridButtons none = ov_ExpandGridButtons("select a from t", "g", "f", false);
  EXPECT_EQ(none.tokens, 0);
  EXPECT_EQ(none.sql, "select a from t");
  EXPECT_THROW(ov_ExpandGridButtons("select [[grid-btn:new from t", "g", "f", false),
               TOVTemplateError);
}

}  // namespace
}  // namespace records
