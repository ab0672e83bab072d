// The widget pass and the radio, check and switch helpers, in a session made
// as the server makes one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/Text.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PageControl.h"
#include "tests/core/core_session_fixture.h"
#include "tests/toolkit/TextHas.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/RadioOptions.h"
#include "toolkit/WidgetEvents.h"

namespace {

using core::CoreSessionTest;

class WidgetPassTest : public CoreSessionTest {
 protected:
  // Configures a session where a bound yes/no widget writes S or N, and the alert widget uses
  // Atenção as its heading. It then builds a form named frmWidgets over a one-row table,
  // qryPessoas, whose row holds ativo N and tipo J with nivel unset. The row is posted, so the
  // table is browsing until a test calls Edit, and several tests depend on that browse/edit
  // difference.
  void SetUp() override {
    CoreSessionTest::SetUp();
    m_->VALUE_YES = "S";
    m_->VALUE_NO = "N";
    m_->MSG_WARNING = "Atenção";
    form_ = make<ui::Form>(nullptr, "frmWidgets");
    table_.SetName("qryPessoas");
    table_.AddFieldDef("ativo", data::FieldType::ftString, 1);
    table_.AddFieldDef("tipo", data::FieldType::ftString, 1);
    table_.AddFieldDef("nivel", data::FieldType::ftInteger);
    table_.CreateDataSet();
    table_.Append();
    table_.FieldByName("ativo").SetAsString("N");
    table_.FieldByName("tipo").SetAsString("J");
    table_.Post();
    // The data source links bound widgets to qryPessoas; that query name then appears in the
    // parameters a rendered widget posts back.
    make<ui::DataSourceComponent>(form_, "dsMaster")->SetDataSet(&table_);
  }
  // Makes a label owned by the form; the widget markup goes in Hint, and Caption starts empty
  // unless given.
  ui::Label* label(const char* name, const std::string& hint, const std::string& caption = "") {
    auto* l = make<ui::Label>(form_, name);
    l->Hint = hint;
    l->Caption = caption;
    return l;
  }
  // Runs the layout pass over the whole form, or over `only` when given; `update` selects the
  // later-pass mode that the tests run after a first full render. The first zero is the first tab
  // shown by a tab bar, as TabBarTest::bar passes it there.
  void render(bool update, ui::Component* only = nullptr) {
    toolkit::ov_BootStrapRenderExecute(form_, update, 0, 0, false, false, only);
  }

