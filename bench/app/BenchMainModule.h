// The main module of the load benchmarks: sessions get the time-out of
// OV_BENCH_SESSION_TIMEOUT (seconds), and the time-out hook extends every
// session it is asked about, as the product's hook does.
#pragma once

#include "platform/ui/Forms.h"

namespace benchapp {

class TBenchMainModule : public ui::MainModule {
 public:
  explicit TBenchMainModule(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void onSessionTimeout(bool& extend, std::chrono::milliseconds& newTimeout) override;
};

// Registers it when OV_BENCH_SESSION_TIMEOUT is set.
void registerBenchMainModule();

}  // namespace benchapp
