// The form launcher on a session with a small main screen: a dashboard tab,
// a tree menu and the side-menu records, over a SQLite database.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/HtmlText.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeMenu.h"
#include "records/frame/BaseRecordFrame.h"
#include "shell/FormLauncher.h"
#include "tests/core/core_session_fixture.h"

namespace shell {
namespace {

// A record screen without controls of its own, as an application adds one:
// the base frame's default template over the table it is opened for.
template <class Names>
class BareRecordScreen : public records::TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  // Built once, on the first call: a class named Names::kClass that inherits the base frame's
  // class info and reads the form text stored under Names::kFile. It has no handlers of its own,
  // so creation is the base frame's.
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<BareRecordScreen>(Names::kClass, &TfrmBaseCRUD::staticClassInfo())
            .definition(Names::kFile)
            .build();
    return info;
  }
  // The instance reports the same info, so a created screen is seen as this class.
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// The launcher asks for "TFRMCADferiados"; the first launcher test expects FindAnyClass to find
// this class by that text, whatever the case.
struct HolidayNames {
  static constexpr const char* kClass = "TfrmCadFERIADOS";
  static constexpr const char* kFile = "tests/records/untCadFERIADOS.form";
  static constexpr const char* kText = "inherited frmCadFERIADOS: TfrmCadFERIADOS\nend\n";
};
// Serves the option whose table is written in upper case, "T040001".
struct TextKeyNames {
  static constexpr const char* kClass = "TfrmCadT040001";
  static constexpr const char* kFile = "tests/records/untCadT040001.form";
  static constexpr const char* kText = "inherited frmCadT040001: TfrmCadT040001\nend\n";
};
// One class for grupos, marcas and carros, which the launcher maps to TfrmCadBasics.
struct BasicTableNames {
  static constexpr const char* kClass = "TfrmCadBasics";
  static constexpr const char* kFile = "tests/records/untCadBasics.form";
  static constexpr const char* kText = "inherited frmCadBasics: TfrmCadBasics\nend\n";
};
// A screen whose creation fails with a text that reads as markup.
class TfrmCadFALHA : public records::TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  // Its form text is registered under kFile in the suite setup, like the others.
  static constexpr const char* kFile = "tests/records/untCadFALHA.form";
  static constexpr const char* kText = "inherited frmCadFALHA: TfrmCadFALHA\nend\n";
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmCadFALHA>("TfrmCadFALHA", &TfrmBaseCRUD::staticClassInfo())
            .definition(kFile)
            .handler("UniFrameCreate", &TfrmCadFALHA::UniFrameCreate)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  // Creation fails with markup in the message; the tests expect the launcher to show that text
  // with the markup escaped.
  void UniFrameCreate(ui::Component*) {
    throw std::runtime_error("<img src=x onerror=alert(1)> failed");
  }
};

