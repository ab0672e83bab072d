/*
 * Registers the webcam, QR code and bar code forms and the zxing script library, all inside one
 * call_once.
 */
#include "reports/CameraScreens.h"

#include <mutex>

#include "platform/ui/Component.h"
#include "platform/ui/SessionManager.h"
#include "reports/BarCodeForm.h"
#include "reports/QrCodeForm.h"
#include "reports/WebcamForm.h"

void registerCameraForms();

namespace reports {

void registerCameraScreens() {
  // A repeated call registers nothing twice, so every screen that needs the camera forms can call
  // this first.
  static std::once_flag once;
  std::call_once(once, [] {
    registerCameraForms();
    ui::RegisterClass(TfrmWEBCAM::staticClassInfo());
    ui::RegisterClass(TfrmQRCODE::staticClassInfo());
    ui::RegisterClass(TfrmBARCODE::staticClassInfo());
    ui::registerLibrary(ui::LibraryKind::Script, "vendor/zxing/zxing.min.js");
  });
}

}  // namespace reports
