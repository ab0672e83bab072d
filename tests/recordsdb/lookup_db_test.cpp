// Lookups against every database kind of the test set-up: the lookup group a
// directive makes on a record screen, the typed-code fetch, the lookup forms'
// search (bound, case ignored, wildcards typed as text), its filter, sort
// and first page, and the write-back with its companion column.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/EmbeddedDatabase.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Exceptions.h"
#include "records/lookups/LookUpControls.h"
#include "records/lookups/LookUpDirective.h"
#include "records/lookups/LookUpForms.h"
#include "records/query/ComparedValue.h"
#include "tests/recordsdb/RecordScreenDbFixture.h"

namespace core {
extern const char* const kFirebirdSchemaSql;
}  // namespace core

namespace records {
namespace {

using dbfixture::RecordScreenDb;
using dbtest::Target;

class LookUpDb : public RecordScreenDb {
 protected:
  void SetUp() override {
    RecordScreenDb::SetUp();
    if (HasFatalFailure()) return;
    if (GetParam() == Target::FIREBIRD_TCP)
      for (const std::string& statement : core::splitSqlScript(core::kFirebirdSchemaSql))
        if (statement.starts_with("CREATE VIEW VIEW_DB_STRUCTURE")) exec(statement);
    cities_ = table_ + "c";
    clients_ = table_ + "m";
    tables_.insert(tables_.begin(), {clients_, cities_});
    exec("create table " + cities_ +
         " (codigo integer not null primary key, descricao varchar(60), uf varchar(2), "
         "codiibge integer)");
    const char* rows[] = {"1, 'SÃO PAULO', 'SP', 3550308", "2, 'RIO DE JANEIRO', 'RJ', 3304557",
                          "3, 'CAMPINAS', 'SP', 3509502", "4, 'A&B_C%D!E', 'XX', 1",
                          "5, 'O''HARA', 'XX', 2"};
    for (const char* row : rows)
      exec("insert into " + cities_ + " (codigo, descricao, uf, codiibge) values (" + row + ")");
    exec("create table " + clients_ +
         " (codigo integer not null primary key, nome varchar(60), codicidade integer, codiibge "
         "integer)");
    exec("insert into " + clients_ + " (codigo, nome) values (1, 'CLIENTE')");

    // A record screen over the clients with the city lookup and its IBGE
    // companion, as a form definition would place them.
    frame_ = openFrame(clients_);
    const std::string part = base::asciiUpper(cities_);
    auto* parent = dynamic_cast<ui::Control*>(frame_->FindComponent("paBaseRegData1"));
    lookup_ = ui::make<ui::DBEdit>(frame_);
    lookup_->Name = "edLkp" + part;
    lookup_->setParent(parent);
    lookup_->SetBounds(230, 84, 400, 28);
    lookup_->Hint = "[[DESCRICAO CODICIDADE @70 + | valid:blank]]";
    companion_ = ui::make<ui::DBEdit>(frame_);
    companion_->Name = "edLkp" + part + "_SetDS_CODIIBGE";
    companion_->setParent(parent);
    companion_->Hint = "[[ saveto: ]]";
    dm_->ov_RenderLookUpControls(frame_);
    group_ = ov_LookUpGroupOf(*frame_, *lookup_);
    frame_->sqlMaster.Close();
    frame_->sqlMaster.FindParam("table_pk")->SetAsInteger(1);
    frame_->sqlMaster.Open();
    frame_->sqlMaster.Edit();
  }

  // The lookup form's search as the city search button prepares it.
  void prepareSearch(const std::string& where = "", std::vector<data::Value> params = {}) {
    dm_->ov_ClearLookUpContract();
    m_->varC_SQL_Default_LookUps =
        " SELECT tab.descricao, tab.codiibge, tab.codigo FROM " + cities_ + " tab";
    m_->varC_Order = " Order by tab.descricao";
    m_->varC_Search_Fields = " codiibge;descricao;codigo ";
    m_->varC_Field_PK = "codigo";
    m_->varC_Where = where;
    dm_->lookupWhereParams = std::move(params);
  }

  // The descriptions the form lists for a typed text, in order.
  std::vector<std::string> listed(const std::string& typed) {
    TfrmLookUp* form = frmLookUp();
    form->keyEdit().Text = "codigo";
    form->searchEdit().Text = typed;
    form->btnLkpSearchClick(nullptr);
    std::vector<std::string> out;
    data::Query& q = dm_->sqlLookUpSearch;
    if (!q.Active()) return out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("descricao").AsString());
    return out;
  }