// A form a menu option opens modally.
class TfrmJanela : public ui::Form {
 public:
  using Form::Form;
  // A plain form rather than a record frame. The "__modal_Janela" option opens it, and the test
  // then finds it in varC_Form_Modal.
  static constexpr const char* kFile = "tests/records/untJanela.form";
  static constexpr const char* kText = "object frmJanela: TfrmJanela\nend\n";
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmJanela>("TfrmJanela", &ui::Form::staticClassInfo())
            .definition(kFile)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

using TfrmCadFERIADOS = BareRecordScreen<HolidayNames>;
using TfrmCadT040001 = BareRecordScreen<TextKeyNames>;
using TfrmCadBasics = BareRecordScreen<BasicTableNames>;

// The tree leaf and its side-menu record get identical text, and click looks up the leaf by that
// text.
std::string node(const char* caption) {
  return std::string("<i class=\"fas fa-circle\"></i><span>") + caption + "</span>";
}

class FormLauncherTest : public core::CoreSessionTest {
 protected:
  static void SetUpTestSuite() {
    CoreSessionTest::SetUpTestSuite();
    // The once flag keeps definitions and classes from being registered twice in one process, even
    // when the suite setup runs again, as it does on repeated test runs.
    static std::once_flag once;
    std::call_once(once, [] {
      records::registerRecordFrames();
      // Each form text is stored under the file its class's definition names, before the classes
      // that read it are registered.
      for (const auto& [file, text] : {std::pair{HolidayNames::kFile, HolidayNames::kText},
                                       std::pair{TextKeyNames::kFile, TextKeyNames::kText},
                                       std::pair{TfrmCadFALHA::kFile, TfrmCadFALHA::kText},
                                       std::pair{TfrmJanela::kFile, TfrmJanela::kText},
                                       std::pair{BasicTableNames::kFile, BasicTableNames::kText}})
        ui::registerDefinition(file, text);
      ui::RegisterClass(TfrmCadFERIADOS::staticClassInfo());
      ui::RegisterClass(TfrmCadFALHA::staticClassInfo());
      ui::RegisterClass(TfrmCadT040001::staticClassInfo());
      ui::RegisterClass(TfrmCadBasics::staticClassInfo());
      ui::RegisterClass(TfrmJanela::staticClassInfo());
    });
  }

  void SetUp() override {
    CoreSessionTest::SetUp();
    m_->CONFIG_DATABASE_FIREDAC = "SQLITE";
    m_->varB_Use_FireDac = true;
    m_->CONFIG_DATABASE_NAME = (folder_ / "launcher.sqlite").string();
    ASSERT_TRUE(dm_->ov_ConnectFireDAC("SQLITE", m_->SQLConn, false));
    // ov_ExecuteQuery returns an empty text on success, so a non-empty result is the failure text
    // the assertion prints.
    ASSERT_EQ(dm_->ov_ExecuteQuery(true,
                                   "create table feriados (codigo integer primary key, "
                                   "descricao varchar(100))",
                                   {}),
              "");
    // The %s is replaced by the tab limit; the limit tests look for "Max. de Abas( n )".
    m_->MSG_BUGERROR_MAX_TAB_OPENED =
        "Max. de Abas( %s ) abertas. Feche alguma(s) para abrir outra(s)!";
    m_->MSG_BUGERROR_MENU_DO_NOT_EXIST = "<strong>DICA</strong>";
    m_->MSG_ERROR = "Erro";
    useMasterUser();

    // Page 0 is the dashboard, so screens open from page 1 on and every page count below includes
    // it.
    main_ = make<ui::Form>(nullptr, "MainForm");
    main_->Show();
    pages_ = make<ui::PageControl>(main_, "pgGeneral");
    pages_->setParent(main_);
    auto* dashboard = make<ui::TabSheet>(main_, "tabDashBoard");
    dashboard->setPageControl(pages_);
    dashboard->Caption = "DashBoard";
    m_->oPgGeneral = pages_;
    tree_ = make<ui::TreeMenu>(main_, "UniTreeMainMenu");
    tree_->setParent(main_);
    // The side menu starts with one empty record, and each option is appended after it.
    m_->varA_FSideMenu.assign(1, core::rgSide_Menu{});
    addOption("Feriados", "feriados");
    // The launcher gets the main form and a pointer to lastScreenNumber_. The screen suffixes seen
    // in these tests (__1, __2 and on) rise with each screen opened and are not reused after a
    // close.
    launcher_.emplace(TOVLauncherHost{main_, {}, {}, {}, &lastScreenNumber_});
  }

  // A menu leaf and its side-menu record.
  core::rgSide_Menu& addOption(const char* caption, const char* table) {
    tree_->Items.Add(nullptr, node(caption));
    core::rgSide_Menu option;
    option.Option = node(caption);
    option.Table = table;
    option.CloseBtn = true;
    m_->varA_FSideMenu.push_back(option);
    // The reference is to the vector's last element and stays good only until the next push_back,
    // which may reallocate.
    return m_->varA_FSideMenu.back();
  }

