#include "bench/app/BenchMainModule.h"

#include <cstdlib>

#include "platform/base/Text.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace benchapp {

namespace {
std::chrono::seconds configuredTimeout() {
  const char* text = std::getenv("OV_BENCH_SESSION_TIMEOUT");
  auto value = base::parseInt(text ? text : "");
  return std::chrono::seconds(value && *value > 0 ? *value : 0);
}
}  // namespace

TBenchMainModule::TBenchMainModule(ui::Component* owner) : ui::MainModule(owner) {
  auto* session = ui::Session::current();
  if (!session) return;
  if (configuredTimeout().count() > 0) session->setTimeout(configuredTimeout());
  // No log-in here: every session holds its user from the start, so the
  // soak's flood meets the caps as it would meet logged-in users.
  session->establish();
}

const ui::ClassInfo& TBenchMainModule::staticClassInfo() {
  static const ui::ClassInfo info =
      ui::ClassBuilder<TBenchMainModule>("TBenchMainModule", &ui::MainModule::staticClassInfo())
          .build();
  return info;
}

void TBenchMainModule::onSessionTimeout(bool& extend, std::chrono::milliseconds&) {
  extend = true;
}

void registerBenchMainModule() {
  if (configuredTimeout().count() > 0)
    ui::registerMainModuleClass(TBenchMainModule::staticClassInfo());
}

}  // namespace benchapp
