// The video, camera and image demonstration with its barcode button shown:
// the product's definition hides it, and only this build's browser tests
// open the barcode reader through it (it takes the product's screen's place
// in this build).
#pragma once

#include "reports/demos/DemoVideoImgScreen.h"

namespace screens {

class TfrmDEMO_VIDEOIMG : public reports::TfrmDEMO_VIDEOIMG {
 public:
  using reports::TfrmDEMO_VIDEOIMG::TfrmDEMO_VIDEOIMG;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
};

}  // namespace screens
