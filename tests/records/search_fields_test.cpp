// The search-field lists of a record screen and the report list of a report
// menu as ov_FillSearchFieldsCRUD fills them; the expressions stay in
// server-side lists and are read back by a checked index; the digits-only
// key handler.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ServiceDataModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormDefinition.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "records/frame/SearchFieldList.h"
#include "tests/core/core_session_fixture.h"

namespace {

using records::ov_SearchFieldExpression;
using records::TOVSearchFieldList;
using Strings = std::vector<std::string>;

// Each test starts from a form holding three shown combo boxes, each paired with a
// TOVSearchFieldList whose name adds "_Fields", plus the operator list; the fill calls find all of
// them on frame_ by these names.
class SearchFields : public core::CoreSessionTest {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    frame_ = make<ui::Form>(nullptr, "frmCadTest");
    field1_ = make<ui::ComboBox>(frame_, "cbxSearchCRUDField1");
    field2_ = make<ui::ComboBox>(frame_, "cbxSearchCRUDField2");
    date_ = make<ui::ComboBox>(frame_, "cbxSearchCRUDFieldDate");
    field1Fields_ = make<TOVSearchFieldList>(frame_, "cbxSearchCRUDField1_Fields");
    field2Fields_ = make<TOVSearchFieldList>(frame_, "cbxSearchCRUDField2_Fields");
    dateFields_ = make<TOVSearchFieldList>(frame_, "cbxSearchCRUDFieldDate_Fields");
    operators_ = make<ui::ComboBox>(frame_, "cbxSearchCRUDOpt1");
    // Index 6 of these eight entries is "Contém", the operator the tests expect a fill of a column
    // list to select.
    operators_->Items = {"=", "<>", ">", ">=", "<", "<=", "Contém", "Inicia com"};
  }
  // The tests use an empty field and caption as the reset call; every other call adds one caption
  // and its expression.
  void fill(const std::string& name, const std::string& field, const std::string& caption) {
    dm_->ov_FillSearchFieldsCRUD(frame_, name, field, caption);
  }

  ui::Form* frame_ = nullptr;
  ui::ComboBox *field1_ = nullptr, *field2_ = nullptr, *date_ = nullptr, *operators_ = nullptr;
  TOVSearchFieldList *field1Fields_ = nullptr, *field2Fields_ = nullptr, *dateFields_ = nullptr;
};

