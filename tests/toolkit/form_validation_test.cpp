// Form validation in a real session with the shipped Portuguese texts:
// comparisons in each type with and/or, the named rules and their
// " notblank" escapes, masked lengths, tax numbers by person type, the marks
// on the controls and the alert of a failing pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MessageTable.h"
#include "platform/data/MemTable.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/SweetAlert.h"
#include "tests/core/core_session_fixture.h"
#include "toolkit/FormValidation.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/ValidationTypes.h"

namespace {

using toolkit::ov_FormValidate;

// Runs ov_FormValidate on forms in a session loaded with the shipped pt_BR texts, each form
// holding an ovSweetAlert component. Each test reads the boolean result and its effects: the
// ov-invalid class on a control, an invalidate:true or invalidate:false entry written into its
// hint, and the alert scripts queued in the session. scripts() is called in SetUp and after each
// looped case with its result dropped, so earlier scripts are out of the way before alerts() joins
// what is queued.
class FormValidation : public core::CoreSessionTest {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    // Expected alert texts are the shipped Portuguese messages, so this language must be loaded
    // before any check.
    useShippedTexts("pt_BR");
    form_ = make<ui::Form>(nullptr, "frmValidate");
    make<ui::SweetAlert>(form_, "ovSweetAlert");
    scripts();
  }
  ui::Edit* edit(const char* name, std::string hint, std::string text) {
    auto* e = make<ui::Edit>(form_, name);
    e->Hint = std::move(hint);
    e->Text = std::move(text);
    return e;
  }
  // The alert texts the session would send.
  std::string alerts() {
    std::string all;
    for (const auto& s : scripts()) all += s;
    return all;
  }
  ui::Form* form_ = nullptr;
};

TEST_F(FormValidation, RulesTable) {
  auto* kind = make<ui::ComboBox>(form_, "edTipoPessoa");
  // cbbxdata maps shown text to stored values, Física to F and Jurídica to J. The &edTipoPessoa="F
  // J" rules read that stored value: F selects the CPF check and J the CNPJ check.
  kind->Hint = "[[cbbxdata:Física=F,Jurídica=J]]";
  // Each case holds a hint rule, the typed text and the expected result. A tag such as <int>,
  // <float>, <date> or <str> sets how values compare. A float accepts 100,5 with a comma, and
  // 99.99 fails >99.99. Dates are day/month/year, so 06/02/2022 is after 05/02/2022. The date rule
  // refuses 30/12/1899 and 31/02/2020, and notblank lets an empty value pass a named rule.
  struct Case {
    std::string rule;
    std::string value;
    bool passes;
    // Left empty for rules that never consult edTipoPessoa.
    std::string kindText = "";
  } cases[] = {
      {"valid:>=1 and <=9<int>", "0", false},
      {"valid:>=1 and <=9<int>", "1", true},
      {"valid:>=1 and <=9<int>", "9", true},
      {"valid:>=1 and <=9<int>", "10", false},
      {"valid:<=9 and >=1<int>", "5", true},
      {"valid:=20 or >25<int>", "20", true},
      {"valid:=20 or >25<int>", "26", true},
      {"valid:=20 or >25<int>", "21", false},
      {"valid:>=1 and <=9", "0", true},  // no type: never compared
      {"valid:>99.99 and <=500<float>", "100,5", true},
      {"valid:>99.99 and <=500<float>", "99.99", false},
      {"valid:>05/02/2022<date>", "06/02/2022", true},
      {"valid:>05/02/2022<date>", "04/02/2022", false},
      {"valid:<>abc<str>", "abc", false},
      {"valid:YN", "S", true},
      {"valid:YN", "x", false},
      {"valid:email notblank", "", true},
      {"valid:email notblank", "abc", false},
      {"valid:email", "", false},
      {"valid:email", "ana@example.com", true},
      {"valid:ip", "10.0.0.1", true},
      {"valid:ip", "10.0.0", false},
      {"valid:date", "31/12/2020", true},
      {"valid:date", "30/12/1899", false},
      {"valid:date", "31/02/2020", false},
      {"valid:pass", "Secret12", true},
      {"valid:pass", "secret12", false},
      {"valid:min-4|mask:9-9", "1-2", false},
      {"valid:min-4|mask:9-9", "12-34", true},
      {"valid:max-3", "abcd", false},
      {"valid:cpf", "111.444.777-35", true},
      {"valid:cpf", "111.444.777-36", false},
      {"valid:cpf", "11111111111", true},  // one repeated digit with fitting check digits
      {"valid:cnpj", "11.222.333/0001-81", true},
      {"valid:cnpj", "11.222.333/0001-82", false},
      {"valid:cpfcnpj", "11.222.333/0001-82", true},  // over 11 digits: untested
      {"valid:cpfcnpj &edTipoPessoa=\"F J\"", "111.444.777-35", true, "Física"},
      {"valid:cpfcnpj &edTipoPessoa=\"F J\"", "11.222.333/0001-81", false, "Física"},
      {"valid:cpfcnpj &edTipoPessoa=\"F J\"", "11.222.333/0001-81", true, "Jurídica"},
      {"valid:cpfcnpj &edTipoPessoa=\"F J\"", "111.444.777-35", false, "Jurídica"},
      {"valid:cpfcnpj notblank &edTipoPessoa=\"F J\"", "", true, "Física"},
  };
  // kindText is set before the edit is built, so a rule reading edTipoPessoa sees this case's
  // person type.
  for (const auto& c : cases) {
    kind->Text = c.kindText;
    auto* e = edit("edValue", "[[" + c.rule + "]]", c.value);
    EXPECT_EQ(ov_FormValidate(form_, false), c.passes) << c.rule << " with \"" << c.value << "\"";
    // The ov-invalid class must match the result exactly, on a pass and on a fail.
    EXPECT_EQ(e->HasCls("ov-invalid"), !c.passes) << c.rule << " with \"" << c.value << "\"";
    scripts();
    // Freed so the next case's edValue is the only validated edit on the form.
    e->Free();
  }
}

