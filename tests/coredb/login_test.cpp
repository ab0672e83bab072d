// Log-in and permission check against a seeded SQLite database: the
// product's schema and seed (master user admin@example.com, password
// "admin") plus a few rows of each test's own: a non-master user with his
// companies and scrambled permission strings, and a superior.
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/Crypta.h"
#include "core/EmbeddedDatabase.h"
#include "core/InputBoxForm.h"
#include "core/LoginGuard.h"
#include "core/MainModule.h"
#include "core/PasswordDigest.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace {

namespace fs = std::filesystem;
using core::tdm_ov;
using core::Tmm;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A wait an alert names counts down while the test runs: on a busy machine
// seconds pass between the failure that made a minute's wait and the try
// that reads it. Such a wait (50 s or more) reads as the full minute.
std::string waitAsFullMinute(const std::string& text) {
  static const std::regex counting("Tente de novo em 5[0-9] segundos");
  return std::regex_replace(text, counting, "Tente de novo em 60 segundos");
}

// Permission strings: 50 characters, "1" at the given positions.
std::string grants(std::initializer_list<int> positions) {
  std::string s(50, '0');
  for (int p : positions) s[p - 1] = '1';
  return s;
}

class Login : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::once_flag once;
    std::call_once(once, [] {
      ui::registerPlatformClasses();
      core::registerCoreDefinitions();
      ui::registerModuleClass(tdm_ov::staticClassInfo());
      ui::registerMainModuleClass(Tmm::staticClassInfo());
    });
    folder_ = fs::temp_directory_path() / ("ov-login-" + base::randomHex(6));
    files_ = folder_ / "files";
    fs::create_directories(files_ / "images" / "messages");
    for (const char* icon : {"error", "info", "question", "success", "warning"})
      std::ofstream(files_ / "images" / "messages" / (std::string(icon) + ".png")) << icon;
    server_.setPaths(folder_, files_);
    ASSERT_TRUE(base::openLogFile(folder_ / "server.log"));
    base::setLogToStderr(false);

    session_ = std::make_unique<ui::Session>(manager_, base::randomHex(16), base::randomHex(16));
    session_->start(http::Request{});
    // An address of the test's own: the log-in throttle counts per address.
    moveTo(randomAddress());
    scope_.emplace(session_.get());
    m_ = core::mm();
    dm_ = core::dm_ov();
    ASSERT_TRUE(m_ && dm_);
    session_->resetBatch();

    Tmm& m = *m_;
    m.CONFIG_DATABASE_FIREDAC = "SQLITE";
    m.CONFIG_DATABASE_HOST_IP = "";
    m.CONFIG_DATABASE_PORT = 0;
    m.CONFIG_DATABASE_USERNAME = "";
    m.CONFIG_DATABASE_NAME = (folder_ / "seed.sqlite").string();
    // The session texts as the Portuguese message block gives them.
    m.CONFIG_LANGUAGE = "pt_BR";
    m.VALUE_YES = "S";
    m.MSG_INFO = "Informação";
    m.MSG_ERROR = "Erro";
    m.MSG_INVALID_USER = "Usuário inválido / Não Cadastrado";
    m.MSG_INVALID_PASSWORD = "Senha inválida";
    m.MSG_USER_DO_NOT_HAVE_ACCESS = "Você não tem acesso ";
    m.MSG_ACCESS_TO = "a ";
    m.MSG_ACCESS_INSERT_TO = "a CADASTRO de ";
    m.MSG_ACCESS_EDIT_TO = "a ALTERAÇÃO de ";
    m.MSG_ACCESS_DELETE_TO = "a EXCLUSÃO de ";
    m.MSG_ACCESS_MOVE_TO = "a MOVIMENTAR ";
    m.MSG_LOGIN_WAIT = "Muitas tentativas erradas. Tente de novo em %s segundos.";

    ASSERT_TRUE(dm_->ov_ProcessFirstConnection(false));
    for (const char* script : {"schema.sql", "seed.sql"})
      for (const std::string& statement :
           core::splitSqlScript(readFile(fs::path(OV_SOURCE_DIR) / "db/sqlite" / script)))
        m.SQLConn.ExecSQL(statement);
    const std::string fabio = core::passwordDigest("FABIO LIMAsenha1");
    const std::string gil = core::passwordDigest("Gil Chefesup");
    for (const std::string& sql :
         {std::string("alter table usuarios_restricoes add column acerto_estoque varchar(500)"),
          std::string("insert into empresas (codigo, descricao, cnpj) values (2, 'SEGUNDA', "
                      "'22'), (3, 'TERCEIRA', '33')"),
          "insert into usuarios (codigo, codiemp, nome, email, senha, master, codifunc, "
          "avatar) values (6, 1, 'FABIO LIMA', 'fabio@example.com', '" +
              fabio + "', 'N', 3, 'f.png'), (7, 1, 'Gil Chefe', 'gil@example.com', '" + gil +
              "', 'N', NULL, ''), (8, 2, 'OUTRA', 'outra@example.com', '" +
              core::passwordDigest("OUTRAx") + "', 'N', NULL, '')",
          std::string("insert into usuarios_empresa (codiuser, codiemp) values (6, 3), (6, 2)"),
          "insert into usuarios_restricoes (codiuser, clientes, acerto_estoque) values (6, '" +
              core::Crypta(grants({1, 3}), "6clientes") + "', '" +
              core::Crypta(grants({2, 7}), "6acerto_estoque") + "')",
          "insert into usuarios_restricoes (codiuser, clientes) values (7, '" +
              core::Crypta(grants({1, 2}), "7clientes") + "')"})
      m.SQLConn.ExecSQL(sql);

    login_ = ui::make<ui::Form>(nullptr);
    login_->Name = "frmLogin";
    remember_ = ui::make<ui::CheckBox>(login_);
    remember_->Name = "cbRemember";
  }

  void TearDown() override {
    if (m_) m_->SQLConn.Close();
    scope_.reset();
    session_.reset();
    if (HasFailure()) std::fputs(readFile(folder_ / "server.log").c_str(), stderr);
    base::setLogToStderr(true);
    base::closeLogFile();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // The texts the browser gets with the next answer.
  std::string browser() {
    std::string out;
    auto walk = [&](auto& self, const nlohmann::json& j) -> void {
      if (j.is_string())
        out += j.get<std::string>() + "\n";
      else if (j.is_structured())
        for (const auto& item : j) self(self, item);
    };
    walk(walk, nlohmann::json::parse(session_->resetBatch()));
    return waitAsFullMinute(out);
  }

  std::vector<int> companies() {
    std::vector<int> out;
    for (dm_->sqlCompanies.First(); !dm_->sqlCompanies.Eof(); dm_->sqlCompanies.Next())
      out.push_back(static_cast<int>(dm_->sqlCompanies.FieldByName("codigo").AsInteger()));
    return out;
  }

  static std::string randomAddress() {
    const std::string hex = base::randomHex(3);
    std::string address = "10";
    for (size_t i = 0; i < hex.size(); i += 2)
      address += "." + std::to_string(std::stoi(hex.substr(i, 2), nullptr, 16));
    return address;
  }

  // The session's client address from now on, and the browser's cookies
  // ("name=value; ...", none by default).
  void moveTo(const std::string& address, const std::string& cookies = "") {
    http::Request request;
    request.remoteHost = address;
    if (!cookies.empty()) request.headers.emplace_back("Cookie", cookies);
    session_->setRequestFacts(request);
  }

  // Answers the next input box as a superior would (or cancels it).
  void answerInputBox(std::string email, std::string password, bool ok = true) {
    session_->runTask([email, password, ok] {
      core::TfrmInputBox* box = core::frmInputBox();
      box->ed1().Text = email;
      box->ed2().Text = password;
      ok ? box->btnOkClick(nullptr) : box->btnNoClick(nullptr);
    });
  }

  // The user logged in enters his company: the browser's mark, which the
  // next answer carries.
  std::string enterCompany() {
    core::markSessionBrowser();
    const std::string mark = session_->cookie("ov_mark");
    browser();
    return mark;
  }

  // A log-in at the log-in screen: "in", or the error it showed.
  std::string logIn(const std::string& email, const std::string& password) {
    m_->varB_LoginProcessed = false;
    dm_->ov_ProcessLogin(email, password, false);
    browser();
    return m_->varB_LoginProcessed ? std::string("in") : waitAsFullMinute(m_->varC_LastErrorMsg);
  }

  // The counts of wrong passwords, the administrator password's budget and
  // the browsers' marks start afresh in each test, as in a new server.
  core::LoginGuard::Afresh guard_;
  ui::ServerModule server_;
  ui::SessionManager manager_{server_, 1};
  std::unique_ptr<ui::Session> session_;
  std::optional<ui::CurrentSessionScope> scope_;
  Tmm* m_ = nullptr;
  tdm_ov* dm_ = nullptr;
  ui::Form* login_ = nullptr;
  ui::CheckBox* remember_ = nullptr;
  fs::path folder_, files_;
};

