// The users screen on every database kind, in a database of each test's own
// with the product's schema and seed: permission rows written as the log-in
// check reads them (inserted for users without one, passed on to the users
// of a group), a renamed user's password, a delete that takes the user's
// links and restrictions with it, and the company links a user who is not
// master may change.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/Crypta.h"
#include "core/PasswordDigest.h"
#include "platform/data/ConnectionPool.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormLoader.h"
#include "records/screens/UsersScreen.h"
#include "shell/NewUserRows.h"
#include "tests/core/core_session_fixture.h"
#include "tests/db/DatabaseTargets.h"
#include "tests/recordsdb/ProductSchemaDb.h"

namespace records {
namespace {

namespace fs = std::filesystem;
using dbtest::Target;

class UsersScreenDb : public dbtest::ProductSchemaDb {
 protected:
  static void SetUpTestSuite() {
    ProductSchemaDb::SetUpTestSuite();
    registerRecordFrames();
    registerUsersScreen();
  }

  void SetUp() override {
    ProductSchemaDb::SetUp();
    if (HasFatalFailure()) return;
    dbtest::writeMessageIcons(folder_ / "files");
    useShippedTexts("pt_BR");
    logInAs(1);
    dm_->ov_BuildMainMenu("", nullptr);
    screen_ = openScreen();
  }

  TfrmCadUSUARIOS* openScreen() {
    m_->varC_Table_Search = "usuarios";
    m_->varC_PK_MasterTable = dm_->ov_GetPrimaryKey("usuarios");
    m_->varC_Selected_FormFrame = "Usuarios";
    host_ = make<ui::Form>(nullptr, "frmHost");
    host_->Show();
    auto* screen = ui::create<TfrmCadUSUARIOS>(host_);
    screen->setParent(host_);
    screen->fireCreate();
    screen->btnSearchCRUDClick(nullptr);
    return screen;
  }

  void edit(int code) {
    ASSERT_TRUE(screen_->sqlSearchMaster.Locate("codigo", {std::int64_t{code}}));
    screen_->btnEditRegClick(nullptr);
    ASSERT_EQ(screen_->sqlMaster.State(), data::DataSetState::dsEdit);
  }

  void save(const std::string& password = "") {
    part<ui::Edit>("edNewPassword").Text = password;
    screen_->btnSaveRegClick(nullptr);
    EXPECT_EQ(screen_->sqlMaster.State(), data::DataSetState::dsBrowse) << session_->resetBatch();
  }

  // A save the rules refuse: the record stays in edit, and the message
  // shown comes back.
  std::string refusedSave(const std::string& password = "") {
    part<ui::Edit>("edNewPassword").Text = password;
    screen_->btnSaveRegClick(nullptr);
    EXPECT_EQ(screen_->sqlMaster.State(), data::DataSetState::dsEdit);
    return session_->resetBatch();
  }
  std::string digestOf(int code) {
    return data::ValueToString(m_->SQLConn.ExecSQLScalar(
        "select senha from usuarios where codigo = :c", {std::int64_t{code}}));
  }

  // A click on a switch, as the widget router hands it over.
  void flip(const std::string& name) {
    auto& swt = part<ui::Label>(name.c_str());
    ASSERT_TRUE(swt.Enabled);
    swt.Tag = swt.Tag == 1 ? 0 : 1;
    screen_->Click_Swt(&swt);
  }

  template <class T>
  T& part(const char* name) {
    auto* c = dynamic_cast<T*>(screen_->FindComponent(name));
    if (!c) throw std::logic_error(std::string("no ") + name);
    return *c;
  }

  // The clear permission string stored for a user's column; "" without one.
  std::string stored(int code, const std::string& column) {
    const data::Value v = m_->SQLConn.ExecSQLScalar(
        "select " + column + " from usuarios_restricoes where codiuser = :c", {std::int64_t{code}});
    return data::IsNull(v) ? std::string()
                           : core::DeCrypta(data::ValueToString(v), std::to_string(code) + column);
  }
  int count(const std::string& sql, int code) {
    return static_cast<int>(data::ValueToInt(m_->SQLConn.ExecSQLScalar(sql, {std::int64_t{code}})));
  }
  // What the log-in's check lets user `code` do at a position of a column.
  bool may(int code, const std::string& column, int position) {
    logInAs(code);
    return dm_->ov_PermissionVerify("showMenuOption", column, position, false, false);
  }

