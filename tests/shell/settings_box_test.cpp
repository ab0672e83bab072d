// The main screen's settings button asks for the administrator password:
// wrong guesses wait as wrong log-ins do, so that after five of them even
// the right password opens nothing until the wait is over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Constants.h"
#include "core/InputBoxForm.h"
#include "core/MessageForm.h"
#include "core/PasswordDigest.h"
#include "platform/base/Random.h"
#include "shell/MainForm.h"
#include "tests/core/core_session_fixture.h"

namespace shell {
namespace {

constexpr const char* kAdminPassword = "Box#Admin26";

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
    std::ofstream(folder_ / "files" / core::configFileName())
        << "[Server]\nadmin_password_md5=" << core::passwordDigest(kAdminPassword) << "\n";
    // An address of the test's own: the count is the server's.
    http::Request request;
    request.remoteHost = "10.9." + std::to_string(base::osRandomBelow(250)) + "." +
                         std::to_string(base::osRandomBelow(250));
    session_->setRequestFacts(request);
    m_->MSG_INVALID_PASSWORD = "Senha inválida";
    m_->MSG_LOGIN_WAIT = "Muitas tentativas erradas. Tente de novo em %s segundos.";
    main_ = ui::create<TMainForm>(nullptr);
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

  TMainForm* main_ = nullptr;
};

TEST_F(SettingsBox, FiveWrongPasswordsMakeEvenTheRightOneWait) {
  for (int i = 1; i <= 5; ++i) {
    const std::string shown = typeIntoTheBox("Wrong#" + std::to_string(i));
    EXPECT_NE(shown.find("Senha inválida"), std::string::npos) << i << ": " << shown;
  }
  const std::string shown = typeIntoTheBox(kAdminPassword);
  EXPECT_NE(shown.find("Muitas tentativas erradas. Tente de novo em 60 segundos."),
            std::string::npos)
      << shown;
  EXPECT_FALSE(m_->varB_SettingsAccess) << "the settings stay closed";
}

}  // namespace
}  // namespace shell
