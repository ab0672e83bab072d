/*
 * Subclasses the product's video demo screen: its class info chains to the base's and rebinds
 * UniFrameCreate, which runs the base handler and then makes UniButton4 visible when that control
 * exists.
 */
#include "tests/screens/TestVideoDemo.h"

#include "platform/ui/Controls.h"

namespace screens {

const ui::ClassInfo& TfrmDEMO_VIDEOIMG::staticClassInfo() {
  using T = TfrmDEMO_VIDEOIMG;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDEMO_VIDEOIMG", &reports::TfrmDEMO_VIDEOIMG::staticClassInfo())
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .build();
  return info;
}

void TfrmDEMO_VIDEOIMG::UniFrameCreate(ui::Component* sender) {
  reports::TfrmDEMO_VIDEOIMG::UniFrameCreate(sender);
  if (auto* barcode = dynamic_cast<ui::Control*>(FindComponent("UniButton4")))
    barcode->Visible = true;
}

}  // namespace screens