  // Clicks the leaf of that caption; false when the launch was stopped.
  bool click(const char* caption) {
    // Every leaf with matching text is selected in turn, so the last one wins; with no match the
    // selection stays as it was.
    for (int i = 0; i < tree_->Items.Count(); ++i)
      if (tree_->Items[i]->Text == node(caption)) tree_->Selected(tree_->Items[i]);
    try {
      // The tree is the sender and no table is passed. A refused launch ends in EAbort, while any
      // other exception still fails the test.
      launcher_->ov_AddFormFrameInTab(tree_, "", "", "", false, false, core::aftNone, 0, nullptr,
                                      true, true);
      return true;
    } catch (const ui::EAbort&) {
      return false;
    }
  }

  void open(const char* table, core::TOVAddFormParamType mode, int record) {
    // A direct call: the table, mode and record are passed with no tree and no selected leaf.
    launcher_->ov_AddFormFrameInTab(nullptr, "", table, "", false, false, mode, record, nullptr,
                                    true, false);
  }

  records::TfrmBaseCRUD* screenOn(int page) {
    auto* tab = pages_->Pages(page);
    // The screen is the tab's first control; the result is null when the tab is empty or that
    // control is not a record frame.
    return tab->Controls().empty() ? nullptr
                                   : dynamic_cast<records::TfrmBaseCRUD*>(tab->Controls().front());
  }

  ui::Form* main_ = nullptr;
  ui::PageControl* pages_ = nullptr;
  ui::TreeMenu* tree_ = nullptr;
  // Optional so that it can be built in SetUp, after the main form and the tree exist.
  std::optional<TOVFormLauncher> launcher_;
  int lastScreenNumber_ = 0;
};

TEST_F(FormLauncherTest, AMenuLeafOpensItsRecordScreenInANewTabWithTheContract) {
  ASSERT_TRUE(click("Feriados"));
  ASSERT_EQ(pages_->PageCount(), 2);
  ui::TabSheet* tab = pages_->Pages(1);
  EXPECT_EQ(tab->Name, "tabTFRMCADferiados__1");
  EXPECT_EQ(tab->Caption, "Feriados");
  EXPECT_TRUE(tab->Closable);
  EXPECT_EQ(pages_->ActivePage(), tab);
  // Tab and leaf point at each other: the tab's Tag holds the leaf id and the leaf's Data holds
  // the tab id.
  EXPECT_EQ(tab->Tag, tree_->Selected()->id());
  EXPECT_EQ(tree_->Selected()->Data, tab->id());

  records::TfrmBaseCRUD* screen = screenOn(1);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->Name, "frmCadFERIADOS__1");
  EXPECT_EQ(screen->Owner(), main_);
  EXPECT_EQ(screen->stateEdit("ed_Table_ItemSel").Text, "feriados");
  EXPECT_EQ(screen->stateEdit("ed_PK").Text, "codigo");
  EXPECT_EQ(screen->stateEdit("ed_FormOrigin").Text, "TFRMCADferiados");
  // The origin tab text is the whole leaf text lower-cased, markup included, not just the caption.
  EXPECT_EQ(screen->stateEdit("ed_FormOrigin_Tab").Text, core::ov_LowerText(node("Feriados")));
  EXPECT_EQ(screen->stateEdit("ed_GenNextID_OnNew").Text, "false");
  EXPECT_EQ(screen->stateEdit("ed_AskNewRec_AfterPost").Text, "false");
  EXPECT_EQ(dynamic_cast<ui::Label*>(screen->FindComponent("labTitleForm"))->Caption, "feriados");
  // The session's search source is left naming the new screen.
  EXPECT_EQ(m_->varC_FormSource_Search, "frmCadFERIADOS__1");
  EXPECT_EQ(m_->varC_LastErrorMsg, "");
  // The tab's name less "tabT" names its screen, case aside.
  EXPECT_EQ(dm_->ov_GetActiveFormFrameNameInMainTab(), "FRMCADferiados__1");
  EXPECT_TRUE(ui::FindAnyClass("TFRMCADferiados"));
}

