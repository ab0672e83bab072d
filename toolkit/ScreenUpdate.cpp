// The screen update (device and orientation flags, the docked side menu's
// width), the wrappers through which the layout reaches its passes with the
// session's theme values, and small helpers of the same family.
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/MainScreen.h"

namespace core {

ui::Control* tdm_ov::ov_ScreenUpdate(bool pMainMenuExists) {
  Tmm& m = mainModule();
  ui::Session* s = session() ? session() : ui::Session::current();
  ui::Component* screen = toolkit::ov_MainScreen(s);
  ui::Control* panel = nullptr;
  if (pMainMenuExists && screen)
    panel = dynamic_cast<ui::Control*>(screen->FindComponent("paLayoutMainMenu"));

  ov_GetDeviceType();
  m.varB_Screen_LandScape = m.varI_ScreenWidth > m.varI_ScreenHeight;
  m.varB_Mobile_Screen_Portrait = m.varB_Mobile_Screen && !m.varB_Screen_LandScape;
  m.varB_Mobile_Screen_Landscape = m.varB_Mobile_Screen && m.varB_Screen_LandScape;

  // Only the docked menu (type "3") narrows the screens; the loader admits
  // no type but "1" and "3".
  if (m.CONFIG_LAYOUT_MENU_TYPE != "3") return nullptr;
  if (panel) {
    panel->Width = m.varI_ScreenWidth > 1024 ? 260 : 0;
    // The main screen re-places its controls around the menu.
    if (const ui::BoundHandler* update = screen->classInfo().findHandler("ov_UpdateMainControls")) {
      ui::EventArgs args;
      (*update)(*screen, *screen, args);
    }
  }
  return panel;
}

void tdm_ov::ov_RenderControls(ui::Component* pForm, ui::Component* pOnlyThisObj) {
  toolkit::ov_RenderControlsExecute(pForm, mainModule().CONFIG_LAYOUT_MENU_COLOR, pOnlyThisObj);
}

void tdm_ov::ov_AdjustEditColors(ui::Component* pForm) {
  const Tmm& m = mainModule();
  toolkit::ov_AdjustEditColorsExecute(
      pForm, m.CONFIG_LAYOUT_APP_FONT, m.CONFIG_LAYOUT_EDLKP_COLOR,
      m.CONFIG_LAYOUT_EDLKP_FONT_COLOR, m.CONFIG_LAYOUT_EDIT_COLOR, m.CONFIG_LAYOUT_EDIT_FONT_COLOR,
      m.CONFIG_LAYOUT_EDIT_COLOR_READONLY, m.CONFIG_LAYOUT_EDIT_FONT_COLOR_READONLY,
      m.CONFIG_LAYOUT_EDIT_FOCUS_COLOR);
}

void tdm_ov::ov_BootStrapRender(ui::Component* pForm, bool pUpdateDBFields,
                                ui::Component* pOnlyThisObj) {
  const Tmm& m = mainModule();
  toolkit::ov_BootStrapRenderExecute(pForm, pUpdateDBFields, m.varI_TabIni, m.varI_TabEnd,
                                     m.varB_Mobile_Screen, m.varB_Screen_LandScape, pOnlyThisObj);
}

void tdm_ov::ov_BitmapClear(ui::Image* pImgObj) {
  if (pImgObj) pImgObj->Url.clear();
}

}  // namespace core

namespace toolkit {

ui::Control* ov_GetScrollBoxForMobileKeyboard(ui::Component* pObj) {
  auto* control = dynamic_cast<ui::Control*>(pObj);
  if (!control) return nullptr;
  ui::Control* at = control->Parent();
  for (int i = 0; i < 4 && at; ++i, at = at->Parent())
    if (at->ClassName() == "TUniScrollBox") return at;
  return nullptr;
}

void ov_BringToFront(ui::Component* pObject) {
  ov_AddCssClass(pObject, "bringtofront");
}

}  // namespace toolkit
