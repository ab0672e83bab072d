// What the controls' own tests read and send without a browser: one property
// as the browser would get it (JSON text) and an event the browser raises.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"

inline std::string described(const ui::Control& control, std::string_view name) {
  ui::PropWriter writer;
  control.describe(writer);
  for (const auto& [k, v] : writer.entries())
    if (k == name) return v;
  return "<missing>";
}

inline ui::EventArgs ownEvent(std::string name,
                              std::vector<std::pair<std::string, std::string>> params) {
  ui::EventArgs args;
  args.browserEvent = std::move(name);
  args.params = std::move(params);
  return args;
}