TEST_F(Login, OutcomesOfTypedEmailAndPassword) {
  const std::string adminPassword = "the administrator's";
  // The administrator digest is a setting of the configuration file.
  std::ofstream(files_ / core::configFileName())
      << "[Server]\nadmin_password_md5=" << core::passwordDigest(adminPassword)
      << "\nsupport_email=help@example.org\n";
  struct Case {
    std::string email, password;
    bool loggedIn;
    std::string alert;
    int user;
    std::string userEmail, userName;
    std::vector<int> companies;
  };
  const Case cases[] = {
      {"  Admin@Example.com ",
       " admin ",
       true,
       "",
       1,
       "admin@example.com",
       "ADMINISTRADOR",
       {1, 2, 3}},
      {"fabio@example.com", "senha1", true, "", 6, "fabio@example.com", "FABIO LIMA", {2, 3}},
      {"fabio@example.com", "senha2", false, "Senha inválida", 0, "", "", {}},
      {"gil@example.com", "Gil Chefesup", false, "Senha inválida", 0, "", "", {}},
      {"nobody@example.com", "admin", false, "Usuário inválido / Não Cadastrado", 0, "", "", {}},
      {"", "admin", false, "Usuário inválido / Não Cadastrado", 0, "", "", {}},
      {"nobody@example.com",
       adminPassword,
       false,
       "Usuário inválido / Não Cadastrado",
       0,
       "",
       "",
       {}},
      {"fabio@example.com",
       adminPassword,
       true,
       "",
       6,
       "help@example.org",
       "fabio@example.com",
       {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email + " / " + c.password);
    moveTo(randomAddress());  // so that the wrong passwords are not throttled
    m_->varB_LoginProcessed = false;
    m_->varI_User = 0;
    dm_->ov_ProcessLogin(c.email, c.password, false);
    EXPECT_EQ(m_->varB_LoginProcessed, c.loggedIn);
    const std::string sent = browser();
    if (!c.alert.empty()) {
      EXPECT_EQ(m_->varC_LastErrorMsg, c.alert);
      EXPECT_TRUE(has(sent, c.alert)) << sent;
      EXPECT_EQ(m_->varI_User, 0);
      continue;
    }
    EXPECT_EQ(m_->varI_User, c.user);
    EXPECT_EQ(m_->vUserEmail, c.userEmail);
    EXPECT_EQ(m_->vUserName, c.userName);
    EXPECT_EQ(companies(), c.companies);
    EXPECT_EQ(session_->cookie("_loginORVENTAPLISTO"), "");  // the box is not ticked
  }
  EXPECT_EQ(m_->varI_CodeSalesMan, 3);
  EXPECT_EQ(m_->varC_User_Avatar, "f.png");
  EXPECT_FALSE(has(readFile(folder_ / "server.log"), "MASTER ADMIN"));
  m_->CONFIG_SESSION_LOG = true;
  dm_->ov_ProcessLogin("fabio@example.com", adminPassword, false);
  EXPECT_TRUE(
      has(readFile(folder_ / "server.log"), ">>> user: fabio@example.com  logged as MASTER ADMIN"));
}

TEST_F(Login, TheMasterFlagReadsAlikeInEveryLanguage) {
  // The seed's master ("S") sees every company whatever the session's yes
  // letter, even none; so does a master an English session stored as "Y".
  for (const std::string yes : {"S", "Y", ""}) {
    m_->VALUE_YES = yes;
    dm_->ov_ProcessLogin("admin@example.com", "admin", false);
    ASSERT_TRUE(m_->varB_LoginProcessed);
    EXPECT_EQ(companies(), (std::vector<int>{1, 2, 3})) << yes;
  }
  // The permission check passes a master by whatever his strings deny.
  m_->SQLConn.ExecSQL("update usuarios_restricoes set clientes = '" +
                      core::Crypta(std::string(50, '0'), "1clientes") + "' where codiuser = 1");
  m_->VALUE_YES = "S";
  m_->SQLConn.ExecSQL("update usuarios set master = 'Y' where codigo = 1");
  dm_->ov_ProcessLogin("admin@example.com", "admin", false);
  EXPECT_EQ(companies(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(dm_->ov_PermissionVerify("Clientes", "clientes", 1, true, false));
  // An empty flag is no master, even in a session without a yes letter.
  m_->VALUE_YES = "";
  m_->SQLConn.ExecSQL("update usuarios set master = '' where codigo = 1");
  dm_->ov_ProcessLogin("admin@example.com", "admin", false);
  EXPECT_EQ(companies(), std::vector<int>{1});
  EXPECT_FALSE(dm_->ov_PermissionVerify("Clientes", "clientes", 1, true, false));
}

TEST_F(Login, RememberedLogInWritesTheFourCookies) {
  remember_->Checked = true;
  dm_->ov_ProcessLogin("Fabio@Example.com", "senha1", false);
  ASSERT_TRUE(m_->varB_LoginProcessed);
  EXPECT_EQ(session_->cookie("_loginORVENTAPLISTO"), "fabio@example.com");
  EXPECT_EQ(session_->cookie("bRememberORVENTAPLISTO"), "S");
  EXPECT_EQ(session_->cookie("_language_loginORVENTAPLISTO"), "fabio@example.com");
  EXPECT_EQ(session_->cookie("_languageORVENTAPLISTOfabio@example.com"), "pt_BR");
}

class Permissions : public Login {
 protected:
  void SetUp() override {
    Login::SetUp();
    if (HasFatalFailure()) return;
    m_->varI_Code_Company = 1;
    dm_->ov_ProcessLogin("fabio@example.com", "senha1", false);
    ASSERT_TRUE(m_->varB_LoginProcessed);
    browser();
  }
};

TEST_F(Permissions, PositionsOfTheUsersStrings) {
  struct Case {
    std::string form, column;
    int pos;
    bool allowed;
    std::string message;  // "" when none is shown
  };
  const Case cases[] = {
      {"Clientes", "CLIENTES", 1, true, ""},
      {"Clientes", "clientes", 2, false, "Você não tem acesso A CADASTRO DE CLIENTES !"},
      {"Clientes", "clientes", 3, true, ""},
      {"<i class=icon></i><span> Clientes </span>", "clientes", 4, false,
       "Você não tem acesso A EXCLUSÃO DE CLIENTES !"},
      {"Clientes", "clientes", 0, true, ""},  // below 1 reads the first
      {"Clientes", "clientes", 51, false, "Você não tem acesso A CLIENTES !"},
      {"Estoque", "acerto_estoque", 2, true, ""},
      {"Estoque", "acerto_estoque", 3, false, "Você não tem acesso A EXCLUSÃO DE ESTOQUE !"},
      // Position 7 of the stock column reads the other way.
      {"Estoque", "ACERTO_ESTOQUE", 7, false,
       "Você não tem acesso A MOVIMENTAR ESTOQUE( apenas FRACIONAMENTO ) !"},
      {"Estoque", "acerto_estoque", 6, false, "Você não tem acesso A ENTRADA EM ESTOQUE !"},
      // No such column, or an empty value: everything granted.
      {"Vendas", "vendas", 23, true, ""},
      {"Empresas", "empresas", 4, true, ""},
      {"showMenuOption", "clientes", 2, false, ""},
      {"", "clientes", 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column + " " + std::to_string(c.pos));
    // Messages off: no alert and no superior prompt.
    EXPECT_EQ(dm_->ov_PermissionVerify(c.form, c.column, c.pos, true, false), c.allowed);
    EXPECT_FALSE(has(browser(), "Você não tem acesso"));
    if (c.allowed || c.form == "showMenuOption") {
      EXPECT_EQ(dm_->ov_PermissionVerify(c.form, c.column, c.pos, false, true), c.allowed);
    } else {
      answerInputBox("", "");  // an empty superior e-mail: refused, no further message
      EXPECT_FALSE(dm_->ov_PermissionVerify(c.form, c.column, c.pos, false, true));
    }
    const std::string sent = browser();
    if (c.message.empty())
      EXPECT_FALSE(has(sent, "Você não tem acesso")) << sent;
    else
      EXPECT_TRUE(has(sent, c.message)) << sent;
  }
  // A string of 50 "0" refuses everything but the reversed position.
  m_->SQLConn.ExecSQL("update usuarios_restricoes set acerto_estoque = '" +
                      core::Crypta(std::string(50, '0'), "6acerto_estoque") +
                      "' where codiuser = 6");
  dm_->ov_ProcessLogin("fabio@example.com", "senha1", false);
  EXPECT_TRUE(dm_->ov_PermissionVerify("Estoque", "acerto_estoque", 7, false, false));
  EXPECT_FALSE(dm_->ov_PermissionVerify("Estoque", "acerto_estoque", 1, false, false));
  EXPECT_EQ(m_->varC_User_Permissions, std::string(50, '0'));
}

TEST_F(Permissions, MasterPassesEverythingWithoutAPrompt) {
  m_->MSG_USER_SUPERIOR_PERMISSION = "Permissão Superior";
  dm_->ov_ProcessLogin("admin@example.com", "admin", false);
  // A prompt would wait for this answer: it records that the prompt came
  // and cancels it.
  bool prompted = false;
  session_->runTask([&prompted] {
    prompted = true;
    core::frmInputBox()->btnNoClick(nullptr);
  });
  for (int pos : {1, 2, 7, 50})
    for (const char* column : {"clientes", "acerto_estoque", "vendas", "relatorios"}) {
      EXPECT_TRUE(dm_->ov_PermissionVerify("X", column, pos, false, true)) << column << pos;
      ASSERT_FALSE(prompted) << "a superior's prompt for " << column << " " << pos;
    }
  EXPECT_FALSE(has(browser(), "Permissão Superior"));
}

TEST_F(Permissions, SuperiorRelease) {
  const std::string admin = "ADMIN-" + base::randomHex(4);
  m_->varC_UserPassAdmin = core::passwordDigest(admin);
  m_->MSG_USER_SUPERIOR_PERMISSION = "Permissão Superior";
  struct Case {
    std::string email, password;
    int pos;
    bool ok, released;
    std::string message;
  };
  // Fabio is refused positions 2 and 4 of "clientes"; Gil holds 1 and 2.
  const Case cases[] = {
      {" GIL@example.com ", "sup", 2, true, true, ""},
      // Gil's own right at the position asked decides.
      {"gil@example.com", "sup", 4, true, false, "Você não tem acesso A EXCLUSÃO DE CLIENTES !"},
      {"gil@example.com", "wrong", 2, true, false, "Você não tem acesso CLIENTES !"},
      // The refused user's own password releases nothing.
      {"fabio@example.com", "senha1", 2, true, false, "Você não tem acesso CLIENTES !"},
      {"admin@example.com", "admin", 4, true, true, ""},  // no restrictions row: all granted
      {"", admin, 2, true, true, ""},                     // the administrator password
      {"anyone@x", admin, 4, true, true, ""},
      {"outra@example.com", "x", 2, true, false, "Usuário inválido / Não Cadastrado"},
      {"nobody@example.com", "x", 2, true, false, "Usuário inválido / Não Cadastrado"},
      {"gil@example.com", "sup", 2, false, false, ""},  // cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email + " / " + c.password + " at " + std::to_string(c.pos));
    answerInputBox(c.email, c.password, c.ok);
    EXPECT_EQ(dm_->ov_PermissionVerify("Clientes", "clientes", c.pos, false, true), c.released);
    const std::string sent = browser();
    EXPECT_TRUE(has(sent, "Permissão Superior")) << sent;
    if (!c.message.empty()) {
      EXPECT_TRUE(has(sent, c.message)) << sent;
    }
  }
  const std::string log = readFile(folder_ / "server.log");
  EXPECT_TRUE(has(log,
                  ">>> permission released by superior user 7: \"clientes\" position 2 for "
                  "user 6"))
      << log;
  EXPECT_TRUE(has(log, ">>> permission not released by superior user 7: \"clientes\" position 4"))
      << log;
  EXPECT_TRUE(has(log, ">>> permission released with the administrator password")) << log;
  EXPECT_TRUE(has(log, "the refused user typed his own e-mail")) << log;
  for (const char* typed : {"wrong", "senha1"})
    EXPECT_FALSE(has(log, typed)) << "a typed password reached the log";
  // Gil's string refuses position 1 for the stock column: refused again.
  m_->SQLConn.ExecSQL("update usuarios_restricoes set acerto_estoque = '" +
                      core::Crypta(std::string(50, '0'), "7acerto_estoque") +
                      "' where codiuser = 7");
  answerInputBox("gil@example.com", "sup");
  EXPECT_FALSE(dm_->ov_PermissionVerify("Estoque", "acerto_estoque", 1, false, true));
}

// Until the configuration names another administrator password, the shipped
// one is no master log-in and releases nothing.
TEST_F(Permissions, ShippedAdministratorPasswordOpensNothing) {
  const std::string shipped = "Orventa#Admin26";
  ASSERT_EQ(core::passwordDigest(shipped), core::kDefaultAdminDigest);
  answerInputBox("", shipped);
  EXPECT_FALSE(dm_->ov_PermissionVerify("Clientes", "clientes", 2, false, true));
  answerInputBox("gil@example.com", shipped);
  EXPECT_FALSE(dm_->ov_PermissionVerify("Clientes", "clientes", 2, false, true));
  m_->varB_LoginProcessed = false;
  dm_->ov_ProcessLogin("gil@example.com", shipped, false);
  EXPECT_FALSE(m_->varB_LoginProcessed);
  EXPECT_EQ(m_->varC_LastErrorMsg, "Senha inválida");
  EXPECT_TRUE(has(readFile(folder_ / "server.log"), "the shipped administrator password"));
}

// Wrong passwords count per address and per account, at the log-in and in
// the superior's box alike.
TEST_F(Permissions, WrongPasswordsWaitPerAddressAndPerAccount) {
  const std::string waitText = "Muitas tentativas erradas. Tente de novo em 60 segundos.";
  const int perAddress = core::LoginGuard::kPerAddress.freeTries;
  for (int i = 1; i <= perAddress; ++i)
    EXPECT_EQ(logIn("nobody" + std::to_string(i) + "@example.com", "wrong"),
              "Usuário inválido / Não Cadastrado")
        << i;
  EXPECT_EQ(logIn("fabio@example.com", "senha1"), waitText) << "the next try from the address";
  EXPECT_EQ(logIn("gil@example.com", "sup"), waitText) << "any account from that address";
  moveTo(randomAddress());
  EXPECT_EQ(logIn("fabio@example.com", "senha1"), "in") << "another address logs in";

  // Ten wrong passwords for one account, from ten addresses: the account waits.
  for (int i = 1; i <= 10; ++i) {
    moveTo(randomAddress());
    EXPECT_EQ(logIn("gil@example.com", "wrong"), "Senha inválida") << i;
  }
  moveTo(randomAddress());
  EXPECT_EQ(logIn("gil@example.com", "sup"), waitText);
  EXPECT_EQ(logIn("fabio@example.com", "senha1"), "in") << "other accounts log in";

  // The superior's box: the address's free failures, then the right one waits.
  m_->MSG_USER_SUPERIOR_PERMISSION = "Permissão Superior";
  for (int i = 1; i <= perAddress; ++i) {
    answerInputBox("admin@example.com", "wrong");
    EXPECT_FALSE(dm_->ov_PermissionVerify("Clientes", "clientes", 2, false, true));
  }
  browser();
  answerInputBox("admin@example.com", "admin");
  EXPECT_FALSE(dm_->ov_PermissionVerify("Clientes", "clientes", 2, false, true));
  EXPECT_TRUE(has(browser(), waitText));
}

// The administrator password logs in as any account and releases any
// permission, so its guesses share one count over the whole server: spread
// over 12 accounts and 3 addresses, over the log-in screen, the superior's
// box and the settings box, about ten are compared with it. Then it is
// compared with nothing, the right one neither, while users still log in
// with their own passwords.
TEST_F(Permissions, AdministratorPasswordGuessesShareOneCount) {
  m_->MSG_USER_SUPERIOR_PERMISSION = "Permissão Superior";
  auto account = [](int i) { return "spray" + std::to_string(i) + "@example.com"; };
  for (int i = 0; i < 12; ++i)
    m_->SQLConn.ExecSQL(
        "insert into usuarios (codigo, codiemp, nome, email, senha, master) values (" +
            std::to_string(40 + i) + ", 1, 'SPRAY', :e, :s, 'N')",
        {account(i), core::passwordDigest("SPRAYcerta" + std::to_string(i))});
  enum class Door { LogIn, SuperiorsBox, SettingsBox };
  struct Road {
    const char* what;
    std::vector<Door> doors;  // taken by turns
  };
  const Road roads[] = {
      {"log-in: 12 accounts from 3 addresses", {Door::LogIn}},
      {"superior's box from 3 addresses", {Door::SuperiorsBox}},
      {"log-in and settings box by turns", {Door::LogIn, Door::SettingsBox}},
  };
  auto notCompared = [&] {
    const std::string log = readFile(folder_ / "server.log");
    int n = 0;
    for (size_t at = 0;
         (at = log.find("administrator password not compared", at)) != std::string::npos; ++at)
      ++n;
    return n;
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    // A new administrator password: the count starts afresh.
    const std::string adminPassword = "Admin#" + base::randomHex(4);
    std::ofstream(files_ / core::configFileName())
        << "[Server]\nadmin_password_md5=" << core::passwordDigest(adminPassword) << "\n";
    m_->varC_UserPassAdmin = core::passwordDigest(adminPassword);
    int compared = 0, guess = 0;
    for (int a = 0; a < 3; ++a) {
      moveTo(randomAddress());
      for (int i = 0; i < 12; ++i) {
        const std::string wrong = "guess" + std::to_string(++guess);
        // Checked, and not logged as left uncompared.
        const int uncompared = notCompared();
        bool checked = false;
        switch (road.doors[guess % road.doors.size()]) {
          case Door::LogIn:
            checked = logIn(account(i), wrong) == "Senha inválida";
            break;
          case Door::SuperiorsBox:
            answerInputBox(account(i) + ".nobody", wrong);
            EXPECT_FALSE(dm_->ov_PermissionVerify("Clientes", "clientes", 2, false, true));
            checked = !has(browser(), "Muitas tentativas erradas");
            break;
          case Door::SettingsBox:
            checked = core::checkAdminPassword(wrong, m_->varC_UserPassAdmin, "a test").wait == 0;
            break;
        }
        compared += checked && notCompared() == uncompared;
      }
    }
    EXPECT_LE(compared, 10);
    EXPECT_GE(compared, 5);

    moveTo(randomAddress());
    EXPECT_EQ(logIn("fabio@example.com", adminPassword), "Senha inválida") << "not compared";
    EXPECT_EQ(logIn("fabio@example.com", "senha1"), "in") << "his own password";
    // A release asked with it says how long it waits, unless a superior's
    // own password was checked.
    struct Release {
      const char* email;
      const char* told;
    };
    const Release releases[] = {
        {"", "Muitas tentativas erradas. Tente de novo em "},
        {"nobody@example.com", "Muitas tentativas erradas. Tente de novo em "},
        {"gil@example.com", "Você não tem acesso CLIENTES !"},
    };
    for (const Release& r : releases) {
      answerInputBox(r.email, adminPassword);
      EXPECT_FALSE(dm_->ov_PermissionVerify("Clientes", "clientes", 2, false, true));
      const std::string sent = browser();
      EXPECT_TRUE(has(sent, r.told)) << r.email << ": " << sent;
    }
    const core::AdminPasswordCheck box =
        core::checkAdminPassword(adminPassword, m_->varC_UserPassAdmin, "a test");
    EXPECT_FALSE(box.accepted);
    EXPECT_GT(box.wait, 0);
    EXPECT_LE(box.wait, core::LoginGuard::kAdminPassword.refill.count());
  }
  EXPECT_FALSE(has(readFile(folder_ / "server.log"), "released with the administrator password"));
}

// A superior's release typed in a session at work is held by the wrong
// releases its user typed and by those typed for the superior, not by
// strangers' log-in guesses for the superior nor at the session's address.
TEST_F(Permissions, AReleaseAtWorkIsHeldByWrongReleasesAlone) {
  m_->MSG_USER_SUPERIOR_PERMISSION = "Permissão Superior";
  const std::string waitText = "Muitas tentativas erradas. Tente de novo em 60 segundos.";
  // Three users refused what Fabio is refused; Gil and the master release it.
  for (int code : {10, 11, 12})
    m_->SQLConn.ExecSQL(
        "insert into usuarios (codigo, codiemp, nome, email, senha, master) values (" +
            std::to_string(code) + ", 1, 'COLEGA', :e, :s, 'N')",
        {"colega" + std::to_string(code) + "@example.com", core::passwordDigest("COLEGAc")});
  for (int code : {10, 11, 12})
    m_->SQLConn.ExecSQL("insert into usuarios_restricoes (codiuser, clientes) values (" +
                        std::to_string(code) + ", '" +
                        core::Crypta(grants({1, 3}), std::to_string(code) + "clientes") + "')");
  const std::string office = randomAddress();
  // Strangers: twelve wrong log-ins for Gil from twelve addresses, and the
  // office address's twenty for other accounts.
  for (int i = 0; i < 12; ++i) {
    moveTo(randomAddress());
    logIn("gil@example.com", "guess" + std::to_string(i));
  }
  moveTo(office);
  for (int i = 0; i < core::LoginGuard::kPerAddress.freeTries; ++i)
    logIn("nobody" + std::to_string(i) + "@example.com", "x");
  ASSERT_EQ(logIn("gil@example.com", "sup"), waitText);

  // Each user logs in at the office and enters his company.
  auto atWork = [&](const std::string& email, const std::string& password) {
    moveTo(randomAddress());
    ASSERT_EQ(logIn(email, password), "in");
    session_->establish();
    moveTo(office);
  };
  auto release = [&](const std::string& email, const std::string& password) {
    answerInputBox(email, password);
    const bool released = dm_->ov_PermissionVerify("Clientes", "clientes", 2, false, true);
    const std::string sent = browser();
    if (released) return std::string("released");
    return has(sent, waitText) ? waitText : std::string("refused");
  };
  struct Step {
    const char* what;
    std::string user, superior, password;
    int times;
    std::string told;  // each time
  };
  const Step steps[] = {
      {"Gil's release, after strangers' guesses", "fabio@example.com", "gil@example.com", "sup", 1,
       "released"},
      {"Fabio's five wrong releases", "fabio@example.com", "gil@example.com", "wrong", 5,
       "refused"},
      {"Fabio, held by his own", "fabio@example.com", "gil@example.com", "sup", 1, waitText},
      {"Fabio, naming another superior", "fabio@example.com", "admin@example.com", "admin", 1,
       waitText},
      {"a colleague is not held by Fabio's", "colega10@example.com", "gil@example.com", "sup", 1,
       "released"},
      {"five more wrong ones for Gil", "colega11@example.com", "gil@example.com", "wrong", 5,
       "refused"},
      {"Gil's releases wait, for everyone", "colega12@example.com", "gil@example.com", "sup", 1,
       waitText},
      {"another superior's do not", "colega12@example.com", "admin@example.com", "admin", 1,
       "released"},
  };
  std::string user;
  for (const Step& step : steps) {
    if (step.user != user) {
      user = step.user;
      atWork(user, user == "fabio@example.com" ? "senha1" : "c");
    }
    for (int i = 0; i < step.times; ++i)
      EXPECT_EQ(release(step.superior, step.password), step.told) << step.what << " " << i;
  }
}

// Wrong administrator passwords typed in the boxes of her session count
// neither against her account nor against the browser she marked: her own
// password logs her in at once there and elsewhere.
TEST_F(Login, WrongAdministratorPasswordsInTheBoxesHoldNeitherHerAccountNorHerBrowser) {
  const std::string adminPassword = "Admin#" + base::randomHex(4);
  std::ofstream(files_ / core::configFileName())
      << "[Server]\nadmin_password_md5=" << core::passwordDigest(adminPassword) << "\n";
  m_->varC_UserPassAdmin = core::passwordDigest(adminPassword);
  struct Road {
    const char* what;
    int wrong;
  };
  const Road roads[] = {
      {"five wrong ones", 5},
      {"twelve, past the administrator password's budget", 12},
  };
  int code = 30;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const std::string email = "b" + base::randomHex(4) + "@example.com";
    m_->SQLConn.ExecSQL(
        "insert into usuarios (codigo, codiemp, nome, email, senha, master) values (" +
            std::to_string(++code) + ", 1, 'BEA', :e, :s, 'N')",
        {email, core::passwordDigest("BEAcerta")});
    const std::string office = randomAddress();
    moveTo(office);
    ASSERT_EQ(logIn(email, "certa"), "in");
    const std::string mark = "ov_mark=" + enterCompany();
    session_->establish();
    moveTo(office, mark);
    for (int i = 0; i < road.wrong; ++i)
      EXPECT_FALSE(
          core::checkAdminPassword("Wrong#" + std::to_string(i), m_->varC_UserPassAdmin, "a test")
              .accepted);
    struct Case {
      const char* what;
      std::string address, cookies;
    };
    const Case cases[] = {
        {"her own browser", office, mark},
        {"her new browser elsewhere", randomAddress(), ""},
    };
    for (const Case& c : cases) {
      moveTo(c.address, c.cookies);
      EXPECT_EQ(logIn(email, "certa"), "in") << c.what;
    }
  }
}

// Two colleagues behind one router each type five wrong passwords for their
// own accounts; a stranger spends the administrator password's count. The
// colleagues and the administrator there, in a browser that logged in
// before or in a new one, log in with their own passwords.
TEST_F(Login, ColleaguesAtOneAddressLogInWithTheirOwnPasswords) {
  const std::string adminPassword = "Admin#" + base::randomHex(4);
  std::ofstream(files_ / core::configFileName())
      << "[Server]\nadmin_password_md5=" << core::passwordDigest(adminPassword) << "\n";
  const std::string office = randomAddress();
  moveTo(office);
  ASSERT_EQ(logIn("admin@example.com", "admin"), "in");
  const std::string adminMark = "ov_mark=" + enterCompany();
  for (int i = 0; i < 12; ++i) {
    moveTo(randomAddress());
    logIn("gil@example.com", "guess" + std::to_string(i));
  }
  moveTo(office);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(logIn("fabio@example.com", "wrong"), "Senha inválida") << i;
    EXPECT_EQ(logIn("outra@example.com", "wrong"), "Senha inválida") << i;
  }
  struct Case {
    const char* what;
    std::string email, password, cookies;
  };
  const Case cases[] = {
      {"the administrator's browser that logged in before", "admin@example.com", "admin",
       adminMark},
      {"the administrator's new browser", "admin@example.com", "admin", ""},
      {"a colleague", "fabio@example.com", "senha1", ""},
      {"the other colleague", "outra@example.com", "x", ""},
  };
  for (const Case& c : cases) {
    moveTo(office, c.cookies);
    EXPECT_EQ(logIn(c.email, c.password), "in") << c.what;
  }
  moveTo(office);
  EXPECT_EQ(logIn("fabio@example.com", adminPassword), "Senha inválida")
      << "the administrator password is compared with nothing now";
}

// Each user's own password is checked first: right log-ins, more of them
// than the administrator password's budget holds, compare nothing with it,
// and it still logs in at once.
TEST_F(Login, RightLogInsSpendNothingOfTheAdministratorPasswordsBudget) {
  const std::string adminPassword = "Admin#" + base::randomHex(4);
  std::ofstream(files_ / core::configFileName())
      << "[Server]\nadmin_password_md5=" << core::passwordDigest(adminPassword) << "\n";
  const std::pair<const char*, const char*> users[] = {
      {"admin@example.com", "admin"}, {"fabio@example.com", "senha1"}, {"outra@example.com", "x"}};
  const int rightLogIns = core::LoginGuard::kAdminPassword.most + 2;
  for (int i = 0; i < rightLogIns; ++i) {
    const auto& [email, password] = users[i % std::size(users)];
    moveTo(randomAddress());
    EXPECT_EQ(logIn(email, password), "in") << i << ": " << email;
  }
  moveTo(randomAddress());
  EXPECT_EQ(logIn("gil@example.com", adminPassword), "in") << "the administrator password";
  EXPECT_EQ(m_->vUserName, "gil@example.com") << "logged in as master";
  EXPECT_FALSE(has(readFile(folder_ / "server.log"), "administrator password not compared"));
}

// A user who knows his own password types four wrong ones (at the log-in
// screen, or in the superior's box with his own e-mail), logs in rightly,
// and again, 48 times over: no more than about ten are checked, from the
// browser he marked by entering his company as from new addresses, and the
// administrator password, which would log him in as master, then waits.
TEST_F(Login, RightLogInsBetweenWrongPasswordsGiveNoMoreGuesses) {
  const std::string adminPassword = "Admin#" + base::randomHex(4);
  std::ofstream(files_ / core::configFileName())
      << "[Server]\nadmin_password_md5=" << core::passwordDigest(adminPassword) << "\n";
  m_->MSG_USER_SUPERIOR_PERMISSION = "Permissão Superior";
  m_->varI_Code_Company = 1;
  enum class Where { LogIn, SuperiorsBox };
  struct Road {
    const char* what;
    Where where;
    bool marked, newAddress;
  };
  const Road roads[] = {
      {"log-in from the browser he marked", Where::LogIn, true, false},
      {"log-in from a new address each time", Where::LogIn, false, true},
      {"superior's box from the browser he marked", Where::SuperiorsBox, true, false},
  };
  int code = 20;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    // An account of his own: the server's count outlives a road.
    const std::string email = "g" + base::randomHex(4) + "@example.com";
    ++code;
    m_->SQLConn.ExecSQL(
        "insert into usuarios (codigo, codiemp, nome, email, senha, master) values (" +
            std::to_string(code) + ", 1, 'GUESSER', :e, :s, 'N')",
        {email, core::passwordDigest("GUESSERcerta1")});
    m_->SQLConn.ExecSQL("insert into usuarios_restricoes (codiuser, clientes) values (" +
                        std::to_string(code) + ", '" +
                        core::Crypta(grants({1}), std::to_string(code) + "clientes") + "')");
    const std::string address = randomAddress();
    moveTo(address);
    ASSERT_EQ(logIn(email, "certa1"), "in");
    std::string cookies;
    if (road.marked) {
      cookies = "ov_mark=" + enterCompany();
      moveTo(address, cookies);
    }
    int checked = 0;
    for (int cycle = 0; cycle < 48; ++cycle) {
      for (int k = 0; k < 4; ++k) {
        if (road.newAddress) moveTo(randomAddress(), cookies);
        if (road.where == Where::LogIn) {
          checked += logIn(email, "wrong") == "Senha inválida";
        } else {
          answerInputBox(email, "wrong");
          EXPECT_FALSE(dm_->ov_PermissionVerify("Clientes", "clientes", 2, false, true));
          checked += !has(browser(), "Muitas tentativas erradas");
        }
      }
      logIn(email, "certa1");
    }
    EXPECT_LE(checked, 10);
    EXPECT_GE(checked, 5);
    if (road.newAddress) moveTo(randomAddress(), cookies);
    EXPECT_TRUE(has(logIn(email, adminPassword), "Muitas tentativas erradas"));
  }
  EXPECT_FALSE(has(readFile(folder_ / "server.log"), "MASTER ADMIN"));
}

