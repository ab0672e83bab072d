// The grid services in a session made as the server makes one: the column
// directive list applied by the draw-cell handler, the grid set-up, the
// get-text hook, search items and the title sort.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "tests/core/core_session_fixture.h"
#include "toolkit/GridRefresh.h"
#include "toolkit/LayoutPasses.h"

namespace {

using core::CoreSessionTest;
using data::FieldType;

enum class Screen { Desktop, Upright, Sideways };

class GridServicesTest : public CoreSessionTest {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    form_ = make<ui::Form>(nullptr, "frmGrids");
    newGrid();
    screen(Screen::Desktop);
    m_->CONFIG_LAYOUT_GRID_TITLE_UPPER = "ON";
  }
  // Detaches the data source first, because mem_ is declared after source_ and is destroyed before
  // it, which would leave source_ pointing at a freed table.
  void TearDown() override { source_.SetDataSet(nullptr); }

  // A new grid, 1000 wide, whose draw event forwards to the shared handler.
  void newGrid() {
    // Frees the grid that an earlier table() call made, so each case in a loop draws through one
    // fresh grid and its own columns.
    if (grid_) grid_->Free();
    grid_ = make<ui::DBGrid>(form_, "dbgSearch");
    grid_->Width = 1000;
    // The handler gets 0 for both indexes, so it has to take the column and the cell attributes
    // from the grid it is handed.
    grid_->event("OnDrawColumnCell") = [this](ui::Component& sender, ui::EventArgs&) {
      auto& g = static_cast<ui::DBGrid&>(sender);
      dm_->ov_GridDrawCell(&sender, 0, 0, g.DrawingColumn(), g.CellAttribs());
    };
  }

  // Desktop clears all three mobile flags, Upright sets mobile and portrait, and Sideways sets
  // mobile and landscape.
  void screen(Screen s) {
    m_->varB_Mobile_Screen = s != Screen::Desktop;
    m_->varB_Mobile_Screen_Portrait = s == Screen::Upright;
    m_->varB_Mobile_Screen_Landscape = s == Screen::Sideways;
  }

  // The grid over a memory table of these fields and rows (values as text).
  void table(const std::vector<data::FieldDef>& fields,
             const std::vector<std::vector<std::string>>& rows) {
    mem_ = std::make_unique<data::MemTable>();
    for (const data::FieldDef& f : fields) mem_->AddFieldDef(f);
    mem_->CreateDataSet();
    for (const auto& row : rows) {
      mem_->Append();
      for (size_t i = 0; i < row.size(); ++i)
        if (!row[i].empty()) mem_->Fields(static_cast<int>(i)).SetAsString(row[i]);
      mem_->Post();
    }
    // Puts the cursor back on the first record, because the sort test reads RecNo from it.
    mem_->First();
    // The grid is rebuilt only after the data set exists, so its columns come from these fields.
    newGrid();
    source_.SetDataSet(mem_.get());
    grid_->SetDataSource(&source_);
  }

  // Draws the page and returns its rows as the browser gets them.
  nlohmann::json draw() { return nlohmann::json::parse(grid_->pageRowsJson()); }
  // Dereferences the result without checking it, so the named field must have a column in the
  // grid.
  ui::DBGridColumn& column(const char* field) { return *grid_->Columns().Find(field); }

  ui::Form* form_ = nullptr;
  ui::DBGrid* grid_ = nullptr;
  data::DataSource source_;
  std::unique_ptr<data::MemTable> mem_;
};

// Size defaults to 40; the entry and content-width tests pass 4 and still store a ten-character
// value.
data::FieldDef text(const char* name, int size = 40) {
  return {name, FieldType::ftString, size};
}
data::FieldDef number(const char* name) {
  return {name, FieldType::ftFloat};
}

// The first draw reads the fieldmasks list, rewrites the hint in place, records "clientes" from
// its table item in varC_Table_Search, and applies title entries to the columns.
TEST_F(GridServicesTest, TheFirstReadCachesTheListBehindItsMarker) {
  table({text("nome")}, {{"ANA"}});
  grid_->Hint = "[[fieldmasks:table-clientes;model-crud:1|grid-resize|nome[[title:Nome]];|showpk]]";
  draw();
  EXPECT_EQ(grid_->Hint, "grid-fm-rs!;nome[[title:Nome]];|showpk]]");  // flags before entries go
  EXPECT_EQ(m_->varC_Table_Search, "clientes");
  EXPECT_TRUE(m_->varC_FieldMasks.empty());
  EXPECT_EQ(column("nome").Title.Caption, "Nome");

  // A list without entries keeps its flags; one without a table gets the grid's.
  grid_->Hint = "[[fieldmasks:grid-noforcefit|]]";
  draw();
  // Invalidate makes the next draw read the hint again, so the already rewritten form is read a
  // second time and must stay as it is.
  grid_->Invalidate();
  draw();
  EXPECT_EQ(grid_->Hint, "grid-fm-ok!table-dbgsearch;grid-noforcefit|]]");
  // With no table item, the grid's name lowered to dbgsearch becomes the search table.
  EXPECT_EQ(m_->varC_Table_Search, "dbgsearch");
}

