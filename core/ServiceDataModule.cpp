/*
 * Provides the per-session service data module tdm_ov. Its queries work on the connection of the
 * session's main module Tmm, and memory tables serve as scratch data and key caches. The class
 * info binds the form definition and its event names to the handlers. On create, the module fills
 * the main module's user, browser and folder defaults, sets the upload folder and builds the key
 * caches, then tells the main module it is ready. dm_ov finds the current session's instance, and
 * applyDeviceType turns the platform kinds into the main module's device flags.
 */
#include "core/ServiceDataModule.h"

#include <ctime>
#include <stdexcept>

#include "core/CompanyFolders.h"
#include "core/Constants.h"
#include "core/MainModule.h"
#include "platform/ui/FileUpload.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SweetAlert.h"

namespace core {
namespace {

// The placeholder statement of the module's queries: every user sets its own
// before opening.
constexpr const char* kDesignSQL = "Select * from Servidor";

// Gives the local wall-clock time. A leap second 60 becomes 59, and the milliseconds come from the
// nanoseconds, so 123456789 ns gives 123.
data::DateTime localNow() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  return data::DateTime{local.tm_year + 1900,
                        local.tm_mon + 1,
                        local.tm_mday,
                        local.tm_hour,
                        local.tm_min,
                        local.tm_sec == 60 ? 59 : local.tm_sec,
                        static_cast<int>(ts.tv_nsec / 1000000)};
}

}  // namespace

tdm_ov::tdm_ov(ui::Component* owner) : ui::DataModule(owner) {
  // The queries work on the session's one connection.
  data::Connection* connection = nullptr;
  // The connection stays null when there is no session or its main module is not a Tmm, and the
  // queries are then left without one.
  if (ui::Session* s = session())
    if (auto* m = dynamic_cast<Tmm*>(s->mainModule())) connection = &m->SQLConn;

  dsSqlGeneric.SetDataSet(&sqlGeneric);
  dsSqlCompanies.SetDataSet(&sqlCompanies);
  dsMemPk.SetDataSet(&memPK);
  dsLookUpSearch.SetDataSet(&sqlLookUpSearch);
  dsLookUpSearch.SetAutoEdit(false);

  struct NamedQuery {
    data::Query& query;
    const char* name;
    const char* sql;
  };
  // Every query gets cached updates, so edits stay in the data set until they are applied.
  for (auto& [query, name, sql] : {
           NamedQuery{sqlGeneric, "sqlGeneric", kDesignSQL},
           NamedQuery{sqlDelete, "sqlDelete", kDesignSQL},
           NamedQuery{sqlGetDataSet, "sqlGetDataSet", kDesignSQL},
           NamedQuery{sqlNextID, "sqlNextID", kDesignSQL},
           NamedQuery{sqlSearchMaster, "sqlSearchMaster", kDesignSQL},
           NamedQuery{sqlDS, "sqlDS", kDesignSQL},
           NamedQuery{sqlIns_Upd, "sqlIns_Upd", kDesignSQL},
           NamedQuery{sqlGetRecords, "sqlGetRecords", kDesignSQL},
           NamedQuery{sqlCompanies, "sqlCompanies", "Select * from Empresas"},
           NamedQuery{sqlLookUpSearch, "sqlLookUpSearch", "Select * from tabela"},
       }) {
    query.SetName(name);
    query.SetSQL(sql);
    query.SetConnection(connection);
    query.SetCachedUpdates(true);
  }
  // Kept for a registration screen; it has no connection until one is given.
  REGISTER_REQUEST.SetName("REGISTER_REQUEST");
  REGISTER_REQUEST.SetSQL("SELECT * FROM solicitacao_cadastro");
  REGISTER_REQUEST.SetCachedUpdates(true);

  struct NamedTable {
    data::MemTable& table;
    const char* name;
  };
  for (auto& [table, name] : {
           NamedTable{memRecords, "memRecords"},
           NamedTable{memTemp, "memTemp"},
           NamedTable{memStructure, "memStructure"},
           NamedTable{memUsers, "memUsers"},
           NamedTable{memTotRecords, "memTotRecords"},
           NamedTable{memUsersPermissions, "memUsersPermissions"},
           NamedTable{memUsersPermissionsSecondary, "memUsersPermissionsSecondary"},
           NamedTable{memUsersPermissionsEdit, "memUsersPermissionsEdit"},
           NamedTable{memUsersSecondary, "memUsersSecondary"},
           NamedTable{memPK, "memPK"},
           NamedTable{memGridPK, "memGridPK"},
       })
    table.SetName(name);
}

tdm_ov::~tdm_ov() = default;

const ui::ClassInfo& tdm_ov::staticClassInfo() {
  using T = tdm_ov;
  // The handler names are the event names used by the form definition; each is bound to its method
  // here.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("tdm_ov", &ui::DataModule::staticClassInfo())
          .definition("core/ServiceDataModule.form")
          .handler("DataModuleCreate", &T::DataModuleCreate)
          .handler("UniSweetAlertConfirm", &T::UniSweetAlertConfirm)
          .handler("UniSweetAlertDismiss", &T::UniSweetAlertDismiss)
          .build();
  return info;
}

tdm_ov* dm_ov() {
  ui::Session* s = ui::Session::current();
  // Null when there is no current session or its "tdm_ov" module is not a tdm_ov.
  return s ? dynamic_cast<tdm_ov*>(s->module("tdm_ov")) : nullptr;
}

Tmm& tdm_ov::mainModule() const {
  ui::Session* s = session();
  auto* m = s ? dynamic_cast<Tmm*>(s->mainModule()) : nullptr;
  if (!m)
    throw std::logic_error("the service data module needs a session with its main module Tmm");
  return *m;
}

