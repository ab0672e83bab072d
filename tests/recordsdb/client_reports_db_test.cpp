// The clients report menu's query on every database kind, in a database of
// each test's own with the product's schema and seed: the period, the
// client code and the active and blocked flags select their clients as
// bound values, and the full report's joins give classification, payment,
// city and state in name order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "records/frame/BaseRecordFrame.h"
#include "reports/print/ClientsReportMenu.h"
#include "tests/db/DatabaseTargets.h"
#include "tests/recordsdb/ProductSchemaDb.h"

namespace reports {
namespace {

using dbtest::Target;

constexpr const char* kSimple = "frmReportClientesSimples";
constexpr const char* kFull = "frmReportClientesCompleto";

class ClientReportsDb : public dbtest::ProductSchemaDb {
 protected:
  static void SetUpTestSuite() {
    ProductSchemaDb::SetUpTestSuite();
    records::registerRecordFrames();
    registerReportMenus();
  }

  void SetUp() override {
    ProductSchemaDb::SetUp();
    if (HasFatalFailure()) return;
    useShippedTexts("pt_BR");
    menu_ = ui::create<TfrmReportMenuClientes>(nullptr);
    menu_->fireCreate();
  }

  void TearDown() override {
    if (menu_) menu_->Free();
    ProductSchemaDb::TearDown();
  }

  template <class T>
  T& part(const char* name) {
    return *dynamic_cast<T*>(menu_->FindComponent(name));
  }

  // The registration date field ("CADASTRO") from `from` to `to`
  // (dd/mm/yyyy), or no date field with empty texts.
  void period(const std::string& from, const std::string& to) {
    auto& combo = part<ui::ComboBox>("cbxSearchCRUDFieldDate");
    combo.ItemIndex = from.empty() ? 0 : 1;
    combo.Text = combo.Items.get()[static_cast<std::size_t>(combo.ItemIndex.get())];
    menu_->cbxSearchCRUDFieldDateChange(&combo);
    part<ui::Edit>("edSearchCRUDDtIni").Text = from;
    part<ui::Edit>("edSearchCRUDDtEnd").Text = to;
  }

  // The rows the model's query gives, each as the values of `columns`
  // joined by "|".
  std::vector<std::string> rows(const char* model, const std::vector<const char*>& columns) {
    TOVReportPeriod bounds;
    if (!menu_->ov_ChosenDateColumn().empty()) {
      const auto read = menu_->ov_ReadPeriod();
      if (!read) {
        ADD_FAILURE() << "the period does not read";
        return {};
      }
      bounds = *read;
    }
    data::Query query(&m_->SQLConn);
    query.SetSQL(menu_->ConfiguraQueryProcessamento(model));
    menu_->ov_BindFilters(query, bounds);
    query.Open();
    std::vector<std::string> found;
    for (query.First(); !query.Eof(); query.Next()) {
      std::string row;
      for (const char* column : columns)
        row += (row.empty() ? "" : "|") + base::trim(query.FieldByName(column).AsString());
      found.push_back(row);
    }
    return found;
  }

  // Client `code`'s registration day as dd/mm/yyyy.
  std::string registered(int code) {
    const data::DateTime day = data::ValueToDateTime(m_->SQLConn.ExecSQLScalar(
        "select dtcadastro from clientes where codigo = :c", {std::int64_t{code}}));
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", day.day, day.month, day.year);
    return text;
  }

  TfrmReportMenuClientes* menu_ = nullptr;
};

TEST_P(ClientReportsDb, FiltersSelectTheirClients) {
  // The seed registers its clients 29 days apart: one day holds one client.
  const std::string day = registered(4);
  period(day, day);
  EXPECT_EQ(rows(kSimple, {"nome"}), std::vector<std::string>{"BELTRANO DA SILVA EXEMPLO"});

  period("", "");
  part<ui::CheckBox>("cbAtivos").Checked = true;
  part<ui::CheckBox>("cbBloqueados").Checked = true;
  EXPECT_EQ(rows(kSimple, {"nome"}), std::vector<std::string>{"SICRANO SOUZA MODELO"});

  part<ui::CheckBox>("cbAtivos").Checked = false;
  part<ui::CheckBox>("cbBloqueados").Checked = false;
  menu_->sqlMaster.FieldByName("codicli").SetAsInteger(12);
  EXPECT_EQ(rows(kFull, {"nome"}), std::vector<std::string>{"JOSÉ AMOSTRA"});
}

TEST_P(ClientReportsDb, TheFullReportJoinsItsColumnsInNameOrder) {
  const std::vector<std::string> found =
      rows(kFull, {"nome", "classificacao", "formapagto", "cidade", "uf"});
  auto at = [&](std::string_view prefix) {
    return std::find_if(found.begin(), found.end(),
                        [&](const std::string& row) { return row.starts_with(prefix); });
  };
  ASSERT_NE(at("COMÉRCIO EXEMPLO ALFA|"), found.end()) << ::testing::PrintToString(found);
  EXPECT_EQ(*at("COMÉRCIO EXEMPLO ALFA|"), "COMÉRCIO EXEMPLO ALFA|VAREJO|DINHEIRO|SÃO PAULO|SP");
  EXPECT_LT(at("COMÉRCIO EXEMPLO ALFA"), at("JOSÉ AMOSTRA"));
  EXPECT_LT(at("JOSÉ AMOSTRA"), at("TRANSPORTES EXEMPLO GAMA"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClientReportsDb,
                         ::testing::Values(Target::FIREBIRD_TCP, Target::PGSQL, Target::MYSQL,
                                           Target::SQLITE),
                         [](const auto& info) { return dbtest::targetName(info.param); });

}  // namespace
}  // namespace reports
