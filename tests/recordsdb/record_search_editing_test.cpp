// A record screen's search and editing against every database kind the
// test set-up starts (tests/db/servers.sh): typed values that look like SQL
// stay values, a date period reads the same rows everywhere, and saves that
// collide or are refused keep what the user typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/EmbeddedDatabase.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Pickers.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/frame/DetailForm.h"
#include "records/query/ComparedValue.h"
#include "tests/core/core_session_fixture.h"
#include "tests/db/DatabaseTargets.h"
#include "tests/recordsdb/RecordScreenDbFixture.h"
#include "tests/recordsdb/SessionDatabase.h"
#include "tests/unit/ControlProbes.h"

namespace core {
extern const char* const kFirebirdSchemaSql;
}  // namespace core

namespace records {
namespace {

using dbfixture::RecordScreenDb;
using dbtest::Target;

constexpr int kCode = 0, kDescription = 1;
constexpr int kContains = 6, kEqual = 7, kGreater = 0;

TEST_P(RecordScreenDb, TypedQuotesAndCommentsStayValues) {
  for (const char* typed : {"\\' OR 1=1 -- ", "x' OR 'a'='a", "%' OR '1'='1"}) {
    for (int op : {kContains, kEqual}) {
      filter(kDescription, op, typed);
      frame_->btnSearchCRUDClick(nullptr);
      EXPECT_TRUE(frame_->sqlSearchMaster.Active()) << typed;
      EXPECT_EQ(codes(), std::vector<int>{}) << typed;
      EXPECT_EQ(state(), "[ 0 registros ]") << typed;
      EXPECT_EQ(m_->varC_LastErrorMsg, "") << typed;
    }
  }
  // The same through the quick search.
  part<ui::Edit>("edQuickSearch").Text = "X' OR 'A'='A";
  frame_->btnQuickSearchClick(nullptr);
  EXPECT_EQ(codes(), std::vector<int>{});
  EXPECT_EQ(m_->varC_LastErrorMsg, "");
}

TEST_P(RecordScreenDb, FiltersFindTheirRowsAndRefuseWhatCannotBeCompared) {
  filter(kDescription, kContains, "NATAL");
  frame_->btnSearchCRUDClick(nullptr);
  EXPECT_EQ(codes(), std::vector<int>{6});
  EXPECT_EQ(state(), "[ 1 registros ]");

  // Refused searches leave the grid as it was and say why.
  filter(kCode, kContains, "abc");
  frame_->btnSearchCRUDClick(nullptr);
  EXPECT_TRUE(batchMentions("Conteúdo deve ser numérico"));
  filter(kDescription, kGreater, "NATAL");
  frame_->btnSearchCRUDClick(nullptr);
  EXPECT_TRUE(batchMentions("Operador inválido"));
  EXPECT_EQ(codes(), std::vector<int>{6});

  // A code searched with "contains" is searched for equality.
  filter(kCode, kContains, "3");
  frame_->btnSearchCRUDClick(nullptr);
  EXPECT_EQ(codes(), std::vector<int>{3});

  // The quick search checks its text against the first filter's field.
  part<ui::Edit>("edQuickSearch").Text = "MARCO";
  frame_->btnQuickSearchClick(nullptr);
  EXPECT_TRUE(batchMentions("Conteúdo deve ser numérico"));
  filter(kDescription, kContains, "");
  frame_->btnQuickSearchClick(nullptr);
  EXPECT_EQ(codes(), (std::vector<int>{7, 4, 3, 2}));
  part<ui::Edit>("edQuickSearch").Text = "5";
  frame_->btnQuickSearchClick(nullptr);
  EXPECT_EQ(codes(), std::vector<int>{5});
}

// A search compares the typed text with fields of every type and width: a
// text longer than a narrow column, or a number past a small one, simply
// finds nothing there (Firebird sizes a parameter by the column it meets).
TEST_P(RecordScreenDb, ASearchMeetsFieldsOfEveryTypeAndWidth) {
  const std::string table = table_ + "w";
  tables_.insert(tables_.begin(), table);
  exec("create table " + table +
       " (codigo integer not null primary key, data date, descricao varchar(40), tipo char(1), "
       "nivel smallint, preco numeric(15,2))");
  for (const std::string& values :
       {"1, " + dateLiteral("2026-04-21") + ", 'TIRADENTES', 'F', 911, 1.5",
        "2, " + dateLiteral("2026-11-02") + ", 'FINADOS', 'N', 12, 2",
        "3, " + dateLiteral("2026-01-25") + ", 'ANIVERSARIO', 'M', 1, 0"})
    exec("insert into " + table + " (codigo, data, descricao, tipo, nivel, preco) values (" +
         values + ")");
  frame_ = openFrame(table);
  for (const char* field : {"tab.data", "tab.tipo", "tab.nivel", "tab.preco"})
    dm_->ov_FillSearchFieldsCRUD(frame_, "cbxSearchCRUDField1", field, base::asciiUpper(field + 4));
  constexpr int kType = 3, kLevel = 4, kPrice = 5;
  const std::string longText(kWidestComparedText + 1, 'X');

  struct Quick {
    std::string typed;
    std::vector<int> found;
  };
  const Quick quick[] = {
      {"TIRADENTES", {1}}, {"M", {3}},          {"911", {1}},
      {"99999", {}},       {"99999999999", {}}, {"21/04/2026", {1}},
      {"99/99/9999", {}},  {longText, {}},      {"ANIVERSARIO", {3}},
  };
  for (const Quick& c : quick) {
    filter(kDescription, kContains, "");
    part<ui::Edit>("edQuickSearch").Text = c.typed;
    m_->varC_LastErrorMsg.clear();
    frame_->btnQuickSearchClick(nullptr);
    const std::string shown = c.typed.substr(0, 20);
    EXPECT_EQ(m_->varC_LastErrorMsg, "") << shown;
    EXPECT_TRUE(frame_->sqlSearchMaster.Active()) << shown;
    EXPECT_EQ(codes(), c.found) << shown;
  }

  struct Filter {
    int field, op;
    std::string content;
    std::vector<int> found;
  };
  const Filter filters[] = {
      {kType, kEqual, "TIRADENTES", {}},      {kType, kContains, "F", {1}},
      {kType, kContains, longText, {}},       {kLevel, kGreater, "99999", {}},
      {kLevel, kEqual, "911", {1}},           {kPrice, kEqual, "1,5", {1}},
      {kPrice, kGreater, "1,75", {2}},        {kCode, kEqual, "99999999999", {}},
      {kDescription, kEqual, "FINADOS", {2}},
  };
  for (const Filter& c : filters) {
    filter(c.field, c.op, c.content);
    m_->varC_LastErrorMsg.clear();
    frame_->btnSearchCRUDClick(nullptr);
    const std::string shown = std::to_string(c.field) + " " + c.content.substr(0, 20);
    EXPECT_EQ(m_->varC_LastErrorMsg, "") << shown;
    EXPECT_TRUE(frame_->sqlSearchMaster.Active()) << shown;
    EXPECT_EQ(codes(), c.found) << shown;
  }
}

TEST_P(RecordScreenDb, AMarchPeriodReadsTheSameRowsOnEveryKindAndIsNotKept) {
  filter(kDescription, kContains, "");
  period(data::DateTime::Date(2026, 3, 1), data::DateTime::Date(2026, 3, 31));
  frame_->btnSearchCRUDClick(nullptr);
  EXPECT_EQ(codes(), (std::vector<int>{4, 3, 2}));
  EXPECT_EQ(state(), "[ 3 registros ]");

  // The next search, without a date field, has no range left over.
  part<ui::ComboBox>("cbxSearchCRUDFieldDate").ItemIndex = -1;
  filter(kDescription, kContains, "MARCO");
  frame_->btnSearchCRUDClick(nullptr);
  EXPECT_EQ(codes(), (std::vector<int>{7, 4, 3, 2}));
}

TEST_P(RecordScreenDb, ATiedOrderListsEachRowOnceAcrossTheWindowsOfAList) {
  // 250 rows under three descriptions: each window edge falls inside a run
  // of equal values, where the database may order the ties as it likes.
  m_->SQLConn.StartTransaction();
  exec("delete from " + table_);
  for (int code = 1; code <= 250; ++code)
    m_->SQLConn.ExecSQL("insert into " + table_ + " (codigo, descricao) values (:c, :d)",
                        {std::int64_t{code}, std::string(1, static_cast<char>('A' + code % 3))});
  m_->SQLConn.Commit();
  stateEdit("ed_Order_Search").Text = "tab.descricao";
  data::Query& grid = frame_->sqlSearchMaster;
  grid.SetFetchWindow(40);
  frame_->btnSearchCRUDClick(nullptr);
  ASSERT_FALSE(grid.AllRowsFetched()) << grid.SQL();

  // In description order, the key breaking the ties, each row once.
  std::vector<std::pair<std::string, int>> expected;
  for (int code = 1; code <= 250; ++code)
    expected.emplace_back(std::string(1, static_cast<char>('A' + code % 3)), code);
  std::ranges::sort(expected, [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  std::vector<int> walked = codes(), listed;
  for (const auto& [description, code] : expected) listed.push_back(code);
  EXPECT_EQ(walked, listed);
  // A row number reached straight away names the same record.
  grid.Close();
  grid.Open();
  for (int recNo : {121, 41, 250, 80}) {
    grid.SetRecNo(recNo);
    EXPECT_EQ(grid.FieldByName("codigo").AsInteger(), listed[recNo - 1]) << recNo;
  }
}

TEST_P(RecordScreenDb, TheWholeListsKeptCountFollowsEveryWriteAndASearchStillCounts) {
  data::Query& grid = frame_->sqlSearchMaster;
  grid.SetFetchWindow(3);
  part<ui::ComboBox>("cbxSearchCRUDFieldDate").ItemIndex = -1;
  filter(kDescription, kContains, "");
  auto listed = [&] {
    frame_->btnSearchCRUDClick(nullptr);
    EXPECT_FALSE(grid.AllRowsFetched());
    return grid.RecordCount();
  };
  const int rows = static_cast<int>(std::size(records::dbfixture::kRows));
  ASSERT_EQ(listed(), rows);
  EXPECT_TRUE(grid.KeepCount());
  EXPECT_EQ(listed(), rows);

  // A record saved through the screen.
  frame_->btnNewRegClick(nullptr);
  frame_->sqlMaster.FieldByName("descricao").SetAsString("NOVO");
  frame_->btnSaveRegClick(nullptr);
  ASSERT_EQ(count("descricao = 'NOVO'"), 1);
  EXPECT_EQ(listed(), rows + 1);

  // A record deleted by the screen's record query, as its Delete does.
  data::Query record(&m_->SQLConn);
  record.SetSQL("select * from " + table_ + " where codigo = 1");
  record.SetUpdateTableName(table_);
  record.SetKeyFields("codigo");
  record.Open();
  record.Delete();
  ASSERT_EQ(record.ApplyUpdates(0), 0);
  EXPECT_EQ(listed(), rows);

  // Another connection writes, in a transaction: seen once it commits.
  data::Connection other(m_->SQLConn.Kind());
  other.SetParams(m_->SQLConn.Params());
  other.StartTransaction();
  other.ExecSQL("insert into " + table_ + " (codigo, descricao) values (90, 'OUTRA')");
  other.ExecSQL("insert into " + table_ + " (codigo, descricao) values (91, 'OUTRA')");
  other.Commit();
  EXPECT_EQ(listed(), rows + 2);
  other.ExecSQL("delete from " + table_ + " where codigo = 91");
  EXPECT_EQ(listed(), rows + 1);
  other.Close();

  // What a user searched for is counted each time.
  filter(kDescription, kContains, "OUTRA");
  frame_->btnSearchCRUDClick(nullptr);
  EXPECT_FALSE(grid.KeepCount());
  EXPECT_EQ(grid.RecordCount(), 1);
}

TEST_P(RecordScreenDb, NewTakesTheNextKeyAndACollidingSaveMovesOn) {
  filter(kDescription, kContains, "");
  frame_->btnSearchCRUDClick(nullptr);
  frame_->btnNewRegClick(nullptr);
  data::Query& record = frame_->sqlMaster;
  ASSERT_EQ(record.State(), data::DataSetState::dsInsert);
  EXPECT_EQ(record.FieldByName("codigo").AsInteger(), 8);
  record.FieldByName("descricao").SetAsString("NOVO");

  // Another session saved key 8 meanwhile.
  exec("insert into " + table_ + " (codigo, descricao) values (8, 'OUTRA SESSAO')");
  frame_->btnSaveRegClick(nullptr);
  EXPECT_EQ(record.State(), data::DataSetState::dsBrowse);
  EXPECT_EQ(count("codigo = 9 and descricao = 'NOVO'"), 1);
  EXPECT_EQ(count("codigo = 8 and descricao = 'OUTRA SESSAO'"), 1);
  EXPECT_TRUE(batchMentions("Gravado"));

  // Edit then Save changes the row.
  frame_->sqlSearchMaster.Locate("codigo", {std::int64_t{9}});
  frame_->btnEditRegClick(nullptr);
  ASSERT_EQ(record.State(), data::DataSetState::dsEdit);
  record.FieldByName("descricao").SetAsString("NOVO EDITADO");
  frame_->btnSaveRegClick(nullptr);
  EXPECT_EQ(count("codigo = 9 and descricao = 'NOVO EDITADO'"), 1);
}

TEST_P(RecordScreenDb, ARefusedSaveKeepsWhatWasTypedAndACorrectedOneSaves) {
  filter(kDescription, kContains, "");
  frame_->btnSearchCRUDClick(nullptr);
  frame_->btnNewRegClick(nullptr);
  data::Query& record = frame_->sqlMaster;
  record.FieldByName("descricao").SetAsString("VALOR NEGATIVO");
  record.FieldByName("valor").SetAsInteger(-5);
  frame_->btnSaveRegClick(nullptr);

  EXPECT_TRUE(batchMentions("Falha ao gravar"));
  ASSERT_EQ(record.State(), data::DataSetState::dsInsert);
  EXPECT_EQ(record.FieldByName("descricao").AsString(), "VALOR NEGATIVO");
  EXPECT_EQ(record.FieldByName("codigo").AsInteger(), 8);
  EXPECT_EQ(part<ui::PageControl>("pgBaseCadControl").ActivePage()->Name, "tabRegister");
  EXPECT_EQ(count("codigo = 8"), 0);

  record.FieldByName("valor").SetAsInteger(5);
  frame_->btnSaveRegClick(nullptr);
  EXPECT_EQ(record.State(), data::DataSetState::dsBrowse);
  EXPECT_EQ(count("codigo = 8 and descricao = 'VALOR NEGATIVO' and valor = 5"), 1);
  EXPECT_EQ(part<ui::PageControl>("pgBaseCadControl").ActivePage()->Name, "tabSearch");

  // The same for an edit.
  frame_->sqlSearchMaster.Locate("codigo", {std::int64_t{8}});
  frame_->btnEditRegClick(nullptr);
  record.FieldByName("valor").SetAsInteger(-1);
  frame_->btnSaveRegClick(nullptr);
  ASSERT_EQ(record.State(), data::DataSetState::dsEdit);
  EXPECT_EQ(record.FieldByName("valor").AsInteger(), -1);
  record.FieldByName("valor").SetAsInteger(7);
  frame_->btnSaveRegClick(nullptr);
  EXPECT_EQ(count("codigo = 8 and valor = 7"), 1);
}

TEST_P(RecordScreenDb, EarlyKeyCancelRemovesNoRowThisScreenDidNotSave) {
  filter(kDescription, kContains, "");
  frame_->btnSearchCRUDClick(nullptr);
  part<ui::Edit>("ed_GenNextID_OnNew").Text = "true";
  frame_->btnNewRegClick(nullptr);
  EXPECT_EQ(frame_->sqlMaster.FieldByName("codigo").AsInteger(), 8);
  part<ui::Edit>("ed_Table_Status").Text = "I";
  // Another session saved the same key first.
  exec("insert into " + table_ + " (codigo, descricao) values (8, 'OUTRA SESSAO')");
  frame_->btnCancelRegClick(nullptr);
  EXPECT_EQ(frame_->sqlMaster.State(), data::DataSetState::dsBrowse);
  EXPECT_EQ(count("codigo = 8"), 1);
}

TEST_P(RecordScreenDb, SavesStampTheAuditColumnsAndStoreMaskedValuesBare) {
  const std::string audited = table_ + "a";
  const std::string stampType = GetParam() == Target::MYSQL ? "datetime" : "timestamp";
  exec("create table " + audited +
       " (codigo integer not null primary key, documento varchar(20), codiemp integer, "
       "cep varchar(10), valor numeric(15,2), date_update " +
       stampType + ", date_access date, hour_access time)");
  tables_.push_back(audited);
  host_->Free();
  // The screen lists the rows of the company it was opened in.
  m_->varI_Code_Company = 3;
  frame_ = openFrame(audited);

  // A masked document edit that must not be left empty.
  auto* document = make<ui::DBEdit>(frame_, "edDocumento");
  document->setParent(&part<ui::Control>("paBaseRegData1"));
  document->SetDataSource(&part<ui::DataSourceComponent>("dsMaster").Source());
  document->DataField = "documento";
  document->Tag = 9999;
  document->Hint = "[[valid:blank=Documento]]";
  // A masked postal code, and a number.
  auto* postalCode = make<ui::DBEdit>(frame_, "edCep");
  postalCode->setParent(&part<ui::Control>("paBaseRegData1"));
  postalCode->SetDataSource(&part<ui::DataSourceComponent>("dsMaster").Source());
  postalCode->DataField = "cep";
  postalCode->Tag = 9999;
  auto* amount = make<ui::DBEdit>(frame_, "edValor");
  amount->setParent(&part<ui::Control>("paBaseRegData1"));
  amount->SetDataSource(&part<ui::DataSourceComponent>("dsMaster").Source());
  amount->DataField = "valor";

  frame_->btnNewRegClick(nullptr);
  data::Query& record = frame_->sqlMaster;
  EXPECT_EQ(record.FieldByName("codiemp").AsInteger(), 3);
  EXPECT_EQ(record.FieldByName("date_access").AsDateTime(), data::DateTime::Now().DatePart());

  // A failed validation marks the edit; Cancel takes the marks away.
  frame_->btnSaveRegClick(nullptr);
  EXPECT_NE(document->Hint.find("invalidate:true"), std::string::npos) << document->Hint;
  EXPECT_TRUE(document->HasCls("ov-invalid"));
  part<ui::Edit>("ed_Table_Status").Text = "I";
  frame_->btnCancelRegClick(nullptr);
  EXPECT_NE(document->Hint.find("invalidate:false"), std::string::npos) << document->Hint;
  EXPECT_FALSE(document->HasCls("ov-invalid"));
  EXPECT_EQ(record.State(), data::DataSetState::dsBrowse);

  frame_->btnNewRegClick(nullptr);
  // Typed in the browser: the text reaches the field. The postal code left
  // with the browser mask's marks alone stores nothing.
  record.FieldByName("documento").SetAsString("123.456.789-09");
  ASSERT_TRUE(postalCode->acceptBrowserValue("text", std::string("__.___-___")));
  // A number that cannot be read keeps the row from being saved until it
  // is corrected.
  // A whole part longer than the declared NUMERIC(15,2) takes is refused too
  // (Firebird's results do not tell the precision: the table does).
  ASSERT_FALSE(amount->acceptBrowserValue("text", std::string("12345678901234")));
  ASSERT_NE(amount->UnreadText(), nullptr);
  EXPECT_EQ(*amount->UnreadText(), "12345678901234");
  ASSERT_FALSE(amount->acceptBrowserValue("text", std::string("12abc")));
  EXPECT_THROW(frame_->btnSaveRegClick(nullptr), ui::EUnreadText);
  EXPECT_EQ(record.State(), data::DataSetState::dsInsert);
  EXPECT_EQ(count(audited, "codigo = 1"), 0);
  ASSERT_TRUE(amount->acceptBrowserValue("text", std::string("12")));
  frame_->btnSaveRegClick(nullptr);
  ASSERT_EQ(record.State(), data::DataSetState::dsBrowse);
  const std::string today = data::DateTime::Now().DatePart().DateString();
  EXPECT_EQ(count(audited, "codigo = 1 and documento = '12345678909' and codiemp = 3"), 1);
  EXPECT_EQ(count(audited, "codigo = 1 and cep is null and valor = 12"), 1);
  data::Query saved(&m_->SQLConn);
  saved.SetSQL("select date_access, hour_access, date_update from " + audited);
  saved.Open();
  EXPECT_EQ(saved.FieldByName("date_access").AsDateTime().DateString(), today);
  EXPECT_FALSE(saved.FieldByName("hour_access").IsNull());
  EXPECT_EQ(saved.FieldByName("date_update").AsDateTime().DateString(), today);

  // An edit leaves the company and the access stamps as they were.
  m_->varI_Code_Company = 4;
  frame_->btnEditRegClick(nullptr);
  ASSERT_EQ(record.State(), data::DataSetState::dsEdit);
  record.FieldByName("documento").SetAsString("98.765");
  frame_->btnSaveRegClick(nullptr);
  EXPECT_EQ(count(audited, "codigo = 1 and documento = '98765' and codiemp = 3"), 1);
}

// A record query from "[[fields]]" reads the audit columns the table has,
// shown or not, so that saves stamp them; a table without them adds none.
// (No control shows a column here, and the key cache knows neither table.)
TEST_P(RecordScreenDb, TheRecordQueryReadsTheAuditColumnsTheTableHas) {
  const std::string audited = table_ + "b";
  exec("create table " + audited +
       " (codigo integer not null primary key, nome varchar(20), date_update " +
       (GetParam() == Target::MYSQL ? "datetime" : "timestamp") +
       ", date_access date, hour_access time)");
  tables_.push_back(audited);
  for (const auto& [table, expected] :
       {std::pair{audited, std::string("date_update, date_access, hour_access")},
        std::pair{table_, std::string()}}) {
    stateEdit("ed_Table_ItemSel").Text = table;
    frame_->sqlMaster.SetSQL("SELECT [[fields]] FROM " + table +
                             " tab WHERE tab.codigo = :table_pk");
    dm_->ov_RenderLookUpControls(frame_);
    std::string fields = frame_->sqlMaster.SQL();
    fields = fields.substr(7, fields.find(" FROM ") - 7);
    EXPECT_EQ(base::asciiLower(fields), expected) << table;
  }
}

// ---- the detail form over a record of the screen ----
// The screen's rows are the masters; the detail table holds two vehicles of
// master 2 and one of master 3, and refuses the car code 999.
class DetailFormDb : public RecordScreenDb {
 protected:
  void SetUp() override {
    RecordScreenDb::SetUp();
    m_->MSG_SELECT_VALID_RECORD = "Selecione um registro válido.";
    m_->MSG_BUGERROR_REGISTER_IN_USE = "Registro em edição. Salve ou cancele a operação.";
    // The form reads the detail table's key from the catalogue view.
    if (GetParam() == Target::FIREBIRD_TCP)
      for (const std::string& statement : core::splitSqlScript(core::kFirebirdSchemaSql))
        if (statement.starts_with("CREATE VIEW VIEW_DB_STRUCTURE")) exec(statement);
    detail_ = table_ + "v";
    exec("create table " + detail_ +
         " (codigo integer not null primary key, codicli integer not null, "
         "placa varchar(10) not null, carro integer check (carro <> 999))");
    tables_.insert(tables_.begin(), detail_);
    exec("insert into " + detail_ + " (codigo, codicli, placa) values (1, 2, 'EXE1A01')");
    exec("insert into " + detail_ + " (codigo, codicli, placa) values (2, 2, 'EXE2B02')");
    exec("insert into " + detail_ + " (codigo, codicli, placa) values (3, 3, 'OUTRO03')");
  }

  void TearDown() override {
    if (form_) form_->Close();
    RecordScreenDb::TearDown();
  }

  // The detail form over master `code`, with the template a concrete
  // detail form sets before the inherited creation, and its grid hint.
  TfrmBaseCRUDDetail& openDetail(int code, const std::string& gridHint = "") {
    frame_->sqlSearchMaster.Locate("codigo", {std::int64_t{code}});
    EXPECT_EQ(ov_PrepareDetailForm(*frame_, detail_, "codicli", "Veículos"), code);
    form_ = ui::create<TfrmBaseCRUDDetail>(nullptr);
    form_->sqlMaster.SetSQL(
        " SELECT tab.* FROM [[table]] tab [grid] SELECT tab.* FROM [[table]] tab ");
    if (!gridHint.empty()) inForm<ui::Control>("dbgSearchCRUD").Hint = gridHint;
    form_->fireCreate();
    return *form_;
  }

  template <class T>
  T& inForm(const char* name) {
    return dynamic_cast<T&>(*form_->FindComponent(name));
  }

  std::vector<std::string> plates() {
    std::vector<std::string> out;
    data::Query& grid = form_->sqlSearchMaster;
    for (grid.First(); !grid.Eof(); grid.Next())
      out.push_back(grid.FieldByName("placa").AsString());
    return out;
  }

  std::string page() {
    return dynamic_cast<ui::PageControl*>(form_->FindComponent("pgBaseCadControl"))
        ->ActivePage()
        ->Name;
  }

  std::string detail_;
  TfrmBaseCRUDDetail* form_ = nullptr;
};

TEST_P(DetailFormDb, ListsTheMastersRowsAndANewRowTakesTheNextKeyAndTheMaster) {
  TfrmBaseCRUDDetail& form = openDetail(2);
  EXPECT_EQ(plates(), (std::vector<std::string>{"EXE2B02", "EXE1A01"}));
  // The master's code is bound, not written into the query.
  EXPECT_NE(form.sqlSearchMaster.SQL().find("tab.codicli = :ov_codmaster"), std::string::npos);
  EXPECT_EQ(form.Caption, "Veículos");

  form.btnNewRegClick(nullptr);
  data::Query& record = form.sqlMaster;
  ASSERT_EQ(record.State(), data::DataSetState::dsInsert);
  EXPECT_EQ(record.FieldByName("codigo").AsInteger(), -1);
  EXPECT_EQ(record.FieldByName("codicli").AsInteger(), 2);
  EXPECT_EQ(page(), "tabRegisterDetail");
  record.FieldByName("placa").SetAsString("NOV4A04");
  form.btnSaveRegClick(nullptr);

  EXPECT_EQ(record.State(), data::DataSetState::dsBrowse);
  EXPECT_FALSE(m_->SQLConn.InTransaction());
  EXPECT_EQ(count(detail_, "codigo = 4 and codicli = 2 and placa = 'NOV4A04'"), 1);
  EXPECT_EQ(plates(), (std::vector<std::string>{"NOV4A04", "EXE2B02", "EXE1A01"}));
  EXPECT_EQ(page(), "tabSearchDetail");
  EXPECT_TRUE(batchMentions("Gravado"));
  // The master's code stays the session's while the form is open.
  EXPECT_EQ(m_->varC_Code_ID, "2");

  // An edited row keeps its key.
  form.sqlSearchMaster.Locate("codigo", {std::int64_t{1}});
  form.btnEditRegClick(nullptr);
  ASSERT_EQ(record.State(), data::DataSetState::dsEdit);
  record.FieldByName("placa").SetAsString("EXE1A11");
  form.btnSaveRegClick(nullptr);
  EXPECT_EQ(count(detail_, "codigo = 1 and codicli = 2 and placa = 'EXE1A11'"), 1);
  EXPECT_EQ(count(detail_, "1 = 1"), 4);
}

TEST_P(DetailFormDb, ARefusedRowIsRolledBackAndKeepsWhatWasTyped) {
  TfrmBaseCRUDDetail& form = openDetail(2);
  data::Query& record = form.sqlMaster;
  form.btnNewRegClick(nullptr);
  record.FieldByName("placa").SetAsString("RUIM999");
  record.FieldByName("carro").SetAsInteger(999);
  session_->resetBatch();
  form.btnSaveRegClick(nullptr);

  const std::string shown = session_->resetBatch();
  EXPECT_NE(shown.find("Falha ao gravar"), std::string::npos);
  EXPECT_EQ(shown.find("Gravado"), std::string::npos);
  EXPECT_FALSE(m_->SQLConn.InTransaction());
  ASSERT_EQ(record.State(), data::DataSetState::dsInsert);
  EXPECT_EQ(record.FieldByName("placa").AsString(), "RUIM999");
  EXPECT_EQ(record.FieldByName("carro").AsInteger(), 999);
  EXPECT_EQ(record.FieldByName("codicli").AsInteger(), 2);
  EXPECT_EQ(page(), "tabRegisterDetail");
  EXPECT_EQ(count(detail_, "1 = 1"), 3);

  // Esc while the row is open is refused; the form stays.
  ui::EventArgs esc;
  esc.key = 27;
  form.UniFormKeyDown(nullptr, esc);
  EXPECT_TRUE(batchMentions("Registro em edição"));
  EXPECT_FALSE(form.closing());

  record.FieldByName("carro").SetAsInteger(5);
  form.btnSaveRegClick(nullptr);
  EXPECT_EQ(count(detail_, "codicli = 2 and placa = 'RUIM999' and carro = 5"), 1);

  // A refused edit keeps the stored row as it was.
  form.sqlSearchMaster.Locate("codigo", {std::int64_t{1}});
  form.btnEditRegClick(nullptr);
  record.FieldByName("carro").SetAsInteger(999);
  form.btnSaveRegClick(nullptr);
  ASSERT_EQ(record.State(), data::DataSetState::dsEdit);
  EXPECT_EQ(record.FieldByName("carro").AsInteger(), 999);
  EXPECT_EQ(count(detail_, "codigo = 1 and carro is null"), 1);
  form.btnCancelRegClick(nullptr);
  EXPECT_EQ(record.State(), data::DataSetState::dsBrowse);
  EXPECT_EQ(page(), "tabSearchDetail");
}

TEST_P(DetailFormDb, NoValidMasterRowOpensNothing) {
  filter(kDescription, kEqual, "NENHUM");
  frame_->btnSearchCRUDClick(nullptr);
  ASSERT_TRUE(codes().empty());
  session_->resetBatch();
  m_->varC_Table_Detail.clear();
  EXPECT_LE(ov_PrepareDetailForm(*frame_, detail_, "codicli", "Veículos"), 0);
  EXPECT_TRUE(batchMentions("Selecione um registro válido."));
  EXPECT_TRUE(m_->varC_Table_Detail.empty());
}

// What the form shows and how it comes in does not depend on the database.
class DetailFormLayout : public DetailFormDb {};

TEST_P(DetailFormLayout, ItSlidesInOnCreateAndAgainFasterOnShow) {
  m_->varI_ScreenWidth = 1366;
  m_->varI_ScreenHeight = 768;
  session_->resetBatch();
  TfrmBaseCRUDDetail& form = openDetail(2);
  EXPECT_TRUE(batchMentions("animate({duration:400,to:{y:59,"));
  form.UniFormShow(&form);
  const std::string shown = session_->resetBatch();
  EXPECT_NE(shown.find("animate({duration:0,to:{y:0,"), std::string::npos) << shown;
  EXPECT_NE(shown.find("animate({duration:120,to:{y:"), std::string::npos) << shown;
}

TEST_P(DetailFormLayout, APhoneHeldSidewaysGetsTheTallForm) {
  for (bool sideways : {false, true}) {
    m_->varB_Mobile_Screen = m_->varB_Mobile_Screen_Landscape = sideways;
    TfrmBaseCRUDDetail& form = openDetail(2);
    EXPECT_EQ(form.Height, sideways ? 740 : 650) << sideways;
    EXPECT_EQ(form.Align, ui::TAlign::alNone) << sideways;
    form_->Close();
    form_ = nullptr;
  }
}

// The search button keeps its place in the icon column, greyed: the list
// always holds every row of the master.
TEST_P(DetailFormLayout, TheSearchButtonStandsInTheColumnGreyed) {
  openDetail(2);
  const auto& search = inForm<ui::Control>("paP");
  EXPECT_TRUE(search.Visible);
  EXPECT_EQ(search.Top, 0);
  EXPECT_EQ(inForm<ui::Control>("paNAE").Top, 40);
  EXPECT_FALSE(inForm<ui::Control>("btnSearch").Enabled);
}

// With the title's icon labels the button column is gone: the options icon
// shows beside New, Edit and Delete, and pops the options menu under it.
TEST_P(DetailFormLayout, ModelOnesOptionsIconShowsAndPopsTheMenu) {
  TfrmBaseCRUDDetail& form = openDetail(2, "[[fieldmasks:grid-resize|model-crud:1|]]");
  auto& options = inForm<ui::Label>("labOptions");
  form.dsMasterStateChange(&inForm<ui::Component>("dsMaster"));
  EXPECT_TRUE(options.Visible);
  EXPECT_TRUE(options.Enabled);
  EXPECT_EQ(inForm<ui::Control>("paBaseButtons").Width, 0);
  const ui::EventHandler* click = options.findEvent("OnClick");
  ASSERT_NE(click, nullptr);
  ui::EventArgs args;
  (*click)(options, args);
  EXPECT_NE(described(inForm<ui::PopupMenu>("popMenuOptions"), "popup")
                .find("\"by\":" + std::to_string(options.id())),
            std::string::npos);

  // While a row is edited the icons give way to Save and Cancel.
  form.btnNewRegClick(nullptr);
  EXPECT_FALSE(options.Visible);
  EXPECT_TRUE(inForm<ui::Control>("labSave").Visible);
}

// Cancel drops every pending edit of the form (the master's copy and a data
// set a data source of the form shows), not the record's alone.
TEST_P(DetailFormLayout, CancelDropsEveryPendingEditButTheLists) {
  TfrmBaseCRUDDetail& form = openDetail(2);
  data::MemTable extra;
  extra.AddFieldDef(data::FieldDef{"n", data::FieldType::ftInteger});
  extra.CreateDataSet();
  auto* source = ui::make<ui::DataSourceComponent>(&form);
  source->Name = "dsExtra";
  source->SetDataSet(&extra);

  form.sqlSearchMaster.Locate("codigo", {std::int64_t{1}});
  form.btnEditRegClick(nullptr);
  ASSERT_EQ(form.sqlMaster.State(), data::DataSetState::dsEdit);
  form.mem_MASTER.Edit();
  extra.Insert();
  form.btnCancelRegClick(nullptr);

  EXPECT_EQ(form.sqlMaster.State(), data::DataSetState::dsBrowse);
  EXPECT_EQ(form.mem_MASTER.State(), data::DataSetState::dsBrowse);
  EXPECT_EQ(extra.State(), data::DataSetState::dsBrowse);
  EXPECT_TRUE(extra.IsEmpty());
  EXPECT_TRUE(form.sqlSearchMaster.Active());
  EXPECT_EQ(page(), "tabSearchDetail");
  source->SetDataSet(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DetailFormLayout, ::testing::Values(Target::SQLITE),
                         [](const auto& info) { return dbtest::targetName(info.param); });

INSTANTIATE_TEST_SUITE_P(Kinds, DetailFormDb,
                         ::testing::Values(Target::SQLITE, Target::PGSQL, Target::MYSQL,
                                           Target::FIREBIRD_TCP),
                         [](const auto& info) { return dbtest::targetName(info.param); });

INSTANTIATE_TEST_SUITE_P(Kinds, RecordScreenDb,
                         ::testing::Values(Target::SQLITE, Target::PGSQL, Target::MYSQL,
                                           Target::FIREBIRD_TCP),
                         [](const auto& info) { return dbtest::targetName(info.param); });

}  // namespace
}  // namespace records
