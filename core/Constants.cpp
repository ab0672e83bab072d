/*
 * Works out the program's version, its folders (taken from the running server module), the
 * configuration file's path, and the administrator credentials read from that file.
 */
#include "core/Constants.h"

#include "platform/base/IniFile.h"
#include "platform/base/Text.h"
#include "platform/ui/ServerModule.h"

#ifndef ORVENTAPLISTO_FILE_VERSION
// The built-in version is used only when the build does not define this macro itself.
#define ORVENTAPLISTO_FILE_VERSION "4.0.0.6"
#endif

namespace core {

std::string FileVersion() {
  return ORVENTAPLISTO_FILE_VERSION;
}

std::string filesFolder() {
  ui::ServerModule* server = ui::serverModule();
  return server ? server->filesFolderPath() : std::string();
}

std::string startFolder() {
  ui::ServerModule* server = ui::serverModule();
  return server ? server->startPath() : std::string();
}

std::string configFileName() {
  return std::string(kProductWord) + "_cfg.ini";
}

std::string configFilePath(std::string_view filesFolderPath) {
  return std::string(filesFolderPath) + configFileName();
}

AdminCredentials adminCredentials(std::string_view filesFolderPath) {
  base::IniFile ini(configFilePath(filesFolderPath));
  AdminCredentials c;
  c.userName = ini.readString(kAdminSection, kAdminUserKey, kDefaultAdminUser);
  c.passwordDigest =
      base::asciiUpper(ini.readString(kAdminSection, kAdminDigestKey, kDefaultAdminDigest));
  return c;
}

}  // namespace core
