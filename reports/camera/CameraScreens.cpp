/*
 * Registers the three camera forms' classes and the ZXing script library once, after
 * registerCameraForms.
 */
#include "reports/camera/CameraScreens.h"

#include <mutex>

#include "platform/ui/Component.h"
#include "platform/ui/SessionManager.h"
#include "reports/camera/BarCodeForm.h"
#include "reports/camera/QrCodeForm.h"
#include "reports/camera/WebcamForm.h"

void registerCameraForms();

namespace reports {

void registerCameraScreens() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerCameraForms();
    ui::RegisterClass(TfrmWEBCAM::staticClassInfo());
    ui::RegisterClass(TfrmQRCODE::staticClassInfo());
    ui::RegisterClass(TfrmBARCODE::staticClassInfo());
    // readerScript does nothing when the ZXing global is missing, so the barcode reader depends on
    // this library.
    ui::registerLibrary(ui::LibraryKind::Script, "vendor/zxing/zxing.min.js");
  });
}

}  // namespace reports
