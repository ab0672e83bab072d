// Controls that follow their data source's state and data, and combo boxes
// whose items stand for other stored values, in a real session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/MemTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Forms.h"
#include "tests/core/core_session_fixture.h"
#include "toolkit/DataState.h"

namespace {

using toolkit::ov_DSReactiveCheck;

// Builds a form with two data sources over in-memory tables, runs ov_DSReactiveCheck or
// ov_UpdateDBComboBox, and reads back what the hint directives on its controls did. SetUp posts
// three records to qryPessoas behind dsMaster: codigo 1 to 3, sexo F only on record 2, and ativo S
// only on record 1. It leaves qrySearch empty behind dsSearchMaster. Each test moves the cursor or
// changes the table state, calls check() or the combo update, and then compares captions, enabled
// flags, colours, classes, visibility and item indexes.
class DataStateTest : public core::CoreSessionTest {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    form_ = make<ui::Form>(nullptr, "frmState");
    table_.SetName("qryPessoas");
    table_.AddFieldDef("codigo", data::FieldType::ftInteger);
    table_.AddFieldDef("sexo", data::FieldType::ftString, 1);
    table_.AddFieldDef("ativo", data::FieldType::ftString, 1);
    table_.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
      table_.Append();
      table_.FieldByName("codigo").SetAsInteger(i);
      table_.FieldByName("sexo").SetAsString(i == 2 ? "F" : "M");
      table_.FieldByName("ativo").SetAsString(i == 1 ? "S" : "N");
      table_.Post();
    }
    // First() puts the cursor back on codigo 1, so every test starts on the first record, with
    // sexo M and ativo S.
    table_.First();
    master_ = make<ui::DataSourceComponent>(form_, "dsMaster");
    master_->SetDataSet(&table_);
    empty_.SetName("qrySearch");
    empty_.AddFieldDef("codigo", data::FieldType::ftInteger);
    // qrySearch is opened with no records, which the empty-true directive in the notice test
    // depends on.
    empty_.CreateDataSet();
    search_ = make<ui::DataSourceComponent>(form_, "dsSearchMaster");
    search_->SetDataSet(&empty_);
  }
  // Creates a control owned by the form and gives it the Hint that holds the directives under
  // test.
  template <class T>
  T* control(const char* name, std::string hint) {
    T* c = make<T>(form_, name);
    c->Hint = std::move(hint);
    return c;
  }
  // Defaults to dsMaster. Passing search_ runs the check for dsSearchMaster instead, and that
  // choice decides which controls react (see the notice test).
  void check(ui::DataSourceComponent* ds = nullptr) {
    ov_DSReactiveCheck(form_, ds ? ds : master_);
  }

  ui::Form* form_ = nullptr;
  data::MemTable table_, empty_;
  ui::DataSourceComponent* master_ = nullptr;
  ui::DataSourceComponent* search_ = nullptr;
};

TEST_F(DataStateTest, CaptionEnabledColourAndClassFollowTheState) {
  auto* caption =
      control<ui::Label>("labData", "[[state-caption:i-Data Cadastro e-Data Edição b-Data]]");
  auto* date = control<ui::Edit>("edData", "[[state-enable:i-true e-false b-true]]");
  auto* panel = control<ui::Panel>(
      "paHead",
      "[[state-color:i-clinfobk e-clskyblue b-clbtnface|state-cls:i-ov-obj-float e-ov-edit]]");
  auto* font = control<ui::Label>("labFont", "[[state-font-color:i-clred e-clwhite b-clblack]]");
  // Each step calls a DataSet member through a member-function pointer and lists what the four
  // controls should show afterwards. Cancel and Post both return to browse, so their rows expect
  // the b- values.
  struct Step {
    void (data::DataSet::*action)();
    std::string caption;
    bool enabled;
    std::string colour;
    base::Color fontColour;
    std::vector<std::string> classes;
  } steps[] = {
      {&data::DataSet::Insert, "Data Cadastro", true, "clInfoBk", 0x0000FF, {"ov-obj-float"}},
      {&data::DataSet::Cancel, "Data", true, "clBtnFace", 0x000000, {}},
      {&data::DataSet::Edit, "Data Edição", false, "clSkyBlue", 0xFFFFFF, {"ov-edit"}},
      {&data::DataSet::Post, "Data", true, "clBtnFace", 0x000000, {}},
  };
  for (const Step& s : steps) {
    (table_.*s.action)();
    check();
    EXPECT_EQ(caption->Caption, s.caption);
    EXPECT_EQ(date->Enabled, s.enabled) << s.caption;
    // The result of colorFromName is dereferenced without a check, so every colour name in the
    // table must resolve.
    EXPECT_EQ(panel->Color, *base::colorFromName(s.colour)) << s.caption;
    EXPECT_EQ(font->Font.Color, s.fontColour) << s.caption;
    // The state-cls directive has no b- entry, and in browse the expected class list is empty.
    EXPECT_EQ(panel->CssClasses, s.classes) << s.caption;
  }
  // A closed data set changes nothing.
  date->Enabled = false;
  // Enabled was forced to false just before, so a value left unchanged can be told apart from the
  // b-true it would otherwise take.
  table_.Close();
  check();
  EXPECT_FALSE(date->Enabled);
  EXPECT_EQ(caption->Caption, "Data");
}

