#include "core/MainModule.h"

#include <exception>
#include <filesystem>

#include "core/Constants.h"
#include "core/GenericModalForm.h"
#include "core/ServiceDataModule.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"

// Made by ov_embed_forms from core's form definition files.
void registerCoreForms();

namespace core {
namespace {

namespace fs = std::filesystem;

bool folderExists(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && fs::is_directory(path, ignored);
}

bool fileExists(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// The address the browser loads a file of the files folder from.
std::string filesUrl(std::string_view filesFolder, std::string_view path) {
  if (!base::startsWith(path, filesFolder)) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "/files/";
  for (unsigned char c : path.substr(filesFolder.size())) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '.' || c == '-' || c == '_' || c == '~';
    if (plain) {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 15]);
    }
  }
  return url;
}

// The database password of the connection's design values: a setting of the
// configuration file, never a constant of the code alone.
std::string designDatabasePassword(const std::string& filesFolder) {
  if (filesFolder.empty()) return std::string(kDefaultDatabasePassword);
  try {
    return base::IniFile(configFilePath(filesFolder))
        .readString("DataBase", "password", kDefaultDatabasePassword);
  } catch (const std::exception&) {
    return std::string(kDefaultDatabasePassword);
  }
}

// Pages keep the size they were made for: no zoom by the user.
constexpr const char* kViewportScript =
    "(function(){var m=document.querySelector('meta[name=viewport]');"
    "if(m)m.setAttribute('content','width=device-width, initial-scale=1.0, maximum-scale=1.0, "
    "user-scalable=no');})();";

}  // namespace

Tmm::Tmm(ui::Component* owner) : ui::MainModule(owner) {
  ui::ServerModule* server = ui::serverModule();
  const std::string files = server ? server->filesFolderPath() : std::string();
  // Design values; the connection set-up configures the connection for the
  // configured database kind before it is first opened.
  SQLConn.SetParams({
      "Port=3050",
      "CharacterSet=win1252",
      "Protocol=TCPIP",
      "Server=localhost",
      "User_Name=sysdba",
      "Password=" + designDatabasePassword(files),
      "Database=" + files + "database/ov_db.fdb",
      "DriverID=FB",
  });
  SQLConn.SetAutoReconnect(true);
}

Tmm::~Tmm() = default;

const ui::ClassInfo& Tmm::staticClassInfo() {
  using T = Tmm;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("Tmm", &ui::MainModule::staticClassInfo())
          .definition("core/MainModule.form")
          .handler("UniGUIMainModuleCreate", &T::UniGUIMainModuleCreate)
          .build();
  return info;
}

Tmm* mm() {
  ui::Session* s = ui::Session::current();
  return s ? dynamic_cast<Tmm*>(s->mainModule()) : nullptr;
}

tdm_ov* Tmm::serviceModule() const {
  return session() ? dynamic_cast<tdm_ov*>(session()->module("tdm_ov")) : nullptr;
}

void Tmm::serviceModuleCreated() {
  if (createWaitsForServiceModule_) UniGUIMainModuleCreate(this);
}

void Tmm::UniGUIMainModuleCreate(ui::Component*) {
  // The service data module's own creation runs first: the steps below use
  // its routines and the default user and paths it sets.
  tdm_ov* dm = serviceModule();
  if (!dm || !dm->created()) {
    createWaitsForServiceModule_ = true;
    return;
  }
  createWaitsForServiceModule_ = false;

  ui::ServerModule* server = ui::serverModule();
  APP_PATH_FILES_GLOBAL = server ? server->filesFolderPath() : std::string();
  APP_PATH_IMAGES_GLOBAL = APP_PATH_FILES_GLOBAL + "images" + "/";
  APP_PATH_CSS_GLOBAL = APP_PATH_FILES_GLOBAL + "css" + "/";
  APP_PATH_JS_GLOBAL = APP_PATH_FILES_GLOBAL + "js" + "/";

  // Without its style sheets and scripts the program cannot work: the log-in
  // screen disables log-in and nothing else is set up.
  varB_OVFoldersMissing = !folderExists(APP_PATH_FILES_GLOBAL) ||
                          !folderExists(APP_PATH_CSS_GLOBAL) || !folderExists(APP_PATH_JS_GLOBAL);
  if (varB_OVFoldersMissing) return;

  SQLConn.Close();
  EnableSynchronousOperations = true;
  if (session()) session()->addScript(kViewportScript);
  CreateOnDemand = false;
  varI_GuideTourSeq = 0;

  setEditMasks(*this);

  CONFIG_APP_TYPE = "default";
  CONFIG_APP_SUBTYPE.clear();
  const int wanted = dm->ov_LoadConfig();
  dm->ov_GetDeviceType();
  dm->ov_LoadTheme("");

  // Every new session shows the next picture of its application kind.
  LoginBackground picture = chooseLoginBackground(APP_PATH_IMAGES_GLOBAL, varB_Mobile_Screen,
                                                  CONFIG_APP_TYPE, CONFIG_APP_SUBTYPE, wanted);
  Background.Fit = true;
  Background.Picture = picture.exists ? picture.path : std::string();
  Background.Url = picture.exists ? filesUrl(APP_PATH_FILES_GLOBAL, picture.path) : std::string();
  // Only the next page's picture hangs on the counter: a file that cannot be
  // read or written now must not keep this page from its log-in. The write
  // reads the file first, so an unreadable file is never written over.
  try {
    base::IniFile(configFilePath(APP_PATH_FILES_GLOBAL))
        .writeString("App", "loginBg", std::to_string(picture.number));
  } catch (const std::exception& e) {
    base::logLine(std::string(">>> the log-in picture's counter was not written: ") + e.what());
  }
}

