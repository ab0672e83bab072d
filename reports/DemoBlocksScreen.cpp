#include "reports/DemoBlocksScreen.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/ui/Controls.h"

namespace reports {

const ui::ClassInfo& TfrmOVBlocks::staticClassInfo() {
  using T = TfrmOVBlocks;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmOVBlocks", &TfrmDemoFrame::staticClassInfo())
          .definition("reports/DemoBlocksScreen.form")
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
  part<ui::Control>("sboxGridBlock").Width = Width;
  dm->ov_ResizeBlocks(this, true, true, true);
  dm->ov_SetFocus(&part<ui::Control>("edDtCad"));
}

void TfrmOVBlocks::btnCloseFormClick(ui::Component*) {
  closeActiveMainTab();
}

}  // namespace reports
