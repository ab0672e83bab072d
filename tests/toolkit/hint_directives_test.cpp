// The hint directive language: normalising, where a key counts, reading a
// value and its sub-keys, writing a value back, adding a segment, CSS classes
// sent to the browser, and finding components by name. The cases are hints
// as the form definitions write them, with their blanks and line breaks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Random.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "toolkit/HintDirectives.h"

namespace {

using Strings = std::vector<std::string>;
using toolkit::ov_AddHintProperty;
using toolkit::ov_GetHintProperty;
using toolkit::ov_NormalizeHintProperty;
using toolkit::ov_PosHintProperty;
using toolkit::ov_SetHintProperty;

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ---- the text routines ----

TEST(HintNormalize, BracketedHintsLoseBracketsLineBreaksAndBlanksAroundBars) {
  struct Case {
    std::string hint, expected;
  } cases[] = {
      {"[[round:t | cls:card-light]]", "round:t|cls:card-light"},
      {"[[\r\nmodal:\r\n]]", "modal:"},
      {"[[cls:ButtonThemeCrud-no-border-left |ico:fas-search |]]",
       "cls:ButtonThemeCrud-no-border-left|ico:fas-search|"},
      {"[[\r\ncls:ButtonGreen |\r\nico:fas-exchange-alt |\r\nhint:Switch cams c:info-light w:200 "
       "d:10000 |\r\n]]",
       "cls:ButtonGreen|ico:fas-exchange-alt|hint:Switch cams c:info-light w:200 d:10000|"},
      {"[[a   |  b]]", "a|b"},
      {"[[a |   b]]", "a|b"},
      {"[[   a]]", "a"},     // no three-blank step: two, then one
      {"[[      a]]", "a"},  // six blanks: five, then one
      {"[[a ]]", "a"},       // no one-blank step before "]]"; the bar steps trim
      {"[[a|b  ]]", "a|b"},
      {"[[hint:Salvar registro t:save]]", "hint:Salvar registro t:save"},  // blanks inside stay
      {"[[]]", ""},
      {"[[", ""},
      {"[[x]] trailing", "x]] traili"},  // the last two characters go, whatever they are
      // Not bracketed at its very start: unchanged.
      {" [[modal:]]", " [[modal:]]"},
      {"cls:ButtonWhite | x", "cls:ButtonWhite | x"},
      {"", ""},
      // At most 2000 characters after "[[", then the last two go.
      {"[[" + repeat("a", 2100) + "]]", repeat("a", 1998)},
      {"[[" + repeat("é", 2100) + "]]", repeat("é", 1998)},  // characters, not bytes
      {"[[" + repeat("b", 1500) + "]]", repeat("b", 1500)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_NormalizeHintProperty(c.hint), c.expected) << c.hint.substr(0, 60);
}

TEST(HintPosition, KeysCountOnlyAtTheStartOfADirectiveOrWord) {
  struct Case {
    const char* key;
    const char* text;
    int expected;
  } cases[] = {
      {"cls:", "cls:a", 1},
      {"cls:", "[[cls:a]]", 3},
      {"ico:", "cls:a|ico:b", 7},
      {"b:", "a;b:1", 3},
      {"t:", "hint:x t:y", 8},
      {"t:", "hint:ação t:y", 11},  // characters, not bytes
      // Only inside another word: absent.
      {"t:", "hint:x", 0},
      {"width:", "min-width:10", 0},
      {"d:", "field:x", 0},
      {"c:", "acc:1", 0},
      {"x:", "cls:a", 0},
      {"", "abc", 0},
      {"a", "", 0},
      // The rules are tried in order: a bar beats an earlier blank.
      {"w:", "hint:x w:1|w:2", 12},
      {"k:", "[[x k:1|k:2]]", 9},
      {"k:", "x k:1;k:2", 7},
      // Keys are case-sensitive.
      {"CLS:", "cls:a", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_PosHintProperty(c.key, c.text), c.expected) << c.key << " in " << c.text;
}

TEST(HintGet, ValuesAndSubKeys) {
  const std::string tip = "hint:show / hide search dialog t:search w:200 d:10000 c:info-light";
  const std::string colours = "i-clred e-clwhite b-clblack";
  const std::string heights = "hr:48 mobile-v-150 mobile-h-150";
  const std::string button =
      "[[\r\ncls:ButtonGreen |\r\nico:fas-exchange-alt |\r\nhint:Switch cams c:info-light w:200 "
      "d:10000 |\r\n]]";
  struct Case {
    std::string key, hint;
    bool param, full;
    std::string expected;
  } cases[] = {
      {"hint:", tip, true, false, "show / hide search dialog"},
      {"t:", tip, true, false, "search"},
      {"w:", tip, true, false, "200"},
      {"d:", tip, true, false, "10000"},
      {"c:", tip, true, false, "info-light"},  // no dash cut for "c:"
      {"hint:", tip, false, false, tip.substr(5)},
      {"hint:", tip, true, true, tip.substr(5)},  // full length: no sub-key cut
      {"a:", tip, true, false, ""},
      {"i-", colours, true, false, "clred"},
      {"e-", colours, true, false, "clwhite"},
      {"b-", colours, true, false, "clblack"},
      {"hr:", heights, true, false, "48"},
      {"mobile-v-", heights, true, false, "150"},
      {"mobile-h-", heights, true, false, "150"},
      {"mobile-", heights, true, false, "v-"},  // every "mobile-" goes first
      {"t:", button, false, false, ""},         // only inside "hint:"
      {"w:", button, false, false, "200 d:10000"},
      {"w:", button, true, false, "200"},
      {"cls:", button, true, false, "ButtonGreen"},
      {"ico:", button, false, false, "fas-exchange-alt"},
      {"ico:", button, true, false, "fas-"},                        // the dash rule
      {"cls:", "[[cls:btn-green big]]", true, false, "btn-green"},  // "cls" keys keep dashes
      {"cls:", "[[cls:btn-green x:1]]", true, false, "btn-green"},
      {"a:", "[[a:b:c]]", true, false, "b:"},    // one word carrying the colon
      {"x:", "[[x:ax:b]]", false, false, "ab"},  // the key goes also inside the value
      {"modal:", "[[\r\nmodal:\r\n]]", false, false, ""},
      {"ds:", "[[cls:a]]", false, false, ""},
      {"cls:", "cls:ButtonWhite", false, false, "ButtonWhite"},  // bare hints are read too
      {"cls:", " [[cls:a]]", false, false, "a]]"},               // not normalised
      {"saveto:", "[[saveto:|tbl:x]]", false, false, "_default"},
      {"saveto:", "[[saveto:]]", true, false, "_default"},
      {"saveto:", "[[saveto:fld]]", false, false, "fld"},
      {"saveto:", "[[tbl:x]]", false, false, ""},
      {"saveto:", "[[xsaveto:]]", false, false, ""},  // present only inside a word
      {"", "[[cls:a]]", false, false, ""},
      // The value window is 200 characters from the key.
      {"v:", "[[v:" + repeat("a", 250) + "]]", false, false, repeat("a", 198)},
      {"v:", "[[v:" + repeat("ã", 250) + "]]", false, false, repeat("ã", 198)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_GetHintProperty(c.key, c.hint, c.param, c.full), c.expected)
        << c.key << " in " << c.hint.substr(0, 60) << (c.param ? " (param)" : "");
}

TEST(HintSet, WritesAlwaysANormalisedBracketedHint) {
  struct Case {
    const char* value;
    const char* key;
    const char* hint;
    bool add;
    const char* expected;
  } cases[] = {
      {"b", "ico:", "[[cls:a]]", false, "[[cls:a|ico:b]]"},
      {"x", "cls:", "", false, "[[cls:x]]"},
      {"b", "cls:", "[[cls:a | ico:z]]", false, "[[cls:b|ico:z]]"},
      {" b", "cls:", "[[cls:a|ico:z]]", true, "[[cls:a b|ico:z]]"},
      {"b", "cls:", "[[cls:a|ico:z]]", true, "[[cls:ab|ico:z]]"},  // no blank inserted
      {"1", "w:", "cls:a", false, "[[cls:a|w:1]]"},
      {"2", "w:", "[[\r\nw:1 |\r\n]]", false, "[[w:2|]]"},
      {"9", "w:", "[[w:1|x|w:1]]", false, "[[w:9|x|w:9]]"},  // every occurrence
      {"z", "t:", "[[hint:a t:b]]", false, "[[hint:a t:z]]"},
      {"600", "height:", "[[height:100 fix|modal:]]", false, "[[height:600|modal:]]"},
      {"true", "invalidate:", "[[valid:req]]", false, "[[valid:req|invalidate:true]]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_SetHintProperty(c.value, c.key, c.hint, c.add), c.expected)
        << c.key << c.value << " into " << c.hint;
}

TEST(HintAdd, SegmentsAreAddedOnceOrUpdatedLiterally) {
  struct Case {
    const char* segment;
    const char* hint;
    bool update;
    const char* expected;
  } cases[] = {
      {"|cls:ov-cursor-pointer|", "[[modal:]]", false, "[[modal:|cls:ov-cursor-pointer|]]"},
      {"|cls:ov-cursor-pointer|", "[[modal:|cls:ov-cursor-pointer|]]", false,
       "[[modal:|cls:ov-cursor-pointer|]]"},
      {"|showpk", "", false, "[[|showpk]]"},
      {"|x|", "cls:a", false, "[[cls:a|x|]]"},
      {"|x|", "[[a |\r\nb]]", false, "[[a |\r\nb|x|]]"},  // no normalising
      {"|cls:b", "[[x|cls:a]]", true, "[[x|cls:b]]"},
      {"|cls:b", "[[cls:a|x]]", true, "[[cls:a|x]]"},      // first, no bar before it
      {"|cls:b", "[[x | cls:a]]", true, "[[x | cls:a]]"},  // spelled with blanks
      {"|ico:y", "[[cls:a]]", true, "[[cls:a|ico:y]]"},    // absent: appended
      {"showpk", "[[cls:a]]", true, "[[cls:ashowpk]]"},    // no key: appended as it is
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_AddHintProperty(c.segment, c.hint, c.update), c.expected)
        << c.segment << " into " << c.hint;

  // A pass may run any number of times over the same control.
  std::string hint = "[[\r\ncollapse:ovBlock2\r\n]]";
  hint = ov_AddHintProperty("|cls:ov-cursor-pointer|", hint, false);
  const std::string once = hint;
  for (int i = 0; i < 3; ++i) hint = ov_AddHintProperty("|cls:ov-cursor-pointer|", hint, false);
  EXPECT_EQ(hint, once);
  EXPECT_EQ(ov_GetHintProperty("collapse:", hint), "ovBlock2");
}

// ---- components and the browser ----

class HintSession : public ::testing::Test {
 protected:
  HintSession() : scope_(session_.get()) {}
  ~HintSession() override {
    toolkit::ov_SetMainScreenLookup(nullptr);
    session_.reset();
  }

  template <class T>
  T* make(ui::Component* owner, const char* name) {
    T* c = ui::make<T>(owner);
    c->Name = name;
    return c;
  }

  // The scripts the session would send with its next answer.
  Strings scripts() {
    auto batch = nlohmann::json::parse(session_->resetBatch());
    return batch.contains("scripts") ? batch["scripts"].get<Strings>() : Strings{};
  }

  ui::ServerModule module_;
  ui::SessionManager manager_{module_, 1};
  std::unique_ptr<ui::Session> session_ =
      std::make_unique<ui::Session>(manager_, base::randomHex(16), base::randomHex(16));
  ui::CurrentSessionScope scope_;
};

TEST_F(HintSession, CssClassesReachTheServerCopyAndTheBrowserEncoded) {
  auto* form = make<ui::Form>(nullptr, "frmCss");
  auto* label = make<ui::Label>(form, "labTitle");
  label->setParent(form);
  const std::string js = label->JSName();

  toolkit::ov_AddCssClass(label, "ov-a  ov-b");
  EXPECT_TRUE(label->HasCls("ov-a"));
  EXPECT_TRUE(label->HasCls("ov-b"));
  toolkit::ov_AddCssClass(form, "form-rounded");
  EXPECT_TRUE(form->HasCls("form-rounded"));
  toolkit::ov_RemoveCssClass(label, "ov-a");
  EXPECT_FALSE(label->HasCls("ov-a"));
  EXPECT_TRUE(label->HasCls("ov-b"));
  // Text for a script is JSON-encoded, whatever it holds.
  toolkit::ov_AddCssClass(label, "x\");alert(1);//");
  // Nothing to do: no script.
  toolkit::ov_AddCssClass(label, "");
  toolkit::ov_RemoveCssClass(label, " ");
  toolkit::ov_AddCssClass(nullptr, "ov-a");
  toolkit::ov_AddCssClass(make<ui::DataModule>(nullptr, "dmData"), "ov-a");

  EXPECT_EQ(scripts(), (Strings{
                           "if (window." + js + ") " + js + ".addCls(\"ov-a  ov-b\");",
                           "if (window." + form->JSName() + ") " + form->JSName() +
                               ".addCls(\"form-rounded\");",
                           "if (window." + js + ") " + js + ".removeCls(\"ov-a\");",
                           "if (window." + js + ") " + js + ".addCls(\"x\\\");alert(1);//\");",
                       }));
}

TEST_F(HintSession, FindControlLooksInTheOwnerThenInTheSessionsForms) {
  auto* mainForm = make<ui::Form>(nullptr, "MainForm");
  auto* frame = make<ui::Frame>(mainForm, "frmCadClientes");
  auto* fab = make<ui::Label>(mainForm, "btnFloatingFAB");
  auto* login = make<ui::Form>(nullptr, "frmLogin");
  auto* user = make<ui::Edit>(login, "edUserName");
  auto* module = make<ui::DataModule>(nullptr, "dm_ov");
  make<ui::Edit>(frame, "edNome");

  struct Case {
    const char* name;
    ui::Component* owner;
    ui::Component* expected;
  } cases[] = {
      {"frmcadclientes", nullptr, frame},  // owned by the main screen
      {"BTNFLOATINGFAB", nullptr, fab},
      {"frmLogin", nullptr, login},  // the session's own forms
      {"dm_ov", nullptr, module},
      {"edUserName", nullptr, nullptr},  // owned by the log-in screen
      {"edNome", nullptr, nullptr},      // owned by the frame, not the main screen
      {"edusername", login, user},
      {"MainForm", login, mainForm},
      {"frmCadClientes", login, nullptr},
      {"", nullptr, nullptr},
      {"missing", nullptr, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toolkit::ov_FindControl(c.name, c.owner), c.expected) << c.name;
  EXPECT_EQ(toolkit::ov_MainScreen(session_.get()), mainForm);

  // The shell may name its main screen itself.
  toolkit::ov_SetMainScreenLookup([login](ui::Session&) { return login; });
  EXPECT_EQ(toolkit::ov_FindControl("edUserName"), user);
  EXPECT_EQ(toolkit::ov_FindControl("btnFloatingFAB"), nullptr);
  toolkit::ov_SetMainScreenLookup(nullptr);
  EXPECT_EQ(toolkit::ov_FindControl("btnFloatingFAB"), fab);
}

TEST_F(HintSession, FindControlWorksBeforeThereIsAMainScreen) {
  auto* login = make<ui::Form>(nullptr, "frmLogin");
  auto* user = make<ui::Edit>(login, "edUserName");
  EXPECT_EQ(toolkit::ov_MainScreen(session_.get()), nullptr);
  EXPECT_EQ(toolkit::ov_FindControl("frmlogin"), login);
  EXPECT_EQ(toolkit::ov_FindControl("edUserName"), nullptr);
  EXPECT_EQ(toolkit::ov_FindControl("edUserName", login), user);
}

TEST(HintComponents, FindControlWithoutASession) {
  ui::Form form(nullptr);
  auto* edit = ui::make<ui::Edit>(&form);
  edit->Name = "edCodigo";
  EXPECT_EQ(toolkit::ov_FindControl("EDCODIGO", &form), edit);
  EXPECT_EQ(toolkit::ov_FindControl("edCodigo"), nullptr);
  EXPECT_EQ(toolkit::ov_MainScreen(nullptr), nullptr);
}

TEST(HintComponents, FindAllComponentsListsMatchingNamesOfAFormOrFrame) {
  ui::Frame frame(nullptr);
  for (const char* name : {"ovBlock1", "labTitle", "ovBlock2", "paBlockTop", "ovBlock10"})
    ui::make<ui::Panel>(&frame)->Name = name;
  ui::make<ui::Panel>(frame.FindComponent("ovBlock1"))->Name = "ovBlock99";  // not owned by frame

  struct Case {
    const char* criterion;
    Strings expected;
  } cases[] = {
      {"BLOCK", {"ovBlock1", "ovBlock2", "paBlockTop", "ovBlock10"}},
      {"ovblock1", {"ovBlock1", "ovBlock10"}},
      {"title", {"labTitle"}},
      {"nothing", {}},
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toolkit::ov_FindAllComponents(&frame, c.criterion), c.expected) << c.criterion;

  ui::Form form(nullptr);
  ui::make<ui::Panel>(&form)->Name = "ovBlock3";
  EXPECT_EQ(toolkit::ov_FindAllComponents(&form, "block"), Strings{"ovBlock3"});

  // Neither form nor frame: nothing.
  auto* panel = frame.FindComponent("ovBlock1");
  EXPECT_TRUE(toolkit::ov_FindAllComponents(panel, "block").empty());
  EXPECT_TRUE(toolkit::ov_FindAllComponents(nullptr, "block").empty());
}

}  // namespace