TEST_F(SearchFields, ScreenCallsFillBothFilters) {
  fill("cbxSearchCRUDField1", "", "");
  fill("cbxSearchCRUDField1", "tab.codigo", "CÓDIGO");
  // A second reset starts the list again, so the repeated pair still gives index 1 rather than
  // growing the list.
  EXPECT_EQ(field1_->ItemIndex, 1);  // the reset's empty entry, then "CÓDIGO"
  fill("cbxSearchCRUDField1", "", "");
  fill("cbxSearchCRUDField1", "tab.codigo", "CÓDIGO");
  EXPECT_EQ(field1_->ItemIndex, 1);

  // Without a reset, as the screens call it.
  field1_->Items.clear();
  field2_->Items.clear();
  field1Fields_->Items.clear();
  field2Fields_->Items.clear();
  fill("CBXSEARCHCRUDFIELD1", "tab.codigo", "CÓDIGO");  // names ignore case
  // On an empty list the first caption lands at index 0 and becomes the shown text.
  EXPECT_EQ(field1_->ItemIndex, 0);
  EXPECT_EQ(field1_->Text, "CÓDIGO");
  // Later fills append; the selection moves to the second entry and stays there after the third,
  // so "NOME" at index 1 is expected below.
  fill("cbxSearchCRUDField1", "tab.nome", "NOME");
  fill("cbxSearchCRUDField1", "tab.Email as Login", "LOGIN");
  // A fill naming Field1 also fills Field2 with the same captions and selection.
  for (ui::ComboBox* shown : {field1_, field2_}) {
    EXPECT_EQ(shown->Items, (Strings{"CÓDIGO", "NOME", "LOGIN"}));
    EXPECT_EQ(shown->ItemIndex, 1);
    EXPECT_EQ(shown->Text, "NOME");
  }
  // The hidden twins hold the expressions, alias included, at the same positions as the captions,
  // which is what lets a caption's index pick its expression.
  for (TOVSearchFieldList* hidden : {field1Fields_, field2Fields_}) {
    EXPECT_EQ(hidden->Items, (Strings{"tab.codigo", "tab.nome", "tab.Email as Login"}));
    EXPECT_EQ(hidden->ItemIndex, 1);
  }
  EXPECT_EQ(operators_->ItemIndex, 6);
  EXPECT_EQ(operators_->Text, "Contém");
  // Fills of the column lists leave the date list untouched.
  EXPECT_TRUE(date_->Items.empty());

  // The expression behind a chosen caption: the index is checked.
  EXPECT_EQ(ov_SearchFieldExpression(frame_, "cbxSearchCRUDField1"), "tab.nome");
  // Each shown combo has its own index, and the expression follows that combo's index, not
  // Field1's.
  field2_->ItemIndex = 2;
  EXPECT_EQ(ov_SearchFieldExpression(frame_, "cbxSearchCRUDField2"), "tab.Email as Login");
  // -1 (nothing chosen), 3 (one past the last of three) and 99 all give nullopt instead of reading
  // outside the hidden list.
  for (int bad : {-1, 3, 99}) {
    field1_->ItemIndex = bad;
    EXPECT_EQ(ov_SearchFieldExpression(frame_, "cbxSearchCRUDField1"), std::nullopt) << bad;
  }
  // A name with no control on the form also gives nullopt.
  EXPECT_EQ(ov_SearchFieldExpression(frame_, "cbxSearchCRUDFieldNone"), std::nullopt);

  // A screen with one filter column list empties the second.
  fill("cbxSearchCRUDField2", "", "");
  // The reset of Field2 leaves it holding one empty entry while Field1 keeps its three captions.
  EXPECT_EQ(field2_->Items, (Strings{""}));
  EXPECT_EQ(field1_->Items.size(), 3u);
}

TEST_F(SearchFields, SingleColumnAndDateList) {
  fill("cbxSearchCRUDField1", "tab.nome", "NOME");
  EXPECT_EQ(field1_->ItemIndex, 0);
  EXPECT_EQ(field1_->Text, "NOME");

  // The operator is moved off 6 and the date index cleared first, so the checks below show what
  // the date fills change.
  operators_->ItemIndex = 0;
  date_->ItemIndex = -1;
  fill("cbxSearchCRUDFieldDate", "tab.data", "DATA");
  fill("cbxSearchCRUDFieldDate", "tab.vencimento", "VENCIMENTO");
  EXPECT_EQ(date_->Items, (Strings{"DATA", "VENCIMENTO"}));
  EXPECT_EQ(dateFields_->Items, (Strings{"tab.data", "tab.vencimento"}));
  EXPECT_EQ(date_->ItemIndex, -1);  // the search picks from it
  EXPECT_EQ(field1_->Items, (Strings{"NOME"}));
  EXPECT_EQ(field1Fields_->Items, (Strings{"tab.nome"}));
  EXPECT_EQ(operators_->ItemIndex, 6);
}

// The twin here is a plain ComboBox, not a TOVSearchFieldList: the caption still goes to the shown
// list, but nothing is written to the twin and no expression can be read back.
TEST_F(SearchFields, ExpressionsNeverGoToABrowserControl) {
  // A definition that made the twin list a combo box would publish the SQL.
  auto* form = make<ui::Form>(nullptr, "frmCadOld");
  auto* shown = make<ui::ComboBox>(form, "cbxSearchCRUDField1");
  auto* twin = make<ui::ComboBox>(form, "cbxSearchCRUDField1_Fields");
  dm_->ov_FillSearchFieldsCRUD(form, "cbxSearchCRUDField1", "tab.nome", "NOME");
  EXPECT_EQ(shown->Items, (Strings{"NOME"}));
  EXPECT_TRUE(twin->Items.empty());
  EXPECT_EQ(ov_SearchFieldExpression(form, "cbxSearchCRUDField1"), std::nullopt);
  // Cast through Component, a TOVSearchFieldList is not a ui::Control.
  EXPECT_EQ(dynamic_cast<ui::Control*>(static_cast<ui::Component*>(field1Fields_)), nullptr);
}

