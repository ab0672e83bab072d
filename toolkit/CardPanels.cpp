// Card panels of the widget pass: a rounded card, or a card's header or
// footer drawn into a panel's client area.
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/WidgetMarkup.h"

namespace toolkit::widgets {

namespace {

// The panel's client area shows pHtml, under its child controls.
void update(ui::Panel& panel, const std::string& pHtml) {
  if (ui::Session* s = panel.session())
    s->addScript(panel.JSName() + ".update(" + base::jsonString(pHtml) + ");");
}

}  // namespace

void renderCardPanel(ui::Panel& panel, const std::string& prepared, const std::string& plain) {
  panel.BorderStyle = "ubsNone";
  if (textContains(prepared, "bscard__")) {
    ov_AddCssClass(&panel, "clsRoundPanelForm");
  } else if (textContains(prepared, "bscardheader_")) {
    // "bscardheader_" + colour + "__" + title
    const auto from = plain.find('_') + 1;
    const auto split = plain.find("__", from);
    const std::string colour = plain.substr(from, split == std::string::npos ? 0 : split - from);
    std::string title = split == std::string::npos ? "" : plain.substr(split + 2, 100);
    title = base::trim(title.substr(0, title.find('|')));
    update(panel, "<div class=\"card card-" + escapeAttribute(colour) +
                      "\">     <div class=\"card-header\">        <h3 class=\"card-title\">" +
                      base::htmlEscape(title) + "</h3>     </div></div>");
  } else if (textContains(prepared, "bscardfooter_")) {
    update(panel, "     <div class=\"card-footer\">     </div>");
  }
  panel.Caption.clear();
}

}  // namespace toolkit::widgets
