// The clients screen on every database kind, in a database of each test's
// own with the product's schema and seed: client 2's vehicles and revisions
// in their detail forms (the grid bound to the client, the next key, a row
// the database refuses, each row's action buttons, the vehicle text each
// kind concatenates) and the lookups whose filters are bound (the client's
// own vehicles, the responsible client that is not the client itself, the
// cities of a state).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Crypta.h"
#include "core/InputBoxForm.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "records/screens/BusinessScreens.h"
#include "records/screens/ClientRevisionsForm.h"
#include "records/screens/ClientVehiclesForm.h"
#include "records/screens/ClientsScreen.h"
#include "tests/recordsdb/ProductSchemaDb.h"
#include "toolkit/FormValidation.h"

namespace records {
namespace {

using dbtest::Target;

class ClientsScreenDb : public dbtest::ProductSchemaDb {
 protected:
  static void SetUpTestSuite() {
    CoreSessionTest::SetUpTestSuite();
    registerRecordFrames();
    registerDetailForm();
    registerBusinessScreens();
  }

  void SetUp() override {
    ProductSchemaDb::SetUp();
    if (HasFatalFailure()) return;
    dbtest::writeMessageIcons(folder_ / "files");
    useShippedTexts("pt_BR");
    m_->varC_Table_Search = "clientes";
    m_->varC_PK_MasterTable = dm_->ov_GetPrimaryKey("clientes");
    m_->varC_Selected_FormFrame = "Clientes";
    auto* host = make<ui::Form>(nullptr, "frmHost");
    host->Show();
    screen_ = ui::create<TfrmCadCLIENTES>(host);
    screen_->setParent(host);
    screen_->fireCreate();
    // The launcher names the screen by its menu option.
    dynamic_cast<ui::Label&>(*screen_->FindComponent("labTitleForm")).Caption = "Clientes";
    // The first search lists nothing (the grid's "firstshow:0"); the next lists all.
    screen_->btnSearchCRUDClick(nullptr);
    EXPECT_EQ(screen_->sqlSearchMaster.RecordCount(), 0);
    screen_->btnSearchCRUDClick(nullptr);
    ASSERT_TRUE(screen_->sqlSearchMaster.Locate("codigo", {std::int64_t{2}}))
        << m_->varC_LastErrorMsg;
  }

  long long count(const std::string& where) {
    data::Query q(&m_->SQLConn);
    q.SetSQL("select count(*) from " + where);
    q.Open();
    return q.Fields(0).AsInteger();
  }

  static std::vector<std::string> column(data::DataSet& rows, const char* field) {
    std::vector<std::string> out;
    for (rows.First(); !rows.Eof(); rows.Next()) out.push_back(rows.FieldByName(field).AsString());
    return out;
  }

  // The rows a lookup search button offers, by one of their columns.
  std::vector<std::string> offered(ui::Component& form, const char* button, const char* field,
                                   void (*click)(ui::Component&, ui::Component*)) {
    ui::Component* search = form.FindComponent(button);
    EXPECT_TRUE(search) << button;
    if (!search) return {};
    // The popup form: the full one waits for the user's choice.
    search->Tag = 1;
    dm_->sqlLookUpSearch.Close();
    click(form, search);
    std::vector<std::string> out = column(dm_->sqlLookUpSearch, field);
    std::sort(out.begin(), out.end());
    return out;
  }

