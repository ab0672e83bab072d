// The application of the event benchmark: no log-in, the main form at once.
// The port comes from OV_BENCH_PORT; 0 or none picks a free one, which the
// server prints at start. The load benchmarks set the session limits and
// time-out through OV_BENCH_* variables (see bench/run_load_bench.sh).
#include <cstdlib>

#include "bench/app/BenchForms.h"
#include "bench/app/BenchMainModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Application.h"

namespace {
int fromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  auto value = base::parseInt(text ? text : "");
  return value ? static_cast<int>(*value) : fallback;
}

class BenchServerModule : public ui::ServerModule {
  void onBeforeInit() override {
    Port = fromEnvironment("OV_BENCH_PORT", 0);
    Title = "ORVENTAPLISTO event benchmark";
    // The load benchmarks set the limits they measure; none by default.
    MaxSessions = fromEnvironment("OV_BENCH_MAX_SESSIONS", 0);
    MaxSessionsPerAddress = fromEnvironment("OV_BENCH_MAX_SESSIONS_PER_ADDRESS", 0);
    MaxConnectionsPerAddress = fromEnvironment("OV_BENCH_MAX_CONNECTIONS_PER_ADDRESS", 0);
    if (const char* proxy = std::getenv("OV_BENCH_TRUSTED_PROXY"); proxy && *proxy)
      TrustedProxies = {proxy};
  }
};
}  // namespace

int main(int argc, char** argv) {
  ui::ApplicationOptions options;
  if (!ui::parseApplicationOptions(argc, argv, options)) return 2;
  ui::registerPlatformClasses();
  benchapp::registerBenchClasses();
  benchapp::registerBenchMainModule();
  ui::registerServerModuleClass<BenchServerModule>();
  ui::Application application(std::move(options));
  return application.run();
}