// The menu names this table in upper case; the screen's field list and key
// list read the key cache by the lower-cased table.
TEST_F(FormLauncherTest, AnUpperCaseMenuTableGivesTheScreenItsKeyColumns) {
  ASSERT_EQ(dm_->ov_ExecuteQuery(true,
                                 "create table t040001 (codigo varchar(6) not null primary key, "
                                 "descricao varchar(100))",
                                 {}),
            "");
  ASSERT_EQ(dm_->ov_ExecuteQuery(true, "insert into t040001 values ('000001', 'ITEM A')", {}), "");
  addOption("Tabela alfanumérica", "T040001");
  ASSERT_TRUE(click("Tabela alfanumérica"));
  records::TfrmBaseCRUD* screen = screenOn(1);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(m_->varC_LastErrorMsg, "");
  EXPECT_EQ(screen->stateEdit("ed_Table_ItemSel").Text, "t040001");
  EXPECT_EQ(screen->stateEdit("ed_PK").Text, "codigo");
  EXPECT_EQ(screen->ov_KeyColumns(), std::vector<std::string>{"codigo"});

  // Both queries name the key column and read the row.
  screen->sqlMaster.ParamByName("table_pk").SetAsString("000001");
  // The key was bound as text, so "000001" keeps its leading zeros when the row is read.
  ASSERT_NO_THROW(screen->sqlMaster.Open()) << screen->sqlMaster.SQL();
  EXPECT_EQ(screen->sqlMaster.FieldByName("codigo").AsString(), "000001");
  ASSERT_NO_THROW(screen->sqlSearchMaster.Open()) << screen->sqlSearchMaster.SQL();
  EXPECT_EQ(screen->sqlSearchMaster.RecordCount(), 1);
}

TEST_F(FormLauncherTest, TheSecondClickActivatesTheOpenTab) {
  ASSERT_TRUE(click("Feriados"));
  // Moving to the dashboard first shows that the second click reactivates page 1 rather than
  // leaving the active page alone.
  pages_->setActivePageIndex(0);
  ASSERT_TRUE(click("Feriados"));
  EXPECT_EQ(pages_->PageCount(), 2);
  EXPECT_EQ(pages_->ActivePageIndex(), 1);
}

TEST_F(FormLauncherTest, TheOpeningModesReachTheScreen) {
  struct Case {
    core::TOVAddFormParamType mode;
    int record;
    const char* table;
    const char* hint;
    long long codeTag;
    long long frameTag;
    const char* itemSelHint;
  };
  // Traced with the opening-request rules: aftShowReg gives tag -3 (Show), aftEdit gives -2
  // (Edit), and aftShow gives -1 (List). aftInsert sets the frame Tag to 1. The "_ADD-" table
  // suffix puts "add;" in the hint and is cut from the table, leaving "feriados".
  const Case cases[] = {
      {core::aftShowReg, 569, "feriados", "569", -3, 0, ""},
      {core::aftEdit, 12, "feriados", "12", -2, 0, ""},
      {core::aftShow, 7, "feriados", "7", -1, 0, ""},
      {core::aftInsert, 0, "feriados", "0", 0, 1, ""},
      {core::aftNone, 0, "feriados_ADD-", "", 0, 1, "add;"},
  };
  for (const auto& c : cases) {
    open(c.table, c.mode, c.record);
    records::TfrmBaseCRUD* screen = screenOn(pages_->PageCount() - 1);
    ASSERT_NE(screen, nullptr) << c.table;
    EXPECT_EQ(screen->stateEdit("ed_CodMaster").Hint, c.hint) << c.record;
    EXPECT_EQ(screen->stateEdit("ed_CodMaster").Tag, c.codeTag) << c.record;
    EXPECT_EQ(screen->Tag, c.frameTag) << c.record;
    EXPECT_EQ(screen->stateEdit("ed_Table_ItemSel").Hint, c.itemSelHint) << c.record;
    EXPECT_EQ(screen->stateEdit("ed_Table_ItemSel").Text, "feriados") << c.record;
    // Close it again: the next case opens afresh.
    pages_->Pages(pages_->PageCount() - 1)->Close();
  }
}

