#include "Program.h"

#include "core/EmbeddedDatabase.h"
#include "core/MainModule.h"
#include "core/SeedPictures.h"
#include "core/ServerModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/StopSignals.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/SessionManager.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/frame/SearchFieldList.h"
#include "records/screens/BusinessScreens.h"
#include "records/screens/ReceiptsScreen.h"
#include "records/screens/UsersScreen.h"
#include "reports/camera/CameraScreens.h"
#include "reports/dashboards/Dashboards.h"
#include "reports/demos/DemoScreens.h"
#include "reports/print/BaseReportDefault.h"
#include "reports/print/ClientsReportMenu.h"
#include "reports/print/ReceiptReport.h"
#include "shell/LoginScreen.h"
#include "shell/MainForm.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/TranslationEditor.h"

namespace ov {

int runProgram(int argc, char** argv, void (*registerMore)()) {
  // Before the embedded database engine starts its threads and installs its
  // own handlers: the stop signals must reach our main loop only.
  base::blockStopSignals();
  ui::ApplicationOptions options;
  if (!ui::parseApplicationOptions(argc, argv, options)) return 2;

  ui::registerPlatformClasses();
  core::registerCoreDefinitions();
  // Every session gets its service data module and its main module.
  ui::registerModuleClass(core::tdm_ov::staticClassInfo());
  ui::registerMainModuleClass(core::Tmm::staticClassInfo());
  core::registerServerModule();
  toolkit::installFormTranslation();
  toolkit::registerTranslationEditor();
  records::registerRecordFrames();
  records::registerSearchFieldList();
  // A test build's screens come before the product's: a class found by name
  // is the first registered, so they take the place of a product screen.
  if (registerMore) registerMore();
  records::registerBusinessScreens();
  records::registerUsersScreen();
  reports::registerReportForms();
  // The receipts screen prints through the report subsystem above it.
  records::ov_SetReceiptPrinter(&reports::ov_PrintReciboSimples);
  reports::registerReportMenus();
  shell::registerLoginScreen();
  shell::registerMainForm();
  reports::registerDashboards();
  reports::registerCameraScreens();
  reports::registerDemoScreens();

  // Before the server starts: the default configuration's database.
  core::ensureEmbeddedDatabase(options.home / "files");
  // The seed users' photos.
  core::ensureSeedPictures(options.shippedFiles.parent_path() / "db" / "pictures",
                           options.home / "uploads" / "usuarios");

  ui::Application application(std::move(options));
  return application.run();
}

}  // namespace ov