// One entry item applied to column nome; a width of -1 means the width drawing found is kept, and
// a null align is left unchecked.
struct EntryCase {
  const char* entry;
  Screen screen;
  // Adds the grid-resize flag ahead of the entries.
  bool sizing;
  // What the column shows afterwards.
  bool visible;
  int width;
  const char* caption;
  bool locked;
  const char* titleAlign;
  const char* align;
};

TEST_F(GridServicesTest, EntriesSetTheColumnByTheirFirstKey) {
  // For example, title:Blocked keeps the field name as caption but locks the column; "title:|"
  // gives a blank caption of one space; width:00 sizes to content, (10+6)*6 = 96; width:default
  // gives 90, 140 or 260 by device; mobile:90 overrides 135 on an upright screen.
  const EntryCase cases[] = {
      // Classified by the first key anywhere in the item.
      {"title:Blocked", Screen::Desktop, false, true, -1, "nome", true, "taLeftJustify", nullptr},
      {"titlealign:c", Screen::Desktop, false, true, -1, "nome", false, "taCenter", nullptr},
      {"title:|align:r", Screen::Desktop, false, true, -1, " ", false, "taLeftJustify",
       "taRightJustify"},
      // Widths on a sizing grid: the smallest tag is 36; percents of 1000.
      {"width:0", Screen::Desktop, false, false, 0, "nome", false, "taLeftJustify", nullptr},
      {"width:20", Screen::Desktop, true, true, 36, "nome", false, "taLeftJustify", nullptr},
      {"width:200", Screen::Desktop, true, true, 200, "nome", false, "taLeftJustify", nullptr},
      {"width:00", Screen::Desktop, true, true, 96, "nome", false, "taLeftJustify", nullptr},
      {"width:default", Screen::Desktop, true, true, 90, "nome", false, "taLeftJustify", nullptr},
      {"width:default", Screen::Sideways, true, true, 140, "nome", false, "taLeftJustify", nullptr},
      {"width:default", Screen::Upright, true, true, 260, "nome", false, "taLeftJustify", nullptr},
      {"width:135 mobile:90", Screen::Upright, true, true, 90, "nome", false, "taLeftJustify",
       nullptr},
      // Visibility by device; only "false" hides.
      {"visible:false mobile", Screen::Desktop, false, true, -1, "nome", false, "taLeftJustify",
       nullptr},
      {"visible:false mobile", Screen::Sideways, false, false, 0, "nome", false, "taLeftJustify",
       nullptr},
      {"visible:false mobile-v", Screen::Sideways, false, true, -1, "nome", false, "taLeftJustify",
       nullptr},
      {"visible:no", Screen::Desktop, false, true, -1, "nome", false, "taLeftJustify", nullptr},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.entry);
    // Rebuilds the table each round so that the width, visibility or lock set by one entry never
    // carries into the next case.
    table({text("nome", 4)}, {{"ABCDEFGHIJ"}});  // ten characters shown
    screen(c.screen);
    grid_->Hint = std::string("[[fieldmasks:table-t;") + (c.sizing ? "grid-resize|" : "") +
                  "nome[[" + c.entry + "]];]]";
    // Read before drawing, so the cases with -1 prove that drawing did not touch the width.
    const int before = column("nome").Width;
    draw();
    ui::DBGridColumn& col = column("nome");
    EXPECT_EQ(col.Visible, c.visible);
    EXPECT_EQ(col.Width, c.width < 0 ? before : c.width);
    EXPECT_EQ(col.Title.Caption, c.caption);
    EXPECT_EQ(col.Locked, c.locked);
    EXPECT_EQ(col.Title.Alignment, c.titleAlign);
    // Only cases that set align check the cell alignment.
    if (c.align) {
      EXPECT_EQ(col.Alignment, c.align);
    }
  }
}

