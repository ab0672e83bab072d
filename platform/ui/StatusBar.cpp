// The status bar; see StatusBar.h.
#include "platform/ui/StatusBar.h"

#include "platform/base/Json.h"

namespace ui {

StatusBar::StatusBar(Component* owner) : Control(owner) {
  // A new bar lies along its parent's bottom edge, 20 pixels high.
  Align = TAlign::alBottom;
  Height = 20;
}

const ClassInfo& StatusBar::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<StatusBar>("TUniStatusBar", &Control::staticClassInfo())
          .prop("SimpleText", &StatusBar::SimpleText)
          .build();
  return info;
}

// The returned reference points into Panels and is invalidated by a later AddPanel.
StatusPanel& StatusBar::AddPanel(std::string text, int width) {
  Panels.push_back(StatusPanel{std::move(text), width});
  return Panels.back();
}

void StatusBar::describe(PropWriter& out) const {
  Control::describe(out);
  // Panels go out as JSON text, e.g. [{"text":"A","width":50},{"text":"B","width":80}], and "[]"
  // when there are none.
  std::string panels = "[";
  for (const StatusPanel& p : Panels) {
    if (panels.size() > 1) panels += ",";
    panels +=
        "{\"text\":" + base::jsonString(p.Text) + ",\"width\":" + std::to_string(p.Width) + "}";
  }
  panels += "]";
  out.addJson("panels", panels);
  out.add("simpleText", SimpleText);
}

}  // namespace ui
