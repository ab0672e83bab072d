// The business record screens over the product's own schema and seed on
// PostgreSQL, MariaDB and SQLite (the embedded Firebird database is the
// browser tests'): each screen, made by its class name as the launcher
// makes it, lists every seed row of its table on its first search.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/FormLoader.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/screens/BusinessScreens.h"
#include "tests/recordsdb/ProductSchemaDb.h"

namespace records {
namespace {

using dbtest::Target;

class BusinessScreensDb : public dbtest::ProductSchemaDb {
 protected:
  static void SetUpTestSuite() {
    ProductSchemaDb::SetUpTestSuite();
    registerRecordFrames();
    registerBusinessScreens();
  }

  void SetUp() override {
    ProductSchemaDb::SetUp();
    // The basic tables' columns and titles, as the Portuguese texts give them.
    m_->ARRAY_BASICS_FLD_ID_NAME = "CODIGO";
    m_->ARRAY_BASICS_FLD_DESCRIPTION_NAME = "DESCRICAO";
    m_->ARRAY_BASICS_FLD_ID_ALIAS = "CÓDIGO";
    m_->ARRAY_BASICS_FLD_DESCRIPTION_ALIAS = "DESCRIÇÃO";
  }

  // The screen the launcher opens for the table, created and searched as
  // its ready handler searches.
  TfrmBaseCRUD& searched(const std::string& className, const std::string& table) {
    m_->varC_Table_Search = table;
    m_->varC_PK_MasterTable = dm_->ov_GetPrimaryKey(table);
    auto* host = make<ui::Form>(nullptr, ("frmHost" + table).c_str());
    host->Show();
    const ui::ClassInfo* info = ui::FindAnyClass(className);
    if (!info) throw std::logic_error("no class " + className);
    auto* frame = dynamic_cast<TfrmBaseCRUD*>(ui::instantiate(*info, host));
    if (!frame) throw std::logic_error(className + " is no record screen");
    frame->setParent(host);
    frame->fireCreate();
    frame->btnSearchCRUDClick(nullptr);
    EXPECT_EQ(m_->varC_LastErrorMsg, "") << className;
    return *frame;
  }
  // The rows its grid lists.
  int listedRows(const std::string& className, const std::string& table) {
    const data::DataSet& grid = searched(className, table).sqlSearchMaster;
    return grid.Active() ? grid.RecordCount() : -1;
  }
};

TEST_P(BusinessScreensDb, EachScreenListsTheSeedRowsOfItsTable) {
  struct Screen {
    const char* className;
    const char* table;
    int rows;
  };
  for (const Screen& s : std::vector<Screen>{
           {"TfrmCadCIDADES", "cidades", 10},
           {"TfrmCadFERIADOS", "feriados", 12},
           {"TfrmCadBasics", "ufs", 27},
           {"TfrmCadPRODUTOS", "produtos", 10},
           {"TfrmCadRECIBOS", "recibos", 12},
           {"TfrmCadMOVCAIXA", "movcaixa", 24},
           {"TfrmCadT040001", "t040001", 5},
           {"TfrmCadTB_COMPOUNDPK", "tb_compoundpk", 4},
           {"TfrmCadFORNECEDORES", "fornecedores", 6},
           {"TfrmCadFUNCIONARIOS", "funcionarios", 4},
           {"TfrmCadEMPRESAS", "empresas", 1},
           {"TfrmCadCOMPRAS", "compras", 24},
       })
    EXPECT_EQ(listedRows(s.className, s.table), s.rows) << s.className;
}

TEST_P(BusinessScreensDb, TheHolidaysGridTicksEveryYesLetterEverStored) {
  // Holidays marked optional by sessions in English, German and Russian
  // (their own yes letters), one in the stored form and one not optional.
  const std::vector<std::pair<int, std::string>> stored = {
      {1, "Y"}, {2, "J"}, {3, "д"}, {4, "S"}, {5, "N"}};
  for (const auto& [code, flag] : stored)
    m_->SQLConn.ExecSQL("update feriados set facultativo = :f where codigo = :c",
                        {flag, std::int64_t{code}});
  data::DataSet& grid = searched("TfrmCadFERIADOS", "feriados").sqlSearchMaster;
  ASSERT_TRUE(grid.Active());
  std::map<int, std::string> shown;
  for (grid.First(); !grid.Eof(); grid.Next())
    shown[static_cast<int>(grid.FieldByName("CÓDIGO").AsInteger())] =
        grid.FieldByName("facultativo").AsString();
  EXPECT_EQ(shown, (std::map<int, std::string>{{1, "S"},
                                               {2, "S"},
                                               {3, "S"},
                                               {4, "S"},
                                               {5, "N"},
                                               {6, "S"},
                                               {7, "N"},
                                               {8, "N"},
                                               {9, "N"},
                                               {10, "N"},
                                               {11, "N"},
                                               {12, "N"}}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BusinessScreensDb,
                         ::testing::Values(Target::PGSQL, Target::MYSQL, Target::SQLITE),
                         dbtest::productKindName);

}  // namespace
}  // namespace records
