// TfrmQRCODE: the QR-code reader. The camera form's shape; the page script
// ov_webcam_qrcode.js reads QR codes from the camera and posts each text as
// "qrcodedata"; the first one while reading is on goes to varC_TempFile and
// a toast, and reading stops until the read button starts it again.
#pragma once

#include "reports/camera/WebcamForm.h"

namespace reports {

class TfrmQRCODE : public TfrmWEBCAM {
 public:
  using TfrmWEBCAM::TfrmWEBCAM;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormShow(ui::Component* sender);
  // Reading on or off; no script reaches the page (it stops reading while
  // its frame is hidden).
  void btnCamPowerClick(ui::Component* sender) override;
  void htmlWEBCAMAjaxEvent(ui::Component* sender, ui::EventArgs& args) override;

  bool bReadOn = false;
};

// The session's QR-code reader, made on first use.
TfrmQRCODE* frmQRCODE();

}  // namespace reports
