// A record screen over the product's SQLite database, made as the launcher
// makes one: its SQL template expanded into the record and grid queries, the
// listing on opening, the states and their buttons, and compound keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/EmbeddedDatabase.h"
#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/PageControl.h"
#include "records/frame/BaseRecordFrame.h"
#include "tests/core/core_session_fixture.h"

namespace records {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so the script splitter sees the line endings exactly as
// stored.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Substring test, used where the whole text (long SQL, composed hints) is more than the check
// needs.
bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A derived screen: its template, grid hint and record controls, set before
// the base creation as a derived screen's create handler sets them.
struct ScreenSetup {
  // Empty means the screen's default template, which creation fills in, as the first test's
  // expected SQL shows.
  std::string sqlTemplate;
  // Empty leaves the grid's own hint in place; open() only overwrites it when this is set.
  std::string gridHint;
  // Each name becomes a DBEdit bound to that column on the record panel, in this order; the
  // generated field list follows that order.
  std::vector<std::string> recordFields;
};

class RecordScreenTest : public core::CoreSessionTest {
 protected:
  // Runs the base suite setup first, then registers the record frames once for every test in this
  // suite.
  static void SetUpTestSuite() {
    CoreSessionTest::SetUpTestSuite();
    registerRecordFrames();
  }

  // Each test gets a fresh SQLite file in its own folder, the state captions the assertions
  // compare against, and the schema and seed loaded.
  void SetUp() override {
    CoreSessionTest::SetUp();
    m_->CONFIG_DATABASE_FIREDAC = "SQLITE";
    m_->CONFIG_DATABASE_NAME = (folder_ / "records.sqlite").string();
    m_->MSG_RECORDS = "Registro(s)";
    m_->LAB_STATE_B = "[ Navegando ]";
    m_->LAB_STATE_E = "[ Editando ]";
    m_->LAB_STATE_I = "[ Inserindo ]";
    // Connecting must succeed before any script runs; on failure the ASSERT returns from SetUp and
    // nothing is loaded.
    ASSERT_TRUE(dm_->ov_ProcessFirstConnection(false));
    // One transaction: the file is written once, not once per statement.
    m_->SQLConn.StartTransaction();
    // Schema runs before seed, since the seed rows go into the tables the schema creates.
    for (const char* script : {"schema.sql", "seed.sql"})
      for (const std::string& statement :
           core::splitSqlScript(readFile(fs::path(OV_SOURCE_DIR) / "db/sqlite" / script)))
        m_->SQLConn.ExecSQL(statement);
    m_->SQLConn.Commit();
  }

  // Opens the screen of table as the launcher does, with setup applied
  // before creation, and makes it ready.
  TfrmBaseCRUD* open(const std::string& table, const ScreenSetup& setup = {}) {
    // Table and key are set on the session before the frame exists, since the SQL that creation
    // produces names this table and this key.
    m_->varC_Table_Search = " " + table + " ";
    m_->varC_PK_MasterTable = dm_->ov_GetPrimaryKey(table);
    host_ = make<ui::Form>(nullptr, "frmHost");
    host_->Show();
    auto* frame = ui::create<TfrmBaseCRUD>(host_);
    frame->Name = "frmCad" + table;
    frame->setParent(host_);
    // The template is set before fireCreate, which expands it into the record and grid queries.
    frame->sqlMaster.SetSQL(setup.sqlTemplate);
    // Only a given hint replaces the grid's own, so the default hint checked in the first test
    // stays when none is given.
    if (!setup.gridHint.empty()) find<ui::DBGrid>(frame, "dbgSearchCRUD")->Hint = setup.gridHint;
    // The controls go on this panel because the field list is built from the record controls found
    // on it.
    auto* panel = find<ui::Control>(frame, "paBaseRegData1");
    for (const std::string& field : setup.recordFields) {
      auto* edit = ui::make<ui::DBEdit>(frame);
      edit->Name = "ed" + field;
      edit->DataField = field;
      edit->setParent(panel);
    }
    // Order matters: creation expands the template, and ready then opens the first listing, which
    // the tests expect to be active.
    frame->fireCreate();
    frame->fireReady();
    return frame;
  }