  data::Field& master(const char* field) { return frame_->sqlMaster.FieldByName(field); }

  std::string cities_, clients_;
  ui::DBEdit* lookup_ = nullptr;
  ui::DBEdit* companion_ = nullptr;
  TOVLookUpGroup group_;
};

TEST_P(LookUpDb, TheDirectiveMakesTheGroupAndItsRecordQuery) {
  ASSERT_NE(group_.code, nullptr);
  EXPECT_TRUE(group_.code->Visible);
  EXPECT_EQ(group_.code->Width, 70);
  EXPECT_EQ(group_.code->DataField, "CODICIDADE");
  EXPECT_EQ(group_.code->Left, 230);
  EXPECT_EQ(lookup_->Left, 230 + 74);
  EXPECT_EQ(lookup_->Width, 400 - 74 - 27 - 27);
  ASSERT_NE(group_.searchButton, nullptr);
  ASSERT_NE(group_.addButton, nullptr);
  EXPECT_EQ(group_.searchButton->Tag, 0);
  ASSERT_NE(group_.query, nullptr);
  const std::string table =
      GetParam() == Target::FIREBIRD_TCP ? base::asciiUpper(cities_) : cities_;
  EXPECT_EQ(group_.query->SQL(), " Select * from " + table + " where codigo = :table_pk ");
  EXPECT_EQ(lookup_->DataField, "DESCRICAO");
  EXPECT_EQ(companion_->DataField, "CODIIBGE");
  // Tab: the code edit, the lookup edit, then its search and add buttons,
  // stops as the eye meets them; the edit names its search button, which
  // its keys press.
  auto& search = dynamic_cast<ui::Control&>(*group_.searchButton);
  auto& add = dynamic_cast<ui::Control&>(*group_.addButton);
  EXPECT_EQ(group_.code->TabOrder() + 1, lookup_->TabOrder());
  EXPECT_EQ(lookup_->TabOrder() + 1, search.TabOrder());
  EXPECT_EQ(lookup_->TabOrder() + 2, add.TabOrder());
  EXPECT_TRUE(search.TabStop);
  EXPECT_TRUE(add.TabStop);
  EXPECT_EQ(lookup_->getProperty("LookUpOpener"),
            ui::PropValue(static_cast<long long>(search.id())));

  // A second pass makes nothing twice.
  const int owned = frame_->ComponentCount();
  dm_->ov_RenderLookUpControls(frame_);
  EXPECT_EQ(frame_->ComponentCount(), owned);
}

TEST_P(LookUpDb, ATypedCodeFetchesItsRowWithoutAFormAndJunkFindsNone) {
  master("codicidade").SetAsInteger(2);
  dm_->DynamicOnExit(group_.code);
  EXPECT_EQ(master("codicidade").AsInteger(), 2);
  ASSERT_TRUE(group_.query->Active());
  EXPECT_EQ(group_.query->FieldByName("descricao").AsString(), "RIO DE JANEIRO");
  EXPECT_EQ(master("codiibge").AsInteger(), 3304557);
  EXPECT_EQ(core::sessionRoot(ui::Session::current(), "frmLookUp"), nullptr);
  EXPECT_EQ(m_->varC_WhereExtra, "");

  // Text where a key goes, or a number past the key's column: no row, no
  // error, nothing written.
  for (const char* typed : {"1 or 1=1", "'", "%'", "&", "99999999999", "9223372036854775807"}) {
    m_->varC_LastErrorMsg.clear();
    dm_->ov_ClearLookUpContract();
    dm_->lookupExtraParam = records::ov_LookUpKeyValue(typed).value_or(data::Value{});
    m_->varC_WhereExtra = " [[pk]] = " + ov_LookUpParamText(m_->CONFIG_DATABASE_FIREDAC, "lkp_x",
                                                            dm_->lookupExtraParam);
    dm_->ov_LookUpSearch(frame_, group_.searchButton->Name.str(), nullptr, "");
    EXPECT_EQ(m_->varC_Lookup_Code, "") << typed;
    EXPECT_EQ(m_->varC_LastErrorMsg, "") << typed;
    EXPECT_EQ(master("codicidade").AsInteger(), 2) << typed;
  }
}

// Shift+Tab out of the code edit walks back past the group: a typed code is
// still fetched but the focus stays where the person put it, and an empty
// code opens no form. Left otherwise, the lookup edit takes the focus.
TEST_P(LookUpDb, LeftBackByShiftTabTheCodeIsFetchedAndTheFocusStaysWhereItWent) {
  ui::Session* session = ui::Session::current();
  ASSERT_NE(session, nullptr);
  const std::string askForLookUp = "ov.askFocus(\"" + lookup_->JSName() + "\")";
  auto lookUpAsked = [&] {
    const auto batch = nlohmann::json::parse(session->changesBatch());
    for (const auto& script : batch.value("scripts", nlohmann::json::array()))
      if (script == askForLookUp) return true;
    return false;
  };
  ui::EventArgs back;
  back.browserEvent = "exit";
  back.params = {{"back", "true"}};
  session->changesBatch();

  master("codicidade").SetAsInteger(2);
  dm_->DynamicOnExit(group_.code, back);
  ASSERT_TRUE(group_.query->Active());
  EXPECT_EQ(group_.query->FieldByName("descricao").AsString(), "RIO DE JANEIRO");
  EXPECT_EQ(master("codiibge").AsInteger(), 3304557);
  EXPECT_FALSE(lookUpAsked());
  dm_->DynamicOnExit(group_.code);
  EXPECT_TRUE(lookUpAsked());

  master("codicidade").Clear();
  dm_->DynamicOnExit(group_.code, back);
  EXPECT_EQ(core::sessionRoot(session, "frmLookUp"), nullptr);
  EXPECT_TRUE(master("codicidade").IsNull());
  EXPECT_FALSE(lookUpAsked());
}

TEST_P(LookUpDb, TheSearchFindsTextAnywhereCaseIgnoredAndWildcardsAsTyped) {
  prepareSearch();
  EXPECT_EQ(listed(""), (std::vector<std::string>{"A&B_C%D!E", "CAMPINAS", "O'HARA",
                                                  "RIO DE JANEIRO", "SÃO PAULO"}));
  EXPECT_EQ(frmLookUp()->foundRows(), 5);
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"paulo", {"SÃO PAULO"}},
      {"JANEIRO", {"RIO DE JANEIRO"}},
      {"3550", {"SÃO PAULO"}},
      {"&", {"A&B_C%D!E"}},
      {"_", {"A&B_C%D!E"}},
      {"%", {"A&B_C%D!E"}},
      {"!", {"A&B_C%D!E"}},
      {"'", {"O'HARA"}},
      {"%'", {}},
      {"1 or 1=1", {}},
      {"x' OR 'a'='a", {}},
      // Longer than any column searched, and than any text a search takes.
      {std::string(1200, 'a'), {}},
      {std::string(kWidestComparedText + 1, 'a'), {}},
  };
  for (const auto& [typed, expected] : cases) {
    m_->varC_LastErrorMsg.clear();
    EXPECT_EQ(listed(typed), expected) << typed;
    EXPECT_EQ(m_->varC_LastErrorMsg, "") << typed;
  }
}

