// The three side-menu layouts of the main screen: off-canvas ("1", the panel
// floats over the work area), rail ("2", a 40-pixel strip of icons) and
// docked ("3"). The menu panel's Tag says whether an off-canvas or rail menu
// is open (-1) or closed (0); a docked menu that was hidden has Tag 1.
#include <string>

#include "core/MainModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "platform/ui/TreeMenu.h"
#include "shell/MainForm.h"
#include "shell/MainFormScripts.h"
#include "shell/MainScreenGeometry.h"
#include "toolkit/LayoutEntry.h"

namespace shell {

namespace {

constexpr std::string_view kMenuButtonHintOffCanvas =
    "[[ico:fas-bars 1x |cls:ov-hover-zoom-1-2|align:paLayoutMainMenu r:w-26 |]]";
constexpr std::string_view kMenuButtonHint = "[[ico:fas-bars 1x |cls:ov-hover-zoom-1-2|]]";

}  // namespace

void TMainForm::applyMenuLayout() {
  const core::Tmm& m = *core::mm();
  auto& menu = part<ui::Control>("paLayoutMainMenu");
  auto& button = part<ui::Control>("btnMenu");
  auto& tree = part<ui::TreeMenu>("UniTreeMainMenu");
  auto& work = part<ui::Control>("paBackGround");
  menu.Tag = 0;
  const std::string& type = m.CONFIG_LAYOUT_MENU_TYPE;
  if (type == "1") {
    menu.Align = ui::TAlign::alNone;
    menu.Left = -menu.Width;
    button.Hint = std::string(kMenuButtonHintOffCanvas);
  } else if (type == "2") {
    menu.Align = ui::TAlign::alLeft;
    menu.Left = 0;
    menu.Width = kRailWidth;
    tree.MicroMode = true;
    work.Align = ui::TAlign::alClient;
    button.Hint = std::string(kMenuButtonHint);
  } else if (type == "3") {
    menu.Left = 0;
    button.Hint = std::string(kMenuButtonHint);
  }
  // Above the work area it may float over.
  menu.AddCls("bringtofront");
  ov_UpdateMainControls();
}

void TMainForm::ov_MainMenuClick() {
  core::Tmm& m = *core::mm();
  ui::Session& s = *ui::Session::current();
  auto& menu = part<ui::Control>("paLayoutMainMenu");
  auto& button = part<ui::Control>("btnMenu");
  // A right-to-left page mirrors the geometry: there the menu jumps.
  const bool slide = !s.rightToLeft();
  auto move = [&](ui::Control& c, std::string_view prop, ui::Prop<int>& field, int to, int ms) {
    const int from = field;
    field = to;
    if (slide && from != to) s.addScript(slideScript(c, prop, from, to, ms));
  };
  const std::string& type = m.CONFIG_LAYOUT_MENU_TYPE;
  if (type == "1") {
    const bool open = menu.Tag == 0;
    move(menu, "left", menu.Left, open ? 0 : -menu.Width, 400);
    move(button, "left", button.Left, open ? menu.Width : 4, 400);
    menu.Tag = open ? -1 : 0;
  } else if (type == "2") {
    // Open shows the whole menu beside the rail's work area; closing goes
    // back to the rail the work area is placed beside.
    const bool open = menu.Tag == 0;
    move(menu, "width", menu.Width, open ? kMenuWidth : kRailWidth, open ? 200 : 250);
    move(button, "left", button.Left, open ? menu.Width : 4, open ? 200 : 250);
    part<ui::TreeMenu>("UniTreeMainMenu").MicroMode = !open;
    menu.Tag = open ? -1 : 0;
  } else if (type == "3") {
    const bool hide = menu.Width > 0;
    menu.Width = hide ? 0 : kMenuWidth;
    menu.Tag = hide ? 1 : 0;
    ov_UpdateMainControls();
    toolkit::ov_AdjustFormsSize(&menu, false);
    relayoutActiveTab();
  } else {
    return;
  }
  m.MNU_STATE = std::to_string(menu.Tag);
}

bool TMainForm::menuOpen() const {
  const auto& menu = part<ui::Control>("paLayoutMainMenu");
  return core::mm()->CONFIG_LAYOUT_MENU_TYPE == "3" ? menu.Width > 0 : menu.Tag == -1;
}

void TMainForm::ov_UpdateMainControls() {
  auto* menu = dynamic_cast<ui::Control*>(FindComponent("paLayoutMainMenu"));
  auto& work = part<ui::Control>("paBackGround");
  if (!menu) {
    work.SetBounds(0, 0, Width, Height);
    return;
  }
  menu->Height = Height;
  const WorkArea area = workArea(core::mm()->CONFIG_LAYOUT_MENU_TYPE, Width, menu->Width);
  work.Left = area.left;
  work.Width = area.width;
  work.Height = Height;
}

}  // namespace shell
