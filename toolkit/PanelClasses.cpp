// The second visit of panels in the control pass: menu colour, rounded
// corners ("round:"), borders ("border:") and CSS classes ("cls:").
#include <string>
#include <utility>

#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "toolkit/ControlPassParts.h"
#include "toolkit/HintDirectives.h"

namespace toolkit::controlpass {

namespace {

// "round:" values and the suffix of "clsRoundPanel" they give.
constexpr std::pair<std::string_view, std::string_view> kRoundSuffixes[] = {
    {"all", ""},
    {"t l", "topleft"},
    {"t r", "topright"},
    {"l", "topbottomleft"},
    {"t", "topleftright"},
    {"r", "topbottomright"},
    {"b l", "bottomleft"},
    {"b r", "bottomright"},
    {"b", "bottomleftright"},
};

// "border:" sides and the suffix of "ov-border-" they give.
constexpr std::pair<std::string_view, std::string_view> kBorderSuffixes[] = {
    {"all", ""},    {"tl", "topleft"},    {"tr", "topright"},    {"l", "left"},   {"t", "top"},
    {"r", "right"}, {"bl", "bottomleft"}, {"br", "bottomright"}, {"b", "bottom"},
};

// Looks the value up in the table by exact match and returns its suffix. A value not in the table
// is used as it stands, so "round:xy" gives "clsRoundPanelxy" and "all" gives plain
// "clsRoundPanel".
template <size_t N>
std::string suffixOf(const std::pair<std::string_view, std::string_view> (&table)[N],
                     std::string_view value) {
  for (const auto& [key, suffix] : table)
    if (key == value) return std::string(suffix);
  return std::string(value);
}

}  // namespace

void panelClasses(Visit& v) {
  auto* panel = dynamic_cast<ui::Control*>(&v.component);
  if (!panel) return;
  const std::string lowerName = base::asciiLower(panel->Name);
  // Only panels whose name contains "layout" (any case) take the menu colour, and only when that
  // colour name resolves.
  if (lowerName.find("layout") != std::string::npos)
    if (auto c = base::colorFromName(v.menuColor)) panel->Color = *c;
  if (lowerName.find("searchedit") != std::string::npos) panel->AddCls("clsRoundPanel");

  const std::string cls = ov_GetHintProperty("cls:", v.H);
  if (present("round:", v.H) || present("cls:", v.H)) {
    std::string round;
    if (present("round:", v.H)) {
      const std::string value = ov_GetHintProperty("round:", v.H);
      // "no" adds no rounding class; "t l" gives "clsRoundPanel" + "topleft".
      if (value != "no") round = "clsRoundPanel" + suffixOf(kRoundSuffixes, value);
    }
    addClasses(*panel, round);
    addClasses(*panel, cls);
  }

  if (!present("border:", v.H)) {
    addClasses(*panel, cls);
    return;
  }
  std::string value = ov_GetHintProperty("border:", v.H);
  const bool rounded = value.find(" border-round") != std::string::npos;
  // The 13-character marker " border-round" is cut out and the rest trimmed; the marker comes back
  // as "clsRoundPanel" below.
  if (rounded) value = base::trim(std::string(value).replace(value.find(" border-round"), 13, ""));
  const std::vector<std::string> parts = words(value);
  std::string classes = cls;
  // The first word is the side, and any further words replace the "cls:" classes: "border:tl
  // shadow-sm" gives "ov-border-topleft" plus "shadow-sm".
  if (parts.size() > 1) {
    classes.clear();
    for (size_t i = 1; i < parts.size(); ++i) classes += (i > 1 ? " " : "") + parts[i];
  }
  if (rounded) classes += " clsRoundPanel";
  const std::string side = parts.empty() ? std::string() : parts.front();
  // An empty value gives the bare "ov-border-" class. "no" adds no border class, but the other
  // classes are still added.
  if (side != "no") panel->AddCls("ov-border-" + suffixOf(kBorderSuffixes, side));
  addClasses(*panel, classes);
}

}  // namespace toolkit::controlpass
