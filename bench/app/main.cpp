// The application of the event benchmark: no log-in, the main form at once.
// The port comes from OV_BENCH_PORT; 0 or none picks a free one, which the
// server prints at start.
#include <cstdlib>

#include "bench/app/BenchForms.h"
#include "platform/base/Text.h"
#include "platform/ui/Application.h"

namespace {
class BenchServerModule : public ui::ServerModule {
  void onBeforeInit() override {
    const char* port = std::getenv("OV_BENCH_PORT");
    auto value = base::parseInt(port ? port : "");
    Port = value ? static_cast<int>(*value) : 0;
    Title = "ORVENTAPLISTO event benchmark";
  }
};
}  // namespace

int main(int argc, char** argv) {
  ui::ApplicationOptions options;
  if (!ui::parseApplicationOptions(argc, argv, options)) return 2;
  ui::registerPlatformClasses();
  benchapp::registerBenchClasses();
  ui::registerServerModuleClass<BenchServerModule>();
  ui::Application application(std::move(options));
  return application.run();
}