TEST_F(GridServicesTest, AContentSizedColumnGrowsWithTheLongestText) {
  table({text("nome", 4)}, {{"ABCDEFGHIJ"}, {"A"}});
  // One row per page, so page 2 holds only "A".
  grid_->PageSize = 1;
  grid_->Hint = "[[fieldmasks:table-t;grid-resize|nome[[title:ABCDEFGH]];]]";
  draw();
  // Ten characters plus 6, times 6: (10+6)*6 = 96; the eight-character title does not set it here.
  EXPECT_EQ(column("nome").Width, (10 + 6) * 6);
  // A page of shorter text leaves the width at 96, so a content-sized column grows but does not
  // shrink.
  grid_->LoadPage(2);  // shorter: stays
  draw();
  EXPECT_EQ(column("nome").Width, 96);
  mem_->First();
  mem_->Edit();
  mem_->FieldByName("nome").SetAsString("ABCDEFGHIJKLMNO");
  mem_->Post();
  grid_->LoadPage(1);
  draw();
  // After the edit, the fifteen-character value gives (15+6)*6 = 126.
  EXPECT_EQ(column("nome").Width, (15 + 6) * 6);
}

TEST_F(GridServicesTest, AuditAndKeyColumnsHideUnlessTheListNamesThem) {
  // The key caches must exist before memGridPK can take the key field codigo.
  dm_->createKeyCaches();
  dm_->memGridPK.Append();
  dm_->memGridPK.FieldByName("field").SetAsString("codigo");
  dm_->memGridPK.Post();
  const auto fields = std::vector<data::FieldDef>{{"codigo", FieldType::ftInteger},
                                                  text("nome"),
                                                  {"date_update", FieldType::ftDateTime},
                                                  {"hour_access", FieldType::ftTime}};
  // Collects, in order, the field names of the columns the grid currently shows.
  auto shown = [this] {
    std::vector<std::string> out;
    for (const ui::DBGridColumn* c : grid_->shownColumns()) out.push_back(c->FieldName);
    return out;
  };
  table(fields, {{"1", "ANA", "", ""}});
  // Without |showpk the key column codigo hides, and the unlisted audit columns date_update and
  // hour_access hide too.
  grid_->Hint = "[[fieldmasks:table-t;nome[[title:Nome]];]]";
  draw();
  EXPECT_EQ(shown(), (std::vector<std::string>{"nome"}));

  table(fields, {{"1", "ANA", "", ""}});
  grid_->Hint = "[[fieldmasks:table-t;nome[[title:Nome]];date_update[[title:Alterado]];|showpk]]";
  draw();
  // |showpk shows codigo, listing date_update shows it, and hour_access stays hidden because it is
  // not listed.
  EXPECT_EQ(shown(), (std::vector<std::string>{"codigo", "nome", "date_update"}));

  // Each drawing asks afresh: a key learned since hides its column at the next.
  table({text("sigla"), text("nome")}, {{"SP", "ANA"}, {"RJ", "BIA"}});
  grid_->Hint = "[[fieldmasks:table-t;nome[[title:Nome]];]]";
  draw();
  EXPECT_EQ(shown(), (std::vector<std::string>{"sigla", "nome"}));
  dm_->memGridPK.Append();
  dm_->memGridPK.FieldByName("field").SetAsString("sigla");
  dm_->memGridPK.Post();
  // Invalidate makes the next draw ask for the keys again, so sigla, added to memGridPK after the
  // first draw, now hides.
  grid_->Invalidate();
  const nlohmann::json rows = draw();
  EXPECT_EQ(shown(), (std::vector<std::string>{"nome"}));
  // The page rows carry only the columns shown, so each row holds one plain value.
  EXPECT_EQ(rows, nlohmann::json::parse(R"([["ANA"],["BIA"]])"));
}

