// What the layout routines read of the session they run in: its main module
// and service data module, the screen size the browser reported, the menu
// type, and the main screen. Internal to the layout toolkit.
#pragma once

#include <string_view>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"

namespace ui {
class Component;
class Control;
}  // namespace ui

namespace toolkit::layout {

// The current session's modules; null outside a session.
core::Tmm* module();
core::tdm_ov* services();

// Whether text contains what (case counts).
inline bool contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// The name "mainform" or "mf", case ignored: the main screen itself.
bool isMainScreenName(std::string_view name);

// The screen width less the docked side-menu panel, unless the menu is not
// docked (type "1") or there is no panel.
int widthBesideMenu(const core::Tmm& m, const ui::Control* menuPanel);

// The digits of text as a number; fallback when it has none.
int digitsOr(std::string_view text, int fallback);

}  // namespace toolkit::layout
