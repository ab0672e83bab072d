// A session of the second company on every database kind, in a database of
// each test's own with the product's schema and seed plus company 2's rows
// (tests/fixtures/SecondCompany.h): the screens, lookups, reports and
// dashboards read only company 2's rows. And the clients screen's
// responsible-client lookup: choosing a responsible leaves the client's own
// RG alone, and a cancelled search leaves the link as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormLoader.h"
#include "records/frame/DetailForm.h"
#include "records/lookups/LookUpControls.h"
#include "records/lookups/LookUpForms.h"
#include "records/query/RecordSearch.h"
#include "records/screens/BusinessScreens.h"
#include "records/screens/ClientsScreen.h"
#include "records/screens/UsersScreen.h"
#include "reports/dashboards/DashboardParts.h"
#include "reports/print/ClientsReportMenu.h"
#include "tests/fixtures/SecondCompany.h"
#include "tests/recordsdb/ProductSchemaDb.h"

namespace records {
namespace {

using dbtest::Target;

// Fixture for a session of the second company: each test gets its own database with the product's
// schema and seed plus company 2's rows, and tests may switch the session's company back to 1 to
// check the other side.
class CompanyScopeDb : public dbtest::ProductSchemaDb {
 protected:
  // Registers every screen, detail form and report menu the tests make by class name, once for the
  // suite, so that FindAnyClass and ui::create can find them.
  static void SetUpTestSuite() {
    CoreSessionTest::SetUpTestSuite();
    registerRecordFrames();
    registerDetailForm();
    registerBusinessScreens();
    registerUsersScreen();
    reports::registerReportMenus();
  }

  // A fatal failure in the base setup stops here, so no company rows are added to a database that
  // did not open.
  void SetUp() override {
    ProductSchemaDb::SetUp();
    if (HasFatalFailure()) return;
    dbtest::writeMessageIcons(folder_ / "files");
    useShippedTexts("pt_BR");
    // Company 2's rows go in before the session enters it, so every screen opened afterwards reads
    // them under company 2's code.
    fixtures::addSecondCompany(m_->SQLConn);
    m_->varI_Code_Company = fixtures::kSecondCompany;
  }

  // The screen of `className` over `table`, created and listed as its
  // ready handler and a second search list it (the first may list nothing).
  TfrmBaseCRUD* openScreen(const std::string& className, const std::string& table) {
    // The session names the table and its primary key before the frame is made, as the launcher
    // does.
    m_->varC_Table_Search = table;
    m_->varC_PK_MasterTable = dm_->ov_GetPrimaryKey(table);
    auto* host = make<ui::Form>(nullptr, ("frmHost" + table).c_str());
    host->Show();
    const ui::ClassInfo* info = ui::FindAnyClass(className);
    if (!info) throw std::logic_error("no class " + className);
    // A class that exists but is not a record screen casts to null and throws, rather than failing
    // later on a null frame.
    auto* frame = dynamic_cast<TfrmBaseCRUD*>(ui::instantiate(*info, host));
    if (!frame) throw std::logic_error(className + " is no record screen");
    frame->setParent(host);
    frame->fireCreate();
    // Two searches, since a grid's first search may list nothing (the clients grid's
    // "firstshow:0"); the second lists what the entered company sees.
    frame->btnSearchCRUDClick(nullptr);
    frame->btnSearchCRUDClick(nullptr);
    return frame;
  }

  // An inactive dataset gives an empty list. Sorting makes comparisons independent of the query's
  // order, so expected lists must be given in sorted order.
  static std::vector<std::string> column(data::DataSet& rows, const char* field) {
    std::vector<std::string> out;
    if (!rows.Active()) return out;
    for (rows.First(); !rows.Eof(); rows.Next()) out.push_back(rows.FieldByName(field).AsString());
    std::sort(out.begin(), out.end());
    return out;
  }

  // The rows a lookup's search button offers in its popup, by a column.
  std::vector<std::string> offered(ui::Component& form, const std::string& button,
                                   const char* field) {
    auto* search = dynamic_cast<ui::Button*>(form.FindComponent(button));
    EXPECT_TRUE(search) << button;
    if (!search) return {};
    // Tag 1 picks the popup form, which does not wait for the user's choice.
    search->Tag = 1;
    // Closed first, so a click that opens no search yields an empty list instead of the previous
    // lookup's rows.
    dm_->sqlLookUpSearch.Close();
    search->Click();
    return column(dm_->sqlLookUpSearch, field);
  }