TEST_P(LookUpDb, AFilterValueIsBoundAndTheSortTakesOnlyTheGridsColumns) {
  prepareSearch(" WHERE uf = :lkp_w1", {data::Value(std::string("SP"))});
  EXPECT_EQ(listed(""), (std::vector<std::string>{"CAMPINAS", "SÃO PAULO"}));
  prepareSearch(" WHERE uf = :lkp_w1", {data::Value(std::string("SP' OR 'a'='a"))});
  EXPECT_EQ(listed(""), std::vector<std::string>{});
  // A filter's own OR keeps to the filter: the typed text narrows all of it.
  prepareSearch(" WHERE uf = 'RJ' OR uf = 'SP'");
  EXPECT_EQ(listed("campinas"), std::vector<std::string>{"CAMPINAS"});

  prepareSearch(" WHERE uf = :lkp_w1", {data::Value(std::string("SP"))});
  TfrmLookUp* form = frmLookUp();
  listed("");
  ui::EventArgs sort;
  sort.params = {{"field", "descricao"}, {"direction", "DESC"}};
  form->gridColumnSort(nullptr, sort);
  EXPECT_EQ(m_->varC_Order, " Order by 1 DESC");
  EXPECT_EQ(dm_->sqlLookUpSearch.FieldByName("descricao").AsString(), "SÃO PAULO");
  sort.params = {{"field", "descricao; drop table x"}, {"direction", "ASC"}};
  form->gridColumnSort(nullptr, sort);
  EXPECT_EQ(m_->varC_Order, " Order by 1 DESC");
}

