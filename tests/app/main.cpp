// A small application on the UI platform, for the browser tests: the port
// comes from OV_TEST_PORT. OV_TEST_MAIN names another main form class, shown
// at once without the log-in form (each browser test file has its own).
#include <cstdio>
#include <cstdlib>

#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/SessionManager.h"
#include "tests/app/TestForms.h"

namespace {
class TestServerModule : public ui::ServerModule {
  void onBeforeInit() override {
    const char* port = std::getenv("OV_TEST_PORT");
    auto value = base::parseInt(port ? port : "");
    Port = value ? static_cast<int>(*value) : 0;
    Title = "ORVENTAPLISTO test";
  }
};
}  // namespace

int main(int argc, char** argv) {
  ui::ApplicationOptions options;
  if (!ui::parseApplicationOptions(argc, argv, options)) return 2;
  ui::registerPlatformClasses();
  testapp::registerTestClasses();
  testapp::registerTestControlsMore();
  testapp::registerTestServices();
  testapp::registerTestGrid();
  if (const char* main = std::getenv("OV_TEST_MAIN"); main && *main) {
    const ui::ClassInfo* info = ui::FindClass(main);
    if (!info) {
      std::fprintf(stderr, "no class %s\n", main);
      return 2;
    }
    ui::registerLoginFormClass(*info);  // shown first, without a log-in
  }
  ui::registerServerModuleClass<TestServerModule>();
  ui::Application application(std::move(options));
  return application.run();
}
