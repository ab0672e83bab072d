/*
 * Implements the process's server module. The constructor sets design defaults. BeforeInit then
 * reads the configuration file for the port, load caps and pool limits, and builds the titles.
 * Create sets the session options, extra MIME types and the browser-marks file. The two flags tie
 * the steps together: Error stops a repeated BeforeInit after a failure, and Started decides
 * whether the exception hook acts at all. The remaining hooks check control-panel log-ins, tag
 * control-panel requests and put Portuguese texts in place of the platform's own.
 */
#include "core/ServerModule.h"

#include "core/LoginGuard.h"

#include "core/Constants.h"
#include "core/ExceptionReport.h"
#include "core/PasswordDigest.h"
#include "core/PoolSettings.h"
#include "core/Themes.h"
#include "core/UnreadText.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/PlatformTexts.h"

namespace core {

Tsm::Tsm() {
  // Design values of the module; before-init and create replace some.
  Title = "New Application";
  Port = 8075;
  AjaxTimeout = 60000;
  TempFolder = "temp/";
  MainFormDisplayMode = "mfPage";
  BGColorLogin = 1315860;
  Favicon = "images/favicon.svg";
  // Create replaces this set: it drops WipeShadowSessions and adds the two session-monitor
  // options.
  Options = {ui::ServerOption::AutoPlatformSwitch, ui::ServerOption::RestartSessionOnTimeout,
             ui::ServerOption::WipeShadowSessions};
  // HTTPS is configured but off; the key password is a setting of its own.
  SSL.enabled = false;
  SSL.sslPort = 9191;
  SSL.method = "TLSv1_2";
  SSL.verifyPeer = false;
  SSL.certFile = "cert.pem";
  SSL.keyFile = "key.pem";
  SSL.rootCertFile = "root.pem";

  ui::ServerMessages messages;
  messages.exceptionTemplate =
      "<html><body bgcolor=\"#dfe8f6\">"
      "<p style=\"text-align:center;color:#A05050\">Ocorreu um problema na aplicação:</p>"
      "<p style=\"text-align:center;color:#0000A0\">[###message###]</p>"
      "<p style=\"text-align:center;color:#A05050\"><a href=\"[###url###]\">Reiniciar "
      "Aplicação</a></p>"
      "</body></html>";
  setServerMessages(messages);
}

Tsm* sm() {
  // Null when the registered server module is not a Tsm.
  return dynamic_cast<Tsm*>(ui::serverModule());
}

void Tsm::showServerMessage(std::string text) {
  base::logLine(text);
  lastStartupMessage = std::move(text);
}

void Tsm::UniGUIServerModuleBeforeInit() {
  // Once a start-up has failed, a later BeforeInit only repeats a message and leaves Port, the
  // limits and the title as they are; only Create clears the flag.
  if (FUniGUIServerModuleError) {
    showServerMessage(
        "The server's start-up step failed before. Check the program folder and that the server "
        "may write there.");
    return;
  }
  // While this is false, the exception hook passes every exception on untouched.
  FUniGUIServerModuleStarted = false;
  try {
    base::IniFile config(configFilePath(filesFolderPath()));
    // Only a missing file is seeded. In an existing file, a key that is absent falls back to its
    // default on reading and is not written.
    if (!config.fileExists()) {
      config.writeString("App", "app_port", "8075");
      config.writeString("App", "session_log", "s");
    }
    auto port = base::parseInt(config.readString("App", "app_port", "8075"));
    // "8080" gives 8080, while "0", "70000" or "abc" give 8075.
    Port = (port && *port > 0 && *port < 65536) ? static_cast<int>(*port) : 8075;
    readLoadLimits(config);
    data::SetPoolLimits(poolLimits(config));
  } catch (const std::exception& e) {
    // The lines after the catch still run, so the title and Started are set even after a failure,
    // and Port keeps whatever value it held at that point.
    FUniGUIServerModuleError = true;
    showServerMessage("The configuration file " + configFileName() +
                      " could not be read or created (" + e.what() +
                      "). Check the program folder and that the server may write there.");
  }
  FBrowserCaption = std::string(kProductWord);
  // For example, the product word, the file version and " [8075]". Create later sets Title to
  // FBrowserCaption, which is filled here.
  Title = std::string(kProductWord) + " " + FileVersion() + " [" + std::to_string(Port) + "]";
  AjaxTimeout = 60000;
  FUniGUIServerModuleStarted = true;
}

void Tsm::readLoadLimits(const base::IniFile& config) {
  auto limit = [&config](std::string_view key, int fallback) {
    auto value = base::parseInt(config.readString(kLimitsSection, key, std::to_string(fallback)));
    // Accepts 0 to 1000000. A value of "-1", "2000000" or "x" gives the fallback, while 0 is kept.
    return value && *value >= 0 && *value <= 1000000 ? static_cast<int>(*value) : fallback;
  };
  MaxSessions = limit("max_sessions", kDefaultMaxSessions);
  MaxSessionsPerAddress = limit("max_sessions_per_address", kDefaultMaxSessionsPerAddress);
  MaxConnectionsPerAddress = limit("max_connections_per_address", kDefaultMaxConnectionsPerAddress);
  MaxSessionsPerAccount = limit("max_sessions_per_account", kDefaultMaxSessionsPerAccount);
  MaxStartingPages = limit("max_starting_pages", kDefaultMaxStartingPages);
  PagesPerMinutePerAddress =
      limit("pages_per_minute_per_address", kDefaultPagesPerMinutePerAddress);
  PageBurstPerAddress = limit("page_burst_per_address", kDefaultPageBurstPerAddress);
  UnestablishedTimeout =
      std::chrono::minutes(limit("login_idle_minutes", kDefaultLoginIdleMinutes));
  // A list: its items apart by blanks, commas or semicolons.
  auto list = [&config](std::string_view key) {
    std::vector<std::string> items;
    std::string text = config.readString(kLimitsSection, key, "");
    // Commas and semicolons become blanks, then the text is split on single blanks. Empty pieces
    // are dropped, so "a, b;;c" gives a, b and c. Tabs are not separators.
    for (char& c : text)
      if (c == ',' || c == ';') c = ' ';
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      if (end > at) items.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return items;
  };
  TrustedProxies = list("trusted_proxies");
  AcceptedHosts = list("accepted_hosts");
}

bool Tsm::controlPanelPasswordIsDefault() const {
  // Compares the stored digest with the built-in default's digest, so a stored password equal to
  // the default also counts.
  return adminCredentials(filesFolderPath()).passwordDigest == kDefaultAdminDigest;
}

std::string Tsm::sessionEndNoticePage(std::string_view notice) const {
  return fillSessionEndPage(std::string(sessionEndTemplate()), notice, kProductWebSite);
}

void Tsm::UniGUIServerModuleCreate() {
  // Clears a failure left by an earlier BeforeInit, so a later BeforeInit runs the full reading
  // again.
  FUniGUIServerModuleError = false;
  Title = FBrowserCaption;
  Options = {ui::ServerOption::AutoPlatformSwitch, ui::ServerOption::RestartSessionOnTimeout,
             ui::ServerOption::EnableSessionMonitor, ui::ServerOption::EnableSessionMonitorAdmin};
  auto& mime = mimeTable();
  mime.add("xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  mime.add("woff", "application/font");
  mime.add("woff2", "application/font");
  mime.add("ttf", "application/font");
  mime.add("map", "application/map");
  // The browsers that logged in keep their marks across restarts.
  LoginGuard::shared().marks().keepIn(startPath() + "browser_marks");
}

void Tsm::UniGUIServerModuleException(const std::exception& error, bool& handled) {
  // Before start-up has finished, handled stays as it came and the platform deals with the
  // exception.
  if (!FUniGUIServerModuleStarted) return;
  if (const auto* unread = dynamic_cast<const ui::EUnreadText*>(&error)) {
    ov_ShowUnreadText(*unread);
    handled = true;
    return;
  }
  // Aborts, platform errors and session errors are also left to the platform, without marking them
  // handled.
  if (dynamic_cast<const ui::EAbort*>(&error) || dynamic_cast<const ui::PlatformError*>(&error) ||
      dynamic_cast<const ui::SessionError*>(&error))
    return;
  ov_Exception(&error);
  handled = true;
}

void Tsm::UniGUIServerModuleControlPanelLogin(std::string_view user, std::string_view password,
                                              bool& accepted) {
  accepted = false;
  AdminCredentials admin = adminCredentials(filesFolderPath());
  // The user name must match exactly, with case counting, and only then is the password's digest
  // compared with the stored one.
  if (user == admin.userName) accepted = passwordDigest(password) == admin.passwordDigest;
}

ui::LoginThrottle* Tsm::passwordThrottle() {
  // Control-panel password tries share the per-address throttle of the shared LoginGuard.
  return &LoginGuard::shared().addressThrottle();
}

void Tsm::UniGUIServerModuleHTTPCommand(const http::Request& request, ui::RequestMarks& marks) {
  // The lowered path makes the prefix check case-blind, so "/Server/x" and "/serverlog" both get
  // tag 1; every other path gets 0.
  std::string document = base::asciiLower(request.path);
  marks.tag = 0;
  if (base::startsWith(document, "/server")) marks.tag = 1;
}

void Tsm::UniGUIServerModuleBeforeShutdown() {
  base::logLine(">>> sm.UniGUIServerModuleBeforeShutdown");
}

void registerServerModule() {
  ui::registerServerModuleClass<Tsm>();
  using ui::PlatformText;
  static const std::pair<PlatformText, const char*> kTexts[] = {
      {PlatformText::NavFirstRecord, "Primeiro Registro"},
      {PlatformText::NavPriorRecord, "Registro Anterior"},
      {PlatformText::NavNextRecord, "Próximo Registro"},
      {PlatformText::NavLastRecord, "Último Registro"},
      {PlatformText::NavInsertRecord, "Inserir"},
      {PlatformText::NavDeleteRecord, "Excluir"},
      {PlatformText::NavEditRecord, "Editar"},
      {PlatformText::NavPostEdit, "Confirmar"},
      {PlatformText::NavCancelEdit, "Cancelar"},
      {PlatformText::NavRefreshData, "Atualizar Dados"},
      {PlatformText::NavApplyUpdates, "Aplicar Atualizações"},
      {PlatformText::NavCancelUpdates, "Cancelar Atualizações"},
      {PlatformText::NavDeleteRecordQuestion, "Excluir Registro?"},
      {PlatformText::DialogWarning, "Atenção"},
      {PlatformText::DialogInformation, "Informação"},
      {PlatformText::DialogConfirm, "Confirma"},
      {PlatformText::DialogError, "Erro"},
  };
  // Each entry replaces one platform text by its identifier.
  for (const auto& [id, text] : kTexts) ui::replacePlatformText(id, text);
}

}  // namespace core