// The rows found are counted with the first page where the statement can
// carry the count (no column of it in the list or its rows), and by a page
// short of full or a count of its own where it cannot; a later page keeps
// the total.
TEST_P(LookUpDb, TheFormReadsOnePageAndCountsEveryRow) {
  for (int i = 10; i < 130; ++i)
    exec("insert into " + cities_ + " (codigo, descricao, uf) values (" + std::to_string(i) +
         ", 'CIDADE " + std::to_string(1000 + i) + "', 'MG')");
  const std::string plain =
      " SELECT tab.descricao, tab.codiibge, tab.codigo FROM " + cities_ + " tab";
  const std::string bare = " SELECT * FROM " + cities_ + " tab";
  struct Case {
    std::string statement, typed;
    long long found;
    size_t firstPage;
  };
  const Case cases[] = {{plain, "cidade", 120, 100}, {plain, "de 111", 10, 10},
                        {plain, "nowhere", 0, 0},    {bare, "cidade", 120, 100},
                        {bare, "de 111", 10, 10},    {bare, "nowhere", 0, 0}};
  TfrmLookUp* form = frmLookUp();
  for (const Case& c : cases) {
    const std::string label = c.statement + " / " + c.typed;
    prepareSearch();
    m_->varC_SQL_Default_LookUps = c.statement;
    const std::vector<std::string> rows = listed(c.typed);
    EXPECT_EQ(form->foundRows(), c.found) << label;
    EXPECT_EQ(form->grid().RecordTotal(), c.found) << label;
    EXPECT_EQ(rows.size(), c.firstPage) << label;
    EXPECT_EQ(std::stoll(form->countLabel().Caption.str()), c.found) << label;
    EXPECT_EQ(dm_->sqlLookUpSearch.FindField(kLookUpFoundColumn) != nullptr, c.statement == plain)
        << label << ": counted with its page";
    if (c.found == 0) continue;
    EXPECT_EQ(rows.front(), c.typed == "cidade" ? "CIDADE 1010" : "CIDADE 1110") << label;
    std::vector<std::string> shown;
    for (int i = 0; i < form->grid().Columns().Count(); ++i)
      if (form->grid().Columns()[i].Visible)
        shown.push_back(base::asciiLower(form->grid().Columns()[i].FieldName));
    EXPECT_EQ(shown, c.statement == plain
                         ? (std::vector<std::string>{"descricao", "codiibge", "codigo"})
                         : (std::vector<std::string>{"codigo", "descricao", "uf", "codiibge"}))
        << label;
  }

  // The second page of the counted statement: the last 20, the total kept,
  // and the count sent as no cell.
  prepareSearch();
  listed("cidade");
  ui::EventArgs second;
  second.browserEvent = "page";
  second.params = {{"page", "2"}};
  ASSERT_TRUE(form->grid().handleOwnEvent(second));
  EXPECT_EQ(dm_->sqlLookUpSearch.RecordCount(), 20);
  EXPECT_EQ(dm_->sqlLookUpSearch.FieldByName("descricao").AsString(), "CIDADE 1110");
  EXPECT_EQ(form->grid().RecordTotal(), 120);
  EXPECT_EQ(form->grid().pageRowsJson().find("\"120\""), std::string::npos)
      << form->grid().pageRowsJson();

  // The popup's smaller page over the same rows, and its sort.
  TfrmLookUp_Lite* popup = frmLookUp_Lite();
  prepareSearch();
  popup->keyEdit().Text = "codigo";
  popup->searchEdit().Text = "cidade";
  popup->btnLkpSearchClick(nullptr);
  EXPECT_EQ(popup->foundRows(), 120);
  EXPECT_EQ(dm_->sqlLookUpSearch.RecordCount(), 50);
  ui::EventArgs sort;
  sort.params = {{"field", std::string(kLookUpFoundColumn)}, {"direction", "DESC"}};
  popup->gridColumnSort(nullptr, sort);
  EXPECT_EQ(m_->varC_Order, " Order by tab.descricao") << "the count is no column to sort by";
  sort.params = {{"field", "descricao"}, {"direction", "DESC"}};
  popup->gridColumnSort(nullptr, sort);
  EXPECT_EQ(popup->foundRows(), 120);
  EXPECT_EQ(dm_->sqlLookUpSearch.FieldByName("descricao").AsString(), "CIDADE 1129");
}