TEST_F(FormValidation, MessagesMarksAndTheClearingCall) {
  // blank=Nome puts Nome into the message. The other edit holds text and stays unmarked.
  auto* name = edit("edNome", "[[valid:blank=Nome]]", "");
  auto* other = edit("edOutro", "[[valid:blank]]", "x");
  EXPECT_FALSE(ov_FormValidate(form_, false));
  EXPECT_TRUE(name->HasCls("ov-invalid"));
  EXPECT_NE(name->Hint.find("invalidate:true"), std::string::npos);
  // With a label the message shows it in brackets with two spaces on each side. Without a label
  // (below) only the double space remains.
  EXPECT_NE(alerts().find("Campo  [Nome]  não pode estar vazio"), std::string::npos);
  EXPECT_FALSE(other->HasCls("ov-invalid"));

  name->Text = "Ana";
  EXPECT_TRUE(ov_FormValidate(form_, false));
  EXPECT_FALSE(name->HasCls("ov-invalid"));
  EXPECT_NE(name->Hint.find("invalidate:false"), std::string::npos);

  other->Text = "";
  other->Hint = "[[valid:blank]]";
  EXPECT_FALSE(ov_FormValidate(form_, false));
  EXPECT_NE(alerts().find("Campo  não pode estar vazio"), std::string::npos);
  // With true the call passes and removes the ov-invalid class, while the hint still holds
  // invalidate:true from the failing pass before it.
  EXPECT_TRUE(ov_FormValidate(form_, true));
  EXPECT_FALSE(other->HasCls("ov-invalid"));
  EXPECT_NE(other->Hint.find("invalidate:true"), std::string::npos);

  auto* hidden = edit("edHidden", "", "");
  hidden->Visible = false;
  // ifvisible:edHidden skips the rule while edHidden is hidden, so the empty edOutro passes.
  other->Hint = "[[valid:blank|ifvisible:edHidden]]";
  EXPECT_TRUE(ov_FormValidate(form_, false));

  // With mask 9-9, min-4 counts only the typed characters: 1-2 counts as 2, as the alert reports.
  edit("edMin", "[[valid:min-4|mask:9-9]]", "1-2");
  EXPECT_FALSE(ov_FormValidate(form_, false));
  EXPECT_NE(alerts().find("Informar no mínimo 4 caracteres( você informou apenas 2 )"),
            std::string::npos);
}

