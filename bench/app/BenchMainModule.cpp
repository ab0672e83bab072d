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
  if (auto* session = ui::Session::current(); session && configuredTimeout().count() > 0)
    session->setTimeout(configuredTimeout());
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
