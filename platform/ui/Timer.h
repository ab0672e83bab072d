// Timers: the browser counts the time and posts "timer"; OnTimer runs here.
//
// A timer is a control that takes no room, so its events follow the rules of
// every control: none while its form is hidden or it is disabled. Enabled
// starts and stops it. A RunOnce timer stops itself (Enabled becomes false)
// when it fires; its handler may start it again.
#pragma once

#include "platform/ui/Component.h"

namespace ui {

class Timer : public Control {
 public:
  explicit Timer(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "Timer"; }
  void describe(PropWriter& out) const override;
  bool handleOwnEvent(EventArgs& args) override;

  int Interval = 1000;  // milliseconds
  bool RunOnce = false;

 private:
  int restarts_ = 0;  // a RunOnce timer started again by its own handler
};

}  // namespace ui
