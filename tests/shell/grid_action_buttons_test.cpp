// Which components a grid query's action buttons name for their grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/GridActionButtons.h"

namespace shell {
namespace {

// One button as the grid query carries it (its quotes doubled inside the
// SQL literal).
std::string button(const std::string& target, const std::string& grid, int i) {
  return "   <button onclick=\"ajaxRequest( MainForm.htmlFrame, ''_actionCol'' ,  [''btn=" +
         target + "'',''grid=" + grid + "'',''line=" + target + std::to_string(i) +
         "'',''form=frmCadFERIADOS__1'' ] );\"     name=\"ov-actbtn-" + target + std::to_string(i) +
         "\">   </button>";
}

TEST(GridActionButtons, TargetsOfTheirOwnGridOnly) {
  const std::string column =
      "select codigo, ( '<div> " + button("btnEditReg", "dbgSearchCRUD", 1) +
      button("btnDeleteReg", "dbgSearchCRUD", 2) + button("popMenuOptions", "dbgSearchCRUD", 3) +
      button("btnDeleteReg", "dbgSearchCRUD", 4) + button("Imprimir", "dbgOther", 5) +
      " </div>' ) as ovAction_Actions from feriados";
  EXPECT_EQ(ov_GridActionTargets(column, "dbgSearchCRUD"),
            (std::vector<std::string>{"btnEditReg", "btnDeleteReg", "popMenuOptions"}));
  EXPECT_EQ(ov_GridActionTargets(column, "dbgOther"), (std::vector<std::string>{"Imprimir"}));
  EXPECT_TRUE(ov_GridActionTargets(column, "dbgExport").empty());
}

TEST(GridActionButtons, OnlyPlainNamesInTheButtonsThemselves) {
  struct Case {
    const char* sql;
  } cases[] = {
      // no button: the names stand elsewhere in the query
      {"select 'btn=btnDeleteReg''' as x, 'grid=dbgSearchCRUD''' as y from t"},
      // a name that is no component name
      {"ajaxRequest(f, ''_actionCol'', [''btn=btn Delete'',''grid=dbgSearchCRUD''])"},
      {"ajaxRequest(f, ''_actionCol'', [''btn='',''grid=dbgSearchCRUD''])"},
      // the grid named after the call's end belongs to something else
      {"ajaxRequest(f, ''_actionCol'', [''btn=btnDeleteReg'']); x(''grid=dbgSearchCRUD'')"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(ov_GridActionTargets(c.sql, "dbgSearchCRUD").empty()) << c.sql;
}

}  // namespace
}  // namespace shell
