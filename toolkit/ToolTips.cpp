// Tool tips of the control pass: "hint:" text with its title (t:), width
// (w:), delay (d:) and colour (c:), shown by the runtime's tool tip when the
// control is drawn.
#include <string>

#include "core/Strings.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Component.h"
#include "toolkit/ControlPassParts.h"
#include "toolkit/HintDirectives.h"

namespace toolkit::controlpass {

namespace {

// Accepts a positive count below one million. Anything else, such as "0", "-5", "abc" or
// "2000000", gives 0, which leaves the option out of the script.
int wholeNumber(std::string_view text) {
  auto n = base::parseInt(base::trimView(text));
  return n && *n > 0 && *n < 1000000 ? static_cast<int>(*n) : 0;
}

}  // namespace

// Maps a "c:" colour to tool tip classes. "danger" gives "ov-tip-danger ov-tip-text-black",
// "info-light" gives its ov-tip-, ov-tip-title- and ov-tip-text- classes, and "gray" gives
// "ov-tip-gray". A colour holding "default", or not found in the list of known names, is passed on
// as the class itself.
std::string toolTipClasses(std::string_view colour) {
  if (colour.empty()) return {};
  const std::string c(colour);
  const std::string base = core::replaceAll(c, "-light", "");
  const bool known =
      !base.empty() &&
      std::string_view("gray success info warning danger").find(base) != std::string_view::npos;
  if (c.find("default") != std::string::npos || !known) return c;
  if (c.find("-light") != std::string::npos)
    return "ov-tip-" + c + " ov-tip-title-" + c + " ov-tip-text-" + c;
  if (c.find("gray") != std::string::npos) return "ov-tip-" + c;
  return "ov-tip-" + c + " ov-tip-text-black";
}

void toolTip(Visit& v) {
  // Each option's "key:value" is cut out of the hint text so that only the message stays; "a:" is
  // read only so that it can be removed.
  std::string text = base::trim(ov_GetHintProperty("hint:", v.H, true, true));
  const std::string title = ov_GetHintProperty("t:", v.H, true);
  // The title is cut out only when the hint holds "t:".
  if (v.H.find("t:") != std::string::npos) text = core::replaceAll(text, "t:" + title, "");
  const std::string width = ov_GetHintProperty("w:", v.H, true);
  text = core::replaceAll(text, "w:" + width, "");
  const std::string delay = ov_GetHintProperty("d:", v.H, true);
  text = core::replaceAll(text, "d:" + delay, "");
  text = core::replaceAll(text, "a:" + ov_GetHintProperty("a:", v.H, true), "");
  const std::string colour = ov_GetHintProperty("c:", v.H, true);
  text = core::replaceAll(text, "c:" + colour, "");
  const std::string classes = toolTipClasses(colour);

  // Texts go in as JSON: a quote in a hint must not end the script.
  std::string script =
      "function afterrender(sender, eOpts){Ext.create('Ext.tip.ToolTip',{  target: sender.getEl(),"
      "    trackMouse: true,";
  if (int w = wholeNumber(width)) script += " width: " + std::to_string(w) + ", ";
  if (!title.empty()) script += " title: " + base::jsonString(title) + ",";
  if (!classes.empty()) script += " cls: " + base::jsonString(classes) + ",";
  if (int d = wholeNumber(delay)) script += " dismissDelay: " + std::to_string(d) + ", ";
  script += "   html: " + base::jsonString(text) + "})}";
  // Only a control gets the script. It runs on afterrender, when the element exists for the tip to
  // target.
  if (auto* control = dynamic_cast<ui::Control*>(&v.component))
    control->ClientEvents["afterrender"] = script;
}

}  // namespace toolkit::controlpass