  ui::Form* form_ = nullptr;
  data::MemTable table_;
};

// Three passes, the last an update, must leave each widget converted once. The heading becomes
// <h5>Cadastro</h5> with no nesting, and the alert's Hint is emptied after it is drawn.
TEST_F(WidgetPassTest, HeadingsAndAlertsRenderOnceAcrossPasses) {
  auto* heading = label("lblTitle", "[[bsh5:|cls:left-center]]", "Cadastro");
  auto* alert = label("lblAlert", "[[ bsalert:warning ]]", "Confira os dados");
  auto* plain = label("lblHint", "[[hint:Dica]]", "texto");
  plain->Font.Bold = true;
  for (int pass = 0; pass < 3; ++pass) render(pass == 2);

  EXPECT_EQ(heading->Caption, "<h5>Cadastro</h5>");
  EXPECT_TRUE(heading->TextConversionHTML);
  EXPECT_TRUE(heading->HasCls("align-label-left-center"));

  EXPECT_TRUE(has(alert->Caption, "alert alert-warning alert-dismissible"));
  EXPECT_TRUE(has(alert->Caption, "fa-exclamation-triangle\"></i> Atenção</h5>Confira os dados"));
  EXPECT_EQ(alert->Hint, "");

  EXPECT_EQ(plain->Caption, "texto");
  // A label whose markup holds only a hint keeps its text, but the pass clears its bold font.
  EXPECT_FALSE(plain->Font.Bold);
}

TEST_F(WidgetPassTest, LabelWidgetsDrawTheirMarkup) {
  struct Case {
    const char* hint;
    std::string expected;
  };
  // Each hint is checked for one fragment of its markup. A quote inside texthint comes out as
  // &quot;, and a rows value that is not a number falls back to 3.
  const std::vector<Case> cases = {
      {"[[ovalert:success title:Tudo certo]]", "ov-success-alert-title\">Tudo certo</div>"},
      {"[[ovalert:fa-info-circle title:Nota]]", "<i class=\"fas fa-info-circle\"></i>"},
      {"[[ovalert:fa-info-circle title:Nota]]", "ov-themed-alert"},
      {"[[bsbtn:primary caption:Salvar]]", "class=\"btn btn-primary \">Salvar</button>"},
      {"[[bsemail: icon:at texthint:seu e-mail]]", "fa-at\"></i>"},
      {"[[bspassword:x texthint:a\"b]]",
       "type=\"password\" class=\"form-control\" "
       "placeholder=\"a&quot;b \""},
      {"[[bsmemo:x rows:5]]", "rows=\"5\""},
      {"[[bsmemo:x rows:many]]", "rows=\"3\""},
  };
  // Each case renders only its own label and frees it, so the next case can reuse the name
  // lblWidget.
  for (const auto& c : cases) {
    auto* l = label("lblWidget", c.hint, "texto");
    render(false, l);
    EXPECT_TRUE(has(l->Caption, c.expected)) << c.hint << " gave " << l->Caption;
    l->Free();
  }
}

// The first full render writes the click parameters into the caption (switch name, field, query
// and form), which WidgetEventTest later posts back.
TEST_F(WidgetPassTest, BoundSwitchFollowsFieldAndDataSetState) {
  auto* swt = label("swtAtivo", "[[bsswt:0* field:ativo]]");
  render(false);
  EXPECT_TRUE(has(swt->Caption, "custom-switch-off-danger custom-switch-on-success"));
  EXPECT_TRUE(has(swt->Caption,
                  "'bsswt=0','swt=swtAtivo','field=ativo','query=qryPessoas',"
                  "'form=frmWidgets'"));
  EXPECT_TRUE(has(swt->Caption, "id=\"bsswt_swtAtivo__"));

  // While the table browses, the field's N gives Tag 0 and the box is drawn disabled.
  render(true);  // browsing: greyed out, not checked
  EXPECT_EQ(swt->Tag, 0);
  EXPECT_TRUE(has(swt->Caption, "type=\"checkbox\" disabled=\"\" class"));

  // After Edit with ativo set to S, two update renders in a row must both give Tag 1, checked and
  // not disabled.
  table_.Edit();
  table_.FieldByName("ativo").SetAsString("S");
  render(true);
  render(true);
  EXPECT_EQ(swt->Tag, 1);
  EXPECT_TRUE(has(swt->Caption, "type=\"checkbox\" checked=\"\" class"));
  EXPECT_FALSE(has(swt->Caption, "disabled"));

  // Enabled false keeps the disabled attribute even while editing and checked.
  swt->Enabled = false;  // a disabled label stays greyed out while editing
  render(true);
  EXPECT_TRUE(has(swt->Caption, "checked=\"\" disabled=\"\" class"));
}

// The label's own caption stands beside its box, switch or option, through
// every later render (full or update); a plain caption is shown as text.
TEST_F(WidgetPassTest, ChecksSwitchesAndOptionsKeepTheirCaptions) {
  // The option is named by the radio pattern with an empty Hint, yet it is still drawn with its
  // caption.
  auto* chk = label("chkFacultativo", "[[bschk:0 field:ativo]]", "Facultativo");
  auto* swt = label("swtFederal", "[[bsswt:0*]]", "Federal <b>&</b>");
  auto* option = label("bsrgpTipo01_M_db", "", "Municipal");
  // Full, then update, then full again: the caption must survive every kind of pass, and the
  // switch's HTML characters stay escaped.
  for (bool update : {false, true, false}) {
    render(update);
    EXPECT_TRUE(has(chk->Caption, "\">Facultativo</label></div>")) << chk->Caption;
    EXPECT_TRUE(has(swt->Caption, "\">Federal &lt;b&gt;&amp;&lt;/b&gt;</label></div>"))
        << swt->Caption;
    EXPECT_TRUE(has(option->Caption, "\">Municipal</label></div>")) << option->Caption;
  }
}

// The field named by the markup does not exist. The preset Tag 1 must survive a full and an update
// render, and the box stays checked.
TEST_F(WidgetPassTest, BoundCheckBoxOnAMissingFieldKeepsItsState) {
  auto* chk = label("chkFalta", "[[bschk:1 field:inexistente ds:dsMaster]]");
  chk->Tag = 1;
  render(false);
  render(true);
  EXPECT_EQ(chk->Tag, 1);
  EXPECT_TRUE(has(chk->Caption, "checked=\"\""));
}

// Radio options are named bsrgp plus field, a two-digit sequence, _value and _db. Here the field
// holds J, so the second option is drawn checked; while browsing, both are disabled.
TEST_F(WidgetPassTest, BoundRadioOptionsFollowFieldAndWriteOnlyWhileEditing) {
  auto* fisica = label("bsrgpTipo01_F_db", "");
  auto* juridica = label("bsrgpTipo02_J_db", "");
  render(false);
  EXPECT_TRUE(has(juridica->Caption,
                  "'bsrgp=bsrgpTipo02_J_db','field=Tipo','value=J','radio=2',"
                  "'query=qryPessoas','form=frmWidgets'"));
  render(true);
  EXPECT_TRUE(has(juridica->Caption, "type=\"radio\" checked=\"\" disabled=\"\""));
  EXPECT_TRUE(has(fisica->Caption, "type=\"radio\" disabled=\"\""));

  // Any nonzero Tag marks an option as chosen. While browsing, the update render draws it but
  // leaves tipo as J.
  fisica->Tag = 999;  // browsing: shown checked, the field is not written
  render(true);
  EXPECT_EQ(table_.FieldByName("tipo").AsString(), "J");

  // Once editing, the update render writes F from the chosen option and keeps its Tag as 999. Both
  // options lose disabled and gain an onclick handler.
  table_.Edit();
  render(true);
  EXPECT_EQ(table_.FieldByName("tipo").AsString(), "F");
  EXPECT_EQ(fisica->Tag, 999);
  EXPECT_TRUE(has(fisica->Caption, "type=\"radio\" checked=\"\" onclick"));
  EXPECT_TRUE(has(juridica->Caption, "type=\"radio\" onclick"));
}

// Examples: bsrgpTipo_Pessoa03_F gives field Tipo_Pessoa, sequence 03, value F, and the _db suffix
// is not part of the value. The bare prefix bsrgp gives sequence gp with an empty value and field.
TEST_F(WidgetPassTest, RadioNamesSplitIntoSequenceValueAndField) {
  struct Case {
    const char* name;
    const char* sequence;
    const char* value;
    const char* field;
  };
  const std::vector<Case> cases = {
      {"bsrgpTipo02_E_db", "02", "E", "Tipo"},
      {"bsrgpTipo01_M", "01", "M", "Tipo"},
      {"bsrgpTipo_Pessoa03_F", "03", "F", "Tipo_Pessoa"},
      {"bsrgp", "gp", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolkit::ov_GetParamFromRGP(c.name, core::rptSEQ), c.sequence) << c.name;
    EXPECT_EQ(toolkit::ov_GetParamFromRGP(c.name, core::rptVALUE), c.value) << c.name;
    EXPECT_EQ(toolkit::ov_GetParamFromRGP(c.name, core::rptFIELD), c.field) << c.name;
  }
}

// With no option tagged, the index is 0 and the value is empty. pessoa belongs to group
// TipoPessoa, so its Tag never counts toward group Tipo despite the shared prefix.
TEST_F(WidgetPassTest, GroupsAreReadByTheirExactField) {
  auto* tipo1 = label("bsrgpTipo01_F", "");
  auto* tipo3 = label("bsrgpTipo03_M", "");
  auto* pessoa = label("bsrgpTipoPessoa01_X", "");
  pessoa->Tag = 1;
  EXPECT_EQ(dm_->ov_GetItemIndexFromRgp(tipo1), 0);
  EXPECT_EQ(dm_->ov_GetValueFromRgp(tipo1), "");

  // With its last argument false, ov_RgpCheck does not render, so the value stays empty; the test
  // then sets the Tag by hand.
  dm_->ov_RgpCheck(form_, "BSRGPTIPO03_M", true, false);  // checked only at the next render
  EXPECT_EQ(dm_->ov_GetValueFromRgp(tipo1), "");
  tipo3->Tag = 1;
  // The item index is the option's sequence number (03 gives 3), and the value comes back
  // lowercase: M gives m.
  EXPECT_EQ(dm_->ov_GetItemIndexFromRgp(tipo1), 3);
  EXPECT_EQ(dm_->ov_GetValueFromRgp(tipo1), "m");
  EXPECT_EQ(dm_->ov_GetValueFromRgp(pessoa), "x");
}

TEST_F(WidgetPassTest, HelpersSetStateAndRenderAgain) {
  auto* chk = label("chkAceite", "[[bschk:0]]");
  auto* bound = label("bsrgpNivel01_1_db", "");
  auto* loose = label("bsrgpCor01_A", "");
  loose->Tag = 1;
  // A lowercase name still finds chkAceite, and the true last argument renders again, so the
  // caption shows checked at once.
  dm_->ov_ChkCheck(form_, "chkaceite", true, true);
  EXPECT_EQ(dm_->ov_GetTagFromChk(chk), 1);
  EXPECT_TRUE(has(chk->Caption, "checked=\"\""));
  dm_->ov_ChkEnabled(form_, "chkAceite", false, true);
  EXPECT_TRUE(has(chk->Caption, "disabled=\"\""));
  // An unknown name neither throws nor changes any label.
  dm_->ov_SwtCheck(form_, "semEsseNome", true, true);  // no such label: nothing happens

  // Initializing sets a bound (_db) option's Tag to -1, while an unbound option keeps its Tag of
  // 1.
  dm_->ov_RgpInitialize(form_);
  EXPECT_EQ(bound->Tag, -1);
  EXPECT_EQ(loose->Tag, 1);
}

}  // namespace