  TfrmCadCLIENTES* screen_ = nullptr;
};

TEST_P(ClientsScreenDb, VehiclesOfClient2ANewOneARefusedOneAndEachRowsButtons) {
  screen_->Veculos1Click(nullptr);
  TfrmCadCLIENTES_VEICULOS& form = *frmCadCLIENTES_VEICULOS();
  EXPECT_EQ(form.Caption, "Clientes ( Veículos )");
  EXPECT_EQ(column(form.sqlSearchMaster, "placa"),
            (std::vector<std::string>{"EXE2B02", "EXE1A01"}));
  // Each row carries its own edit and delete buttons.
  EXPECT_NE(form.sqlSearchMaster.SQL().find("btn=btnDeleteReg''"), std::string::npos);
  EXPECT_NE(form.sqlSearchMaster.FindField("ovAction_Actions"), nullptr);

  // A car the database does not know: refused, the input kept, nothing stored.
  data::Query& record = form.sqlMaster;
  form.btnNewRegClick(nullptr);
  record.FieldByName("placa").SetAsString("RUI9R99");
  record.FieldByName("codicarro").SetAsInteger(999);
  form.btnSaveRegClick(nullptr);
  ASSERT_EQ(record.State(), data::DataSetState::dsInsert);
  EXPECT_EQ(record.FieldByName("placa").AsString(), "RUI9R99");
  EXPECT_EQ(count("clientes_veiculos"), 5);
  EXPECT_FALSE(m_->SQLConn.InTransaction());

  // Cancelled, and a new one in its place.
  form.btnCancelRegClick(nullptr);
  form.btnNewRegClick(nullptr);
  record.FieldByName("placa").SetAsString("RUI9R99");
  record.FieldByName("codicarro").SetAsInteger(2);
  form.btnSaveRegClick(nullptr);
  EXPECT_EQ(count("clientes_veiculos where codigo = 6 and codicli = 2 and codicarro = 2"), 1);
  EXPECT_EQ(column(form.sqlSearchMaster, "placa"),
            (std::vector<std::string>{"RUI9R99", "EXE2B02", "EXE1A01"}));
}

TEST_P(ClientsScreenDb, RevisionsOfClient2AndTheirLookupOffersOnlyItsVehicles) {
  screen_->RevisoesClick(nullptr);
  TfrmCadCLIENTES_REVISOES& form = *frmCadCLIENTES_REVISOES();
  EXPECT_EQ(column(form.sqlSearchMaster, "revisao"),
            (std::vector<std::string>{"15000", "20000", "10000"}));
  // The plate and the car, as each kind concatenates them.
  form.sqlSearchMaster.Last();
  EXPECT_EQ(form.sqlSearchMaster.FieldByName("veiculo").AsString(), "EXE1A01 SEDAN EXEMPLO 1.0");

  form.btnNewRegClick(nullptr);
  EXPECT_EQ(offered(form, "btnLkpclientes_veiculos", "placa",
                    [](ui::Component& f, ui::Component* b) {
                      static_cast<TfrmCadCLIENTES_REVISOES&>(f).edLkpCLIENTES_VEICULOSClick(b);
                    }),
            (std::vector<std::string>{"EXE1A01", "EXE2B02"}));
}

TEST_P(ClientsScreenDb, TheResponsibleClientIsAnotherAndACityOfTheChosenState) {
  screen_->btnEditRegClick(nullptr);
  ASSERT_EQ(screen_->sqlMaster.State(), data::DataSetState::dsEdit);
  // The phone button's address: the first phone's digits and plus signs.
  screen_->sqlMaster.FieldByName("fone1").SetAsString("+55 (11) 9\";window.__x=1;\"");
  session_->resetBatch();
  screen_->btnSendZapClick(nullptr);
  const std::string batch = session_->resetBatch();
  EXPECT_NE(batch.find(R"(window.location.href = \"tel://+551191\";)"), std::string::npos) << batch;
  const auto names =
      offered(*screen_, "btnLkpclientes", "nome", [](ui::Component& f, ui::Component* b) {
        static_cast<TfrmCadCLIENTES&>(f).edLkpCLIENTESClick(b);
      });
  EXPECT_EQ(names.size(), 11u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "FULANO DE TAL"), 0);