  TfrmCadCLIENTES& clientsScreen() {
    auto* screen = dynamic_cast<TfrmCadCLIENTES*>(openScreen("TfrmCadCLIENTES", "clientes"));
    if (!screen) throw std::logic_error("no clients screen");
    return *screen;
  }

  // ASSERT here returns only from this helper; the test goes on, and its later checks fail
  // instead.
  void editClient(TfrmCadCLIENTES& screen, int code) {
    ASSERT_TRUE(screen.sqlSearchMaster.Locate("codigo", {std::int64_t{code}}));
    screen.btnEditRegClick(nullptr);
    ASSERT_EQ(screen.sqlMaster.State(), data::DataSetState::dsEdit);
  }

  // Reads the column straight from the table, not through the screen; null comes back as "<null>"
  // and text is trimmed so padded values compare equal.
  std::string stored(const char* column, int client) {
    const data::Value v = m_->SQLConn.ExecSQLScalar(
        std::string("select ") + column + " from clientes where codigo = :c",
        {std::int64_t{client}});
    return data::IsNull(v) ? std::string("<null>") : base::trim(data::ValueToString(v));
  }
};

// Kept in sorted order, because column() sorts what it reads.
const std::vector<std::string> kCompany2Clients = {fixtures::kSecondCompanyClient,
                                                   fixtures::kSecondCompanyOtherClient};

TEST_P(CompanyScopeDb, ClientsAndTheirResponsibleLookupAreTheEnteredCompanys) {
  TfrmCadCLIENTES& screen = clientsScreen();
  EXPECT_EQ(column(screen.sqlSearchMaster, "nome"), kCompany2Clients);
  // Client 21 is company 2's; its responsible lookup may offer only the other company-2 client,
  // never itself.
  editClient(screen, 21);
  // The popup and the typed code of company 1's client 2 find nothing of it.
  EXPECT_EQ(offered(screen, "btnLkpclientes", "nome"),
            std::vector<std::string>{fixtures::kSecondCompanyClient});
  auto& code = dynamic_cast<ui::DBEdit&>(*screen.FindComponent("edLkpclientes_CodID"));
  // Company 1's client 2 typed as the responsible and the code edit left: no lookup code is taken,
  // and the lookup's query opens empty.
  screen.sqlMaster.FieldByName("codiclipai").SetAsInteger(2);
  dm_->DynamicOnExit(&code);
  EXPECT_EQ(m_->varC_Lookup_Code, "");
  data::Query* record = ov_FormQuery(screen, "LKP_CLIENTES");
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->Active() && record->IsEmpty());

