// The service data module tdm_ov: one per session, made with the session main
// module. It carries the service routines of the program (named ov_ plus a
// verb phrase; each family lives in the folder of the subsystem that owns
// it) and the datasets, exporters, upload and alert components they work
// with. Every subsystem reaches it through dm_ov().
//
// Its creation fills the session's default user and browser data, makes the
// default company's folder tree, points uploads at the uploads folder beside
// the files folder and builds the two empty key caches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/DataSetOwner.h"
#include "core/DeviceType.h"
#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/ui/Forms.h"

namespace ui {
class Control;
class FileUpload;
class SweetAlert;
}  // namespace ui

namespace core {

class Tmm;

// A grid exporter: the file it writes (the export itself is the data layer's).
struct TUniGridExporter {
  std::string FileExtension;
  std::string MimeType;
  std::string CharSet;
};

// The default user of a session before log-in.
inline constexpr std::string_view kDefaultUserEmail = "contato@orventaplisto.example";
inline constexpr std::string_view kDefaultCompanyName = "Empresa Exemplo";
inline constexpr std::string_view kDefaultCompanyDocument = "11222333000181";

class tdm_ov : public ui::DataModule, public DataSetOwner {
 public:
  explicit tdm_ov(ui::Component* owner);
  ~tdm_ov() override;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // ---- creation and the session defaults ----
  void DataModuleCreate(ui::Component* sender);
  void ov_GetDefaultUserInfo();
  void ov_GetDefaultBrowserInfo();
  // Sets the company folder fields of the session for a registration number
  // and, when asked, makes the folders.
  void ov_GetDefaultPaths(bool createFolders, const std::string& registrationNumber);
  // Builds memPK and memGridPK when they hold no row: open, empty, ordered
  // by their key.
  void createKeyCaches();
  // Whether the creation handler has run.
  bool created() const { return created_; }

  // ---- routines the session main module's handlers call ----
  // Reads the configuration file into the session; returns the stored
  // log-in background counter plus 1.
  int ov_LoadConfig();
  // Sets the session's platform kinds and device flags.
  std::string ov_GetDeviceType();
  // Loads a theme ("" is the active one) into the session.
  void ov_LoadTheme(const std::string& themeName);
  // Closes the datasets of a module or screen (sqlSearchMaster only with
  // closeAll) and, with closeConnections, its connections.
  void ov_CloseQuerys(ui::Component* root, bool closeAll, bool closeConnections);

  // ---- alert handlers ----
  // ---- messages, alerts and toasts (the message and alert family) ----
  void ov_ShowMessage(const std::string& pMessage, const std::string& pTipo, int pWidth, int pHeight);
  void ov_ShowYesNo(const std::string& pMessage, int pWidth, int pHeight);
  void ov_ShowSuccess(const std::string& pMessage, int pWidth, int pHeight);
  void ov_ShowInfo(const std::string& pMessage, int pWidth, int pHeight);
  void ov_ShowWarning(const std::string& pMessage, int pWidth, int pHeight);
  void ov_ShowError(const std::string& pMessage, int pWidth, int pHeight);
  void ov_ShowInputBox(const std::string& pTitle, const std::string& pLab1, const std::string& pEd1,
                       const std::string& pLab2, const std::string& pEd2, bool bIsPassword);
  bool ov_ShowSweetAlert(const std::string& pTitle, const std::string& pText, const std::string& pType,
                         ui::Component* pFormSender, const std::string& pControlFocusConfirm,
                         const std::string& pControlFocusDismiss);
  void ov_ShowSweetAlertSuccess(const std::string& pMessage);
  void ov_ShowSweetAlertWarning(const std::string& pMessage);
  void ov_ShowSweetAlertError(const std::string& pMessage);
  void ov_ShowSweetAlertInfo(const std::string& pMessage);
  void ov_ShowSweetAlertSimple(const std::string& pMessage);
  bool ov_ShowSweetAlertQuestion(const std::string& pTitle, const std::string& pText,
                                 const std::string& pSourceForm);
  void ov_ShowToaster(const std::string& pType, const std::string& pMessage, bool pSound,
                      const std::string& pTransition, int pDuration);

  void UniSweetAlertConfirm(ui::Component* sender);
  void UniSweetAlertDismiss(ui::Component* sender, ui::EventArgs& args);

  std::vector<data::DataSet*> ownedDataSets() override;

  // ---- components, in declaration order ----
  data::DataSource dsSqlGeneric;
  data::MemTable memRecords;
  data::MemTable memTemp;
  data::Query sqlGeneric;
  data::Query sqlDelete;
  data::Query sqlGetDataSet;
  data::Query sqlNextID;
  data::Query sqlSearchMaster;
  data::Query sqlDS;
  data::MemTable memStructure;
  data::Query sqlIns_Upd;
  data::MemTable memUsers;
  data::MemTable memTotRecords;
  data::Query sqlGetRecords;
  data::MemTable memUsersPermissions;
  data::MemTable memUsersPermissionsSecondary;
  data::MemTable memUsersPermissionsEdit;
  data::Query sqlCompanies;
  data::DataSource dsSqlCompanies;
  data::MemTable memUsersSecondary;
  data::Query REGISTER_REQUEST;
  data::MemTable memPK;
  data::MemTable memGridPK;
  data::DataSource dsMemPk;
  ui::FileUpload* uniFileUp = nullptr;  // from the definition; owned by the module
  data::Query sqlLookUpSearch;
  data::DataSource dsLookUpSearch;
  TUniGridExporter UniGridExcelExporter1{
      "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "UTF-8"};
  TUniGridExporter UniGridXMLExporter1{"xml", "text/xml", "UTF-8"};
  TUniGridExporter UniGridHTMLExporter1{"html", "text/html", "UTF-8"};
  TUniGridExporter UniGridCSVExporter1{"csv", "text/csv", "UTF-8"};
  ui::SweetAlert* UniSweetAlert = nullptr;  // from the definition; owned by the module

 private:
  ui::Control* oSweetAlertFocus_Confirm = nullptr;
  ui::Control* oSweetAlertFocus_Dismiss = nullptr;
  ui::SweetAlert* oSweetAlert = nullptr;
  std::string cMSG_SEARCH_RECORD;
  std::string cMSG_BUGERROR_DATABASE_CONN;
  bool created_ = false;

  // The session main module of this module's session.
  Tmm& mainModule() const;
};

// The service data module of the session whose request runs on this thread;
// null when there is none.
tdm_ov* dm_ov();

// The device flags of a session from its platform kinds and its screen width
// (0 while unknown): a desktop browser at most 740 pixels wide counts as a
// mobile one.
void applyDeviceType(Tmm& mm, TUniPlatforms kinds);

}  // namespace core