// Many rows share a name: paging through the list shows each row exactly
// once, ties in key order, in the default order, after a column sort, in
// the popup's smaller pages and where the key is unknown (every column then
// breaks the ties).
TEST_P(LookUpDb, TiedNamesListEachRowOnceAcrossThePages) {
  constexpr int kRows = 250;
  // Keys go in scrambled, so the table's own order is not the key order.
  for (int i = 0; i < kRows; ++i) {
    const int n = (i * 97) % kRows;
    exec("insert into " + cities_ + " (codigo, descricao, uf, codiibge) values (" +
         std::to_string(1000 + n) + ", 'CIDADE " + std::to_string(n % 3) + "', 'TT', " +
         std::to_string(n % 2) + ")");
  }
  struct Row {
    std::string name;
    int ibge, key;
  };
  // Without the key the ties go by every column in the list's order:
  // the name, then codiibge, then the key.
  auto expected = [](bool descending, bool keyed) {
    std::vector<Row> rows;
    for (int n = 0; n < kRows; ++n)
      rows.push_back({"CIDADE " + std::to_string(n % 3), keyed ? 0 : n % 2, 1000 + n});
    std::ranges::sort(rows, [&](const Row& a, const Row& b) {
      if (a.name != b.name) return descending ? a.name > b.name : a.name < b.name;
      return std::tie(a.ibge, a.key) < std::tie(b.ibge, b.key);
    });
    std::vector<std::string> out;
    for (const Row& r : rows) out.push_back(r.name + "/" + std::to_string(r.key));
    return out;
  };
  // Every page of the form's last search, in order.
  auto pagedThrough = [&](TOVLookUpFormBase& form) {
    std::vector<std::string> out;
    const long long pages = (form.foundRows() + form.grid().PageSize - 1) / form.grid().PageSize;
    for (long long page = 1; page <= pages; ++page) {
      ui::EventArgs args;
      args.browserEvent = "page";
      args.params = {{"page", std::to_string(page)}};
      if (!form.grid().handleOwnEvent(args)) break;
      data::Query& q = dm_->sqlLookUpSearch;
      for (q.First(); !q.Eof(); q.Next())
        out.push_back(q.FieldByName("descricao").AsString() + "/" +
                      q.FieldByName("codigo").AsString());
    }
    return out;
  };
  ui::EventArgs descending;
  descending.params = {{"field", "descricao"}, {"direction", "DESC"}};

  TfrmLookUp* modal = frmLookUp();
  TfrmLookUp_Lite* popup = frmLookUp_Lite();
  for (TOVLookUpFormBase* form :
       {static_cast<TOVLookUpFormBase*>(modal), static_cast<TOVLookUpFormBase*>(popup)}) {
    for (const std::string key : {"codigo", ""}) {
      const std::string label = form->ClassName() + " key \"" + key + "\"";
      prepareSearch(" WHERE uf = :lkp_w1", {data::Value(std::string("TT"))});
      form->keyEdit().Text = key;
      form->searchEdit().Text = "";
      form->btnLkpSearchClick(nullptr);
      ASSERT_EQ(form->foundRows(), kRows) << label;
      EXPECT_EQ(pagedThrough(*form), expected(false, !key.empty())) << label;
      form->gridColumnSort(nullptr, descending);
      EXPECT_EQ(pagedThrough(*form), expected(true, !key.empty())) << label << ", sorted";
    }
  }
}

TEST_P(LookUpDb, AChoiceWritesKeyAndCompanionAndEscapeWritesNothing) {
  prepareSearch();
  listed("rio");
  frmLookUp()->SelectRecordInGrid();
  EXPECT_EQ(m_->varC_Lookup_Code, "2");
  EXPECT_EQ(m_->varC_SelectedItem_LookUp, "RIO DE JANEIRO");
  EXPECT_EQ(m_->varC_Search_Fields, "");
  dm_->ov_UpdateLookupCalled(frame_, group_.tablePart, 0, &frame_->sqlMaster, group_.query, lookup_,
                             group_.code, nullptr, false, "", "");
  EXPECT_EQ(master("codicidade").AsInteger(), 2);
  EXPECT_EQ(master("codiibge").AsInteger(), 3304557);
  EXPECT_EQ(group_.query->FieldByName("descricao").AsString(), "RIO DE JANEIRO");

  m_->varC_Lookup_Code = "_ESC_";
  dm_->ov_UpdateLookupCalled(frame_, group_.tablePart, 0, &frame_->sqlMaster, group_.query, lookup_,
                             group_.code, nullptr, false, "", "");
  EXPECT_EQ(master("codicidade").AsInteger(), 2);

  // A stored key of -1 is cleared by the refresh while editing.
  master("codicidade").SetAsInteger(-1);
  dm_->ov_LookUpUpdateData(frame_, nullptr, true);
  EXPECT_TRUE(master("codicidade").IsNull());
}