  // Company 1 sees none of company 2's.
  m_->varI_Code_Company = 1;
  TfrmCadCLIENTES& first = clientsScreen();
  EXPECT_EQ(column(first.sqlSearchMaster, "nome").size(), 12u);
  editClient(first, 2);
  const auto names = offered(first, "btnLkpclientes", "nome");
  EXPECT_EQ(names.size(), 11u);
  EXPECT_EQ(std::count(names.begin(), names.end(), fixtures::kSecondCompanyClient), 0);
}

TEST_P(CompanyScopeDb, ClientReportsAndTheirClientLookupAreTheEnteredCompanys) {
  auto* menu = ui::create<reports::TfrmReportMenuClientes>(nullptr);
  menu->fireCreate();
  // Every registration date.
  auto& dates = dynamic_cast<ui::ComboBox&>(*menu->FindComponent("cbxSearchCRUDFieldDate"));
  // Item 0 is no date column; the text and change handler follow, as a user's pick would run them.
  dates.ItemIndex = 0;
  dates.Text = dates.Items.get()[0];
  menu->cbxSearchCRUDFieldDateChange(&dates);
  for (const char* model : {"frmReportClientesSimples", "frmReportClientesCompleto"}) {
    data::Query query(&m_->SQLConn);
    query.SetSQL(menu->ConfiguraQueryProcessamento(model));
    // Empty bounds, since no date column is chosen.
    menu->ov_BindFilters(query, {});
    query.Open();
    EXPECT_EQ(column(query, "nome"), kCompany2Clients) << model;
  }
  EXPECT_EQ(offered(*menu, "btnLkpclientes", "nome"), kCompany2Clients);
  menu->Free();
}

TEST_P(CompanyScopeDb, ReceiptsCashMovementsAndTheDashboardsUsersAreTheEnteredCompanys) {
  EXPECT_EQ(column(openScreen("TfrmCadRECIBOS", "recibos")->sqlSearchMaster, "descricao"),
            std::vector<std::string>{"SERVICO DA FILIAL"});
  EXPECT_EQ(column(openScreen("TfrmCadMOVCAIXA", "movcaixa")->sqlSearchMaster, "caixa_id"),
            std::vector<std::string>{"92"});
  // Checked for a result before its size, since the dashboards' user read can fail.
  const auto users = reports::ov_DashboardUsers();
  ASSERT_TRUE(users);
  ASSERT_EQ(users->size(), 1u);
  EXPECT_EQ(users->front().name, fixtures::kSecondCompanyUser);
}

TEST_P(CompanyScopeDb, TheUsersScreensEmployeeAndLinkLookupsAreTheEnteredCompanys) {
  auto* screen = dynamic_cast<TfrmCadUSUARIOS*>(openScreen("TfrmCadUSUARIOS", "usuarios"));
  ASSERT_TRUE(screen);
  // Lookups are tried on a new record, so they run with the record in insert state.
  screen->btnNewRegClick(nullptr);
  ASSERT_EQ(screen->sqlMaster.State(), data::DataSetState::dsInsert);
  EXPECT_EQ(offered(*screen, "btnLkpfuncionarios", "nome"),
            std::vector<std::string>{fixtures::kSecondCompanyEmployee});
  EXPECT_EQ(offered(*screen, "btnLkpusuarios", "nome"),
            std::vector<std::string>{fixtures::kSecondCompanyUser});
}

TEST_P(CompanyScopeDb, ChoosingAResponsibleLeavesTheClientsOwnRg) {
  TfrmCadCLIENTES& screen = clientsScreen();
  editClient(screen, 21);
  ASSERT_EQ(offered(screen, "btnLkpclientes", "nome"),
            std::vector<std::string>{fixtures::kSecondCompanyClient});
  // Client 20 chosen in the popup grid as the responsible of client 21.
  ASSERT_TRUE(dm_->sqlLookUpSearch.Locate("codigo", {std::int64_t{20}}));
  frmLookUp_Lite()->SelectRecordInGrid();
  EXPECT_EQ(screen.sqlMaster.FieldByName("codiclipai").AsInteger(), 20);
  // The link changes, but the client's own RG stays RG2121.
  EXPECT_EQ(screen.sqlMaster.FieldByName("cgf_rg").AsString(), "RG2121");
  // The responsible's RG shows beside it, read-only.
  auto& extra = dynamic_cast<ui::DBEdit&>(*screen.FindComponent("edLkpclientes_PesqEXTRA"));
  ASSERT_TRUE(extra.Field());
  EXPECT_EQ(extra.Field()->AsString(), "RG2020");
  EXPECT_TRUE(extra.ReadOnly);
  session_->resetBatch();
  screen.btnSaveRegClick(nullptr);
  EXPECT_EQ(screen.sqlMaster.State(), data::DataSetState::dsBrowse) << session_->resetBatch();
  // Checked in the table after the save, not only on the screen.
  EXPECT_EQ(stored("cgf_rg", 21), "RG2121");
  EXPECT_EQ(stored("codiclipai", 21), "20");
}

TEST_P(CompanyScopeDb, ACancelledResponsibleSearchKeepsTheLink) {
  // The RG is cleared first, so the final check shows the cancelled search wrote nothing into it.
  m_->SQLConn.ExecSQL("update clientes set cgf_rg = null where codigo = 21");
  TfrmCadCLIENTES& screen = clientsScreen();
  editClient(screen, 21);
  ASSERT_EQ(offered(screen, "btnLkpclientes", "nome").size(), 1u);
  // Esc in the popup.
  ui::EventArgs escape;
  // Key 27 is Esc.
  escape.key = 27;
  frmLookUp_Lite()->UniFormKeyDown(nullptr, escape);
  EXPECT_EQ(m_->varC_Lookup_Code, "_ESC_");
  EXPECT_EQ(screen.sqlMaster.FieldByName("codiclipai").AsInteger(), 20);
  // A change of its own, so the save really writes the row and the link is checked as stored.
  screen.sqlMaster.FieldByName("fone1").SetAsString("11977776666");
  screen.btnSaveRegClick(nullptr);
  EXPECT_EQ(screen.sqlMaster.State(), data::DataSetState::dsBrowse);
  EXPECT_EQ(stored("fone1", 21), "11977776666");
  EXPECT_EQ(stored("codiclipai", 21), "20");
  EXPECT_EQ(stored("cgf_rg", 21), "<null>");
}

template <class T>
T& partOf(const ui::Component& screen, const char* name) {
  // Throws with the screen's class name instead of dereferencing a missing part.
  auto* found = dynamic_cast<T*>(screen.FindComponent(name));
  if (!found) throw std::logic_error(screen.ClassName() + " has no " + name);
  return *found;
}

// Filter 1 = CÓDIGO "Igual a" 999999, filter 2 = CÓDIGO "Maior que" 1, AND
// unticked: the codes the list shows.
std::vector<std::string> orSearchCodes(TfrmBaseCRUD& screen) {
  auto& field1 = partOf<ui::ComboBox>(screen, "cbxSearchCRUDField1");
  // Both field combos take CÓDIGO's index from the first combo's items.
  const auto code = std::find(field1.Items.get().begin(), field1.Items.get().end(), "CÓDIGO");
  if (code == field1.Items.get().end()) throw std::logic_error(screen.ClassName() + ": no CÓDIGO");
  const int at = static_cast<int>(code - field1.Items.get().begin());
  for (const char* name : {"cbxSearchCRUDField1", "cbxSearchCRUDField2"})
    partOf<ui::ComboBox>(screen, name).ItemIndex = at;
  partOf<ui::ComboBox>(screen, "cbxSearchCRUDOpt1").ItemIndex = soEqual;
  partOf<ui::Edit>(screen, "edSearchCRUD1").Text = "999999";
  partOf<ui::ComboBox>(screen, "cbxSearchCRUDOpt2").ItemIndex = soGreater;
  partOf<ui::Edit>(screen, "edSearchCRUD2").Text = "1";
  // AND unticked joins the filters by OR: code = 999999 or code > 1. Any company-1 row with a code
  // above 1 would match unless the company limit holds for the whole OR.
  partOf<ui::CheckBox>(screen, "cbxAndOr").Checked = false;
  // -1 leaves no date column in the search.
  partOf<ui::ComboBox>(screen, "cbxSearchCRUDFieldDate").ItemIndex = -1;
  screen.btnSearchCRUDClick(nullptr);
  std::vector<std::string> codes;
  data::Query& rows = screen.sqlSearchMaster;
  if (!rows.Active()) return codes;
  // The key column is the one the screen's ed_PK state edit names, trimmed.
  const std::string key = base::trim(screen.stateEdit("ed_PK").Text);
  for (rows.First(); !rows.Eof(); rows.Next()) codes.push_back(rows.FieldByName(key).AsString());
  return codes;
}

TEST_P(CompanyScopeDb, AnOrSearchAndTheRowsItCouldReachStayInTheCompany) {
  struct Case {
    const char* screen;
    const char* table;
    const char* own;    // company 2's row
    const char* other;  // a company-1 row
  };
  // own is company 2's code the OR must list; other is SQL giving a company-1 code (for users, one
  // who is not master).
  const Case cases[] = {
      {"TfrmCadMOVCAIXA", "movcaixa", "90", "select min(codigo) from movcaixa where codiemp = 1"},
      {"TfrmCadRECIBOS", "recibos", "20", "select min(codigo) from recibos where codiemp = 1"},
      {"TfrmCadUSUARIOS", "usuarios", "92",
       "select min(codigo) from usuarios where codiemp = 1 and master <> 'S'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    const std::int64_t other = data::ValueToInt(m_->SQLConn.ExecSQLScalar(c.other));
    // Without a company-1 row the refusals below would prove nothing.
    ASSERT_GT(other, 0);
    const auto present = [&] {
      return data::ValueToInt(m_->SQLConn.ExecSQLScalar(
          std::string("select count(*) from ") + c.table + " where codigo = :c", {other}));
    };
    // Counts the company links of the user with that code, to show a delete's cascade touched
    // none.
    const auto links = [&] {
      return data::ValueToInt(m_->SQLConn.ExecSQLScalar(
          "select count(*) from usuarios_empresa where codiuser = :c", {other}));
    };
    const long long linksBefore = links();
    TfrmBaseCRUD* screen = openScreen(c.screen, c.table);
    // Company 2's own row is found by the OR, and nothing of company 1.
    EXPECT_EQ(orSearchCodes(*screen), std::vector<std::string>{c.own});
    screen->btnEditRegClick(nullptr);
    EXPECT_EQ(screen->sqlMaster.State(), data::DataSetState::dsEdit);
    screen->btnCancelRegClick(nullptr);

    // A list that holds company 1's row (as a forged event would name it)
    // reaches nothing through it: each road, as the screen's events run it,
    // opens, edits and deletes nothing, nor the rows that refer to it.
    screen->sqlSearchMaster.Close();
    screen->sqlSearchMaster.SetSQL(std::string("select tab.codigo from ") + c.table +
                                   " tab order by tab.codigo");
    ASSERT_TRUE(dm_->ov_OpenQuery(screen->sqlSearchMaster, true));
    // Each road runs the control's own event handler with empty arguments, as the screen's events
    // would; the ASSERT inside returns only from this closure.
    const auto fire = [&](const char* name, const char* event) {
      return [=] {
        ui::Component* control = screen->FindComponent(name);
        const ui::EventHandler* handler = control ? control->findEvent(event) : nullptr;
        ASSERT_NE(handler, nullptr) << name << " " << event;
        ui::EventArgs args;
        (*handler)(*control, args);
      };
    };
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"edit", fire("btnEditReg", "OnClick")},
        {"view (double-click)", fire("dbgSearchCRUD", "OnDblClick")},
        {"delete", fire("btnDeleteReg", "OnClick")},
        {"delete once its question is answered",
         [&] {
           // The delete itself, as if its question had been answered yes: it must report nothing
           // deleted.
           EXPECT_FALSE(dm_->ov_DeleteActiveRecord(c.table, screen->sqlMaster,
                                                   screen->sqlSearchMaster, 1, false));
         }},
    };
    // Whether the record the screen opened is company 1's row.
    const auto opened = [&] {
      // True only when sqlMaster has a current row whose key is company 1's code.
      const data::Field* key =
          screen->sqlMaster.Active() && !screen->sqlMaster.IsEmpty()
              ? screen->sqlMaster.FindField(base::trim(screen->stateEdit("ed_PK").Text))
              : nullptr;
      return key && !key->IsNull() && key->AsInteger() == other;
    };
    for (const auto& [road, take] : roads) {
      SCOPED_TRACE(road);
      // Each road starts with no record open and the list's cursor on company 1's row.
      screen->sqlMaster.Close();
      ASSERT_TRUE(screen->sqlSearchMaster.Locate("codigo", {other}));
      session_->resetBatch();
      // Any confirmation is answered yes, so a delete cannot stop at its question.
      m_->varB_Yes = true;
      // Stderr is captured to find the refusal's log line.
      testing::internal::CaptureStderr();
      // A refusal may abort the event; that is caught and the checks below decide.
      try {
        take();
      } catch (const ui::EAbort&) {
      }
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_FALSE(opened());
      EXPECT_NE(
          log.find("refused a record outside the screen's list: key " + std::to_string(other)),
          std::string::npos)
          << log;
      // The session shows "Registro não encontrado", the row is still there and its links are
      // unchanged.
      EXPECT_NE(session_->resetBatch().find("Registro não encontrado"), std::string::npos);
      EXPECT_EQ(present(), 1);
      EXPECT_EQ(links(), linksBefore);
    }
  }
}

// Every test runs once per database kind, named by its target.
INSTANTIATE_TEST_SUITE_P(Kinds, CompanyScopeDb,
                         ::testing::Values(Target::SQLITE, Target::PGSQL, Target::MYSQL,
                                           Target::FIREBIRD_TCP),
                         [](const auto& info) { return dbtest::targetName(info.param); });

}  // namespace
}  // namespace records
