// The main screen's geometry rules: the work area beside each side-menu
// layout, the screen's size after a browser resize, and where the
// notifications panel drops from.
#pragma once

#include <string_view>

namespace shell {

inline constexpr int kMenuWidth = 260;  // the side menu, open or docked
inline constexpr int kRailWidth = 40;   // the side menu as a rail

struct WorkArea {
  int left = 0;
  int width = 0;
};
// The work area of a form formWidth wide beside a menu menuWidth wide, for
// menu type "1" (under a floating menu), "2" (beside the rail) or "3"
// (beside the docked menu); any other type covers the form.
WorkArea workArea(std::string_view menuType, int formWidth, int menuWidth);

struct ScreenSize {
  int width = 0;
  int height = 0;
};
// The main screen's size for a browser screen: a phone held sideways keeps
// at least 480 pixels of height and leaves 5 pixels of width.
ScreenSize mainScreenSize(int screenWidth, int screenHeight, bool phoneLandscape);

}  // namespace shell
