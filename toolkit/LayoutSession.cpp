/*
 * Thin accessors for the current session's modules, plus small helpers that the layout routines
 * share: a main-screen name test, the width left beside the docked menu, and reading a size's
 * digits with a fallback.
 */
#include "toolkit/LayoutSession.h"

#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Component.h"

namespace toolkit::layout {

core::Tmm* module() {
  return core::mm();
}
core::tdm_ov* services() {
  return core::dm_ov();
}

bool isMainScreenName(std::string_view name) {
  return base::iequals(name, "mainform") || base::iequals(name, "mf");
}

int widthBesideMenu(const core::Tmm& m, const ui::Control* menuPanel) {
  if (m.CONFIG_LAYOUT_MENU_TYPE == "1" || !menuPanel) return m.varI_ScreenWidth;
  return m.varI_ScreenWidth - menuPanel->Width;
}

int digitsOr(std::string_view text, int fallback) {
  const std::string digits = core::ReturnNumbers(text);
  if (digits.empty()) return fallback;
  // Nine digits at most: a longer run is no size.
  auto value = base::parseInt(digits.substr(0, 9));
  // Nine digits stay within the int range, so the cast cannot overflow; a failed parse still
  // yields fallback.
  return value ? static_cast<int>(*value) : fallback;
}

}  // namespace toolkit::layout