// Guesses from many addresses hold the account for every browser but the
// one that logged in as the user before: the mark it got then (an HttpOnly
// cookie) lets it in with the right password, and its own wrong passwords
// still make it wait.
TEST_F(Login, ABrowserThatLoggedInBeforeGetsPastGuessesFromElsewhere) {
  // An account of this test's own.
  const std::string email = "m" + base::randomHex(4) + "@example.com";
  m_->SQLConn.ExecSQL(
      "insert into usuarios (codigo, codiemp, nome, email, senha, master) values (9, 1, "
      "'MARTA', :e, :s, 'S')",
      {email, core::passwordDigest("MARTAcerta1")});
  const std::string waitText = "Muitas tentativas erradas. Tente de novo em 60 segundos.";
  EXPECT_EQ(logIn(email, "certa1"), "in");
  EXPECT_EQ(session_->cookie("ov_mark"), "") << "no mark before he enters a company";
  const std::string mark = enterCompany();
  ASSERT_EQ(mark.size(), 64u);
  for (int i = 1; i <= 12; ++i) {
    moveTo(randomAddress());
    EXPECT_EQ(logIn(email, "wrong"), i <= 10 ? "Senha inválida" : waitText) << i;
  }
  moveTo(randomAddress());
  EXPECT_EQ(logIn(email, "certa1"), waitText) << "a browser without the mark";
  moveTo(randomAddress(), "ov_mark=" + std::string(64, 'f'));
  EXPECT_EQ(logIn(email, "certa1"), waitText) << "a mark the server never gave";

  const std::string marked = "ov_mark=" + mark;
  moveTo(randomAddress(), marked);
  EXPECT_EQ(logIn(email, "certa1"), "in") << "the browser that logged in before";
  EXPECT_EQ(enterCompany(), mark) << "it keeps its mark";
  for (int i = 1; i <= 5; ++i) {
    moveTo(randomAddress(), marked);
    EXPECT_EQ(logIn(email, "wrong"), "Senha inválida") << i;
  }
  moveTo(randomAddress(), marked);
  EXPECT_EQ(logIn(email, "certa1"), waitText) << "its own guesses count against it";
}

}  // namespace
