// The main screen's settings button asks for the administrator password:
// its guesses share the administrator password's budget over the whole
// server, so that after about ten of them, from any addresses and users,
// even the right password opens nothing until a guess is back, and the
// user's own right log-ins between them give no more guesses. A wrong one
// counts against the session's address, not against its user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Constants.h"
#include "core/InputBoxForm.h"
#include "core/LoginGuard.h"
#include "core/MessageForm.h"
#include "core/PasswordDigest.h"
#include "platform/base/Random.h"
#include "shell/MainForm.h"
#include "tests/core/core_session_fixture.h"

namespace shell {
namespace {

class SettingsBox : public core::CoreSessionTest {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    registerMainForm();
    // The pictures of the boxes and messages.
    const auto icons = folder_ / "files" / "images" / "messages";
    std::filesystem::create_directories(icons);
    for (const char* icon : {"question", "warning"})
      std::ofstream(icons / (std::string(icon) + ".png")) << icon;
    newAdminPassword();
    // An address of the test's own: the count is the server's.
    address_ = "10.9." + std::to_string(base::osRandomBelow(250)) + "." +
               std::to_string(base::osRandomBelow(250));
    moveTo(address_);
    m_->MSG_INVALID_PASSWORD = "Senha inválida";
    m_->MSG_LOGIN_WAIT = "Muitas tentativas erradas. Tente de novo em %s segundos.";
    main_ = ui::create<TMainForm>(nullptr);
  }

  // An administrator password of the test's own: the count of guesses at
  // it is the server's, and starts afresh with a new one.
  void newAdminPassword() {
    adminPassword_ = "Box#" + base::randomHex(6);
    std::ofstream(folder_ / "files" / core::configFileName())
        << "[Server]\nadmin_password_md5=" << core::passwordDigest(adminPassword_) << "\n";
  }

  // The password typed into the box the button opens; the message shown.
  std::string typeIntoTheBox(const std::string& password) {
    session_->runTask([password] {
      core::TfrmInputBox* box = core::frmInputBox();
      box->ed1().Text = password;
      box->btnOkClick(nullptr);
    });
    main_->btnCfgClick(nullptr);
    return core::frmMessage()->memoMensagem().HTML;
  }

  // The browser's address and cookies ("name=value; ...") from now on.
  void moveTo(const std::string& address, const std::string& cookies = "") {
    http::Request request;
    request.remoteHost = address;
    if (!cookies.empty()) request.headers.emplace_back("Cookie", cookies);
    session_->setRequestFacts(request);
  }

  // The session's user, as far as the box asks: his e-mail.
  void logInAs(const std::string& email) {
    dm_->memUsers.Close();
    dm_->memUsers.ClearFieldDefs();
    dm_->memUsers.AddFieldDef("email", data::FieldType::ftString, 100);
    dm_->memUsers.CreateDataSet();
    dm_->memUsers.Append();
    dm_->memUsers.FieldByName("email").SetValue(email);
    dm_->memUsers.Post();
  }

  std::string address_, adminPassword_;
  TMainForm* main_ = nullptr;
};

TEST_F(SettingsBox, TenWrongPasswordsFromAnywhereMakeEvenTheRightOneWait) {
  struct Road {
    const char* what;
    bool newAddressAndUser;
  };
  const Road roads[] = {
      {"one user at one address", false},
      {"a new user at a new address each time", true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    newAdminPassword();
    logInAs("box" + base::randomHex(4) + "@example.com");
    for (int i = 1; i <= core::LoginGuard::kAdminPassword.most; ++i) {
      if (road.newAddressAndUser) {
        moveTo("10.8." + std::to_string(i) + "." + std::to_string(base::osRandomBelow(250)));
        logInAs("box" + base::randomHex(4) + "@example.com");
      }
      const std::string shown = typeIntoTheBox("Wrong#" + std::to_string(i));
      EXPECT_NE(shown.find("Senha inválida"), std::string::npos) << i << ": " << shown;
    }
    moveTo("10.7." + std::to_string(base::osRandomBelow(250)) + ".1");
    logInAs("box" + base::randomHex(4) + "@example.com");
    // It waits until a guess is back: at most the budget's refill time.
    const std::string shown = typeIntoTheBox(adminPassword_);
    const std::string told = "Muitas tentativas erradas. Tente de novo em ";
    const size_t at = shown.find(told);
    ASSERT_NE(at, std::string::npos) << shown;
    const int wait = std::stoi(shown.substr(at + told.size()));
    EXPECT_GT(wait, core::LoginGuard::kAdminPassword.refill.count() - 60) << shown;
    EXPECT_LE(wait, core::LoginGuard::kAdminPassword.refill.count()) << shown;
    EXPECT_FALSE(m_->varB_SettingsAccess) << "the settings stay closed";
  }
}

// The box's wrong passwords count against the session's address: past the
// address's free ones a new browser there waits, while the user's browser
// she marked, and the user from elsewhere, are not held by them.
TEST_F(SettingsBox, WrongPasswordsCountAgainstTheSessionsAddressOnly) {
  const std::string email = "box" + base::randomHex(4) + "@example.com";
  logInAs(email);
  core::LoginGuard& guard = core::LoginGuard::shared();
  const std::string mark = guard.markBrowser({address_, ""}, email);
  moveTo(address_, "ov_mark=" + mark);
  const int perAddress = core::LoginGuard::kPerAddress.freeTries;
  for (int i = 0; i < perAddress; ++i) {
    // The administrator password's budget is not what this counts.
    if (i % core::LoginGuard::kAdminPassword.most == 0) newAdminPassword();
    const std::string shown = typeIntoTheBox("Wrong#" + std::to_string(i));
    EXPECT_NE(shown.find("Senha inválida"), std::string::npos) << i << ": " << shown;
  }
  struct Case {
    const char* what;
    core::LoginGuard::From from;
    std::string account;
    bool waits;
  };
  const Case cases[] = {
      {"her marked browser", {address_, mark}, email, false},
      {"her new browser elsewhere", {"10.6.0.1", ""}, email, false},
      {"a new browser at her address", {address_, ""}, "other@example.com", true},
      {"a new browser elsewhere", {"10.6.0.2", ""}, "other@example.com", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(guard.waitFor(c.from, c.account).count() > 0, c.waits) << c.what;
}

// A user who logged in from this browser (so it holds his mark) types four
// wrong administrator passwords, logs in rightly, and again, 48 times: no
// more than about ten of his guesses are checked.
TEST_F(SettingsBox, RightLogInsBetweenGuessesGiveNoMoreGuesses) {
  const std::string email = "box" + base::randomHex(4) + "@example.com";
  logInAs(email);
  core::LoginGuard& guard = core::LoginGuard::shared();
  moveTo(address_, "ov_mark=" + guard.markBrowser({address_, ""}, email));
  int checked = 0;
  for (int cycle = 0; cycle < 48; ++cycle) {
    for (int k = 0; k < 4; ++k)
      checked +=
          typeIntoTheBox("Wrong#" + std::to_string(k)).find("Senha inválida") != std::string::npos;
    // His own password at the log-in screen, from this browser.
    if (core::LoginGuard::Try right = guard.begin(core::sessionOrigin(), email);
        right.wait().count() == 0)
      right.succeeded();
  }
  EXPECT_LE(checked, 10);
  EXPECT_GE(checked, 5);
  const std::string shown = typeIntoTheBox(adminPassword_);
  EXPECT_NE(shown.find("Muitas tentativas erradas"), std::string::npos) << shown;
  EXPECT_FALSE(m_->varB_SettingsAccess);
}

}  // namespace
}  // namespace shell
