// The interface helpers of the service data module: positions in a code
// table, script names and page positions, and the scripts they send for
// focus, links, the console, resizes and the postal-code look-up (with the
// main screen's HTML frame as the target of the answers); enabling a control
// by name, the existence of a form and making folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "core/InterfaceHelpers.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "tests/core/core_session_fixture.h"
#include "toolkit/MainScreen.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// ---- pure routines ----

TEST(IndexFromArray, FirstEntryThatBeginsWithTheText) {
  struct Case {
    const char* text;
    int position;
  };
  // Positions count from 1, and 0 means no match. Matching is case sensitive ("EN" gives 0), and
  // an empty text gives 0 even though every entry begins with it.
  const Case cases[] =
      {
          {"en", 3},      {"EN", 0}, {"", 0},       {"ar", 15}, {"pt", 1},
          {"pt_PT", 2},   {"a", 15}, {"pt-BR", 0},  {"zn", 11}, {"in_ID", 12},
          {"hi_IN_x", 0}, {"p", 1},  {"pt_BR ", 0},  // a trailing blank is part of the text
      };
  for (const Case& c : cases)
    EXPECT_EQ(tdm_ov::ov_GetIndexFromArray(c.text, ARRAY_LANGUAGES), c.position) << c.text;

  // "mar" stops at "março", the third entry, giving 3 before it reaches the exact "mar" fifth.
  // "mai" first matches "maio", giving 4. An empty list gives 0.
  const std::vector<std::string> months = {"janeiro", "fevereiro", "março", "maio", "mar"};
  EXPECT_EQ(tdm_ov::ov_GetIndexFromArray("mar", months), 3);
  EXPECT_EQ(tdm_ov::ov_GetIndexFromArray("março", months), 3);
  EXPECT_EQ(tdm_ov::ov_GetIndexFromArray("ma", months), 3);
  EXPECT_EQ(tdm_ov::ov_GetIndexFromArray("mai", months), 4);
  EXPECT_EQ(tdm_ov::ov_GetIndexFromArray("x", std::vector<std::string>{}), 0);
}

TEST(IntToString, Decimal) {
  EXPECT_EQ(tdm_ov::ov_IntToString(0), "0");
  EXPECT_EQ(tdm_ov::ov_IntToString(-12), "-12");
  // The value is beyond 32 bits and is printed whole.
  EXPECT_EQ(tdm_ov::ov_IntToString(1234567890123), "1234567890123");
}

TEST(InterfaceScripts, FocusLinksAndConsoleWithTheirTextsEncoded) {
  struct Case {
    std::string script;
    std::string expected;
  };
  const Case cases[] = {
      {setFocusScript("O1A"), R"(ov.askFocus("O1A"))"},
      {openLinkScript("https://example.com/a?b=1", "_blank", false),
       R"(window.open("https://example.com/a?b=1", "_blank");)"},
      {openLinkScript("https://example.com/a?b=1", "_blank", true),
       R"(setTimeout(() => { window.open("https://example.com/a?b=1", "_blank");}))"},
      // A quote in a link cannot end the text early.
      {openLinkScript("x'); alert(1); ('", "_self", false),
       R"(window.open("x'); alert(1); ('", "_self");)"},
      {openLinkScript("a\"b", "_blank", false), R"(window.open("a\"b", "_blank");)"},
      {consoleLogScript("ok"), R"(console.log("ok"))"},
      {consoleLogScript("say \"hi\"</script>"), R"(console.log("say \"hi\"\u003c/script\u003e"))"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.script, c.expected);
}

TEST(InterfaceScripts, ScriptIdentifiers) {
  for (const char* good : {"frmCadClientes", "_x", "$a1", "MainForm"})
    EXPECT_TRUE(isScriptIdentifier(good)) << good;
  // Rejected names include a leading digit, blanks, dots, punctuation and non-ASCII letters such
  // as "ção", as well as the empty name.
  for (const char* bad : {"", "1frm", "frm Cad", "a.b", "x;alert(1)", "ção"})
    EXPECT_FALSE(isScriptIdentifier(bad)) << bad;
}

// Braces and brackets pair up, outside string literals.
bool balanced(const std::string& script) {
  // open holds the brackets not yet closed. quote is the delimiter of the literal being read, or 0
  // outside one.
  std::string open;
  char quote = 0;
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (quote) {
      // A backslash skips the next character, so an escaped quote does not end the literal.
      if (c == '\\')
        ++i;
      else if (c == quote)
        quote = 0;
      continue;
    }
    if (c == '"' || c == '\'')
      quote = c;
    else if (c == '{' || c == '(' || c == '[')
      open.push_back(c);
    else if (c == '}' || c == ')' || c == ']') {
      const char want = c == '}' ? '{' : c == ')' ? '(' : '[';
      if (open.empty() || open.back() != want) return false;
      open.pop_back();
    }
  }
  // Input that ends inside a literal also counts as unbalanced.
  return open.empty() && !quote;
}

