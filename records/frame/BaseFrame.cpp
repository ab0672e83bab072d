/*
 * Base frame that registers its form definition and its create and ready handlers. At creation it
 * renders its layout, and once ready it resizes its blocks. It also works out how wide its area is
 * on the screen.
 */
#include "records/frame/BaseFrame.h"

#include <algorithm>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"

namespace records {

TfrmBase::TfrmBase(ui::Component* owner) : ui::Frame(owner) {}

const ui::ClassInfo& TfrmBase::staticClassInfo() {
  using T = TfrmBase;
  static const ui::ClassInfo info = ui::ClassBuilder<T>("TfrmBase", &ui::Frame::staticClassInfo())
                                        .definition("records/frame/BaseFrame.form")
                                        .handler("UniFrameCreate", &T::UniFrameCreate)
                                        .handler("UniFrameReady", &T::UniFrameReady)
                                        .build();
  return info;
}

void TfrmBase::UniFrameCreate(ui::Component*) {
  // A frame in a tab: the tab sizes it, the blocks wait for readiness and the
  // grids for their first search.
  toolkit::ov_RenderLayout(this, false, false, true, false, true);
}

// Returns the screen width minus the main menu panel, 2, and the background's side margins, never
// below 0. It returns 0 without a main module or a known screen width. For example, with a width
// of 1366, a menu of 250 and margins of 5 + 5, the result is 1366 − 250 − 2 − 10 = 1104.
int TfrmBase::ov_FrameAreaWidth() const {
  const core::Tmm* m = core::mm();
  if (!m || m->varI_ScreenWidth <= 0) return 0;
  int menu = 0;
  // The menu counts only when the main screen and its menu panel are found and the menu type is
  // not "1".
  if (ui::Component* screen = toolkit::ov_MainScreen(ui::Session::current());
      screen && m->CONFIG_LAYOUT_MENU_TYPE != "1")
    if (auto* panel = dynamic_cast<ui::Control*>(screen->FindComponent("paLayoutMainMenu")))
      menu = panel->Width;
  const auto& background = part<ui::Control>("paBaseBackGround");
  const int margins =
      background.AlignWithMargins ? background.Margins.Left + background.Margins.Right : 0;
  return std::max(0, m->varI_ScreenWidth - menu - 2 - margins);
}

void TfrmBase::UniFrameReady(ui::Component*) {
  // Without the data module nothing is resized.
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
}

}  // namespace records
