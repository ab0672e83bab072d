// The core test application, for the browser tests: every session gets the
// product's session main module and service data module, and shows the form
// of CoreSessionForm.h first. The port comes from OV_TEST_PORT;
// OV_TEST_SESSION_TIMEOUT_MS shortens the session time-out.
#include <cstdlib>

#include "core/MainModule.h"
#include "core/ServerModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/SessionManager.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/screens/BusinessScreens.h"
#include "shell/MainForm.h"
#include "tests/coreapp/CoreSessionForm.h"
#include "tests/coreapp/TestMessages.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/PageLibraries.h"
#include "toolkit/TranslationEditor.h"

void registerCoreAppForms();

namespace {
// The product's server module with the test's port and title: its exception
// hook reports a session's unhandled errors as the product does.
class TestServerModule : public core::Tsm {
  void onBeforeInit() override {
    const char* port = std::getenv("OV_TEST_PORT");
    auto value = base::parseInt(port ? port : "");
    Port = value ? static_cast<int>(*value) : 0;
    Title = "ORVENTAPLISTO core test";
    FUniGUIServerModuleStarted = true;
  }
  void onCreate() override {}
};
}  // namespace

int main(int argc, char** argv) {
  ui::ApplicationOptions options;
  if (!ui::parseApplicationOptions(argc, argv, options)) return 2;
  ui::registerPlatformClasses();
  core::registerCoreDefinitions();
  registerCoreAppForms();
  coreapp::registerTestMessages();
  toolkit::installFormTranslation();
  toolkit::registerTranslationEditor();
  records::registerRecordFrames();
  // After the test's own record screens (registered as the program
  // starts), which the launcher then finds first.
  records::registerBusinessScreens();
  ui::registerModuleClass(core::tdm_ov::staticClassInfo());
  ui::registerMainModuleClass(core::Tmm::staticClassInfo());
  ui::registerLoginFormClass(coreapp::TfrmCoreSession::staticClassInfo());
  if (const char* first = std::getenv("OV_TEST_MAIN"); first && ui::FindClass(first)) {
    ui::registerLoginFormClass(*ui::FindClass(first));
    // The layout and widget demonstrations pull in the toolkit's page libraries.
    if (std::string_view(first) == "TfrmLayoutDemo" || std::string_view(first) == "TfrmWidgetDemo")
      toolkit::registerPageLibraries();
    // The stand-in log-in leads to the product's main screen.
    if (std::string_view(first) == "TfrmCoreMainLogin") shell::registerMainForm();
  }
  ui::registerServerModuleClass<TestServerModule>();
  ui::Application application(std::move(options));
  return application.run();
}