// Frame only listens for resizes and reads the view size. CentredForm moves the form to ((view
// width − form width) / 2, (view height − form height) / 2). It then reports the form, width and
// height through "_OnResize" to the object named by the third argument. Form only reads the size,
// and only CentredForm uses that third argument.
TEST(InterfaceScripts, ResizeScripts) {
  const std::string frame = resizeScript(ResizeKind::Frame, "frmPanel", "O2B");
  EXPECT_EQ(frame,
            "window.addEventListener( \"resize\", resizeFrame, true);function resizeFrame() {  "
            "if (typeof frmPanel !== 'undefined') {      var getSize = "
            "Ext.getBody().getViewSize();      winWidth = getSize.width;      winHeight = "
            "getSize.height; }}");
  const std::string centred = resizeScript(ResizeKind::CentredForm, "frmCad", "O2B");
  EXPECT_EQ(centred,
            "window.onresize = function(){ if (typeof frmCad !== 'undefined') {    var getSize = "
            "Ext.getBody().getViewSize(),    winWidth = getSize.width,    winHeight = "
            "getSize.height,    left = (winWidth - frmCad.window.width) / 2,    top = (winHeight "
            "- frmCad.window.height) / 2;    frmCad.window.setPosition(left, top);}   "
            "ajaxRequest( O2B , \"_OnResize\",      [\"form=\" + \"frmCad\",      \"width=\" + "
            "winWidth ,      \"height=\" + winHeight ]);}");
  const std::string plain = resizeScript(ResizeKind::Form, "frmCad", "O2B");
  EXPECT_EQ(plain,
            "window.onresize = function(){ if (typeof frmCad !== 'undefined') {    var getSize = "
            "Ext.getBody().getViewSize(),    winWidth = getSize.width,    winHeight = "
            "getSize.height;}}");
  for (const std::string* script : {&frame, &centred, &plain}) EXPECT_TRUE(balanced(*script));
}