namespace {

class WidgetEventTest : public WidgetPassTest {
 protected:
  // Sends an ajax event with the given parameters through the widget router. It returns false only
  // for an event name the router does not know, as bstodo shows.
  bool post(const std::string& event, std::vector<std::pair<std::string, std::string>> params) {
    ui::EventArgs args;
    args.browserEvent = "ajax";
    args.eventName = event;
    args.params = std::move(params);
    return toolkit::ov_RouteWidgetEvent(args);
  }
};

TEST_F(WidgetEventTest, SwitchClickWritesItsOwnFieldOnlyWhileEditing) {
  auto* swt = label("swtAtivo", "[[bsswt:0 field:ativo]]");
  render(false);
  // These match the parameters the first render put in the caption.
  const std::vector<std::pair<std::string, std::string>> click = {{"bsswt", "0"},
                                                                  {"swt", "swtAtivo"},
                                                                  {"field", "ativo"},
                                                                  {"query", "qryPessoas"},
                                                                  {"form", "frmWidgets"}};
  // While browsing, the post is taken (true) but changes neither Tag nor field.
  EXPECT_TRUE(post("bsswt", click));  // browsing: refused
  EXPECT_EQ(swt->Tag, 0);

  table_.Edit();
  EXPECT_TRUE(post("bsswt", click));
  EXPECT_EQ(swt->Tag, 1);
  EXPECT_EQ(table_.FieldByName("ativo").AsString(), "S");
  EXPECT_TRUE(has(swt->Caption, "checked=\"\""));

  // A post naming another field still acts only on the label's own field.
  EXPECT_TRUE(post("bsswt", {{"swt", "swtAtivo"}, {"field", "tipo"}, {"form", "frmWidgets"}}));
  EXPECT_EQ(table_.FieldByName("tipo").AsString(), "J");
  EXPECT_EQ(table_.FieldByName("ativo").AsString(), "N");
  // A bschk event naming a switch label changes nothing.
  EXPECT_TRUE(post("bschk", {{"chk", "swtAtivo"}, {"form", "frmWidgets"}}));  // not a check box
  EXPECT_EQ(table_.FieldByName("ativo").AsString(), "N");
  swt->Enabled = false;
  EXPECT_TRUE(post("bsswt", click));
  EXPECT_EQ(table_.FieldByName("ativo").AsString(), "N");
  EXPECT_FALSE(post("bstodo", click));
}

// While browsing, the post flips Tag 1 to 0 and then reads it again from the record's N. It
// redraws the caption unchecked and leaves the field as it was.
TEST_F(WidgetEventTest, BoundSwitchOutsideEditingIsDrawnAgainFromItsField) {
  auto* swt = label("swtAtivo", "[[bsswt:0 field:ativo]]");
  render(false);
  swt->Tag = 1;  // on, while the record it shows holds N
  EXPECT_TRUE(post("bsswt", {{"swt", "swtAtivo"}, {"form", "frmWidgets"}}));
  EXPECT_EQ(table_.FieldByName("ativo").AsString(), "N");
  EXPECT_EQ(swt->Tag, 0);  // flipped, then read from the record again
  EXPECT_TRUE(has(swt->Caption, "id=\"bsswt_swtAtivo__")) << swt->Caption;
  EXPECT_FALSE(has(swt->Caption, "checked")) << swt->Caption;
}

// The field holds Y in every round, yet the update render reads it as on even when the yes letter
// is S or E. Clicks then write N and then S in all three rounds. Each round ends with Post, so the
// next Edit starts from a browsing table.
TEST_F(WidgetEventTest, ABoundSwitchStoresSOrNAndReadsOlderYesLettersInEveryLanguage) {
  auto* swt = label("swtAtivo", "[[bsswt:0 field:ativo]]");
  render(false);
  const std::vector<std::pair<std::string, std::string>> click = {
      {"swt", "swtAtivo"}, {"field", "ativo"}, {"query", "qryPessoas"}, {"form", "frmWidgets"}};
  // Portuguese, English and Turkish letters.
  for (const auto& [yes, no] : {std::pair{"S", "N"}, std::pair{"Y", "N"}, std::pair{"E", "H"}}) {
    SCOPED_TRACE(yes);
    m_->VALUE_YES = yes;
    m_->VALUE_NO = no;
    table_.Edit();
    table_.FieldByName("ativo").SetAsString("Y");  // as an English session stored it
    render(true);
    EXPECT_EQ(swt->Tag, 1);
    EXPECT_TRUE(post("bsswt", click));
    EXPECT_EQ(table_.FieldByName("ativo").AsString(), "N");
    EXPECT_TRUE(post("bsswt", click));
    EXPECT_EQ(table_.FieldByName("ativo").AsString(), "S");
    table_.Post();
  }
}

// Option value alto cannot go into the integer field nivel. The first scripts() call empties
// earlier scripts, so the second holds only this post's error, which names the field.
TEST_F(WidgetEventTest, AFieldWriteThatFailsShowsTheFieldAndTheReason) {
  auto* option = label("bsrgpNivel01_alto_db", "");
  table_.Edit();
  scripts();
  EXPECT_TRUE(post("bsrgp", {{"bsrgp", "bsrgpNivel01_alto_db"}, {"form", "frmWidgets"}}));
  EXPECT_TRUE(mentions(scripts(), "Field: Nivel "));
  EXPECT_EQ(option->Tag, 1);  // still drawn as chosen
  EXPECT_TRUE(has(option->Caption, "checked=\"\""));
}

// The click's field and value parameters are ignored; only the option name decides. So tipo
// becomes J, ativo stays N, f is cleared, and other, in group TipoPessoa, keeps its Tag.
TEST_F(WidgetEventTest, RadioClickChecksOneOptionOfItsExactGroup) {
  auto* f = label("bsrgpTipo01_F_db", "");
  auto* j = label("bsrgpTipo02_J_db", "");
  auto* other = label("bsrgpTipoPessoa01_X", "");
  other->Tag = 1;
  f->Tag = 1;
  render(false);
  const std::vector<std::pair<std::string, std::string>> click = {
      {"bsrgp", "bsrgpTipo02_J_db"}, {"field", "ativo"}, {"value", "X"}, {"form", "frmWidgets"}};
  table_.Edit();
  table_.FieldByName("tipo").SetAsString("F");
  EXPECT_TRUE(post("bsrgp", click));
  EXPECT_EQ(table_.FieldByName("tipo").AsString(), "J");
  EXPECT_EQ(table_.FieldByName("ativo").AsString(), "N");
  EXPECT_EQ(j->Tag, 1);
  EXPECT_EQ(f->Tag, 0);
  EXPECT_EQ(other->Tag, 1);
  EXPECT_FALSE(has(f->Caption, "checked"));
  EXPECT_TRUE(has(j->Caption, "checked=\"\""));
}

}  // namespace

