// The main screen's router in a session made as the server makes one: the
// postal-code answer is taken only for the look-up the session started,
// its values reach SQL bound, and a form is closed only when it asked.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/data/MemTable.h"
#include "platform/ui/FormLoader.h"
#include "shell/MainForm.h"
#include "tests/core/core_session_fixture.h"
#include "toolkit/MainScreen.h"

namespace shell {
namespace {

// A screen with an address data set, as the clients screen has.
class TfrmAddress : public ui::Form, public core::DataSetOwner {
 public:
  using ui::Form::Form;
  // The screen's only data set. An answer that names another data set of this screen, such as
  // sqlSearchMaster, changes nothing, as PostalCodeAnswersNotAskedForChangeNothing checks.
  std::vector<data::DataSet*> ownedDataSets() override { return {&query}; }
  data::MemTable query;
};

using Params = std::vector<std::pair<std::string, std::string>>;

class EventRouterTest : public core::CoreSessionTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first because m_, dm_, folder_ and make come from it.
    CoreSessionTest::SetUp();
    // Registered before ui::create<TMainForm> below builds the main screen.
    registerMainForm();
    m_->CONFIG_DATABASE_FIREDAC = "SQLITE";
    m_->varB_Use_FireDac = true;
    m_->CONFIG_DATABASE_NAME = (folder_ / "router.sqlite").string();
    // A failed assert here ends SetUp, so no test runs against an unconnected session.
    ASSERT_TRUE(dm_->ov_ConnectFireDAC("SQLITE", m_->SQLConn, false));
    // ufs and cidades give the codes the answers resolve to. The state "SP" becomes 35. The city
    // "São Paulo" is stored only in upper case as 'SÃO PAULO', and still yields 3550308. An empty
    // string from ov_ExecuteQuery means success; on failure the statement is streamed into the
    // message.
    for (const char* sql :
         {"create table ufs (codigo integer primary key, descricao varchar(2))",
          "create table cidades (codigo integer primary key, descricao varchar(60))",
          "insert into ufs values (35, 'SP')", "insert into ufs values (33, 'RJ')",
          "insert into cidades values (3550308, 'SÃO PAULO')"})
      ASSERT_EQ(dm_->ov_ExecuteQuery(true, sql, {}), "") << sql;

    // The router under test: post() hands each event to its htmlFrameAjaxEvent.
    main_ = ui::create<TMainForm>(nullptr);
    // Named frmCadClientes to match the form that answer() names by default.
    screen_ = make<TfrmAddress>(nullptr, "frmCadClientes");
    data::MemTable& q = screen_->query;
    // Named sqlMaster to match the qry that answer() names by default.
    q.SetName("sqlMaster");
    // Both address sets exist, the plain one and the "entrega" one. Each test can then check that
    // the set it did not target stays empty.
    for (const char* field : {"endereco", "bairro", "uf", "cidade", "enderecoentrega",
                              "bairroentrega", "codiufentrega", "codicidadeentrega"})
      q.AddFieldDef(field, data::FieldType::ftString, 60);
    // Only the delivery set has an IBGE field, and it is an integer; field() still reads it as the
    // string "3550308".
    q.AddFieldDef("codiibgeentrega", data::FieldType::ftInteger);
    q.CreateDataSet();
    // Append leaves a record open, so the router has fields to write into.
    q.Append();
  }

  // Builds the event as a browser's ajax post would carry it.
  void post(const std::string& event, Params params) {
    ui::EventArgs args;
    args.browserEvent = "ajax";
    args.eventName = event;
    args.params = std::move(params);
    main_->htmlFrameAjaxEvent(main_, args);
  }
  std::string field(const char* name) { return screen_->query.FieldByName(name).AsString(); }
  // Starts a look-up for one fixed postal code on this screen's data set. The kind "" targets the
  // plain address and "entrega" the delivery one.
  void lookUp(const char* kind) {
    dm_->ov_SearchPostalCodeCEP("01001-000", kind, &screen_->query, "frmCadClientes");
  }
  // The eight values of a postal-code answer. Its tipocep, form and qry must match the started
  // look-up for any field to change.
  static Params answer(const char* kind, const char* uf, const char* form = "frmCadClientes",
                       const char* query = "sqlMaster") {
    return {{"rua", "Praça da Sé"}, {"bairro", "Sé"}, {"cidade", "São Paulo"}, {"uf", uf},
            {"ibge", "3550308"},    {"form", form},   {"qry", query},          {"tipocep", kind}};
  }