  // The dynamic_cast gives null for a missing name or a wrong type; callers dereference the result
  // directly.
  template <class T>
  static T* find(const TfrmBaseCRUD* frame, const char* name) {
    return dynamic_cast<T*>(frame->FindComponent(name));
  }
  // Counts the table straight from the database, as the reference for how many rows the grid
  // should list.
  long long holidays() {
    return data::ValueToInt(m_->SQLConn.ExecSQLScalar("select count(*) from feriados"));
  }
  // The state label shows either a state caption or, after a search, the row count.
  static std::string state(const TfrmBaseCRUD* frame) {
    return find<ui::Label>(frame, "labState")->Caption;
  }
  // Walks from First to Eof, so the query is left at its end afterwards.
  static std::vector<std::string> column(data::Query& q, const char* field) {
    std::vector<std::string> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName(field).AsString());
    return out;
  }

  // Host form of the most recently opened screen; each open replaces it.
  ui::Form* host_ = nullptr;
};

TEST_F(RecordScreenTest, TheDefaultTemplateListsNewestFirstWithTheRecordControlsColumns) {
  // Empty template and hint: the default template, with the two controls' columns in panel order.
  TfrmBaseCRUD* frame = open("feriados", {"", "", {"DESCRICAO", "data"}});
  // Columns keep their spelling, the key column is added last, and the record is chosen by
  // :table_pk on the tab alias.
  EXPECT_EQ(frame->sqlMaster.SQL(),
            "SELECT DESCRICAO, data, codigo     FROM feriados tab   WHERE tab.codigo = :table_pk ");
  EXPECT_EQ(frame->sqlMaster.KeyFields(), "codigo");
  data::Query& grid = frame->sqlSearchMaster;
  ASSERT_TRUE(grid.Active());
  std::vector<std::string> names = grid.FieldNames();
  // Names are compared in lower case so the check does not depend on the case the driver reports.
  for (std::string& n : names) n = base::asciiLower(n);
  EXPECT_EQ(names, (std::vector<std::string>{"descricao", "data", "codigo"}));
  const std::vector<std::string> keys = column(grid, "codigo");
  // With no firstshow in the default hint, the first listing holds every row.
  ASSERT_EQ(static_cast<long long>(keys.size()), holidays());
  // Newest first means descending key; the values are compared as numbers, since as text "10"
  // sorts before "9".
  EXPECT_TRUE(std::is_sorted(
      keys.begin(), keys.end(),
      [](const std::string& a, const std::string& b) { return std::stoi(a) > std::stoi(b); }));
  // The first listing shows no count; the next search does.
  EXPECT_EQ(state(frame), "[ Navegando ]");
  find<ui::Button>(frame, "btnSearchCRUD")->Click();
  EXPECT_EQ(state(frame), "[ " + std::to_string(keys.size()) + " Registro(s) ]");
  // With no firstshow in the hint, firstShow() reports -1.
  EXPECT_EQ(frame->firstShow(), -1);

  // The grid hides itself on an empty search, knows its table, and is paged.
  const auto* dbGrid = find<ui::DBGrid>(frame, "dbgSearchCRUD");
  EXPECT_EQ(
      dbGrid->Hint,
      "[[fieldmasks:table-feriados;grid-resize||state-visible:empty-false ds:dsSearchMaster]]");
  EXPECT_TRUE(dbGrid->Paged);
}

