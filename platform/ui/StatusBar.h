// The status bar: a strip along the bottom of its parent with panels of
// text, or one simple text when it has no panels.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

struct StatusPanel {
  std::string Text;  // plain text
  int Width = 50;    // pixels; the last panel takes what is left
};

class StatusBar : public Control {
 public:
  explicit StatusBar(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "StatusBar"; }
  void describe(PropWriter& out) const override;

  std::vector<StatusPanel> Panels;
  std::string SimpleText;  // shown when there are no panels

  StatusPanel& AddPanel(std::string text = {}, int width = 50);
};

}  // namespace ui