TEST_F(FormLauncherTest, TheOpenTabLimitCountsTheFirstTab) {
  struct Case {
    const char* setting;
    int screens;  // screens that open before the limit refuses
    const char* shown;
  };
  // An empty or non-numeric setting falls back to a limit of 5, while "2" allows two screens. With
  // limit n, n screens open and the next click is refused, leaving n + 1 pages with the dashboard.
  const Case cases[] = {
      {"", 5, "Max. de Abas( 5 )"}, {"x", 5, "Max. de Abas( 5 )"}, {"2", 2, "Max. de Abas( 2 )"}};
  for (const auto& c : cases) {
    while (pages_->PageCount() > 1) pages_->Pages(1)->Close();
    m_->CONFIG_LAYOUT_TAB_MAX_OPENED = c.setting;
    // Each row starts from the dashboard alone. Reading the scripts drains what earlier rows
    // produced, so the later check sees only this row's output.
    scripts();
    for (int i = 0; i < c.screens; ++i) {
      std::string caption = "Tela " + std::to_string(i);
      addOption(caption.c_str(), "feriados");
      ASSERT_TRUE(click(caption.c_str())) << c.setting << " " << i;
    }
    addOption("Uma a mais", "feriados");
    EXPECT_FALSE(click("Uma a mais")) << c.setting;
    EXPECT_EQ(pages_->PageCount(), c.screens + 1) << c.setting;
    EXPECT_TRUE(mentions(scripts(), c.shown)) << c.setting;
  }
}

// The limit counts tabs: a link option and a modal form open none, so they
// open when no further tab may.
TEST_F(FormLauncherTest, AtTheTabLimitWhatOpensNoTabStillOpens) {
  // With a limit of 1 a single screen fits; the link and the modal form add no page, so the count
  // stays at 2.
  m_->CONFIG_LAYOUT_TAB_MAX_OPENED = "1";
  addOption("Outra", "feriados");
  addOption("Atualizar", "__link:https://example.org/update");
  addOption("Janela", "__modal_Janela");
  ASSERT_TRUE(click("Feriados"));
  scripts();
  EXPECT_FALSE(click("Outra"));
  EXPECT_TRUE(mentions(scripts(), "Max. de Abas( 1 )"));

  ASSERT_TRUE(click("Atualizar"));
  const auto link = scripts();
  EXPECT_TRUE(mentions(link, "window.open(\"https://example.org/update\", \"_blank\")"));
  EXPECT_FALSE(mentions(link, "Max. de Abas"));
  ASSERT_TRUE(click("Janela"));
  EXPECT_FALSE(mentions(scripts(), "Max. de Abas"));
  ASSERT_NE(m_->varC_Form_Modal, nullptr);
  EXPECT_EQ(m_->varC_Form_Modal->Name, "frmJanela");
  EXPECT_EQ(pages_->PageCount(), 2);
}

TEST_F(FormLauncherTest, WithTabsOffTheScreenBeforeCloses) {
  // With tabs off the second screen takes the place of the first in page 1, whose caption becomes
  // "Outra".
  m_->CONFIG_LAYOUT_TAB_OFF = "ON";
  addOption("Outra", "feriados");
  ASSERT_TRUE(click("Feriados"));
  ASSERT_TRUE(click("Outra"));
  ASSERT_EQ(pages_->PageCount(), 2);
  EXPECT_EQ(pages_->Pages(1)->Caption, "Outra");
}