TEST(InterfaceScripts, PostalCodeLookUp) {
  const std::string script = postalCodeScript("https://viacep.com.br", "01001000", "O2B",
                                              "frmCadClientes", "sqlClientes", "_cob");
  // The address is built as <service>/ws/<digits>/json/ and asked for as JSONP with a 15000 ms
  // timeout. A reply without "erro" sends the address fields plus the form, query and kind names
  // to "_DadosCep". A reply with "erro" calls "_DadosCepErro" with no values. A failed request
  // calls it with "unreachable=1".
  EXPECT_EQ(script,
            R"($.ajax({url: "https://viacep.com.br/ws/01001000/json/?callback=?", dataType: )"
            R"("jsonp", timeout: 15000}).done(function(dados) {)"
            R"( if (!("erro" in dados)) { ajaxRequest(O2B, "_DadosCep", ["rua=" + )"
            R"(dados.logradouro, "bairro=" + dados.bairro, "cidade=" + dados.localidade, )"
            R"("uf=" + dados.uf, "ibge=" + dados.ibge, "gia=" + dados.gia, "form=" + )"
            R"("frmCadClientes", "qry=" + "sqlClientes", "tipocep=" + "_cob"]); } else { )"
            R"(ajaxRequest(O2B, "_DadosCepErro", []); }}).fail(function() { )"
            R"(ajaxRequest(O2B, "_DadosCepErro", ["unreachable=1"]); });)");
  EXPECT_TRUE(balanced(script));
  // Names cannot break out of their texts.
  const std::string odd =
      postalCodeScript("https://viacep.com.br", "1", "O2B", "a\"]);alert(1)//", "q", "t");
  // The hostile form name stays inside its escaped literal, so its quote and brackets neither end
  // the text nor unbalance the script.
  EXPECT_NE(odd.find(R"("form=" + "a\"]);alert(1)//")"), std::string::npos);
  EXPECT_TRUE(balanced(odd));
}

TEST(InterfaceScripts, PostalCodeServiceSetting) {
  struct Case {
    const char* setting;
    const char* address;
  };
  const Case cases[] = {
      {"https://viacep.com.br/", "https://viacep.com.br"},
      {"  http://cep.test// ", "http://cep.test"},
      {"HTTPS://Cep.Example:8443/api", "HTTPS://Cep.Example:8443/api"},
      {"", "https://viacep.com.br"},
      {"ftp://cep.test", "https://viacep.com.br"},
      {"javascript:alert(1)", "https://viacep.com.br"},
      {"https://", "https://viacep.com.br"},
      {"https://a\"b", "https://viacep.com.br"},
      {"https://a b", "https://viacep.com.br"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(postalCodeServiceAddress(c.setting), c.address) << c.setting;
}

// Positions add Left and Top up the parent chain, the form's own included: the edit is at 1+5+10 =
// 16 and 2+6+20 = 28. Null gives 0, 0. The script id is the script name plus "_id". A data module,
// which has no script name, and null both give "".
TEST(InterfaceHelpers, ScriptNamesAndPagePositions) {
  ui::Form form(nullptr);
  form.Left = 10;
  form.Top = 20;
  auto* panel = ui::make<ui::Panel>(&form);
  panel->setParent(&form);
  panel->Left = 5;
  panel->Top = 6;
  auto* edit = ui::make<ui::Edit>(&form);
  edit->setParent(panel);
  edit->Left = 1;
  edit->Top = 2;
  ui::DataModule module(nullptr);

  struct Case {
    const ui::Control* control;
    int left, top;
  };
  const Case cases[] = {{edit, 16, 28}, {panel, 15, 26}, {&form, 10, 20}, {nullptr, 0, 0}};
  for (const Case& c : cases) {
    const tdm_ov::TObjPosition p = tdm_ov::ov_GetObjParent(&form, c.control);
    EXPECT_EQ(p.Left, c.left);
    EXPECT_EQ(p.Top, c.top);
  }

  EXPECT_EQ(tdm_ov::ov_GetJSName(edit), edit->JSName());
  EXPECT_EQ(tdm_ov::ov_GetJSID(edit), edit->JSName() + "_id");
  EXPECT_EQ(tdm_ov::ov_GetJSName(&form), form.JSName());
  EXPECT_EQ(tdm_ov::ov_GetJSID(&form), form.JSName() + "_id");
  EXPECT_EQ(tdm_ov::ov_GetJSName(&module), "");
  EXPECT_EQ(tdm_ov::ov_GetJSID(&module), "");
  EXPECT_EQ(tdm_ov::ov_GetJSID(nullptr), "");
}

// ---- helpers that act in a session ----

using HelperSession = CoreSessionTest;

TEST_F(HelperSession, FocusLinkAndConsoleGoToTheBrowser) {
  auto* form = make<ui::Form>(nullptr, "frmCad");
  auto* edit = make<ui::Edit>(form, "edNome");
  edit->setParent(form);
  scripts();  // what making them sent

  // The scripts are queued in call order. Without varB_iOS the link opens directly.
  dm_->ov_SetFocus(edit);
  dm_->ov_OpenLink("https://example.com/?q=it's", "_blank");  // a session without iOS
  dm_->ov_ConsoleLog("line \"1\"");
  EXPECT_EQ(scripts(), (Strings{
                           "ov.askFocus(\"" + edit->JSName() + "\")",
                           R"(window.open("https://example.com/?q=it's", "_blank");)",
                           R"(console.log("line \"1\""))",
                       }));

  // On an iPhone the window opens from a zero-delay timeout.
  m_->varB_iOS = true;
  dm_->ov_OpenLink("https://example.com/", "_self");
  EXPECT_EQ(scripts(),
            (Strings{R"(setTimeout(() => { window.open("https://example.com/", "_self");}))"}));
}

// Neither the data module, which has no script name, nor a null component may produce an askFocus.
// Each must send the failure message instead.
TEST_F(HelperSession, FocusOnAComponentWithoutScriptNameShowsTheErrorAndSendsNoFocus) {
  scripts();
  for (ui::Component* odd :
       {static_cast<ui::Component*>(dm_), static_cast<ui::Component*>(nullptr)}) {
    dm_->ov_SetFocus(odd);
    const Strings sent = scripts();
    EXPECT_FALSE(mentions(sent, "askFocus"));
    EXPECT_TRUE(mentions(sent, "ov_SetFocus failed.")) << ::testing::PrintToString(sent);
  }
}

// The control is looked up in the container by the given control's name, with case ignored. The
// given control itself need not be in the container. Enabling clears the "disabled" class and
// sends a guarded removeCls script. Disabling sets Enabled false, keeps the class and sends
// nothing. A name that is not found changes nothing.
TEST_F(HelperSession, ObjectEnabledByNameInTheContainer) {
  auto* form = make<ui::Form>(nullptr, "frmCad");
  auto* save = make<ui::Button>(form, "btnSave");
  save->setParent(form);
  save->Enabled = false;
  save->AddCls("disabled");
  auto* other = make<ui::Form>(nullptr, "frmOther");
  auto* sameName = make<ui::Button>(other, "BTNSAVE");  // found by its name, case ignored
  auto* stranger = make<ui::Button>(other, "btnStranger");
  scripts();

  dm_->ov_ObjectEnabled(form, stranger, true);  // not in the container: nothing
  EXPECT_FALSE(save->Enabled);
  EXPECT_TRUE(save->HasCls("disabled"));
  EXPECT_TRUE(scripts().empty());

  dm_->ov_ObjectEnabled(form, sameName, true);
  EXPECT_TRUE(save->Enabled);
  EXPECT_FALSE(save->HasCls("disabled"));
  EXPECT_TRUE(sameName->Enabled);  // the other form's control is left alone
  EXPECT_EQ(scripts(), (Strings{"if (window." + save->JSName() + ") " + save->JSName() +
                                ".removeCls(\"disabled\");"}));

  save->AddCls("disabled");
  dm_->ov_ObjectEnabled(form, save, false);  // disabling keeps the class
  EXPECT_FALSE(save->Enabled);
  EXPECT_TRUE(save->HasCls("disabled"));
  EXPECT_TRUE(scripts().empty());

  // With a null container or null control, nothing changes: save stays disabled from the step
  // before.
  dm_->ov_ObjectEnabled(nullptr, save, true);
  dm_->ov_ObjectEnabled(form, nullptr, true);
  EXPECT_FALSE(save->Enabled);
}

// Only components owned directly by the session are searched: forms made without an owner, and the
// renamed data module. Names are compared whole with case ignored, so "frmLook" fails. A frame
// owned by MainForm is not found.
TEST_F(HelperSession, ObjectExistsAmongTheSessionsFormsAndModules) {
  make<ui::Form>(nullptr, "frmLookUp");
  auto* main = make<ui::Form>(nullptr, "MainForm");
  make<ui::Frame>(main, "frmCadClientes");  // owned by a form, not by the session
  dm_->Name = "dm_ov";
  struct Case {
    const char* name;
    bool exists;
  };
  const Case cases[] = {{"FRMLOOKUP", true}, {"frmlookup", true}, {"frmLook", false},
                        {"mainform", true},  {"DM_OV", true},     {"frmCadClientes", false},
                        {"", false}};
  for (const Case& c : cases) EXPECT_EQ(dm_->ov_ObjectExists(c.name), c.exists) << c.name;
}

// Missing levels are created. An existing folder, with or without a trailing slash, also gives
// true.
TEST_F(HelperSession, ForceDirectories) {
  const fs::path deep = folder_ / "files" / "translate" / "pt_BR" / "forms";
  EXPECT_TRUE(dm_->ov_ForceDirectories(deep.string()));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(dm_->ov_ForceDirectories(deep.string()));  // already there
  EXPECT_TRUE(dm_->ov_ForceDirectories(deep.string() + "/"));
  scripts();

  // A path under a plain file, the plain file itself, and an empty path each give false. Each also
  // sends a message containing "Upload:".
  std::ofstream(folder_ / "plain.txt") << "x";
  for (const std::string& bad : {(folder_ / "plain.txt" / "sub").string(),
                                 (folder_ / "plain.txt").string(), std::string()}) {
    EXPECT_FALSE(dm_->ov_ForceDirectories(bad)) << bad;
    EXPECT_TRUE(mentions(scripts(), "Upload:")) << bad;
  }
}

// The main screen is the session form named MainForm, and its components are found by name with
// case ignored. A frame under the main screen always gets Frame, whatever the centre flag. A
// session form gets CentredForm or Form. The target is the main screen's HTML frame. Other
// components, unknown names and non-identifiers give "".
TEST_F(HelperSession, ResizeScriptsFindTheFormOrFrameByName) {
  auto* main = make<ui::Form>(nullptr, "MainForm");
  auto* frame = make<ui::HTMLFrame>(main, "htmlFrame");
  make<ui::Frame>(main, "frmCadClientes");
  make<ui::Form>(nullptr, "frmDetail");
  make<ui::Label>(main, "labTitle");
  ASSERT_EQ(mainScreen(), main);
  EXPECT_EQ(mainScreenComponent("HTMLFRAME"), frame);
  EXPECT_EQ(mainScreenComponent("missing"), nullptr);

  struct Case {
    const char* name;
    bool centre;
    std::string expected;
  };
  const Case cases[] = {
      {"frmCadClientes", true, resizeScript(ResizeKind::Frame, "frmCadClientes", frame->JSName())},
      {"frmDetail", true, resizeScript(ResizeKind::CentredForm, "frmDetail", frame->JSName())},
      {"frmDetail", false, resizeScript(ResizeKind::Form, "frmDetail", frame->JSName())},
      {"labTitle", true, ""},  // neither form nor frame
      {"frmMissing", true, ""},
      {"frm Detail", true, ""},  // cannot stand in a script
  };
  for (const Case& c : cases) EXPECT_EQ(dm_->ov_OnResize(c.name, c.centre), c.expected) << c.name;
  EXPECT_NE(dm_->ov_OnResize("frmDetail", true).find("ajaxRequest( " + frame->JSName() + " ,"),
            std::string::npos);
  EXPECT_TRUE(scripts().empty());  // returned, never sent
}

// Only the digits of the typed text are kept, and text without digits sends nothing. The query's
// name goes into the script, or "" when no query is given.
TEST_F(HelperSession, PostalCodeLookUpAsksForTheDigitsAndAnswersTheMainScreensFrame) {
  data::MemTable query;
  query.SetName("sqlClientes");

  // No main screen yet: the frame's script name as the shell keeps it in the
  // session, else the browser path of the frame; a session field that is no
  // script name is not written into the script.
  struct Frame {
    const char* sessionField;
    const char* target;
  };
  // Without a main screen, the target is varC_JSNAME_HTMLFRAME when that is a script identifier,
  // and otherwise "MainForm.htmlFrame".
  for (const Frame& f : {Frame{"", "MainForm.htmlFrame"}, Frame{"O9F", "O9F"},
                         Frame{"x;alert(1)", "MainForm.htmlFrame"}}) {
    m_->varC_JSNAME_HTMLFRAME = f.sessionField;
    dm_->ov_SearchPostalCodeCEP("01.001-000", "_cob", &query, "frmCadClientes");
    const Strings sent = scripts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], postalCodeScript("https://viacep.com.br", "01001000", f.target,
                                        "frmCadClientes", "sqlClientes", "_cob"));
  }
  Strings sent;

  // The main screen's frame, and the service of the configuration file.
  auto* main = make<ui::Form>(nullptr, "MainForm");
  auto* frame = make<ui::HTMLFrame>(main, "htmlFrame");
  std::ofstream(configurationFilePath(filesFolder()))
      << "[Services]\r\npostal_code_service=http://cep.test/\r\n";
  scripts();
  struct Case {
    const char* typed;
    const char* digits;  // null: nothing is sent
  };
  const Case cases[] = {
      {"01.001-000", "01001000"},
      {" 70040-010 ", "70040010"},
      {"CEP 2", "2"},
      {"abc", nullptr},
      {"", nullptr},
      {".-", nullptr},
  };
  // "CEP 2" keeps just "2", so a single digit is still sent as a look-up.
  for (const Case& c : cases) {
    dm_->ov_SearchPostalCodeCEP(c.typed, "", nullptr, "frmEmpresa");
    sent = scripts();
    if (!c.digits) {
      EXPECT_TRUE(sent.empty()) << c.typed;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.typed;
    EXPECT_EQ(sent[0],
              postalCodeScript("http://cep.test", c.digits, frame->JSName(), "frmEmpresa", "", ""));
  }
}

}  // namespace
}  // namespace core
