// Timers; see Timer.h.
#include "platform/ui/Timer.h"

#include "platform/ui/Session.h"

namespace ui {

Timer::Timer(Component* owner) : Control(owner) {
  Width = 0;
  Height = 0;
}

const ClassInfo& Timer::staticClassInfo() {
  using T = Timer;
  static const ClassInfo info = ClassBuilder<T>("TUniTimer", &Control::staticClassInfo())
                                    .prop("Interval", &T::Interval)
                                    .prop("RunOnce", &T::RunOnce)
                                    .build();
  return info;
}

void Timer::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("interval", Interval);
  out.add("runOnce", RunOnce);
  // The browser runs the timer only when a handler waits for it.
  out.add("armed", Enabled && Interval > 0 && hasEvent("OnTimer"));
  out.add("restarts", restarts_);
}

bool Timer::handleOwnEvent(EventArgs& args) {
  if (args.browserEvent != "timer") return false;
  if (RunOnce) Enabled = false;
  const EventHandler* h = findEvent("OnTimer");
  if (!h) return true;
  Session* session = this->session();
  int self = id();
  EventHandler handler = *h;
  handler(*this, args);
  if (session && !session->findById(self)) return true;  // the handler freed the timer
  // Enabled again by its own handler: the browser must start it once more,
  // though Enabled looks unchanged to it.
  if (RunOnce && Enabled) ++restarts_;
  return true;
}

}  // namespace ui
