// A small application on the UI platform, for the browser tests: the port
// comes from OV_TEST_PORT.
#include <cstdlib>

#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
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
  ui::registerServerModuleClass<TestServerModule>();
  ui::Application application(std::move(options));
  return application.run();
}
