// Callouts: a speech-bubble tip beside a control, drawn by the page's
// callout widget (ov-callout.js).
#include <array>
#include <cctype>

#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Component.h"
#include "platform/ui/Session.h"
#include "toolkit/AnimationScripts.h"

namespace toolkit {

namespace {

// "carRight_Top" without its prefix, lower-cased, "_" as "-": "right-top".
std::string scriptText(std::string_view name, size_t prefix) {
  // Keeps the name from index prefix onward, and prefix must not pass its length or substr throws
  // std::out_of_range. Each "_" becomes "-" and every other character is lowered, through unsigned
  // char so tolower never gets a negative value.
  std::string text;
  for (char c : name.substr(prefix))
    text += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "x,y": two whole numbers, 0 for what is not one.
std::string offsets(std::string_view text) {
  // Without a comma the whole text is x and y is 0: "12, -5" gives "12,-5", "7" gives "7,0" and
  // "abc" gives "0,0".
  const size_t comma = text.find(',');
  auto part = [](std::string_view p) {
    auto v = base::parseInt(base::trim(p));
    // Only values strictly between -100000 and 100000 are kept, so the cast to int cannot
    // overflow; a failed parse also yields 0.
    return v && *v > -100000 && *v < 100000 ? static_cast<int>(*v) : 0;
  };
  const int x = part(text.substr(0, comma));
  const int y = comma == std::string_view::npos ? 0 : part(text.substr(comma + 1));
  return std::to_string(x) + "," + std::to_string(y);
}

}  // namespace

std::string calloutThemeText(core::TOVCalloutTheme theme) {
  // The order must follow the enumerators of TOVCalloutTheme, and at() throws for a value past the
  // table. Cutting "ct" turns ctFancyBlue into "fancyblue".
  static constexpr std::array<std::string_view, 9> names = {"ctDefault", "ctCartoon", "ctFancyBlue",
                                                            "ctGray",    "ctYellow",  "ctDanger",
                                                            "ctWarning", "ctSuccess", "ctInfo"};
  return scriptText(names.at(static_cast<size_t>(theme)), 2);
}

std::string calloutArrowText(core::TOVCalloutArrow arrow) {
  static constexpr std::array<std::string_view, 12> names = {
      "carTop",          "carBottom",      "carRight",     "carRight_Top",
      "carRight_Bottom", "carLeft",        "carLeft_Top",  "carLeft_Bottom",
      "carBottom_Right", "carBottom_Left", "carTop_Right", "carTop_Left"};
  // Cutting "car" turns carRight_Top into "right-top".
  return scriptText(names.at(static_cast<size_t>(arrow)), 3);
}

std::string calloutPositionText(core::TOVCalloutRelPos position) {
  static constexpr std::array<std::string_view, 13> names = {
      "crpC_C", "crpT_B", "crpB_T",   "crpL_R",   "crpR_L",   "crpT_T",  "crpB_B",
      "crpL_L", "crpR_R", "crpTR_BL", "crpTL_BR", "crpBL_TR", "crpBR_TL"};
  // Cutting "crp" turns crpTR_BL into "tr-bl" and crpC_C into "c-c".
  return scriptText(names.at(static_cast<size_t>(position)), 3);
}

void ov_CallOut(std::string_view pText, ui::Control* pTargetObj, core::TOVCalloutTheme pTheme,
                core::TOVCalloutArrow pArrowLocation, std::string_view pRelativeOffsets,
                core::TOVCalloutRelPos pRelativePos, int pFadeInDuration, int pFadeOutDuration,
                int pDismissDelay, int pWidth) {
  // The target's own session wins; the current session is used only when the control has none.
  ui::Session* s =
      pTargetObj && pTargetObj->session() ? pTargetObj->session() : ui::Session::current();
  // With no target or no session, no script is queued and the call does nothing.
  if (!pTargetObj || !s) return;
  // Texts go in as JSON strings and offsets as a rebuilt "x,y" of whole numbers. The target is the
  // element id "#" + JSName + "_id", and the widget is shown as soon as the script runs.
  s->addScript("Ext.widget('callout', {  cls: " + base::jsonString(calloutThemeText(pTheme)) +
               ",  width: " + std::to_string(pWidth) + ",  html: " + base::jsonString(pText) +
               ",  calloutArrowLocation: " + base::jsonString(calloutArrowText(pArrowLocation)) +
               ",  target: " + base::jsonString("#" + pTargetObj->JSName() + "_id") +
               ",\trelativePosition: " + base::jsonString(calloutPositionText(pRelativePos)) +
               ",\trelativeOffsets: [" + offsets(pRelativeOffsets) +
               "],\tfadeInDuration: " + std::to_string(pFadeInDuration) +
               ",\tfadeOutDuration: " + std::to_string(pFadeOutDuration) +
               ",\tdismissDelay: " + std::to_string(pDismissDelay) + ",}).show();");
}

}  // namespace toolkit