TEST_F(DataStateTest, LastRecordDisablesAndTheOneBeforeEnables) {
  // eof-false wins over b-true on the last record, and bof-false does the same on the first, so at
  // the start next is enabled and prior is not.
  auto* next = control<ui::Button>("btnNext", "[[state-enable:b-true eof-false]]");
  auto* prior = control<ui::Button>("btnPrior", "[[state-enable:b-true bof-false]]");
  check();
  EXPECT_TRUE(next->Enabled);
  EXPECT_FALSE(prior->Enabled);
  table_.Last();
  check();
  EXPECT_FALSE(next->Enabled);
  EXPECT_TRUE(prior->Enabled);
  // One step back from the last record clears eof, so b-true applies to next again.
  table_.Prior();
  check();
  EXPECT_TRUE(next->Enabled);
}

TEST_F(DataStateTest, EmptyNoticeFollowsItsOwnDataSourceOnly) {
  // ds: ties this directive to dsSearchMaster, so a check of dsMaster leaves the notice as it was
  // set.
  auto* notice = control<ui::Label>("labEmpty", "[[state-visible:empty-true ds:dsSearchMaster]]");
  auto* master = control<ui::Label>("labMaster", "[[state-visible:b-false]]");
  notice->Visible = false;
  check();  // dsMaster: the notice is not its control
  EXPECT_FALSE(notice->Visible);
  // The master label has no ds: key, so the dsMaster check applies its b-false.
  EXPECT_FALSE(master->Visible);
  check(search_);
  EXPECT_TRUE(notice->Visible);
  // Once qrySearch holds a posted record it is no longer empty, and the next check hides the
  // notice.
  empty_.Append();
  empty_.FieldByName("codigo").SetAsInteger(1);
  empty_.Post();
  check(search_);
  EXPECT_FALSE(notice->Visible);
  // Without "ds:" only the data source named dsMaster (any case) counts.
  master->Visible = true;
  check(search_);
  EXPECT_TRUE(master->Visible);
}

TEST_F(DataStateTest, HiddenBlockIsDisabledOtherControlsOnlyHidden) {
  // ovBlock3 carries a cols: key and paOther does not. In edit the test expects both to be hidden
  // but only ovBlock3 to be disabled too.
  auto* block = control<ui::Panel>("ovBlock3", "[[cols:12|state-visible:e-false b-true]]");
  auto* panel = control<ui::Panel>("paOther", "[[state-visible:e-false b-true]]");
  table_.Edit();
  check();
  EXPECT_FALSE(block->Visible);
  EXPECT_FALSE(block->Enabled);
  EXPECT_FALSE(panel->Visible);
  EXPECT_TRUE(panel->Enabled);
  // Back in browse the block is shown and enabled again by its b-true.
  table_.Cancel();
  check();
  EXPECT_TRUE(block->Visible);
  EXPECT_TRUE(block->Enabled);
}

