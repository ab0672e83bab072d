// A test fixture with a session made as the server makes one: its main module
// Tmm and its service data module tdm_ov, created from their definitions,
// current on the test's thread. The files folder is a temporary one without
// css and js folders, so the main module's creation stops after its folder
// check: no configuration, theme or picture is read until a test asks.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Random.h"
#include "platform/http/Message.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace core {

class CoreSessionTest : public ::testing::Test {
 protected:
  using Strings = std::vector<std::string>;

  static void SetUpTestSuite() {
    static std::once_flag once;
    std::call_once(once, [] {
      ui::registerPlatformClasses();
      registerCoreDefinitions();
      if (!ui::sessionClasses().mainModule) {
        ui::registerModuleClass(tdm_ov::staticClassInfo());
        ui::registerMainModuleClass(Tmm::staticClassInfo());
      }
    });
  }

  CoreSessionTest() {
    static int serial = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("ov-core-session-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "files");
    module_.setPaths(folder_, folder_ / "files");
  }
  ~CoreSessionTest() override {
    close();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void SetUp() override { open(); }

  // Ends the test's session, if any, and opens a new one for a browser
  // that reports acceptLanguage ("" for none).
  void open(const std::string& acceptLanguage = "") {
    close();
    session_ = std::make_unique<ui::Session>(manager_, base::randomHex(16), base::randomHex(16));
    http::Request page;
    page.method = "GET";
    page.target = page.path = "/";
    page.headers = {{"User-Agent", "unit test"}};
    if (!acceptLanguage.empty()) page.headers.emplace_back("Accept-Language", acceptLanguage);
    session_->start(page);
    scope_.emplace(session_.get());
    dm_ = dynamic_cast<tdm_ov*>(session_->module("tdm_ov"));
    m_ = mm();
    ASSERT_NE(dm_, nullptr);
    ASSERT_NE(m_, nullptr);
    ASSERT_TRUE(m_->varB_OVFoldersMissing);
    scripts();  // what the start sent
  }
  void close() {
    scope_.reset();
    session_.reset();
    dm_ = nullptr;
    m_ = nullptr;
  }

  std::string filesFolder() const { return module_.filesFolderPath(); }
#ifdef OV_FILES_DIR
  // The session texts of a language as the shipped files give them.
  void useShippedTexts(const std::string& code) {
    MessageSettings settings;
    settings.folder = std::filesystem::path(OV_FILES_DIR) / "translate" / "messages";
    m_->CONFIG_LANGUAGE = code;
    ov_ConfigTranslateMessages(*m_, settings);
  }
#endif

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
  static bool mentions(const Strings& scripts, std::string_view text) {
    return std::any_of(scripts.begin(), scripts.end(),
                       [&](const std::string& s) { return s.find(text) != std::string::npos; });
  }

  // Logs a master user in as far as permission checks look: tests that are
  // not about permissions pass them.
  void useMasterUser() {
    m_->VALUE_YES = "S";
    dm_->memUsers.Close();
    dm_->memUsers.ClearFieldDefs();
    dm_->memUsers.AddFieldDef("codigo", data::FieldType::ftInteger);
    dm_->memUsers.AddFieldDef("master", data::FieldType::ftString, 1);
    dm_->memUsers.CreateDataSet();
    dm_->memUsers.Append();
    dm_->memUsers.FieldByName("codigo").SetValue(std::int64_t{1});
    dm_->memUsers.FieldByName("master").SetValue(std::string("S"));
    dm_->memUsers.Post();
  }

  std::filesystem::path folder_;
  ui::ServerModule module_;
  ui::SessionManager manager_{module_, 1};
  std::unique_ptr<ui::Session> session_;
  std::optional<ui::CurrentSessionScope> scope_;
  tdm_ov* dm_ = nullptr;
  Tmm* m_ = nullptr;
};

}  // namespace core
