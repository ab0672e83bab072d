/*
 * Both rules are plain arithmetic on their arguments.
 */
#include "shell/MainScreenGeometry.h"

namespace shell {

// Type "3", form 1000, menu 260: left 260, width 740.
WorkArea workArea(std::string_view menuType, int formWidth, int menuWidth) {
  if (menuType == "2") return {kRailWidth, formWidth - kRailWidth};
  if (menuType == "3") return {menuWidth, formWidth - menuWidth};
  return {0, formWidth};
}

// Sideways 800 by 360 gives 795 by 480.
ScreenSize mainScreenSize(int screenWidth, int screenHeight, bool phoneLandscape) {
  if (!phoneLandscape) return {screenWidth, screenHeight};
  return {screenWidth - 5, screenHeight < 480 ? 480 : screenHeight};
}

}  // namespace shell