TEST_F(SearchFields, DefinitionsDeclareTheServerSideLists) {
  // Registered before the definition is applied, so that the loader can build the
  // TOVSearchFieldList object that the definition names.
  records::registerSearchFieldList();
  auto* form = make<ui::Form>(nullptr, "frmCadDefined");
  const ui::DefinitionObject definition = ui::parseFormDefinition(
      "object frmCadDefined: TUniForm\n"
      "  object cbxSearchCRUDField1: TUniComboBox\n"
      "    Items.Strings = (\n      'CÓDIGO')\n"
      "    ItemIndex = 0\n"
      "  end\n"
      "  object cbxSearchCRUDField1_Fields: TOVSearchFieldList\n"
      "    Items.Strings = (\n      'tab.codigo')\n"
      "  end\n"
      "end\n",
      "frmCadDefined.form");
  ui::applyDefinition(definition, *form, *form, form->classInfo(), "frmCadDefined.form");
  EXPECT_NE(dynamic_cast<TOVSearchFieldList*>(form->FindComponent("cbxSearchCRUDField1_Fields")),
            nullptr);
  // The expression comes from the twin loaded out of the definition, at the shown combo's
  // ItemIndex 0.
  EXPECT_EQ(ov_SearchFieldExpression(form, "cbxSearchCRUDField1"), "tab.codigo");
}

TEST_F(SearchFields, ReportList) {
  auto* menu = make<ui::Form>(nullptr, "frmReportMenuTest");
  auto* reports = make<ui::ListBox>(menu, "lbxReportOptions");
  auto* forms = make<ui::ComboBox>(menu, "cbxModelReport_form");
  // On the report menu the field argument goes to the list box and the caption argument, a report
  // form name, to cbxModelReport_form; the reset puts an empty entry at the front of both.
  dm_->ov_FillSearchFieldsCRUD(menu, "lbxReportOptions", "", "");
  dm_->ov_FillSearchFieldsCRUD(menu, "lbxReportOptions", "Clientes - Simples", "frRelClientes1");
  dm_->ov_FillSearchFieldsCRUD(menu, "lbxReportOptions", "Clientes - Completa", "frRelClientes2");
  EXPECT_EQ(reports->Items, (Strings{"", "Clientes - Simples", "Clientes - Completa"}));
  EXPECT_EQ(forms->Items, (Strings{"", "frRelClientes1", "frRelClientes2"}));
}

TEST(OnlyNumbersKey, LetsDigitsAndEditingKeysThrough) {
  // Without node the handler's JavaScript can't be run, so the test is skipped, not failed.
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is missing";
  const std::string handler = core::tdm_ov::ov_ExtEvtKeyDownOnlyNumbers();
  // The script builds a function from the handler's text and calls it for every keyCode from 0 to
  // 255 with an event whose preventDefault records the stop, then prints the codes that were let
  // through.
  const std::string script =
      "const f = new Function('return (' + process.argv[1] + ')')();"
      "const out = [];"
      "for (let k = 0; k < 256; k++) { let stopped = false;"
      " f.call(null, null, { keyCode: k, preventDefault() { stopped = true; } });"
      " if (!stopped) out.push(k); }"
      "console.log(out.join(','));";
  // The handler text is passed in single quotes as the first argument after the script, which is
  // where process.argv[1] finds it.
  const std::string command = "node -e \"" + script + "\" '" + handler + "'";
  // The pclose deleter closes the pipe on every way out of the test.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  char buffer[2048] = {};
  // The buffer leaves its last byte as a terminator, and n bounds the string built from it.
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe.get());
  // Expected: backspace, tab, enter, end, home, left, right, insert, delete, the digits 48-57 and
  // the keypad digits 96-105; up (38) and down (40) are stopped.
  EXPECT_EQ(std::string(buffer, n),
            "8,9,13,35,36,37,39,45,46,48,49,50,51,52,53,54,55,56,57,96,97,98,99,100,101,102,103,"
            "104,105\n");
}

}  // namespace
