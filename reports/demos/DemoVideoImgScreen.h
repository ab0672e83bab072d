// TfrmDEMO_VIDEOIMG: the video, camera and image demonstration. Its camera
// card opens the snapshot form (the snapshot replaces the card's picture)
// and the QR-code reader (the code read is shown in an alert); its barcode
// button, which opens the barcode reader alike, is hidden by its definition.
#pragma once

#include "reports/demos/DemoFrame.h"

namespace reports {

class TfrmDEMO_VIDEOIMG : public TfrmDemoFrame {
 public:
  using TfrmDemoFrame::TfrmDemoFrame;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // "CAM ", "CLEAR", "QR CODE" and "BAR CODE".
  void UniButton1Click(ui::Component* sender);
  void UniButton2Click(ui::Component* sender);
  void UniButton3Click(ui::Component* sender);
  void UniButton4Click(ui::Component* sender);
};

}  // namespace reports