namespace {

class TabBarTest : public WidgetEventTest {
 protected:
  // Ten sheets, tsSheet0 to tsSheet9, are added to pgSheets; sheet 4 alone has closebtn:false. The
  // bar label draws pgSheets as pills.
  void SetUp() override {
    WidgetEventTest::SetUp();
    form_->Visible = true;
    pages_ = make<ui::PageControl>(form_, "pgSheets");
    pages_->setParent(form_);
    for (int i = 0; i < 10; ++i) {
      auto* sheet = make<ui::TabSheet>(form_, ("tsSheet" + std::to_string(i)).c_str());
      sheet->Caption = "Sheet " + std::to_string(i);
      sheet->setPageControl(pages_);
      if (i == 4) sheet->Hint = "[[closebtn:false]]";
    }
    bar_ = label("lblBar", "[[bspills:light cls:btn-sm pgc:pgSheets]]");
    bar_->setParent(form_);
  }
  // Renders only the bar, starting from tab tabIni, and returns its markup.
  std::string bar(int tabIni) {
    toolkit::ov_BootStrapRenderExecute(form_, false, tabIni, 0, false, false, bar_);
    return bar_->Caption;
  }
  // Builds the parameters a pill click sends: which sheet, and the action (TabN, TabLeft, TabRight
  // or _closeTab).
  std::vector<std::pair<std::string, std::string>> tab(const std::string& sheet,
                                                       const std::string& what) {
    return {{"bspills", sheet}, {"tab", what}, {"form", "frmWidgets"}, {"pgcontrol", "pgSheets"}};
  }
  ui::PageControl* pages_ = nullptr;
  ui::Label* bar_ = nullptr;
};

// Starting at 0, the bar shows sheets 0 to 6 with only a right arrow and hides the page control's
// own tab bar. TabRight from tsSheet6 sets the start to 6, yet the render then shows 3 to 9 (ten
// sheets less seven) with only a left arrow.
TEST_F(TabBarTest, ShowsAWindowOfSevenTabsWithArrows) {
  std::string text = bar(0);
  EXPECT_FALSE(pages_->TabBarVisible);
  EXPECT_TRUE(has(text, "Sheet 6"));
  EXPECT_FALSE(has(text, "Sheet 7"));
  EXPECT_TRUE(has(text, "'tab=TabRight'"));
  EXPECT_FALSE(has(text, "'tab=TabLeft'"));

  EXPECT_TRUE(post("bspills", tab("tsSheet6", "TabRight")));
  EXPECT_EQ(m_->varI_TabIni, 6);
  text = bar(m_->varI_TabIni);
  EXPECT_FALSE(has(text, "Sheet 2<"));
  EXPECT_TRUE(has(text, "Sheet 3<"));
  EXPECT_TRUE(has(text, "Sheet 9<"));
  EXPECT_TRUE(has(text, "'tab=TabLeft'"));
  EXPECT_FALSE(has(text, "'tab=TabRight'"));
}

TEST_F(TabBarTest, ClicksActivateSheetsAndCloseOnlyClosableTabs) {
  EXPECT_TRUE(post("bspills", tab("tsSheet4", "Tab4")));
  EXPECT_EQ(pages_->ActivePageIndex(), 4);
  // Sheet 4 is active but has closebtn:false, so no close link is drawn and the close post below
  // is ignored.
  EXPECT_FALSE(has(bar(0), "'tab=_closeTab'"));  // closebtn:false: no close link
  EXPECT_TRUE(post("bspills", tab("tsSheet4", "_closeTab")));
  EXPECT_EQ(pages_->PageCount(), 10);

  // Closing a sheet that is not active does nothing. A TabN whose index does not match the sheet's
  // own leaves the active page at 4.
  EXPECT_TRUE(post("bspills", tab("tsSheet5", "_closeTab")));  // not the active tab
  EXPECT_EQ(pages_->PageCount(), 10);
  EXPECT_TRUE(post("bspills", tab("tsSheet3", "Tab7")));  // index and sheet disagree
  EXPECT_EQ(pages_->ActivePageIndex(), 4);

  // Once sheet 3, which can be closed, is active, the close link appears and closing it leaves 9
  // pages.
  EXPECT_TRUE(post("bspills", tab("tsSheet3", "Tab3")));
  EXPECT_TRUE(has(bar(0), "'tab=_closeTab'"));
  EXPECT_TRUE(post("bspills", tab("tsSheet3", "_closeTab")));
  EXPECT_EQ(pages_->PageCount(), 9);
}

}  // namespace

