// A session made as the server makes one, for benchmarks of the layout
// toolkit: the product's session main module Tmm and service data module
// tdm_ov, current on the benchmark's thread, with the session texts in
// Portuguese. No HTTP server runs; the work of an event is timed on this
// thread, and the answer's batch is taken as the server would send it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Random.h"
#include "platform/http/Message.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace bench {

class BenchSession {
 public:
  // filesFolder: the checkout's files folder (the session texts).
  explicit BenchSession(const std::filesystem::path& filesFolder)
      : home_(std::filesystem::temp_directory_path() /
              ("ov-bench-session-" + std::to_string(::getpid()))) {
    ui::registerPlatformClasses();
    core::registerCoreDefinitions();
    ui::registerModuleClass(core::tdm_ov::staticClassInfo());
    ui::registerMainModuleClass(core::Tmm::staticClassInfo());
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_ / "files");
    module_.setPaths(home_, home_ / "files");
    session_ = std::make_unique<ui::Session>(manager_, base::randomHex(16), base::randomHex(16));
    http::Request page;
    page.method = "GET";
    page.target = page.path = "/";
    page.headers = {{"User-Agent", "bench"}};
    session_->start(page);
    scope_.emplace(session_.get());
    core::Tmm* m = core::mm();
    if (!m || !core::dm_ov()) throw std::runtime_error("no session modules");
    core::MessageSettings settings;
    settings.folder = filesFolder / "translate" / "messages";
    m->CONFIG_LANGUAGE = "pt_BR";
    core::ov_ConfigTranslateMessages(*m, settings);
    m->varI_ScreenWidth = 1280;
    m->varI_ScreenHeight = 800;
    batch();
  }
  ~BenchSession() {
    scope_.reset();
    session_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  ui::Session& session() { return *session_; }
  // The batch the next answer would carry (and the session forgets it).
  std::string batch() { return session_->resetBatch(); }

 private:
  std::filesystem::path home_;
  ui::ServerModule module_;
  ui::SessionManager manager_{module_, 1};
  std::unique_ptr<ui::Session> session_;
  std::optional<ui::CurrentSessionScope> scope_;
};

}  // namespace bench