void Tmm::UniGUIMainModuleSessionTimeout(std::chrono::milliseconds& extendTimeOut) {
  base::logLine(">>> mm.UniGUIMainModuleSessionTimeout");
  extendTimeOut = sessionTimeoutExtension;
}

void Tmm::UniGUIMainModuleBrowserClose() {
  base::logLine(">>> mm.UniGUIMainModuleBrowserClose");
  if (tdm_ov* dm = serviceModule()) {
    dm->ov_CloseQuerys(dm, true, false);
    dm->ov_CloseQuerys(this, true, true);
  } else {
    SQLConn.Close();
  }
}

void Tmm::UniGUIMainModuleDestroy() {
  base::logLine(">>> mm.UniGUIMainModuleDestroy");
}

void Tmm::onSessionTimeout(bool& extend, std::chrono::milliseconds& newTimeout) {
  std::chrono::milliseconds extension{0};
  UniGUIMainModuleSessionTimeout(extension);
  extend = extension.count() > 0;
  if (extend) newTimeout = extension;
}

void Tmm::onBrowserClose() {
  UniGUIMainModuleBrowserClose();
}

void Tmm::onSessionDestroy() {
  UniGUIMainModuleDestroy();
}

void setEditMasks(Tmm& m) {
  // The edit-mask format: the mask, ";", whether literals are kept in the
  // value (1) or not (0), ";", the character shown for a blank position.
  m.varC_Mask_Date = "!99/99/9999;1; ";
  m.varC_Mask_Time = "!99:99;1; ";
  m.varC_Mask_Phone = "99999\\-9999;0; ";
  m.varC_Mask_Phone8 = "9999\\-9999;0; ";
  m.varC_Mask_Phone_ddd10 = "\\(99\\)9999\\-9999;0; ";
  m.varC_Mask_Phone_ddd11 = "\\(99\\)99999\\-9999;0; ";
  m.varC_Mask_cnpj = "99\\.999\\.999\\/9999\\-99;0; ";
  m.varC_Mask_cpf = "999\\.999\\.999\\-99;0; ";
  m.varC_Mask_cep = "99\\.999\\-999;0; ";
  m.varC_Mask_Integer = "99999999999;0; ";
}

std::string loginBackgroundPath(std::string_view imagesFolder, bool mobile,
                                std::string_view appType, std::string_view appSubtype, int n) {
  std::string path(imagesFolder);
  if (mobile) path += "mobile/";
  path += base::asciiLower(appType) + "/";
  if (!appSubtype.empty()) path += base::asciiLower(appSubtype) + "/";
  return path + std::to_string(n) + ".jpg";
}

LoginBackground chooseLoginBackground(std::string_view imagesFolder, bool mobile,
                                      std::string_view appType, std::string_view appSubtype,
                                      int wanted) {
  LoginBackground picture;
  picture.number = wanted;
  picture.path = loginBackgroundPath(imagesFolder, mobile, appType, appSubtype, wanted);
  if (!fileExists(picture.path)) {
    picture.number = 1;
    picture.path = loginBackgroundPath(imagesFolder, mobile, appType, appSubtype, 1);
  }
  picture.exists = fileExists(picture.path);
  return picture;
}

void registerCoreDefinitions() {
  ::registerCoreForms();
  registerDialogFormClasses();
}

}  // namespace core