// Builds the screen by hand and runs only creation, so only the expanded field list is checked and
// nothing is opened.
TEST_F(RecordScreenTest, TheFieldListTakesEveryKindOfRecordControlOnce) {
  m_->varC_Table_Search = "feriados";
  m_->varC_PK_MasterTable = dm_->ov_GetPrimaryKey("feriados");
  host_ = make<ui::Form>(nullptr, "frmHost");
  auto* frame = ui::create<TfrmBaseCRUD>(host_);
  auto* panel = find<ui::Control>(frame, "paBaseRegData1");
  // Each edit is parented on the record panel, where the field list is read from.
  auto edit = [&](const char* name, const char* field, const char* hint) {
    auto* e = ui::make<ui::DBEdit>(frame);
    e->Name = name;
    e->DataField = field;
    e->Hint = hint;
    e->setParent(panel);
    return e;
  };
  edit("edDESCRICAO", "descricao", "");
  auto* combo = ui::make<ui::DBComboBox>(frame);
  combo->Name = "cbTIPO";
  combo->DataField = "tipo";
  // Items are "caption|value"; creation keeps the captions and moves the values into the hint
  // (checked below).
  combo->Items = {"Ativo|A", "Inativo|I"};
  combo->setParent(panel);
  // A lookup's companion saves a looked-up column into another one.
  edit("edLkpUFS_SetDS_MUNICIPAL", "municipal", "[[saveto:estadual]]");
  // A plain label counts as a record control through the field named in its hint.
  auto* widget = ui::make<ui::Label>(frame);
  widget->Name = "labFederal";
  widget->Hint = "[[bsswt | field:federal]]";
  widget->setParent(panel);
  // Same column as edDESCRICAO in another case: it is listed only once.
  edit("edDESCRICAO2", "DESCRICAO", "");
  frame->fireCreate();

  // Worked order: descricao, tipo, estadual, federal from the panel, the duplicate dropped, and
  // the key codigo appended.
  EXPECT_EQ(frame->sqlMaster.SQL(),
            "SELECT descricao, tipo, estadual, federal, codigo     FROM feriados tab   WHERE "
            "tab.codigo = :table_pk ");
  EXPECT_EQ(combo->Items, (std::vector<std::string>{"Ativo", "Inativo"}));
  EXPECT_TRUE(has(combo->Hint, "cbbx:{A,I}")) << combo->Hint;
  EXPECT_TRUE(has(combo->Hint, "cbbxdata:Ativo=A,Inativo=I")) << combo->Hint;
  // The combo is bound to the record data source, not the grid's.
  EXPECT_EQ(combo->DataSource(), &find<ui::DataSourceComponent>(frame, "dsMaster")->Source());

  // A column whose name starts with a digit: quoted on Firebird only.
  for (const auto& [kind, expected] : {std::pair{"FIREBIRD", "select \"1CAMPO\", codigo from t"},
                                       std::pair{"PGSQL", "select 1campo, codigo from t"}}) {
    // These screens skip creation; ov_RenderLookUpControls fills [[fields]] on its own, taking the
    // table from the hidden state edit.
    auto* other = ui::create<TfrmBaseCRUD>(host_);
    auto* e = ui::make<ui::DBEdit>(other);
    e->DataField = "1Campo";
    e->setParent(find<ui::Control>(other, "paBaseRegData1"));
    other->stateEdit("ed_Table_ItemSel").Text = "feriados";
    other->sqlMaster.SetSQL("select [[fields]] from t");
    // The session's database kind decides the quoting, so it is switched for each case.
    m_->CONFIG_DATABASE_FIREDAC = kind;
    dm_->ov_RenderLookUpControls(other);
    EXPECT_EQ(other->sqlMaster.SQL(), expected) << kind;
  }
  // Puts back the kind SetUp chose, since the loop left it at the last case's.
  m_->CONFIG_DATABASE_FIREDAC = "SQLITE";
}

TEST_F(RecordScreenTest, FirstShowLimitsOnlyTheFirstListing) {
  const long long all = holidays();
  struct Case {
    const char* hint;
    long long firstRows;
  };
  // firstshow:3 lists 3 rows, an empty firstshow lists none, and no firstshow lists every row.
  const Case cases[] = {{"[[fieldmasks:grid-resize|firstshow:3|]]", 3},
                        {"[[fieldmasks:grid-resize|firstshow:|]]", 0},
                        {"[[fieldmasks:grid-resize|]]", all}};
  for (const Case& c : cases) {
    TfrmBaseCRUD* frame = open("feriados", {"", c.hint, {"descricao"}});
    EXPECT_EQ(frame->sqlSearchMaster.RecordCount(), c.firstRows) << c.hint;
    EXPECT_EQ(state(frame), "[ Navegando ]") << c.hint;
    // A search afterwards ignores firstshow and lists every row with the count in the state label.
    find<ui::Button>(frame, "btnSearchCRUD")->Click();
    EXPECT_EQ(frame->sqlSearchMaster.RecordCount(), all) << c.hint;
    EXPECT_EQ(state(frame), "[ " + std::to_string(all) + " Registro(s) ]") << c.hint;
    frame->Free();
  }
}

