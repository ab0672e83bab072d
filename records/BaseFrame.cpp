#include "records/BaseFrame.h"

#include "core/ServiceDataModule.h"
#include "toolkit/LayoutEntry.h"

namespace records {

TfrmBase::TfrmBase(ui::Component* owner) : ui::Frame(owner) {}

const ui::ClassInfo& TfrmBase::staticClassInfo() {
  using T = TfrmBase;
  static const ui::ClassInfo info = ui::ClassBuilder<T>("TfrmBase", &ui::Frame::staticClassInfo())
                                        .definition("records/BaseFrame.form")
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

void TfrmBase::UniFrameReady(ui::Component*) {
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
}

}  // namespace records