TEST_F(GridServicesTest, CellsTakeClassesColoursAndMasks) {
  // Session masks in the mask;flag;blank form, used by the cnpj_cpf column according to its digit
  // count.
  m_->varC_Mask_cpf = "999\\.999\\.999\\-99;0; ";
  m_->varC_Mask_cnpj = "99\\.999\\.999\\/9999\\-99;0; ";
  table({number("saldo"), text("nome"), text("fone1"), text("cnpj_cpf"), number("valor"),
         text("seqconta")},
        {{"-0.4", "ANA", "11920000001", "12345678901", "-3", "1.01.002"},
         {"5", "BIA", "(11)2000-0001", "11222333000181", "2", "1"}});
  // saldo takes a class chosen by comparing with 0.5 and the mask #,##0.00; nome takes a class
  // from an equality test, and its charcase:u entry.
  grid_->Hint =
      "[[fieldmasks:table-t;saldo[[cls:{<0.5,color-red,color-black}|mask:#,##0.00]];"
      "nome[[cls:{=ANA,a-class,other}|charcase:u]];]]";
  // A cell comes back as an object with keys such as v, cls, color and bold, or as a plain string
  // when only its text changes.
  const nlohmann::json rows = draw();
  // An operand with a fraction compares with its whole part: -0.4 < 0.
  EXPECT_EQ(rows[0][0]["cls"], "color-red");
  EXPECT_EQ(rows[1][0]["cls"], "color-black");
  EXPECT_EQ(rows[0][0]["v"], "-0.40");
  EXPECT_EQ(rows[0][1]["cls"], "toupper ");  // the case class replaces the entry's class
  // Eleven digits with no mask get the phone form; text that already holds punctuation passes
  // through unchanged.
  EXPECT_EQ(rows[0][2], "(11)92000-0001");
  EXPECT_EQ(rows[1][2], "(11)2000-0001");  // already masked
  // The 11-digit value takes the cpf mask and the 14-digit value takes the cnpj mask.
  EXPECT_EQ(rows[0][3], "123.456.789-01");
  EXPECT_EQ(rows[1][3], "11.222.333/0001-81");
  // Numbers without a mask: dark red bold below zero, blue otherwise.
  EXPECT_EQ(rows[0][4]["color"], "#800000");
  EXPECT_EQ(rows[0][4]["bold"], true);
  EXPECT_EQ(rows[1][4]["color"], "#4535dc");
  // Chart of accounts: level 2 bold, coloured by the row's saldo; level 0 black.
  EXPECT_EQ(rows[0][5]["bold"], true);
  EXPECT_EQ(rows[0][5]["color"], "#800000");
  EXPECT_EQ(rows[1][5]["color"], "#000000");
  // Drawing a phone column also right-aligns it.
  EXPECT_EQ(column("fone1").Alignment, "taRightJustify");
}

TEST_F(GridServicesTest, TitlesFollowTheCaseSettingAndNamesMatchWithAccents) {
  // With the upper setting OFF, titles come out with each word capitalised, so CÓD becomes Cód.
  m_->CONFIG_LAYOUT_GRID_TITLE_UPPER = "OFF";
  table({{"CÓDIGO", FieldType::ftInteger}, text("dtcad")}, {{"1", "x"}});
  // The entry Código matches field CÓDIGO even though case differs on the accented letter.
  grid_->Hint = "[[fieldmasks:table-t;Código[[title:CÓD]];dtcad[[title:DATA CADASTRO]];]]";
  draw();
  EXPECT_EQ(column("CÓDIGO").Title.Caption, "Cód");
  EXPECT_EQ(column("dtcad").Title.Caption, "Data Cadastro");
}

TEST_F(GridServicesTest, TheSetUpAddsActionEntriesOnce) {
  data::Query query(nullptr);
  query.SetSQL("select c.nome, '<button>' as ovAction_Actions, 1 as ovAction_More from t c");
  source_.SetDataSet(&query);
  grid_->SetDataSource(&source_);
  grid_->Hint = "[[fieldmasks:table-t;grid-resize|nome[[title:Nome]];|state-visible:x]]";
  // Each ovAction_ field gets a blank-title default-width entry after the existing entries and
  // before the trailing |state-visible flag.
  toolkit::ov_DBGridUpdateAll(form_, false, false, false);
  EXPECT_EQ(grid_->Hint,
            "[[fieldmasks:table-t;grid-resize|nome[[title:Nome]];"
            "ovAction_Actions[[title:|width:default]];ovAction_More[[title:|width:default]];"
            "|state-visible:x]]");
  const std::string once = grid_->Hint;
  // A second update finds those entries already present and adds nothing.
  toolkit::ov_DBGridUpdate(grid_, false, false);
  EXPECT_EQ(grid_->Hint, once);
  // The layout pass's call and the export grid change nothing.
  grid_->Hint = "[[fieldmasks:table-t;grid-resize|nome[[title:Nome]];]]";
  // Neither this call nor a grid named dbgExport adds the action entries.
  toolkit::ov_DBGridUpdateAll(form_, true, true, true);
  grid_->Name = "dbgExport";
  toolkit::ov_DBGridUpdate(grid_, false, true);
  EXPECT_EQ(grid_->Hint, "[[fieldmasks:table-t;grid-resize|nome[[title:Nome]];]]");
  source_.SetDataSet(nullptr);
}

