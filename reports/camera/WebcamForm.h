// TfrmWEBCAM: the camera snapshot form. The browser's camera runs in the
// form's HTML frame (the page script ov_webcam.js); the server switches it
// on and off, asks for a snapshot, checks and stores the JPEG that comes
// back in the session's cache folder, previews it, and hands its path to the
// caller in varC_TempFile.
#pragma once

#include <string>

#include "reports/camera/CameraFormBase.h"

namespace reports {

class TfrmWEBCAM : public TfrmCameraFormBase {
 public:
  using TfrmCameraFormBase::TfrmCameraFormBase;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormShow(ui::Component* sender);
  // Virtual: the QR-code reader's button switches reading, not the camera.
  virtual void btnCamPowerClick(ui::Component* sender);
  void btnCamShotClick(ui::Component* sender);
  void btnCamSwitchClick(ui::Component* sender);
  virtual void htmlWEBCAMAjaxEvent(ui::Component* sender, ui::EventArgs& args);

  std::string vFileName;      // the snapshot file's path
  std::string vDestFileName;  // the path handed to the caller (the same file)

 protected:
  // Calls the page's ov_cameraOn with a facing mode ("environment", "user").
  void cameraOn(const char* facingMode);
};

// The session's camera form, made on first use.
TfrmWEBCAM* frmWEBCAM();

}  // namespace reports