  TMainForm* main_ = nullptr;
  TfrmAddress* screen_ = nullptr;
};

TEST_F(EventRouterTest, PostalCodeFillsTheAddressOfTheLookUpStarted) {
  lookUp("entrega");
  post("_DadosCep", answer("entrega", "SP"));
  EXPECT_EQ(field("enderecoentrega"), "Praça da Sé");
  EXPECT_EQ(field("bairroentrega"), "Sé");
  EXPECT_EQ(field("codiufentrega"), "35");
  EXPECT_EQ(field("codicidadeentrega"), "3550308");  // the city found in upper case
  EXPECT_EQ(field("codiibgeentrega"), "3550308");
  // The plain address is untouched by a delivery look-up.
  EXPECT_EQ(field("endereco"), "");

  // One answer per look-up.
  screen_->query.FieldByName("enderecoentrega").SetAsString("");
  post("_DadosCep", answer("entrega", "SP"));
  EXPECT_EQ(field("enderecoentrega"), "");
}

TEST_F(EventRouterTest, PostalCodeAnswersNotAskedForChangeNothing) {
  struct Case {
    const char* started;  // the look-up's address kind; nullptr: none started
    Params answer;
  } cases[] = {
      {nullptr, answer("", "SP")},
      {"", answer("entrega", "SP")},                                // another address
      {"", answer("", "SP", "frmCadClientes", "sqlSearchMaster")},  // another data set
      {"", answer("", "SP", "frmCadFornecedores")},                 // another screen
      {"_cob", answer("_cob", "SP")},                               // no such address
  };
  for (const Case& c : cases) {
    // Clears any pending look-up an earlier case left, so each case starts from none.
    core::ov_TakePostalCodeRequest();
    // A nullptr case posts an answer with no look-up started at all.
    if (c.started) lookUp(c.started);
    post("_DadosCep", c.answer);
    EXPECT_EQ(field("endereco"), "") << (c.started ? c.started : "none");
    EXPECT_EQ(field("enderecoentrega"), "") << (c.started ? c.started : "none");
  }
}

TEST_F(EventRouterTest, PostalCodeValuesAreBoundInTheQueries) {
  lookUp("entrega");
  // The state value carries quotes. Because values are bound, it raises no SQL error and matches
  // no row.
  post("_DadosCep", answer("entrega", "XX' or '1'='1"));
  EXPECT_EQ(m_->varC_LastErrorMsg, "");
  // No matching state leaves the code empty, yet the street below is still written.
  EXPECT_EQ(field("codiufentrega"), "");  // no state of that name
  EXPECT_EQ(field("enderecoentrega"), "Praça da Sé");
}

TEST_F(EventRouterTest, PostalCodeWithoutCodeFieldsWritesTheTexts) {
  lookUp("");
  // The plain set has text fields uf and cidade and no code fields. So "RJ" is written as text
  // although ufs holds a code 33 for it.
  post("_DadosCep", answer("", "RJ"));
  EXPECT_EQ(field("endereco"), "Praça da Sé");
  EXPECT_EQ(field("uf"), "RJ");
  EXPECT_EQ(field("cidade"), "São Paulo");
}

TEST_F(EventRouterTest, FormsCloseOnlyWhenTheyAsked) {
  auto* dialog = make<ui::Form>(nullptr, "frmDialog");
  dialog->Left = 40;
  dialog->Show();
  // Before the form asks, both a close and a move are ignored, as the two checks below show.
  post("_CloseForm", {{"form", "frmDialog"}});
  post("_SetFormLeft", {{"form", "frmDialog"}, {"value", "500"}});
  EXPECT_TRUE(dialog->shown());
  EXPECT_EQ(dialog->Left, 40);

  // Only after this call does the router act on this form's events.
  core::ov_AskRouterToHandle(*dialog);
  // A non-numeric value leaves Left unchanged.
  post("_SetFormLeft", {{"form", "frmDialog"}, {"value", "x"}});
  EXPECT_EQ(dialog->Left, 40);
  post("_SetFormLeft", {{"form", "frmDialog"}, {"value", "500"}});
  EXPECT_EQ(dialog->Left, 500);
  post("_CloseForm", {{"form", "frmDialog"}});
  EXPECT_FALSE(dialog->shown());
}

}  // namespace
}  // namespace shell