  ui::Form* host_ = nullptr;
  TfrmCadUSUARIOS* screen_ = nullptr;
};

TEST_P(UsersScreenDb, TheEditorShowsTheSeedsRightsAndKeepsThemOnSave) {
  // User 3 has no restrictions row: the check lets it do everything, and so
  // the editor shows it.
  ASSERT_TRUE(may(3, "clientes", 3));
  logInAs(1);
  edit(3);
  EXPECT_EQ(part<ui::Edit>("edpermission_clientes").Text, std::string(50, '1'));
  EXPECT_EQ(part<ui::Label>("edswt_usuarios06").Tag, 1);
  save("Bruno#2026");
  EXPECT_EQ(count("select count(*) from usuarios_restricoes where codiuser = :c", 3), 1);
  for (const char* column : {"clientes", "usuarios", "reportmenuclientes", "ovracing"})
    EXPECT_EQ(stored(3, column), std::string(50, '1')) << column;
  for (int position : {1, 2, 3, 4, 5, 6, 9}) EXPECT_TRUE(may(3, "clientes", position));
}

TEST_P(UsersScreenDb, ASwitchTurnedOffIsEnforcedAndReachesTheGroup) {
  // The users option: six switches, the master entry numbered 5.
  for (int j = 1; j <= 6; ++j)
    EXPECT_NE(screen_->FindComponent("edswt_usuarios0" + std::to_string(j)), nullptr) << j;
  EXPECT_EQ(screen_->FindComponent("edswt_usuarios07"), nullptr);
  EXPECT_NE(screen_->FindComponent("edswt_reportmenuclientes03"), nullptr);

  edit(2);
  flip("edswt_clientes03");
  EXPECT_EQ(part<ui::Edit>("edpermission_clientes").Text, "11011" + std::string(45, '1'));
  save("Ana#2026x");
  EXPECT_EQ(stored(2, "clientes"), "11011" + std::string(45, '1'));
  EXPECT_FALSE(may(2, "clientes", 3));
  EXPECT_TRUE(may(2, "clientes", 2));
  // User 5 belongs to user 2's group and had no row: it has one now, with
  // user 2's rights under its own key.
  EXPECT_EQ(stored(5, "clientes"), "11011" + std::string(45, '1'));
  EXPECT_FALSE(may(5, "clientes", 3));
  EXPECT_EQ(count("select count(*) from usuarios_restricoes where codiuser = :c", 5), 1);
}

TEST_P(UsersScreenDb, AGroupLinkShowsTheLinkedUsersRightsAndSaveKeepsThem) {
  edit(2);
  flip("edswt_clientes04");
  save("Ana#2026x");
  // User 4 is linked to user 2: the switches show user 2's rights, the name
  // check still knows user 4's name, and Save stores them under code 4.
  edit(4);
  screen_->sqlMaster.FieldByName("id_grupo").SetAsInteger(2);
  screen_->edLkpUSUARIOSChangeValue(nullptr);
  EXPECT_EQ(part<ui::Edit>("edpermission_clientes").Text, "11101" + std::string(45, '1'));
  EXPECT_EQ(part<ui::Label>("edswt_clientes04").Tag, 0);
  EXPECT_EQ(screen_->c_UserName, "CARLA TESTE");
  save("Carla#2026");
  EXPECT_EQ(stored(4, "clientes"), "11101" + std::string(45, '1'));
  EXPECT_FALSE(may(4, "clientes", 4));
}

TEST_P(UsersScreenDb, UncheckDeniesEverythingAndMasterIsGone) {
  m_->SQLConn.ExecSQL("update usuarios set master = 'S' where codigo = 4");
  edit(4);
  EXPECT_TRUE(part<ui::Button>("btnTotal").Enabled);
  EXPECT_TRUE(part<ui::Button>("btnMaster").Enabled);
  screen_->btnUncheckClick(nullptr);
  EXPECT_EQ(part<ui::Label>("edswt_clientes01").Tag, 0);
  save("Carla#2026");
  EXPECT_EQ(data::ValueToString(m_->SQLConn.ExecSQLScalar(
                "select master from usuarios where codigo = :c", {std::int64_t{4}})),
            "N");
  EXPECT_EQ(stored(4, "usuarios"), std::string(50, '0'));
  EXPECT_FALSE(may(4, "clientes", 1));
}

TEST_P(UsersScreenDb, TheMasterFlagIsStoredAndReadAlikeInEveryLanguage) {
  const auto masterFlag = [&](int code) {
    return data::ValueToString(m_->SQLConn.ExecSQLScalar(
        "select master from usuarios where codigo = :c", {std::int64_t{code}}));
  };
  // In English (yes letter "Y") the seed's master ("S") sets another user's
  // password and makes her master: stored as the seed stores it.
  useShippedTexts("en_US");
  ASSERT_EQ(m_->VALUE_YES, "Y");
  logInAs(1);
  edit(4);
  screen_->btnMasterClick(nullptr);
  save("Carla#2026");
  EXPECT_EQ(masterFlag(4), "S");
  EXPECT_EQ(digestOf(4), core::passwordDigest("CARLA TESTECarla#2026"));

  // In Portuguese she is master: she sets another user's password. So is a
  // user an English session once stored as "Y", and his "master off" is "N".
  useShippedTexts("pt_BR");
  logInAs(4);
  edit(3);
  save("Bruno#2026");
  EXPECT_EQ(digestOf(3), core::passwordDigest("BRUNO MODELOBruno#2026"));
  m_->SQLConn.ExecSQL("update usuarios set master = 'Y' where codigo = 2");
  logInAs(2);
  edit(4);
  screen_->btnUncheckClick(nullptr);
  save("Carla#2027");
  EXPECT_EQ(masterFlag(4), "N");
  EXPECT_EQ(digestOf(4), core::passwordDigest("CARLA TESTECarla#2027"));
}

TEST_P(UsersScreenDb, ARenamedUserNeedsAPasswordThatThenLogsIn) {
  edit(2);
  screen_->sqlMaster.FieldByName("nome").SetAsString("ANA RENOMEADA");
  screen_->btnSaveRegClick(nullptr);
  EXPECT_NE(session_->resetBatch().find("O nome do usuário foi alterado"), std::string::npos);
  ASSERT_EQ(screen_->sqlMaster.State(), data::DataSetState::dsEdit);
  save("Nova#Senha1");
  EXPECT_EQ(data::ValueToString(m_->SQLConn.ExecSQLScalar(
                "select senha from usuarios where codigo = :c", {std::int64_t{2}})),
            core::passwordDigest("ANA RENOMEADA"
                                 "Nova#Senha1"));
  // The digest stays out of the session's texts.
  EXPECT_EQ(m_->varC_TempString.find(core::passwordDigest("ANA RENOMEADA"
                                                          "Nova#Senha1")),
            std::string::npos);
}

TEST_P(UsersScreenDb, DeletingAUserTakesItsLinksAndRestrictions) {
  edit(4);
  save("Carla#2026");
  ASSERT_EQ(count("select count(*) from usuarios_restricoes where codiuser = :c", 4), 1);
  // The delete as the Delete button runs it once the question is answered.
  ASSERT_TRUE(screen_->sqlSearchMaster.Locate("codigo", {std::int64_t{4}}));
  m_->varB_Yes = true;
  ASSERT_TRUE(dm_->ov_DeleteActiveRecord("usuarios", screen_->sqlMaster, screen_->sqlSearchMaster,
                                         1, false));
  EXPECT_EQ(count("select count(*) from usuarios where codigo = :c", 4), 0);
  EXPECT_EQ(count("select count(*) from usuarios_empresa where codiuser = :c", 4), 0);
  EXPECT_EQ(count("select count(*) from usuarios_restricoes where codiuser = :c", 4), 0);
}

TEST_P(UsersScreenDb, ACompanyIsLinkedOnceAndTheLastLinkStays) {
  m_->SQLConn.ExecSQL("insert into empresas (codigo, descricao) values (2, 'SEGUNDA')");
  screen_->EMPRESAS.Close();
  dm_->ov_OpenQuery(screen_->EMPRESAS, true);
  edit(3);
  ASSERT_TRUE(screen_->EMPRESAS.Locate("codigo", {std::int64_t{1}}));
  screen_->btnAddCompanyClick(nullptr);
  EXPECT_NE(session_->resetBatch().find("vinculada"), std::string::npos);
  EXPECT_EQ(count("select count(*) from usuarios_empresa where codiuser = :c", 3), 1);
  ASSERT_TRUE(screen_->EMPRESAS.Locate("codigo", {std::int64_t{2}}));
  screen_->btnAddCompanyClick(nullptr);
  EXPECT_EQ(count("select count(*) from usuarios_empresa where codiuser = :c", 3), 2);
  screen_->btnDelCompanyClick(nullptr);
  screen_->btnDelCompanyClick(nullptr);
  EXPECT_EQ(count("select count(*) from usuarios_empresa where codiuser = :c", 3), 1);
}

TEST_P(UsersScreenDb, ANonMasterGrantsOnlyWhatHeHoldsAndLeavesMastersAndPasswordsAlone) {
  // Ana may edit users but holds neither clients' position 3 nor the users
  // screen's master entry (position 5); Carla has a password and lacks
  // clients' position 3.
  edit(4);
  flip("edswt_clientes03");
  save("Carla#2026");
  edit(2);
  flip("edswt_clientes03");
  flip("edswt_usuarios05");
  save("Ana#2026x");
  const std::string carla = digestOf(4);
  const std::string admin = digestOf(1);
  logInAs(2);

  // A right she lacks, for Carla or for herself.
  edit(4);
  flip("edswt_clientes03");
  EXPECT_NE(refusedSave().find("não possui: CLIENTES (3)"), std::string::npos);
  screen_->btnCancelRegClick(nullptr);
  edit(2);
  flip("edswt_usuarios05");
  EXPECT_NE(refusedSave().find("USUARIOS (5)"), std::string::npos);
  screen_->btnCancelRegClick(nullptr);
  EXPECT_EQ(stored(4, "clientes"), "11011" + std::string(45, '1'));
  EXPECT_EQ(stored(2, "usuarios"), "11110" + std::string(45, '1'));

  // The master flag, a master user and another user's password.
  const std::vector<std::function<void()>> masterOnly{
      [&] {
        edit(4);
        screen_->sqlMaster.FieldByName("master").SetAsString("S");
      },
      [&] { edit(1); },
      [&] {
        edit(4);
        part<ui::Edit>("edNewPassword").Text = "Outra#2026";
      },
  };
  for (const auto& change : masterOnly) {
    change();
    EXPECT_NE(refusedSave(part<ui::Edit>("edNewPassword").Text).find("Somente um usuário MASTER"),
              std::string::npos);
    screen_->btnCancelRegClick(nullptr);
  }
  EXPECT_EQ(data::ValueToString(m_->SQLConn.ExecSQLScalar(
                "select master from usuarios where codigo = :c", {std::int64_t{4}})),
            "N");
  EXPECT_EQ(digestOf(4), carla);
  EXPECT_EQ(digestOf(1), admin);
  edit(4);
  screen_->btnMasterClick(nullptr);
  EXPECT_NE(session_->resetBatch().find("Somente um usuário MASTER"), std::string::npos);
  EXPECT_EQ(screen_->sqlMaster.FieldByName("master").AsString(), "N");
  screen_->btnCancelRegClick(nullptr);

  // What she may do: take a right away, and change her own password.
  edit(4);
  flip("edswt_clientes04");
  save();
  EXPECT_EQ(stored(4, "clientes"), "11001" + std::string(45, '1'));
  edit(2);
  save("Ana#Nova2026");
  EXPECT_EQ(digestOf(2), core::passwordDigest("ANA EXEMPLOAna#Nova2026"));
}

// Ana, of company 2 alone, edits Carla, a user of company 2 also linked to
// company 1: she links and unlinks only the companies she enters herself,
// and deletes only a user whose links are all hers (they go with him).
// Each press is the event as it reaches the server, whatever row the grid
// showed selected; a refusal is shown, logged and changes nothing.
TEST_P(UsersScreenDb, ANonMasterLinksAndUnlinksOnlyCompaniesHeHolds) {
  m_->SQLConn.ExecSQL("insert into empresas (codigo, descricao) values (2, 'SEGUNDA')");
  m_->SQLConn.ExecSQL("insert into empresas (codigo, descricao) values (3, 'TERCEIRA')");
  m_->SQLConn.ExecSQL("update usuarios set codiemp = 2 where codigo in (2, 3, 4)");
  m_->SQLConn.ExecSQL("update usuarios_empresa set codiemp = 2 where codiuser = 2");
  m_->varI_Code_Company = 2;
  screen_ = openScreen();
  using Links = std::vector<std::string>;
  const auto linksOf = [this](int user) {
    return column("select codiemp from usuarios_empresa where codiuser = " + std::to_string(user) +
                  " order by codiemp");
  };
  enum class Press { link, unlink, deleteButton, deleteAnswered };
  struct Case {
    int editor;
    Press press;
    int user;
    int company;  // linked, unlinked, or the one a refused delete names
    Links before;
    Links after;  // the same as before: refused
  };
  const Case cases[] = {
      {2, Press::unlink, 4, 1, {"1", "2"}, {"1", "2"}},  // a company she does not enter
      {2, Press::link, 4, 3, {"1", "2"}, {"1", "2"}},    // nor this one
      {2, Press::unlink, 4, 2, {"1", "2"}, {"1"}},       // hers to take away
      {2, Press::link, 4, 2, {"1"}, {"1", "2"}},         // and to give
      {1, Press::unlink, 4, 1, {"1", "2"}, {"2"}},       // a master changes any company's link
      // Deleting Carla would take her company-1 link, asked or not.
      {2, Press::deleteButton, 4, 1, {"1", "2"}, {"1", "2"}},
      {2, Press::deleteAnswered, 4, 1, {"1", "2"}, {"1", "2"}},
      {2, Press::deleteAnswered, 4, 0, {"2"}, {}},       // linked to hers alone
      {1, Press::deleteAnswered, 3, 0, {"1", "2"}, {}},  // a master deletes anyone
  };

  for (const Case& c : cases) {
    const bool deleting = c.press == Press::deleteButton || c.press == Press::deleteAnswered;
    SCOPED_TRACE(std::to_string(c.editor) + " press " + std::to_string(static_cast<int>(c.press)) +
                 " user " + std::to_string(c.user) + " company " + std::to_string(c.company));
    m_->SQLConn.ExecSQL("delete from usuarios_empresa where codiuser = " + std::to_string(c.user));
    for (const std::string& company : c.before)
      m_->SQLConn.ExecSQL("insert into usuarios_empresa (codiuser, codiemp) values (" +
                          std::to_string(c.user) + ", " + company + ")");
    logInAs(c.editor);
    if (deleting) {
      ASSERT_TRUE(screen_->sqlSearchMaster.Locate("codigo", {std::int64_t{c.user}}));
    } else {
      edit(c.user);
      // The row selected in the companies' grid or in the user's links.
      ASSERT_TRUE(c.press == Press::link
                      ? screen_->EMPRESAS.Locate("codigo", {std::int64_t{c.company}})
                      : screen_->USUARIOS_EMPRESA.Locate("codiemp", {std::int64_t{c.company}}));
    }
    session_->resetBatch();
    m_->varB_Yes = true;
    m_->varB_OperationProcessed = true;
    testing::internal::CaptureStderr();
    try {
      switch (c.press) {
        case Press::link:
          screen_->btnAddCompanyClick(nullptr);
          break;
        case Press::unlink:
          screen_->btnDelCompanyClick(nullptr);
          break;
        case Press::deleteButton:
          screen_->btnDeleteRegClick(nullptr);
          break;
        case Press::deleteAnswered:
          dm_->ov_DeleteActiveRecord("usuarios", screen_->sqlMaster, screen_->sqlSearchMaster, 1,
                                     false);
          break;
      }
    } catch (const ui::EAbort&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();  // e.g. the delete's question was asked
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string shown = session_->resetBatch();
    const bool refused = c.after == c.before;
    EXPECT_EQ(linksOf(c.user), c.after);
    EXPECT_EQ(count("select count(*) from usuarios where codigo = :c", c.user),
              deleting && !refused ? 0 : 1);
    const std::string message =
        deleting ? "excluir um usuário vinculado a uma empresa em que você mesmo não pode entrar"
                 : "vincular nem desvincular uma empresa em que você mesmo não pode entrar";
    EXPECT_EQ(shown.find(message) != std::string::npos, refused) << shown;
    const std::string logged =
        deleting ? " refused deleting user " : " refused changing the companies of user ";
    EXPECT_EQ(log.find("user " + std::to_string(c.editor) + logged + std::to_string(c.user) +
                       " (company " + std::to_string(c.company) + ")") != std::string::npos,
              refused)
        << log;
    if (deleting && refused) {
      EXPECT_FALSE(m_->varB_OperationProcessed);
    }
    screen_->btnCancelRegClick(nullptr);
  }
}

TEST_P(UsersScreenDb, APasswordWithBlankEdgesIsRefusedAndNothingChanges) {
  edit(2);
  save("Ana#2026x");
  const std::string before = digestOf(2);
  for (const char* typed : {" Ana#2026y", "Ana#2026y ", "\tAna#2026y"}) {
    edit(2);
    EXPECT_NE(refusedSave(typed).find("espaço"), std::string::npos) << typed;
    EXPECT_EQ(part<ui::Edit>("edNewPassword").Text, typed);
    screen_->btnCancelRegClick(nullptr);
    EXPECT_EQ(digestOf(2), before) << typed;
  }
}

// A user made as the menu opens the screen, with no key fetched at New: the
// company link the new record starts with is stored under the key Save
// gives the user, never under the placeholder.
TEST_P(UsersScreenDb, ANewUsersCompanyLinkTakesTheKeySaveGivesIt) {
  part<ui::Edit>("ed_GenNextID_OnNew").Text = "false";
  screen_->btnNewRegClick(nullptr);
  ASSERT_EQ(screen_->sqlMaster.State(), data::DataSetState::dsInsert);
  screen_->sqlMaster.FieldByName("nome").SetAsString("HELENA NOVA");
  screen_->sqlMaster.FieldByName("email").SetAsString("helena@example.com");
  save("Helena#2026");
  const int code = static_cast<int>(data::ValueToInt(
      m_->SQLConn.ExecSQLScalar("select codigo from usuarios where email = 'helena@example.com'")));
  EXPECT_GT(code, 0);
  EXPECT_EQ(count("select count(*) from usuarios_empresa where codiuser = :c and codiemp = " +
                      std::to_string(m_->varI_Code_Company),
                  code),
            1);
  EXPECT_EQ(count("select count(*) from usuarios_empresa where codiuser = :c", -1), 0);
}

// A stranger who registers on the log-in screen gets a user of company 1
// with every right denied and no company to enter: his log-in lists none,
// so he reads no record, not even of the options that have no permission
// column. A seeded user keeps his company; once a master links the new
// user to one on this screen, his log-in lists it.
TEST_P(UsersScreenDb, ARegisteredStrangerEntersNoCompanyUntilAMasterLinksHim) {
  const shell::RowsOutcome made = shell::insertNewUser(*m_, "ESTRANHO", "estranho@example.com",
                                                       core::passwordDigest("ESTRANHOFora#1"));
  ASSERT_EQ(made.failure, "") << made.detail;
  const int stranger = made.userCode;
  EXPECT_EQ(stored(stranger, "clientes"), std::string(50, '0'));
  EXPECT_EQ(count("select count(*) from usuarios_empresa where codiuser = :c", stranger), 0);
  m_->SQLConn.ExecSQL("update usuarios set senha = :s where codigo = 2",
                      {core::passwordDigest("ANA EXEMPLOAna#2026")});
  // The companies each log-in lists.
  const auto companiesOf = [this](const std::string& email, const std::string& password) {
    m_->varB_LoginProcessed = false;
    dm_->ov_ProcessLogin(email, password, false);
    EXPECT_TRUE(m_->varB_LoginProcessed) << email << ": " << m_->varC_LastErrorMsg;
    std::vector<int> out;
    for (dm_->sqlCompanies.First(); !dm_->sqlCompanies.Eof(); dm_->sqlCompanies.Next())
      out.push_back(static_cast<int>(dm_->sqlCompanies.FieldByName("codigo").AsInteger()));
    return out;
  };
  EXPECT_EQ(companiesOf("estranho@example.com", "Fora#1"), std::vector<int>{});
  EXPECT_EQ(companiesOf("ana@example.com", "Ana#2026"), std::vector<int>{1});

  logInAs(1);
  screen_->btnSearchCRUDClick(nullptr);
  edit(stranger);
  ASSERT_TRUE(screen_->EMPRESAS.Locate("codigo", {std::int64_t{1}}));
  screen_->btnAddCompanyClick(nullptr);
  screen_->btnCancelRegClick(nullptr);
  EXPECT_EQ(companiesOf("estranho@example.com", "Fora#1"), std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(Kinds, UsersScreenDb,
                         ::testing::Values(Target::SQLITE, Target::FIREBIRD_TCP, Target::PGSQL,
                                           Target::MYSQL),
                         [](const auto& info) { return dbtest::targetName(info.param); });

}  // namespace
}  // namespace records
