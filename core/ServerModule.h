// The server module Tsm: one per process. It reads the port from the
// configuration file before the server starts, sets the titles, options and
// extra MIME types, marks control-panel requests, checks control-panel
// log-ins against the administrator settings, and reports a session's
// unhandled exceptions.
#pragma once

#include <string>

#include "platform/base/IniFile.h"
#include "platform/ui/ServerModule.h"

namespace core {

class Tsm : public ui::ServerModule {
 public:
  Tsm();

  std::string FBrowserCaption;
  bool FUniGUIServerModuleStarted = false;
  bool FUniGUIServerModuleError = false;

  void UniGUIServerModuleBeforeInit();
  void UniGUIServerModuleCreate();
  void UniGUIServerModuleException(const std::exception& error, bool& handled);
  void UniGUIServerModuleControlPanelLogin(std::string_view user, std::string_view password,
                                           bool& accepted);
  void UniGUIServerModuleHTTPCommand(const http::Request& request, ui::RequestMarks& marks);
  void UniGUIServerModuleBeforeShutdown();

  // The message the server shows when start-up goes wrong (also logged).
  std::string lastStartupMessage;

 private:
  void onBeforeInit() override { UniGUIServerModuleBeforeInit(); }
  void onCreate() override { UniGUIServerModuleCreate(); }
  void onException(const std::exception& error, bool& handled) override {
    UniGUIServerModuleException(error, handled);
  }
  bool onControlPanelLogin(std::string_view user, std::string_view password) override {
    bool accepted = false;
    UniGUIServerModuleControlPanelLogin(user, password, accepted);
    return accepted;
  }
  ui::LoginThrottle* passwordThrottle() override;
  void onHttpCommand(const http::Request& request, ui::RequestMarks& marks, bool&) override {
    UniGUIServerModuleHTTPCommand(request, marks);
  }
  void onBeforeShutdown() override { UniGUIServerModuleBeforeShutdown(); }

  void showServerMessage(std::string text);
  // The caps of [Server] in the configuration file.
  void readLoadLimits(const base::IniFile& config);
  bool controlPanelPasswordIsDefault() const override;
  std::string sessionEndNoticePage(std::string_view notice) const override;
};

// The process's server module.
Tsm* sm();

// Registers Tsm with the platform and puts the program's Portuguese texts in
// place of the platform's own. Called once at start.
void registerServerModule();

}  // namespace core