// Lists the module's queries and memory tables, REGISTER_REQUEST included.
std::vector<data::DataSet*> tdm_ov::ownedDataSets() {
  return {&memRecords,
          &memTemp,
          &sqlGeneric,
          &sqlDelete,
          &sqlGetDataSet,
          &sqlNextID,
          &sqlSearchMaster,
          &sqlDS,
          &memStructure,
          &sqlIns_Upd,
          &memUsers,
          &memTotRecords,
          &sqlGetRecords,
          &memUsersPermissions,
          &memUsersPermissionsSecondary,
          &memUsersPermissionsEdit,
          &sqlCompanies,
          &memUsersSecondary,
          &REGISTER_REQUEST,
          &memPK,
          &memGridPK,
          &sqlLookUpSearch};
}

void tdm_ov::DataModuleCreate(ui::Component*) {
  // Found by name in the form. Each is null when the form lacks it, which is why uniFileUp is
  // checked before use.
  uniFileUp = dynamic_cast<ui::FileUpload*>(FindComponent("uniFileUp"));
  UniSweetAlert = dynamic_cast<ui::SweetAlert*>(FindComponent("UniSweetAlert"));

  // The order matters: the user defaults set varC_Doc_Customer, and the folder step then reads it.
  ov_GetDefaultUserInfo();
  ov_GetDefaultBrowserInfo();
  ov_GetDefaultPaths(true, mainModule().varC_Doc_Customer);
  if (uniFileUp) uniFileUp->TargetFolder = startFolder() + "uploads";
  createKeyCaches();

  // The flag is set before the main module is told, so it already sees the module as created.
  created_ = true;
  mainModule().serviceModuleCreated();
}

void tdm_ov::ov_GetDefaultUserInfo() {
  Tmm& m = mainModule();
  m.vUserEmail = std::string(kDefaultUserEmail);
  m.vUserName = adminCredentials(filesFolder()).userName;
  m.vUserLoginTimeStamp = localNow();
  m.varC_User_Avatar = startFolder() + "uploads/usuarios/avatar_4.png";
  m.varI_User = 1;
  // Copies whatever varC_User already holds, since this method does not set it.
  m.varC_NameSalesMan = m.varC_User;
  m.varI_CodeSalesMan = 0;
  m.varI_Code_Company = 1;
  m.varI_Code_CompanyMain = 1;
  m.varC_CompanyName = std::string(kDefaultCompanyName);
  m.varC_Doc_Customer = std::string(kDefaultCompanyDocument);
  m.varB_Processed = true;
}

void tdm_ov::ov_GetDefaultBrowserInfo() {
  Tmm& m = mainModule();
  // The mainModule() call above throws when there is no session, so here the session exists.
  const ui::Session& s = *session();
  // The runtime's report, once it came; the page request's header before.
  const std::string& agent = s.device().userAgent.empty() ? s.userAgent() : s.device().userAgent;
  BrowserFacts facts = browserFromUserAgent(agent);
  m.vUserBrowserType = facts.type;
  m.vUserBrowserVersion = facts.version;
  m.vUSer_SO = facts.os;
}

void tdm_ov::ov_GetDefaultPaths(bool createFolders, const std::string& registrationNumber) {
  applyCompanyFolders(mainModule(), filesFolder(), registrationNumber, createFolders);
}

void tdm_ov::createKeyCaches() {
  using data::FieldType;
  // Each cache is ordered by its key; the key is unique by how it is filled
  // (a row is added only when its key is absent).
  if (memPK.RecordCount() == 0) {
    memPK.Close();
    memPK.SetCachedUpdates(false);
    memPK.ClearFieldDefs();
    memPK.AddFieldDef("table", FieldType::ftString, 100);
    memPK.AddFieldDef("pk", FieldType::ftString, 100);
    memPK.AddFieldDef("type", FieldType::ftString, 30);
    memPK.SetIndexFieldNames("table");  // memPkIndex
    memPK.CreateDataSet();
  }
  if (memGridPK.RecordCount() == 0) {
    memGridPK.Close();
    memGridPK.SetCachedUpdates(false);
    memGridPK.ClearFieldDefs();
    memGridPK.AddFieldDef("field", FieldType::ftString, 50);
    memGridPK.SetIndexFieldNames("field");  // memGridPKIndex
    memGridPK.CreateDataSet();
  }
}

void tdm_ov::UniSweetAlertConfirm(ui::Component*) {
  // Focus moves only when a target control was chosen and a session exists.
  if (oSweetAlertFocus_Confirm && session()) session()->setFocus(oSweetAlertFocus_Confirm);
}

void tdm_ov::UniSweetAlertDismiss(ui::Component*, ui::EventArgs&) {
  if (oSweetAlertFocus_Dismiss && session()) session()->setFocus(oSweetAlertFocus_Dismiss);
}

void applyDeviceType(Tmm& m, TUniPlatforms kinds) {
  using P = TUniPlatform;
  m.uPlat = kinds;
  m.varB_iOS = kinds.has(P::upiOS);
  m.varB_Android = kinds.has(P::upAndroid);
  m.varB_Tablet = kinds.has(P::upTablet);
  m.varB_Desktop = kinds.has(P::upDesktop);
  // Tablets count as mobile screens. A desktop 700 wide is a mobile screen, while a desktop of
  // width 0 (unknown) or 1024 is not.
  m.varB_Mobile_Screen = kinds.has(P::upMobile) || kinds.has(P::upPhone) ||
                         kinds.has(P::upAndroid) || kinds.has(P::upTablet) ||
                         (m.varB_Desktop && m.varI_ScreenWidth > 0 && m.varI_ScreenWidth <= 740);
  // A narrow desktop browser counts as mobile, not as desktop.
  m.varB_Desktop = !m.varB_Mobile_Screen;
}

}  // namespace core