TEST_F(RecordScreenTest, AllKeysOfACompoundKeyAndTheExactRowEdited) {
  // The record query binds both key parts (:table_pk, :table_pk2); the grid part uses [[allpks]]
  // to list every key column.
  TfrmBaseCRUD* frame = open(
      "tb_compoundpk",
      {"select tab.* from [[table]] tab where tab.id = :table_pk and tab.itemdate = :table_pk2 "
       "[grid] select [[allpks]], tab.description from [[table]] tab",
       "",
       {}});
  // Key columns come in key order, which is also the order of the :table_pk parameters.
  EXPECT_EQ(frame->ov_KeyColumns(), (std::vector<std::string>{"id", "itemdate"}));
  EXPECT_TRUE(has(frame->sqlSearchMaster.SQL(),
                  "select tab.id, tab.itemdate, tab.description from tb_compoundpk tab"))
      << frame->sqlSearchMaster.SQL();
  EXPECT_EQ(find<ui::DBGrid>(frame, "dbgSearchCRUD")->Tag, 1);
  // Compound keys are joined with ";" for the record query.
  EXPECT_EQ(frame->sqlMaster.KeyFields(), "id;itemdate");

  // The second of the two rows of id 1, opened and changed alone.
  data::Query& grid = frame->sqlSearchMaster;
  // Picks the grid row by its description, since two rows share id 1.
  ASSERT_TRUE(grid.Locate("description", {std::string("ITEM COMPOSTO 1 - PRIMEIRA DATA")}));
  // Takes the current grid row's key values for the record query, so opening it returns just that
  // row.
  frame->ov_SetRecordKey();
  frame->sqlMaster.Open();
  ASSERT_EQ(frame->sqlMaster.RecordCount(), 1);
  frame->sqlMaster.Edit();
  frame->sqlMaster.FieldByName("description").SetAsString("CHANGED");
  frame->sqlMaster.Post();
  // The edit is held in the query until ApplyUpdates; the test requires it to report 0.
  ASSERT_EQ(frame->sqlMaster.ApplyUpdates(0), 0);
  frame->sqlMaster.CommitUpdates();

  // A separate query on the same connection reads back what was written.
  data::Query check(&m_->SQLConn);
  check.SetSQL("select description from tb_compoundpk order by id, itemdate");
  check.Open();
  // Only the located row changed; the other row with id 1 is untouched, so the update matched both
  // key columns.
  EXPECT_EQ(column(check, "description"),
            (std::vector<std::string>{"CHANGED", "ITEM COMPOSTO 1 - SEGUNDA DATA",
                                      "ITEM COMPOSTO 2", "ITEM COMPOSTO 3"}));
}

TEST_F(RecordScreenTest, TheDefaultRecordQueryOfACompoundKeyOpensOneRow) {
  // No template: the default one still gets a condition for each key column.
  TfrmBaseCRUD* frame = open("tb_compoundpk", {"", "", {"description"}});
  EXPECT_TRUE(has(frame->sqlMaster.SQL(), "WHERE tab.id = :table_pk and tab.itemdate = :table_pk2"))
      << frame->sqlMaster.SQL();
  // Locating by id alone lands on one of the two id 1 rows; the record query still opens one row
  // because itemdate is bound too.
  ASSERT_TRUE(frame->sqlSearchMaster.Locate("id", {std::int64_t{1}}));
  frame->ov_SetRecordKey();
  frame->sqlMaster.Open();
  EXPECT_EQ(frame->sqlMaster.RecordCount(), 1);
}

TEST_F(RecordScreenTest, AnOverlongGridQueryIsADesignErrorAndNothingIsListed) {
  // 5000 spaces push the grid part past its length limit.
  TfrmBaseCRUD* frame =
      open("feriados", {"select * from feriados tab where tab.codigo = :table_pk [grid] select " +
                            std::string(5000, ' ') + "tab.codigo from feriados tab",
                        "",
                        {}});
  // A refused grid part leaves the grid query empty and unopened.
  EXPECT_FALSE(frame->sqlSearchMaster.Active());
  EXPECT_EQ(frame->sqlSearchMaster.SQL(), "");
  // scripts() and mentions come from the base fixture; the check is that the 5000 length appears
  // in what it collected.
  EXPECT_TRUE(mentions(scripts(), "5000"));
}