  // The delivery city: the state's text is bound, never pasted.
  auto& state = dynamic_cast<ui::Edit&>(*screen_->FindComponent("edLkpUFS__ENTREGA"));
  const auto city = [](ui::Component& f, ui::Component* b) {
    static_cast<TfrmCadCLIENTES&>(f).edLkpCIDADES__ENTREGAClick(b);
  };
  state.Text = "RJ";
  EXPECT_EQ(offered(*screen_, "btnLkpcidades__entrega", "descricao", city),
            std::vector<std::string>{"RIO DE JANEIRO"});
  state.Text = "RJ' or '1'='1";
  EXPECT_EQ(offered(*screen_, "btnLkpcidades__entrega", "descricao", city),
            std::vector<std::string>{});
}

// A client's vehicles have no permission column of their own: their Edit
// asks the clients column's edit right (position 3). Without it the row is
// not opened for editing, the refusal is shown and the superior's box that
// follows, cancelled, releases nothing.
TEST_P(ClientsScreenDb, TheVehiclesFormEditsOnlyWithTheEditRight) {
  screen_->Veculos1Click(nullptr);
  TfrmCadCLIENTES_VEICULOS& form = *frmCadCLIENTES_VEICULOS();
  data::Query& record = form.sqlMaster;
  ASSERT_TRUE(form.sqlSearchMaster.Locate("placa", {std::string("EXE1A01")}));
  struct Case {
    std::string rights;  // the clients column's clear string
    bool edits;
  };
  const Case cases[] = {{std::string(2, '1') + '0' + std::string(47, '1'), false},
                        {std::string(50, '1'), true}};
  m_->SQLConn.ExecSQL("insert into usuarios_restricoes (codiuser, clientes) values (2, 'x')");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rights.substr(0, 4));
    m_->SQLConn.ExecSQL("update usuarios_restricoes set clientes = :s where codiuser = 2",
                        {core::Crypta(c.rights, "2clientes")});
    logInAs(2);  // a user who is not master
    session_->resetBatch();
    if (!c.edits) session_->runTask([] { core::frmInputBox()->btnNoClick(nullptr); });
    form.btnEditRegClick(nullptr);
    EXPECT_EQ(record.State() == data::DataSetState::dsEdit, c.edits);
    const std::string batch = session_->resetBatch();
    EXPECT_EQ(batch.find("Você não tem acesso A ALTERAÇÃO DE CLIENTES") != std::string::npos,
              !c.edits)
        << batch;
    form.btnCancelRegClick(nullptr);
  }
}

// The main city lookup filters by its directive ("lkpfilter:quoted(...)"),
// by the state the state lookup shows: its text is bound, so a state lists
// its cities and a state whose name is no state's abbreviation lists none,
// without an error, however long or quoted the name.
TEST_P(ClientsScreenDb, TheCityDirectiveBindsTheStateShown) {
  m_->SQLConn.ExecSQL(
      "insert into cidades (codigo, descricao, uf, codiibge) values (90, 'CAMPINAS', 'SP', "
      "3509502)");
  m_->SQLConn.ExecSQL("insert into ufs (codigo, descricao) values (90, 'XX'' OR ''a''=''a')");
  m_->SQLConn.ExecSQL("insert into ufs (codigo, descricao) values (91, '''')");
  screen_->btnEditRegClick(nullptr);
  ASSERT_EQ(screen_->sqlMaster.State(), data::DataSetState::dsEdit);
  auto& state = dynamic_cast<ui::Control&>(*screen_->FindComponent("edLkpUFS"));
  const auto directive = [](ui::Component&, ui::Component* b) {
    core::dm_ov()->DynamicBtnClick(b);
  };
  struct Case {
    int state;
    std::string shown;
    std::vector<std::string> cities;
  };
  const Case cases[] = {
      {26, "SP", {"CAMPINAS", "SÃO PAULO"}}, {90, "XX' OR 'a'='a", {}}, {91, "'", {}}};
  for (const Case& c : cases) {
    screen_->sqlMaster.FieldByName("codiuf").SetAsInteger(c.state);
    dm_->ov_LookUpUpdateData(screen_, nullptr, false);
    ASSERT_EQ(toolkit::ov_ShownText(state), c.shown);
    session_->resetBatch();
    EXPECT_EQ(offered(*screen_, "btnLkpcidades", "descricao", directive), c.cities) << c.shown;
    EXPECT_EQ(m_->varC_LastErrorMsg, "") << c.shown;
    EXPECT_EQ(session_->resetBatch().find("Failed to open"), std::string::npos) << c.shown;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClientsScreenDb,
                         ::testing::Values(Target::SQLITE, Target::PGSQL, Target::MYSQL,
                                           Target::FIREBIRD_TCP),
                         [](const auto& info) { return dbtest::targetName(info.param); });

}  // namespace
}  // namespace records