TEST_F(FormValidation, ComparisonsFollowTheBoundFieldsType) {
  data::MemTable table;
  table.AddFieldDef("IDADE", data::FieldType::ftInteger);
  table.CreateDataSet();
  auto* source = make<ui::DataSourceComponent>(form_, "dsMaster");
  source->SetDataSet(&table);
  auto* age = make<ui::DBEdit>(form_, "edIdade");
  age->SetDataSource(&source->Source());
  age->DataField = "IDADE";
  // The rule has no type tag, yet the integer field IDADE makes the comparison numeric: 10 fails
  // and 9 passes.
  age->Hint = "[[valid:>=1 and <=9]]";
  age->Text = "10";
  EXPECT_FALSE(ov_FormValidate(form_, false));
  const std::string sent = alerts();
  // The rule follows the message as visible text ("<=9" is no tag).
  EXPECT_NE(
      sent.find(R"(Conteúdo informado é inválido.\u003cbr\u003e( \u003e=1 and \u0026lt;=9  ))"),
      std::string::npos)
      << sent;
  age->Text = "9";
  EXPECT_TRUE(ov_FormValidate(form_, false));
}

// The browser writes what is typed into a data-bound edit's field, not its
// Text: on a current record the rules test the field's value.
TEST_F(FormValidation, ABoundEditOnARecordIsTestedByItsField) {
  data::MemTable table;
  table.AddFieldDef("NOME", data::FieldType::ftString, 40);
  table.CreateDataSet();
  auto* source = make<ui::DataSourceComponent>(form_, "dsMaster");
  source->SetDataSet(&table);
  auto* name = make<ui::DBEdit>(form_, "edNome");
  name->SetDataSource(&source->Source());
  name->DataField = "NOME";
  name->Hint = "[[valid:blank=Nome]]";
  // The record is appended but not posted, and the edit's Text is never set. The blank rule still
  // passes because the field holds Ana.
  table.Append();
  table.FieldByName("NOME").SetAsString("Ana");
  EXPECT_TRUE(ov_FormValidate(form_, false));
  EXPECT_EQ(toolkit::ov_ShownText(*name), "Ana");

  table.Post();
  table.Edit();
  table.FieldByName("NOME").SetAsString("");
  // Text says stale while the field is empty. The rule reads the field, so the pass fails and the
  // edit is marked.
  name->Text = "stale";
  EXPECT_FALSE(ov_FormValidate(form_, false));
  EXPECT_TRUE(name->HasCls("ov-invalid"));
}

TEST_F(FormValidation, EachFailingPassOfAControlAlerts) {
  // Both passes on this one control fail on the empty text, and each must queue its own alert.
  edit("edTwo", "[[valid:blank|valid:min-3]]", "");
  EXPECT_FALSE(ov_FormValidate(form_, false));
  const std::string sent = alerts();
  size_t count = 0;
  // Counts every services.alert( in the joined scripts. It requires at least two, so extra alerts
  // from elsewhere do not fail the test.
  for (auto at = sent.find("services.alert("); at != std::string::npos;
       at = sent.find("services.alert(", at + 1))
    ++count;
  EXPECT_GE(count, 2u) << sent;
}

// A session whose texts are empty (an untranslated language, a missing
// file) still refuses what the rules refuse.
TEST_F(FormValidation, FailingRulesFailWithEmptyMessageTexts) {
  // Each listed message member of core::Tmm is set to an empty string through a member pointer.
  for (std::string core::Tmm::*text :
       {&core::Tmm::MSG_VALIDATE_BLANK_FIELD, &core::Tmm::MSG_VALIDATE_PASSWORD,
        &core::Tmm::MSG_VALIDATE_LENGTH_MIN, &core::Tmm::MSG_VALIDATE_LENGTH_MAX,
        &core::Tmm::MSG_VALIDATE_INVALID_VALUE, &core::Tmm::MSG_ERROR})
    m_->*text = "";
  struct Case {
    std::string rule, value;
  } cases[] = {{"valid:blank", ""},
               {"valid:pass", "secret12"},
               {"valid:min-4", "ab"},
               {"valid:max-3", "abcd"}};
  for (const auto& c : cases) {
    auto* e = edit("edValue", "[[" + c.rule + "]]", c.value);
    EXPECT_FALSE(ov_FormValidate(form_, false)) << c.rule;
    EXPECT_TRUE(e->HasCls("ov-invalid")) << c.rule;
    // Abcd1234 satisfies blank, pass and min-4 but is longer than max-3 allows, which is why that
    // case skips the passing check.
    e->Text = "Abcd1234";
    if (c.rule != "valid:max-3") {
      EXPECT_TRUE(ov_FormValidate(form_, false)) << c.rule;
    }
    scripts();
    e->Free();
  }
}

}  // namespace