// The basic tables share one screen class: each tab is named after its
// frame, so that the in-use check finds the screen; and no name comes back
// while the session lives, also after a tab closed.
TEST_F(FormLauncherTest, BasicTableTabsNameTheirFramesAndStayUnique) {
  for (const char* table : {"grupos", "marcas", "carros"}) {
    ASSERT_EQ(dm_->ov_ExecuteQuery(true,
                                   std::string("create table ") + table +
                                       " (codigo integer primary key, descricao varchar(60))",
                                   {}),
              "");
  }
  addOption("Grupos", "grupos");
  addOption("Marcas", "marcas");
  addOption("Carros", "carros");
  addOption("Outros Feriados", "feriados");
  ASSERT_TRUE(click("Grupos"));
  ASSERT_TRUE(click("Marcas"));
  // ov_CloseTab returns false when the tab was closed and true when it was kept; this call closes
  // page 1, the grupos screen __1.
  ASSERT_FALSE(dm_->ov_CloseTab(main_, "pgGeneral", pages_->Pages(1)->Name));
  ASSERT_TRUE(click("Carros"));
  ASSERT_TRUE(click("Feriados"));
  // At this point page 3 is the feriados screen __4; closing it leaves suffix 4 unused.
  ASSERT_FALSE(dm_->ov_CloseTab(main_, "pgGeneral", pages_->Pages(3)->Name));
  ASSERT_TRUE(click("Outros Feriados"));
  std::vector<std::pair<std::string, std::string>> names;
  for (int i = 1; i < pages_->PageCount(); ++i) {
    records::TfrmBaseCRUD* screen = screenOn(i);
    ASSERT_TRUE(screen) << i;
    names.emplace_back(pages_->Pages(i)->Name, screen->Name);
  }
  // Basic tabs are named "tabTfrmCad" plus the table plus the suffix, after the frame name, while
  // a record class keeps its class text "TFRMCAD". Suffixes 1 and 4 belonged to the closed tabs
  // and do not return.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"tabTfrmCadmarcas__2", "frmCadmarcas__2"},
      {"tabTfrmCadcarros__3", "frmCadcarros__3"},
      {"tabTFRMCADferiados__5", "frmCadFERIADOS__5"}};
  EXPECT_EQ(names, expected);

  // A basic-table screen that is inserting keeps its tab, and the second
  // click on its option finds it.
  records::TfrmBaseCRUD* cars = screenOn(2);
  // Page 2 is the carros screen after the first close.
  cars->sqlMaster.SetSQL("select codigo, descricao from carros");
  cars->sqlMaster.Open();
  // Append puts the record query in insert state, which is the in-use condition ov_CloseTab
  // checks.
  cars->sqlMaster.Append();
  m_->MSG_BUGERROR_REGISTER_IN_USE = "Registro em edição.";
  scripts();
  EXPECT_TRUE(dm_->ov_CloseTab(main_, "pgGeneral", "tabTfrmCadcarros__3"));
  EXPECT_TRUE(mentions(scripts(), "Registro em edi"));
  ASSERT_TRUE(click("Carros"));
  EXPECT_EQ(pages_->ActivePage()->Name, "tabTfrmCadcarros__3");
  EXPECT_EQ(dm_->ov_GetActiveFormFrameNameInMainTab(), "frmCadcarros__3");

  // With tabs off, opening another screen asks the one shown first.
  m_->CONFIG_LAYOUT_TAB_OFF = "ON";
  // With tabs off the shown screen is asked first. While carros is inserting, the launch is
  // refused, nothing closes, and the in-use message is shown again.
  EXPECT_FALSE(click("Grupos"));
  EXPECT_EQ(pages_->PageCount(), 4);
  EXPECT_EQ(pages_->ActivePage()->Name, "tabTfrmCadcarros__3");
  EXPECT_TRUE(mentions(scripts(), "Registro em edi"));
  cars->sqlMaster.Cancel();
  // Once the insert is cancelled, grupos takes the place of carros with the page count unchanged
  // and gets suffix 6.
  ASSERT_TRUE(click("Grupos"));
  EXPECT_EQ(pages_->PageCount(), 4);
  EXPECT_EQ(pages_->ActivePage()->Name, "tabTfrmCadgrupos__6");
}

