// The clients report menu over the product's SQLite seed: the filters reach
// the printed PDF as bound values (period, client code, active and blocked
// flags), the full report keeps its joined columns, the messages of a
// missing model, a model without a report and a period that is no date, the
// period choices, and leaving without writing the work row.
#include <chrono>
#include <filesystem>
#include <string>

#include "core/ServiceDataModule.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Pickers.h"
#include "records/frame/DateIntervals.h"
#include "reports/print/ClientsReportMenu.h"
#include "tests/reports/report_fixture.h"

namespace reports {
namespace {

namespace fs = std::filesystem;

// Fixture that opens the clients report menu as user 1 with Portuguese texts, shows the PDF a
// model prints and counts the work rows left behind; each test drives the menu only through its
// handlers and named components.
class ClientReportsTest : public ReportSessionTest {
 protected:
  // The report menus are registered once for the whole suite, after the base suite's own setup.
  static void SetUpTestSuite() {
    ReportSessionTest::SetUpTestSuite();
    registerReportMenus();
  }

  // The language enum is set along with the shipped texts because the tests look for Portuguese
  // messages and dates in dd/MM/yyyy.
  void SetUp() override {
    ReportSessionTest::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(fs::path(OV_SOURCE_DIR) / "files/images", folder_ / "files/images",
             fs::copy_options::recursive);
    useShippedTexts("pt_BR");
    m_->varLT_Lang = core::ltpt_BR;
    // Loads user 1's row into memUsers; the ASSERT stops SetUp on a null record and prints the
    // last error. Close comes before CopyDataSet so no earlier rows stay in the table.
    const std::vector<data::Value> admin{std::int64_t{1}};
    data::MemTable* user =
        dm_->ov_GetRecord(true, false, "select * from usuarios where codigo = :c", admin);
    ASSERT_TRUE(user) << m_->varC_LastErrorMsg;
    dm_->memUsers.Close();
    dm_->memUsers.CopyDataSet(*user);
    // The menu has no owner, so TearDown frees it. The batch is emptied after fireCreate so each
    // test reads only the output of its own steps.
    menu_ = ui::create<TfrmReportMenuClientes>(nullptr);
    menu_->fireCreate();
    session_->resetBatch();
  }

  // menu_ is still null when SetUp stopped before creating it, so nothing is freed in that case.
  void TearDown() override {
    if (menu_) menu_->Free();
  }

  template <class T>
  T& part(const char* name) {
    return *dynamic_cast<T*>(menu_->FindComponent(name));
  }

  // Setting ItemIndex does not run the menu's code, so the change handler is called directly, as a
  // user's pick would call it; index -1 leaves no model chosen.
  void chooseModel(int index) {
    part<ui::ListBox>("lbxReportOptions").ItemIndex = index;
    menu_->lbxReportOptionsChange(&part<ui::ListBox>("lbxReportOptions"));
  }

  // Index 0 is the "no date field" entry and index 1 is the registration date (CADASTRO). The
  // dates are typed only after the change handler runs.
  void chooseDateField(int index, const std::string& from, const std::string& to) {
    auto& combo = part<ui::ComboBox>("cbxSearchCRUDFieldDate");
    combo.ItemIndex = index;
    combo.Text = combo.Items.get()[static_cast<std::size_t>(index)];
    menu_->cbxSearchCRUDFieldDateChange(&combo);
    part<ui::Edit>("edSearchCRUDDtIni").Text = from;
    part<ui::Edit>("edSearchCRUDDtEnd").Text = to;
  }

  // The text of the PDF the menu shows; empty when it shows none.
  std::string shown() {
    // An empty URL means the last show produced no PDF.
    const std::string url = menu_->UniURLFrameReport().URL;
    if (url.empty()) return {};
    // Only the file name of the URL is used; the PDF is looked up in the session's cache folder.
    const fs::path pdf = fs::path(ui::CacheFolder(*session_)) / fs::path(url).filename();
    keepForLooking(pdf);
    return squeezed(pdfText(pdf));
  }

  // The URL is cleared first, so a refused or failed print returns "" instead of the previous
  // PDF's text.
  std::string show() {
    menu_->UniURLFrameReport().URL = "";
    menu_->labShowReportClick(nullptr);
    return shown();
  }

  // Keeps only the date part of dtcadastro and formats it as the menu expects. For example, a
  // 2026-03-04 value with the default format gives "04/03/2026".
  std::string dateOfClient(int code, const char* format = "dd/MM/yyyy") {
    const std::vector<data::Value> key{std::int64_t{code}};
    data::MemTable* row =
        dm_->ov_GetRecord(true, false, "select dtcadastro from clientes where codigo = :c", key);
    const auto parts = data::DateTime::Parse(row->FieldByName("dtcadastro").AsString());
    const auto value = ui::encodeDateTime({parts->year, parts->month, parts->day});
    return ui::formatDateTime(*value, format);
  }

  int workRows() {
    data::MemTable* rows =
        dm_->ov_GetRecord(true, false, "select count(*) as n from tb_reports", {});
    return static_cast<int>(rows->FieldByName("n").AsInteger());
  }