TEST_F(RecordScreenTest, StatesDriveButtonsLabelsAndTitle) {
  TfrmBaseCRUD* frame = open("feriados", {"", "", {"descricao"}});
  auto* title = find<ui::Label>(frame, "labTitleForm");
  title->Caption = "Feriados";
  // "caption-id" in the title's hint makes the browse state append the row's key to the title.
  title->Hint = "[[caption-id]]";
  auto enabled = [&](const char* name) { return find<ui::Control>(frame, name)->Enabled; };
  auto status = [&] { return frame->stateEdit("ed_Table_Status").Text; };

  // New: inserting, with Save and Cancel only.
  frame->sqlMaster.Open();
  // Appending puts the screen in the inserting state, status "I".
  frame->sqlMaster.Append();
  EXPECT_EQ(state(frame), "[ Inserindo ]");
  EXPECT_EQ(status(), "I");
  for (const char* on : {"btnSaveReg", "btnCancelReg", "labSave", "labCancel"})
    EXPECT_TRUE(enabled(on)) << on;
  // While inserting, every way to leave or change the record other than Save and Cancel is
  // disabled, Exit and the quick search included.
  for (const char* off : {"btnSearch", "btnNewReg", "btnEditReg", "btnDeleteReg", "labNew",
                          "edQuickSearch", "labExit"})
    EXPECT_FALSE(enabled(off)) << off;
  EXPECT_FALSE(find<ui::TabSheet>(frame, "tabSearch")->TabVisible);

  // Cancel: browsing again, the grid row's key in the title.
  frame->sqlMaster.Cancel();
  EXPECT_EQ(state(frame), "[ Navegando ]");
  EXPECT_EQ(status(), "P");
  EXPECT_TRUE(enabled("btnNewReg"));
  EXPECT_FALSE(enabled("btnSaveReg"));
  EXPECT_TRUE(find<ui::TabSheet>(frame, "tabSearch")->TabVisible);
  const std::string key = frame->sqlSearchMaster.FieldByName("codigo").AsString();
  // The key comes from the grid's current row, e.g. "Feriados [ID:7]" for key 7.
  EXPECT_EQ(title->Caption, "Feriados [ID:" + key + "]");

  // Edit: the key once, however often the state changes.
  frame->sqlMaster.Close();
  // The record query is reopened on the grid row's key so that Edit works on that row.
  frame->ov_SetRecordKey();
  frame->sqlMaster.Open();
  frame->sqlMaster.Edit();
  EXPECT_EQ(state(frame), "[ Editando ]");
  EXPECT_EQ(status(), "E");
  EXPECT_EQ(title->Caption, "Feriados [ID:" + key + "]");
  frame->sqlMaster.Cancel();
  // Cancelling again does not append the key a second time.
  EXPECT_EQ(title->Caption, "Feriados [ID:" + key + "]");
  // Without "caption-id" the title never shows it.
  frame->ov_DefaultTitleForm();
  EXPECT_EQ(title->Caption, "Feriados");
  title->Hint = "";
  frame->sqlMaster.Edit();
  // With the hint cleared, entering edit leaves the title plain.
  EXPECT_EQ(title->Caption, "Feriados");
}

TEST_F(RecordScreenTest, TheGridPageOfTheCurrentRow) {
  // Adds 30 rows (codes 100 to 129) so the grid has enough rows for a third page of 19.
  for (int i = 100; i < 130; ++i)
    m_->SQLConn.ExecSQL("insert into feriados (codigo, descricao) values (:c, 'X')",
                        {std::int64_t{i}});
  TfrmBaseCRUD* frame = open("feriados", {"", "", {"descricao"}});
  auto* grid = find<ui::DBGrid>(frame, "dbgSearchCRUD");
  struct Case {
    int recNo, pageSize;
    bool paged;
    int page;
  };
  // The page is (recNo - 1) / pageSize + 1: row 20 at 19 per page gives 19 / 19 + 1 = 2, and row
  // 39 gives 38 / 19 + 1 = 3; a zero page size or an unpaged grid gives page 1.
  const Case cases[] = {{19, 19, true, 1}, {20, 19, true, 2}, {1, 19, true, 1},
                        {39, 19, true, 3}, {25, 0, true, 1},  {25, 19, false, 1}};
  for (const Case& c : cases) {
    grid->PageSize = c.pageSize;
    grid->Paged = c.paged;
    // The grid row is chosen first; the page is read while the record query is inserting.
    frame->sqlSearchMaster.SetRecNo(c.recNo);
    frame->sqlMaster.Open();
    frame->sqlMaster.Append();
    EXPECT_EQ(frame->currentPage(), c.page) << c.recNo << " " << c.pageSize;
    frame->sqlMaster.Cancel();
  }
}

}  // namespace
}  // namespace records