TEST_F(GridServicesTest, ColumnsAreFittedUpToTheDevicesThreshold) {
  // The list fits 10 columns on a desktop, 5 upright and 8 sideways; a column hidden on the
  // current device does not count toward the limit.
  struct Case {
    int columns;
    Screen screen;
    const char* hidden;  // an entry item of the first column
    bool fitted;
  } cases[] = {
      {10, Screen::Desktop, "", true},
      {11, Screen::Desktop, "", false},
      {11, Screen::Desktop, "visible:false", true},
      {11, Screen::Desktop, "visible:false mobile", false},
      {5, Screen::Upright, "", true},
      {6, Screen::Upright, "", false},
      {6, Screen::Upright, "visible:false mobile-v", true},
      {8, Screen::Sideways, "", true},
      {9, Screen::Sideways, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " " + c.hidden);
    std::vector<data::FieldDef> fields;
    for (int i = 0; i < c.columns; ++i)
      fields.push_back(text(("campo" + std::string(1, static_cast<char>('a' + i))).c_str()));
    table(fields, {});
    screen(c.screen);
    // Starts from the opposite value, so each case proves the update set ForceFit itself.
    grid_->ForceFit = !c.fitted;
    grid_->Hint = std::string("[[fieldmasks:table-t;grid-forcefit:10 mobile-v-5 mobile-h-8|") +
                  "grid-resize|campoa[[" + c.hidden + "]];]]";
    toolkit::ov_DBGridUpdateAll(form_, false, false, true);
    EXPECT_EQ(grid_->ForceFit, c.fitted);
  }
}

// With true it returns the lowered alias, or the lowered last name part with quotes stripped; with
// false it returns the lowered expression before "as", or the item as given when there is no
// alias.
TEST_F(GridServicesTest, SearchItemsGiveFieldNameAndExpression) {
  struct Case {
    const char* item;
    const char* field;
    const char* expression;
  } cases[] = {
      {"tab.Email as Login", "login", "tab.email"},
      {"tab.dtcadastro", "dtcadastro", "tab.dtcadastro"},
      {"tab.codigo as \"CÓDIGO\"", "código", "tab.codigo"},
      {" Nome ", "nome", " Nome "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dm_->ov_ExtractFieldNameFromSearchItem(c.item, true), c.field) << c.item;
    EXPECT_EQ(dm_->ov_ExtractFieldNameFromSearchItem(c.item, false), c.expression) << c.item;
  }
  // Even when asked for the expression, the call stores the bare field name in varC_FieldName.
  dm_->ov_ExtractFieldNameFromSearchItem("tab.dtcadastro", false);
  EXPECT_EQ(m_->varC_FieldName, "dtcadastro");
}

TEST_F(GridServicesTest, TheGetTextHookShowsValuesThroughTheirMasks) {
  m_->varC_Mask_float = ",0.00";
  table({text("cep"), text("cpf"), text("cnpj"), text("fone"), text("email"), text("outro")},
        {{"60110000", "12345678901", "11222333000181", "1133334444", "Ana@Example.COM", "x"}});
  const char* expected[] = {"60.110-000",    "123.456.789-01",  "11.222.333/0001-81",
                            "(11)3333-4444", "ana@example.com", "x"};
  // Text fields are chosen by name: cep, cpf, cnpj and fone get their masks, email is lowered, and
  // any other field is left as it is.
  for (int i = 0; i < mem_->FieldCount(); ++i) {
    data::Field& f = mem_->Fields(i);
    // The hook is installed per field, so fieldDisplayText goes through ov_GridFieldGetText.
    f.OnGetText = [this](const data::Field& s, std::string& t, bool d) {
      dm_->ov_GridFieldGetText(s, t, d);
    };
    EXPECT_EQ(ui::fieldDisplayText(f), expected[i]) << f.Name();
  }
}

TEST_F(GridServicesTest, ATitleSortLeavesDescendingOnTheLastRow) {
  table({text("nome")}, {{"BIA"}, {"ANA"}, {"CAIO"}});
  // False sorts descending as CAIO, BIA, ANA and leaves the cursor on the last row, so record 3
  // holds ANA.
  dm_->ov_GridSortColumn(grid_, "nome", false);
  EXPECT_EQ(mem_->FieldByName("nome").AsString(), "ANA");
  EXPECT_EQ(mem_->RecNo(), 3);
  // True sorts ascending, and the cursor rests on record 1, which holds ANA.
  dm_->ov_GridSortColumn(grid_, "nome", true);
  EXPECT_EQ(mem_->FieldByName("nome").AsString(), "ANA");
  EXPECT_EQ(mem_->RecNo(), 1);
  // Sorting on a field that the table lacks throws.
  EXPECT_ANY_THROW(dm_->ov_GridSortColumn(grid_, "missing", true));
}

}  // namespace