  TfrmReportMenuClientes* menu_ = nullptr;
};

// Model 0 is the simple report; its SQL is named FRMREPORTCLIENTESSIMPLES.
TEST_F(ClientReportsTest, TheFiltersSelectTheirClientsAsBoundValues) {
  chooseModel(0);
  // A registration day of one client alone; the seed spaces them 29 days.
  const std::string day = dateOfClient(4);
  chooseDateField(1, day, day);
  std::string text = show();
  EXPECT_NE(text.find("BELTRANO DA SILVA EXEMPLO"), std::string::npos) << text;
  EXPECT_EQ(text.find("FULANO DE TAL"), std::string::npos) << text;
  EXPECT_NE(text.find("Período( CADASTRO ) de " + day + " a " + day), std::string::npos) << text;
  EXPECT_NE(text.find("Código Cliente Telefones EMail"), std::string::npos) << text;
  EXPECT_NE(text.find("(11)90000-0204 (11)30000-0204"), std::string::npos) << text;
  EXPECT_EQ(part<ui::PageControl>("pgBaseCadControl").ActivePage(),
            &part<ui::TabSheet>("tabReport"));

  // No date field: no period, every client; then the flags.
  chooseDateField(0, day, day);
  part<ui::CheckBox>("cbAtivos").Checked = true;
  part<ui::CheckBox>("cbBloqueados").Checked = true;
  text = show();
  EXPECT_NE(text.find("SICRANO SOUZA MODELO"), std::string::npos) << text;
  EXPECT_EQ(text.find("BELTRANO"), std::string::npos) << text;
  EXPECT_EQ(text.find("Período("), std::string::npos) << text;

  // A client code written in the work row.
  part<ui::CheckBox>("cbAtivos").Checked = false;
  part<ui::CheckBox>("cbBloqueados").Checked = false;
  // The client code goes into the menu's work row, and the query binds it as :codicli.
  menu_->sqlMaster.FieldByName("codicli").SetAsInteger(12);
  text = show();
  EXPECT_NE(text.find("JOSÉ AMOSTRA"), std::string::npos) << text;
  EXPECT_EQ(text.find("SICRANO"), std::string::npos) << text;
  const std::string sql = menu_->ConfiguraQueryProcessamento("FRMREPORTCLIENTESSIMPLES");
  EXPECT_NE(sql.find("tab.codigo = :codicli"), std::string::npos) << sql;
  // A model name the menu does not know gives no SQL at all.
  EXPECT_EQ(menu_->ConfiguraQueryProcessamento("frmOutro"), "");
}

// Model 1 is the full report, with the joined lookup columns.
TEST_F(ClientReportsTest, TheFullReportPrintsTheJoinedColumnsInNameOrder) {
  chooseModel(1);
  const std::string text = show();
  // Documents, phones and postal codes as the clients screen's edits show
  // them; the street's type once.
  for (const char* expected :
       {"COMÉRCIO EXEMPLO ALFA LTDA", "VAREJO", "DINHEIRO", "SÃO PAULO", "SP",
        "Endereço: RUA EXEMPLO, 110", "Classificação:", "Vendedor(a):", "99.000.101/0001-20",
        "900.000.102-19", "(11)90000-0201 (11)30000-0201", "Cep: 00.000-001"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // The raw forms must not appear: a doubled street type, an unmasked document number, unformatted
  // phones and a bare postal code.
  for (const char* raw : {"RUA RUA", "99000101000120", "11 11900000201", "00000001"})
    EXPECT_EQ(text.find(raw), std::string::npos) << raw << "\n" << text;
  // By name: COMÉRCIO before JOSÉ before TRANSPORTES.
  const auto comercio = text.find("COMÉRCIO EXEMPLO ALFA");
  const auto jose = text.find("JOSÉ AMOSTRA");
  const auto transportes = text.find("TRANSPORTES EXEMPLO GAMA");
  EXPECT_LT(comercio, jose);
  EXPECT_LT(jose, transportes);
}

// US date and number settings on the session must reach the printed registration date.
TEST_F(ClientReportsTest, DatesPrintInTheSessionsFormat) {
  m_->FormatSettings.ShortDateFormat = "MM/dd/yyyy";
  m_->FormatSettings.DecimalSeparator = ".";
  m_->FormatSettings.ThousandSeparator = ",";
  chooseModel(1);
  const std::string text = show();
  EXPECT_NE(text.find("Data Cadastro: " + dateOfClient(1, "MM/dd/yyyy")), std::string::npos)
      << text;
}

// The cases are no model chosen, model 2 with no report, an impossible day, and a period that is
// not a date. Each shows no PDF, shows its message, never sends the mask call, and never prints
// 1899.
TEST_F(ClientReportsTest, WhatCannotBePrintedIsSaidAndTheMaskGoes) {
  struct Case {
    int model;
    std::string from;
    const char* message;
  };
  for (const Case& c : {Case{-1, "01/03/2026", "Selecione um relatório"},
                        Case{2, "01/03/2026", "ainda não tem um relatório"},
                        Case{0, "31/02/2026", "não é uma data válida"},
                        Case{0, "março", "não é uma data válida"}}) {
    chooseModel(c.model);
    chooseDateField(1, c.from, "31/03/2026");
    session_->resetBatch();
    EXPECT_EQ(show(), "") << c.message;
    const std::string batch = session_->resetBatch();
    EXPECT_NE(batch.find(c.message), std::string::npos) << batch;
    EXPECT_EQ(batch.find("ov.services.mask("), std::string::npos) << batch;
    EXPECT_EQ(batch.find("1899"), std::string::npos) << batch;
  }
  // A query that fails: its error, and the mask taken away.
  chooseModel(0);
  chooseDateField(0, "", "");
  part<ui::CheckBox>("cbAtivos").Checked = true;
  // Renaming the column makes the Active filter's query fail, so the mask has to be taken away
  // again.
  m_->SQLConn.ExecSQL("ALTER TABLE clientes RENAME COLUMN ativo TO ativo_x");
  EXPECT_EQ(show(), "");
  const std::string batch = session_->resetBatch();
  EXPECT_NE(batch.find("ov.services.unmask("), std::string::npos) << batch;
}

// The period combo has 22 choices and starts on "Hoje". For "Mês Passado" on 2026-03-15 the
// previous month is 2026-02, so the dates are 01/02/2026 and 28/02/2026. In January, year_month
// subtraction goes back to December of the year before.
TEST_F(ClientReportsTest, PeriodChoicesFillTheDatesAndLeavingWritesNoRow) {
  auto& period = part<ui::ComboBox>("cbxSearchCRUDPeriod");
  EXPECT_EQ(period.Items.get().size(), 22u);
  EXPECT_EQ(period.Text, "Hoje");
  EXPECT_TRUE(part<ui::Control>("paReportPeriod").Visible);
  period.Text = "Mês Passado";
  menu_->cbxSearchCRUDPeriodChange(&period);
  using namespace std::chrono;
  const year_month_day today = records::ov_Today();
  const year_month previous = year_month{today.year(), today.month()} - months{1};
  const auto first = ui::encodeDateTime({int(previous.year()), int(unsigned(previous.month())), 1});
  const auto last = ui::encodeDateTime({int(previous.year()), int(unsigned(previous.month())),
                                        int(unsigned((previous / std::chrono::last).day()))});
  EXPECT_EQ(part<ui::Edit>("edSearchCRUDDtIni").Text, ui::formatDateTime(*first, "dd/MM/yyyy"));
  EXPECT_EQ(part<ui::Edit>("edSearchCRUDDtEnd").Text, ui::formatDateTime(*last, "dd/MM/yyyy"));

  // The menu holds its work row in insert. The first exit goes back to the search tab, and the
  // second closes the row without writing it to tb_reports.
  EXPECT_EQ(menu_->sqlMaster.State(), data::DataSetState::dsInsert);
  chooseModel(0);
  show();
  menu_->labExitClick(nullptr);
  EXPECT_EQ(part<ui::PageControl>("pgBaseCadControl").ActivePage(),
            &part<ui::TabSheet>("tabSearch"));
  menu_->labExitClick(nullptr);
  EXPECT_FALSE(menu_->sqlMaster.Active());
  EXPECT_EQ(workRows(), 0);
}

// The type is left out when the street already starts with it, whatever its case; "RUAL" is not
// the word RUA, so the type stays. With no type and no number there is no prefix and no comma.
TEST(ClientAddressLine, NamesTheStreetsTypeOnce) {
  const struct {
    const char *type, *street, *number, *line;
  } cases[] = {
      {"RUA", "RUA EXEMPLO", "110", "RUA EXEMPLO, 110"},
      {"Rua", "RUA EXEMPLO", "110", "RUA EXEMPLO, 110"},
      {"AVENIDA", "PAULISTA", "1000", "AVENIDA PAULISTA, 1000"},
      {"RUA", "RUAL DO SOL", "5", "RUA RUAL DO SOL, 5"},
      {"", "RUA EXEMPLO", "", "RUA EXEMPLO"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clientAddressLine(c.type, c.street, c.number), c.line) << c.type << " " << c.street;
}

// Turkish falls back to the Portuguese text, while pt_PT and ar_SA give an empty one. The second
// text is the progress message.
TEST(ReportMenuTexts, FollowTheSessionLanguage) {
  struct Case {
    core::TOVLanguagesType language;
    const char* select;
  };
  for (const Case& c :
       {Case{core::ltpt_BR, "Selecione um relatório"},
        Case{core::lttr_TR, "Selecione um relatório"}, Case{core::lten_GB, "Select a report"},
        Case{core::ltde_DE, "Bericht auswählen"}, Case{core::ltpt_PT, ""}, Case{core::ltar_SA, ""}})
    EXPECT_EQ(reportMenuTexts(c.language).first, c.select) << c.language;
  EXPECT_EQ(reportMenuTexts(core::ltru_RU).second, "Подготовка отчета ...");
}

}  // namespace
}  // namespace reports