TEST_F(DataStateTest, FieldClassesAndIconsFollowTheFieldValue) {
  // field-cls picks a CSS class from the current value of the ativo field: value-S gives
  // btn-success and value-N gives btn-danger.
  auto* cls =
      control<ui::Button>("btnAtivo", "[[field-cls:ativo value-S:btn-success value-N:btn-danger]]");
  auto* ico = control<ui::Label>(
      "labAtivo", "[[field-ico:ativo value-S:fas-check value-N:fas-times ds:dsMaster]]");
  // Starting caption that field-ico must replace with an icon element built from fas-check or
  // fas-times.
  ico->Caption = "<i class=\"fas fa-question\"></i>";
  // Same directive on the integer field codigo: value-1 and value-2 match records 1 and 2.
  auto* num = control<ui::Label>("labCodigo", "[[field-cls:codigo value-1:um value-2:outro]]");
  check();  // ativo S, codigo 1
  EXPECT_EQ(cls->CssClasses, std::vector<std::string>{"btn-success"});
  EXPECT_EQ(ico->Caption, "<i class=\"fas fa-check\"></i>");
  EXPECT_EQ(num->CssClasses, std::vector<std::string>{"um"});
  table_.Next();  // ativo N
  check();
  EXPECT_EQ(cls->CssClasses, std::vector<std::string>{"btn-danger"});
  EXPECT_EQ(ico->Caption, "<i class=\"fas fa-times\"></i>");
  EXPECT_EQ(num->CssClasses, std::vector<std::string>{"outro"});
  table_.Edit();
  // The field is cleared in edit without a Post, so the check reads the unposted null value.
  table_.FieldByName("ativo").Clear();
  check();
  EXPECT_EQ(cls->CssClasses, std::vector<std::string>{"btn-danger"}) << "null takes the second";
}

TEST_F(DataStateTest, ComboValueListMapsItemsToStoredValues) {
  // The cbbx list gives each item's stored value by position: Masculino stores M and Feminino
  // stores F. A space after the comma is accepted.
  auto* combo = control<ui::DBComboBox>("cbSexo", "[[cbbx:{M, F}]]");
  combo->Items = {"Masculino", "Feminino"};
  combo->SetDataSource(&master_->Source());
  combo->DataField = "sexo";
  // The padding before the closing brace makes this list count as unclosed, as the expectation
  // below shows. ItemIndex is preset so that leaving the box alone can be seen.
  auto* open = control<ui::DBComboBox>("cbOpen", "[[cbbx:{M,F" + std::string(200, ' ') + "}]]");
  open->Items = {"Masculino", "Feminino"};
  open->SetDataSource(&master_->Source());
  open->DataField = "sexo";
  open->ItemIndex = 1;
  // Stored values are in reverse order, so codigo 2 maps to the middle item, index 1.
  auto* number = control<ui::DBComboBox>("cbCodigo", "[[cbbx:{3,2,1}]]");
  number->Items = {"três", "dois", "um"};
  number->SetDataSource(&master_->Source());
  number->DataField = "codigo";

  table_.Next();  // sexo F, codigo 2
  // true reads the fields into the boxes: sexo F gives index 1, and codigo 2 gives index 1 in the
  // reversed list.
  toolkit::ov_UpdateDBComboBox(form_, true);
  EXPECT_EQ(combo->ItemIndex, 1);
  EXPECT_EQ(number->ItemIndex, 1);
  EXPECT_EQ(open->ItemIndex, 1) << "an unclosed list leaves the box alone";

  table_.Edit();
  combo->ItemIndex = 0;
  // false writes back from box to field: index 0 stores M. codigo stays 2 because number still
  // points at the item for 2.
  toolkit::ov_UpdateDBComboBox(form_, false);
  EXPECT_EQ(table_.FieldByName("sexo").AsString(), "M");
  EXPECT_EQ(table_.FieldByName("codigo").AsInteger(), 2);
  combo->ItemIndex = 5;  // past the list: the field stays
  toolkit::ov_UpdateDBComboBox(form_, false);
  EXPECT_EQ(table_.FieldByName("sexo").AsString(), "M");
}

// dm_ comes from the fixture. The lookup is case-sensitive, and an empty name finds nothing.
TEST_F(DataStateTest, FindDataModuleComparesNamesExactly) {
  EXPECT_EQ(dm_->ov_FindDataModule("dm_ov"), dm_);
  EXPECT_EQ(dm_->ov_FindDataModule("DM_OV"), nullptr);
  EXPECT_EQ(dm_->ov_FindDataModule(""), nullptr);
}

}  // namespace