namespace {

class FrameWidgetTest : public WidgetPassTest {
 protected:
  // Makes a frame under the form, optionally parented to a control, and renders only that frame.
  ui::HTMLFrame* frame(const char* name, const std::string& hint, ui::Control* parent = nullptr) {
    auto* f = make<ui::HTMLFrame>(form_, name);
    f->Hint = hint;
    if (parent) f->setParent(parent);
    render(false, f);
    return f;
  }
  // Returns the text between the first `from` and the next `to`, or an empty string when `from` is
  // missing; without `to`, it runs to the end.
  static std::string between(const std::string& text, const std::string& from, char to) {
    auto at = text.find(from);
    if (at == std::string::npos) return "";
    at += from.size();
    return text.substr(at, text.find(to, at) - at);
  }
};

TEST_F(FrameWidgetTest, CarouselSlidesKeepTheirAddressesAndIndicatorsTargetTheCarousel) {
  const std::string html =
      frame("ovCarouselViewer_pa",
            "[[bscarousel:files/a.jpg?v=1&s=2|bscarousel:files/b.jpg|center:parent xy]]")
          ->HTML;
  // The carousel's id is read from the first div, so the indicators and controls can be checked
  // against it.
  const std::string id = between(html, "<div id=\"", '"');
  EXPECT_TRUE(base::startsWith(id, "carouselIndicators"));
  // Two entries give exactly two indicators (0 active, 1 not). The & in a slide address is written
  // as &amp;.
  EXPECT_TRUE(has(html, "data-target=\"#" + id + "\" data-slide-to=\"0\" class=\"active\""));
  EXPECT_TRUE(has(html, "data-target=\"#" + id + "\" data-slide-to=\"1\" class=\"\""));
  EXPECT_FALSE(has(html, "data-slide-to=\"2\""));
  EXPECT_TRUE(has(html, "src=\"files/a.jpg?v=1&amp;s=2\" alt=\"slide0\""));
  EXPECT_TRUE(has(html,
                  "<div class=\"carousel-item\">       <img style=\"width:100%;\" "
                  "src=\"files/b.jpg\" alt=\"slide1\">"));
  EXPECT_TRUE(has(html, "href=\"#" + id + "\" role=\"button\" data-slide=\"next\""));

  // A last entry without a bar after it still counts, and the loop ends.
  const std::string two = frame("frTwo", "[[bscarousel:a.jpg|bscarousel:b.jpg]]")->HTML;
  EXPECT_TRUE(has(two, "alt=\"slide1\""));
  EXPECT_FALSE(has(two, "alt=\"slide2\""));
}

TEST_F(FrameWidgetTest, PicturesAndVideosTakeTheirSizesFromTheParent) {
  auto* panel = make<ui::ContainerPanel>(form_, "paMedia");
  // The image frame sits in a 300 by 200 panel and takes that size. The img-cls value is added to
  // the image's classes.
  panel->SetBounds(0, 0, 300, 200);
  auto* image = frame("ovImgViewer_paMedia",
                      "[[bsimg:files/p.jpg|center:parent xy|img-cls:ov-zoomer]]", panel);
  EXPECT_EQ(image->Width, 300);
  EXPECT_EQ(image->Height, 200);
  EXPECT_TRUE(has(image->HTML,
                  "class=\"img-responsive ov-zoomer\" src=\"files/p.jpg\" "
                  "alt=\"bsimg-ovImgViewer_paMedia\">"));

  auto* file = frame("frFile",
                     "[[bsvideo:files/videos/clouds.webm controls loop autoplay|center:parent x]]");
  // The attributes come out as controls autoplay loop, whatever their order in the hint, and webm
  // gives type video/webm.
  EXPECT_TRUE(has(file->HTML, "<video width=\"100%\" height=\"100%\" controls autoplay loop>"));
  EXPECT_TRUE(has(file->HTML, "<source src=\"files/videos/clouds.webm\" type=\"video/webm\">"));
  EXPECT_TRUE(base::trim(file->HTML).ends_with("</video> </div>"));

  auto* player = frame("ovVideoViewer_paMedia",
                       "[[bsvideo:https://www.youtube.com/embed/abc?start=1&end=9 width-560 "
                       "height-340|center:parent x]]",
                       panel);
  // The hint asks for 560 by 340, but the iframe, the frame and the parent panel all end up with
  // height 339. The & in the address becomes &amp;.
  EXPECT_TRUE(has(player->HTML,
                  "<iframe width=\"560\" height=\"339\" "
                  "src=\"https://www.youtube.com/embed/abc?start=1&amp;end=9\""));
  EXPECT_EQ(panel->Height, 339);
  EXPECT_EQ(player->Width, 560);
  EXPECT_EQ(player->Height, 339);
}

TEST_F(FrameWidgetTest, OtherFramesKeepTheirContent) {
  // Frames with no hint, a plain hint or only a centering hint keep the HTML set on them. The name
  // frChart is reused after each Free.
  for (const char* hint : {"", "[[hint:Dica]]", "[[center:parent xy]]"}) {
    auto* f = make<ui::HTMLFrame>(form_, "frChart");
    f->Hint = hint;
    f->HTML = "<canvas></canvas>";
    render(false, f);
    EXPECT_EQ(f->HTML, "<canvas></canvas>") << hint;
    f->Free();
  }
}

TEST_F(FrameWidgetTest, CardPanelsRoundOrDrawTheirHeaderAndFooter) {
  // Card panels: bscard__ rounds the panel, while header and footer panels have their markup sent
  // to the browser by update scripts. A panel with only a cls entry keeps its default border.
  auto* round = make<ui::Panel>(form_, "paRound");
  round->Hint = "[[bscard__]]";
  round->Caption = "Dados";
  auto* header = make<ui::ContainerPanel>(form_, "paHeader");
  header->Hint = "[[bscardheader_primary__Dados <do> cliente]]";
  auto* footer = make<ui::SimplePanel>(form_, "paFooter");
  footer->Hint = "[[bscardfooter_]]";
  auto* plain = make<ui::Panel>(form_, "paPlain");
  plain->Hint = "[[cls:card-light]]";
  // This call empties earlier scripts, so `sent` holds only those of this render.
  scripts();
  render(false);
  const Strings sent = scripts();

  EXPECT_TRUE(round->HasCls("clsRoundPanelForm"));
  for (ui::Panel* p : {static_cast<ui::Panel*>(round), static_cast<ui::Panel*>(header),
                       static_cast<ui::Panel*>(footer)}) {
    // Each card panel loses its border and caption; for the header and footer, that markup reaches
    // the browser as scripts instead.
    EXPECT_EQ(p->BorderStyle, "ubsNone") << p->Name;
    EXPECT_EQ(p->Caption, "") << p->Name;
  }
  EXPECT_EQ(plain->BorderStyle, "ubsDefault");
  EXPECT_TRUE(mentions(sent, header->JSName() + ".update("));
  EXPECT_TRUE(mentions(sent, "card card-primary"));
  EXPECT_TRUE(mentions(sent, "card-title\\\"\\u003eDados \\u0026lt;do\\u0026gt; cliente"));
  EXPECT_TRUE(
      mentions(sent, footer->JSName() + ".update(\"     \\u003cdiv class=\\\"card-footer\\\""));
}

}  // namespace
