#include "reports/demos/DemoBlocksScreen.h"

#include <algorithm>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/ui/Controls.h"
#include "toolkit/MainScreen.h"

namespace reports {

namespace {

// The frame's width in the browser: the screen less the docked side menu.
int areaWidth() {
  const core::Tmm* m = core::mm();
  if (!m || m->varI_ScreenWidth <= 0) return 0;
  int menu = 0;
  if (m->CONFIG_LAYOUT_MENU_TYPE != "1")
    if (auto* panel = dynamic_cast<ui::Control*>(core::mainScreenComponent("paLayoutMainMenu")))
      menu = panel->Width;
  return std::max(0, m->varI_ScreenWidth - menu - 2);
}

}  // namespace

const ui::ClassInfo& TfrmOVBlocks::staticClassInfo() {
  using T = TfrmOVBlocks;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmOVBlocks", &TfrmDemoFrame::staticClassInfo())
          .definition("reports/demos/DemoBlocksScreen.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .handler("btnCloseFormClick", &T::btnCloseFormClick)
          .build();
  return info;
}

void TfrmOVBlocks::UniFrameCreate(ui::Component*) {
  if (const core::Tmm* m = core::mm())
    Color = core::ov_HtmlToColor(m->CONFIG_LAYOUT_BG_COLOR, Color);
  renderDemoLayout(this);
}

void TfrmOVBlocks::UniFrameReady(ui::Component*) {
  core::tdm_ov* dm = core::dm_ov();
  if (!dm) return;
  // The scroll box fills the frame in the browser; its blocks take their
  // columns from its width, which is the design's until set here.
  if (const int width = areaWidth(); width > 0) part<ui::Control>("sboxGridBlock").Width = width;
  dm->ov_ResizeBlocks(this, true, true, true);
  dm->ov_SetFocus(&part<ui::Control>("edDtCad"));
}

void TfrmOVBlocks::btnCloseFormClick(ui::Component*) {
  closeActiveMainTab();
}

}  // namespace reports