// A combo with "cbx-fill:" lists a column of a table under its condition,
// in order, keeping the chosen entry; one without table or column says which
// is missing and stops the refresh.
TEST_P(LookUpDb, AComboFillsFromItsTableAndAMissingTableOrColumnIsNamed) {
  auto* combo = ui::make<ui::ComboBox>(frame_);
  combo->Name = "cbxUF";
  combo->Hint = "[[cbx-fill:" + cities_ + " uf where uf <> 'XX' | cls:x]]";
  combo->Items = {"MG", "SP"};
  combo->ItemIndex = 1;
  combo->Text = "SP";
  dm_->ov_LookUpUpdateData(frame_, nullptr, false);
  EXPECT_EQ(combo->Items.get(), (std::vector<std::string>{"RJ", "SP", "SP"}));
  EXPECT_EQ(combo->Text, "SP");
  ASSERT_GE(combo->ItemIndex, 1);
  EXPECT_EQ(combo->Items.get()[static_cast<size_t>(combo->ItemIndex)], "SP");

  const std::vector<std::pair<std::string, std::string>> faults = {
      {"[[cbx-fill: ]]", "\"table\" undeclared"},
      {"[[cbx-fill:" + cities_ + "]]", "\"field\" undeclared"}};
  for (const auto& [hint, missing] : faults) {
    combo->Hint = hint;
    session_->resetBatch();
    EXPECT_THROW(dm_->ov_LookUpUpdateData(frame_, nullptr, false), ui::EAbort) << hint;
    // The message travels inside a script in the JSON batch: quotes escaped.
    std::string shown = session_->resetBatch();
    std::erase(shown, '\\');
    EXPECT_NE(shown.find("cbx-fill Failed"), std::string::npos) << hint;
    EXPECT_NE(shown.find("cbxUF"), std::string::npos) << hint;
    EXPECT_NE(shown.find(missing), std::string::npos) << hint;
  }
}

// After a master save the detail rows take the master's new key: all of
// them when the master was inserted, only their own changes after an edit,
// nothing when the master failed; a refused row is reported and nothing of
// the detail is committed.
TEST_P(LookUpDb, TheDetailRowsTakeTheNewMasterKeyAfterAnInsert) {
  data::Query detail(&m_->SQLConn);
  detail.SetSQL("select codigo, valor from " + table_ +
                " where codigo in (1, 2, 3) order by codigo");
  detail.SetKeyFields("codigo");
  detail.SetUpdateTableName(table_);
  detail.SetCachedUpdates(true);
  detail.Open();

  dm_->ov_UpdateDetailField(1, "I", detail, "valor", 42);
  EXPECT_EQ(count("valor is not null"), 0);

  dm_->ov_UpdateDetailField(0, "I", detail, "valor", 42);
  EXPECT_EQ(m_->varI_ApplyUpdateErrors, 0);
  EXPECT_EQ(count("valor = 42"), 3);

  detail.First();
  detail.Edit();
  detail.FieldByName("valor").SetAsInteger(7);
  detail.Post();
  dm_->ov_UpdateDetailField(0, "E", detail, "valor", 99);
  EXPECT_EQ(count("valor = 7"), 1);
  EXPECT_EQ(count("valor = 42"), 2);
  EXPECT_EQ(count("valor = 99"), 0);

  // The table refuses negative values.
  session_->resetBatch();
  dm_->ov_UpdateDetailField(0, "I", detail, "valor", -5);
  EXPECT_EQ(m_->varI_ApplyUpdateErrors, 3);
  EXPECT_TRUE(batchMentions("Falha ao gravar"));
  EXPECT_EQ(count("valor < 0"), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LookUpDb,
                         ::testing::Values(Target::SQLITE, Target::PGSQL, Target::MYSQL,
                                           Target::FIREBIRD_TCP),
                         [](const auto& info) { return dbtest::targetName(info.param); });

}  // namespace
}  // namespace records
