// A form of the core test application for the control-pass benchmark
// (bench/control_pass_bench.mjs): 200 controls with directives, made when
// the form is made; one button runs the control pass over them and shows
// its server time in microseconds, another answers an event that does
// nothing else, for comparison.
//
// Shown first when OV_TEST_MAIN names its class, TfrmToolkitBench.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmToolkitBench : public ui::Form {
 public:
  explicit TfrmToolkitBench(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
  void btnPassClick(ui::Component* sender);
  void btnIdleClick(ui::Component* sender);

 private:
  int runs_ = 0;
};

}  // namespace coreapp
