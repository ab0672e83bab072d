// The configuration loader: the session's settings from the configuration
// file, and the session language resolved from the file, the server's
// language setting and the browser.
#include "core/Configuration.h"

#include <algorithm>
#include <limits>

#include "core/Constants.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/IniFile.h"
#include "platform/base/Text.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"

namespace core {
namespace {

// An integer key that must fit an int; anything else reads as the default.
int readInt(const base::IniFile& ini, std::string_view section, std::string_view key,
            int defaultValue) {
  const long long value = ini.readInteger(section, key, defaultValue);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return defaultValue;
  return static_cast<int>(value);
}

}  // namespace

bool isLanguageCode(std::string_view code) {
  return std::find(ARRAY_LANGUAGES.begin(), ARRAY_LANGUAGES.end(), code) != ARRAY_LANGUAGES.end();
}

std::string configurationFilePath(std::string_view filesFolderPath) {
  return configFilePath(filesFolderPath);
}

std::string resolveSessionLanguage(std::string_view configured, std::string_view serverLanguage,
                                   std::string_view browserLanguage) {
  if (!configured.empty() && configured != kAutoLanguage && isLanguageCode(configured))
    return std::string(configured);
  if (serverLanguage != kAutoLanguage) return std::string(serverLanguage);
  return std::string(browserLanguage.empty() ? kNoBrowserLanguage : browserLanguage);
}

int readConfiguration(Tmm& m, const ConfigSources& from) {
  // The scratch field holds the path while the file is read (the theme
  // routines do the same).
  m.varC_Temp1 = configFilePath(from.filesFolder);
  const base::IniFile ini(m.varC_Temp1);

  // The file made at server start holds "s": the log stays off until the
  // settings screen writes "1".
  m.CONFIG_SESSION_LOG = ini.readString("App", "session_log", "1") == "1";
  m.CONFIG_APP_TYPE = base::asciiLower(ini.readString("App", "type", "default"));
  m.CONFIG_APP_SUBTYPE = ini.readString("App", "subtype", "");
  m.CONFIG_LANGUAGE = ini.readString("App", "language", "");
  m.CONFIG_LANGUAGE =
      resolveSessionLanguage(m.CONFIG_LANGUAGE, from.serverLanguage, from.browserLanguage);

  // Nothing writes the name and the plural: one key gives all three, and
  // without it each has its own default.
  m.CONFIG_CURRENCY_SYMBOL = ini.readString("App", "currency", "R$");
  m.CONFIG_CURRENCY_NAME = ini.readString("App", "currency", "Real");
  m.CONFIG_CURRENCY_NAME_PLURAL = ini.readString("App", "currency", "Reais");

  // "pt" finds pt_BR; a browser's "pt-BR" finds nothing and leaves the
  // session without a language of its own.
  m.varLT_Lang = static_cast<TOVLanguagesType>(
      tdm_ov::ov_GetIndexFromArray(m.CONFIG_LANGUAGE, ARRAY_LANGUAGES));

  m.CONFIG_DATABASE_FIREDAC = ini.readString("DataBase", "dbms", "FIREBIRD");
  m.CONFIG_DATABASE_HOST_IP = ini.readString("DataBase", "ip", "127.0.0.1");
  m.CONFIG_DATABASE_PORT = readInt(ini, "DataBase", "port", kDefaultDatabasePort);
  m.CONFIG_DATABASE_USERNAME = ini.readString("DataBase", "user", "sysdba");
  m.CONFIG_DATABASE_PASSWORD = ini.readString("DataBase", "password", kDefaultDatabasePassword);
  m.CONFIG_DATABASE_NAME = ini.readString("DataBase", "dbname", "ov_db.fdb");
  // The next connection sets itself up again from these values.
  m.DATABASE_ACTIVE.clear();

  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER = ini.readString("Email", "email", kDefaultMailSender);
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_HOST = ini.readString("Email", "host", kDefaultMailHost);
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SMTP_PORT = ini.readString("Email", "smtpport", "587");
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_USER = ini.readString("Email", "user", kDefaultMailSender);
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_PASS =
      ini.readString("Email", "password", kDefaultMailPassword);
  // At session start the yes and no letters are still empty: so are these
  // defaults.
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_CONFIRMATION =
      ini.readString("Email", "confirm", m.VALUE_YES);
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_THREAD = ini.readString("Email", "thread", m.VALUE_NO);
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_TLS = ini.readString("Email", "tls", "0");
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SSL = ini.readString("Email", "ssl", "0");

  m.CONFIG_LAYOUT_ACTIVE_THEME = ini.readString("Layout", "active", "blue");

  // A counter that cannot move on by one reads as malformed.
  int counter = readInt(ini, "App", "loginBg", 1);
  if (counter == std::numeric_limits<int>::max()) counter = 1;
  return counter + 1;
}

int tdm_ov::ov_LoadConfig() {
  Tmm& m = mainModule();
  ConfigSources from;
  if (const ui::ServerModule* server = ui::serverModule()) {
    from.filesFolder = server->filesFolderPath();
    from.serverLanguage = server->extLocale();
  }
  ui::Session* s = session();
  if (s) from.browserLanguage = s->browserLanguage();
  const int counter = readConfiguration(m, from);
  if (s) s->setRightToLeft(m.varLT_Lang == ltar_SA);
  return counter;
}

}  // namespace core