TEST_F(FormLauncherTest, OptionsThatOpenNoTab) {
  addOption("Atualizar", "__link:https://example.org/update");
  addOption("Sem Tela", "__TESTENAOEXISTE");
  addOption("Vazio", "");
  scripts();

  ASSERT_TRUE(click("Atualizar"));
  EXPECT_EQ(pages_->PageCount(), 1);
  const auto link = scripts();
  EXPECT_TRUE(mentions(link, "window.open(\"https://example.org/update\", \"_blank\")"));

  ASSERT_TRUE(click("Sem Tela"));
  EXPECT_EQ(pages_->PageCount(), 1);
  const auto unregistered = scripts();
  EXPECT_TRUE(
      mentions(unregistered, "Unregistered Class\\u003cstrong\\u003eTFRMTESTENAOEXISTE\\u003c"));

  // An empty table opens nothing and reports no unregistered class.
  ASSERT_TRUE(click("Vazio"));
  EXPECT_EQ(pages_->PageCount(), 1);
  EXPECT_FALSE(mentions(scripts(), "Unregistered"));
}

TEST_F(FormLauncherTest, AScreenThatFailsToOpenShowsItsErrorAsText) {
  ASSERT_EQ(dm_->ov_ExecuteQuery(true, "create table falha (codigo integer primary key)", {}), "");
  addOption("Falha", "falha");
  scripts();
  ASSERT_TRUE(click("Falha"));
  const auto shown = scripts();
  EXPECT_TRUE(mentions(shown, "\\u0026lt;img src=x onerror=alert(1)\\u0026gt; failed"));
  EXPECT_FALSE(mentions(shown, "\\u003cimg src=x"));
}

TEST_F(FormLauncherTest, ATabWithoutCloseButtonCannotBeClosedFromTheBrowser) {
  addOption("Fixa", "feriados").CloseBtn = false;
  ASSERT_TRUE(click("Fixa"));
  ui::TabSheet* tab = pages_->Pages(1);
  // A false CloseBtn is marked on the tab by this hint.
  EXPECT_EQ(tab->Hint, "[[closebtn:false]]");
  ui::EventArgs close;
  close.browserEvent = "tabclose";
  close.params = {{"page", std::to_string(tab->id())}};
  // A tabclose event for that page's id is handled here and leaves both pages in place.
  pages_->handleOwnEvent(close);
  EXPECT_EQ(pages_->PageCount(), 2);
}

TEST_F(FormLauncherTest, CloseTabKeepsAScreenThatIsEditing) {
  ASSERT_TRUE(click("Feriados"));
  records::TfrmBaseCRUD* screen = screenOn(1);
  screen->sqlMaster.SetSQL("select codigo, descricao from feriados");
  screen->sqlMaster.Open();
  screen->sqlMaster.Append();
  const std::string tab = pages_->Pages(1)->Name;
  m_->MSG_BUGERROR_REGISTER_IN_USE = "Registro em edição.";
  scripts();
  // While the screen is inserting, ov_CloseTab returns true, keeps the tab and shows the in-use
  // message; after Cancel it returns false and the tab is closed.
  EXPECT_TRUE(dm_->ov_CloseTab(main_, "pgGeneral", tab));
  EXPECT_EQ(pages_->PageCount(), 2);
  EXPECT_TRUE(mentions(scripts(), "Registro em edi"));

  screen->sqlMaster.Cancel();
  EXPECT_FALSE(dm_->ov_CloseTab(main_, "pgGeneral", tab));
  EXPECT_EQ(pages_->PageCount(), 1);
}

}  // namespace
}  // namespace shell
