/*
 * Handles the four buttons of the video and image demonstration. Each reader form is shown modally
 * and reports back through the main module. varB_Yes tells whether the user confirmed, and
 * varC_TempFile holds the snapshot file or the code read. The close callbacks read both through
 * confirmedResult. An empty result means nothing is loaded or shown.
 */
#include "reports/demos/DemoVideoImgScreen.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/ui/Controls.h"
#include "reports/camera/BarCodeForm.h"
#include "reports/camera/QrCodeForm.h"
#include "reports/camera/WebcamForm.h"

namespace reports {

namespace {

// The session's answer of a code reader: the code, or "" when the reader was
// left without one or without confirming.
std::string confirmedResult() {
  const core::Tmm* m = core::mm();
  // Without a main module, or without confirmation, the result is empty even when varC_TempFile
  // still holds a value.
  return m && m->varB_Yes ? m->varC_TempFile : std::string();
}

void showCode() {
  const std::string code = confirmedResult();
  // An empty code, from a cancelled or empty reading, shows no alert.
  if (code.empty()) return;
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowSweetAlertSuccess(code);
}

}  // namespace

const ui::ClassInfo& TfrmDEMO_VIDEOIMG::staticClassInfo() {
  using T = TfrmDEMO_VIDEOIMG;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDEMO_VIDEOIMG", &TfrmDemoFrame::staticClassInfo())
          .definition("reports/demos/DemoVideoImgScreen.form")
          .handler("UniButton1Click", &T::UniButton1Click)
          .handler("UniButton2Click", &T::UniButton2Click)
          .handler("UniButton3Click", &T::UniButton3Click)
          .handler("UniButton4Click", &T::UniButton4Click)
          .build();
  return info;
}

void TfrmDEMO_VIDEOIMG::UniButton1Click(ui::Component*) {
  // The frame may be gone (its tab closed) when the camera form closes.
  const int frameId = id();
  ui::Session* s = session();
  // The id and session are captured by value, so the callback can check that the frame still
  // exists before it uses this.
  frmWEBCAM()->ShowModal([this, frameId, s](int) {
    // Only when the session still finds the frame's id is this touched; otherwise the snapshot is
    // dropped.
    if (!s || !s->findById(frameId)) return;
    const std::string file = confirmedResult();
    if (file.empty()) return;
    // A file that fails to load, or a missing imgCap part, is only logged, so the exception stays
    // inside the close callback.
    try {
      part<ui::Image>("imgCap").LoadFromFile(file);
    } catch (const std::exception& e) {
      base::logLine(">>> TfrmDEMO_VIDEOIMG: " + std::string(e.what()));
    }
  });
}

void TfrmDEMO_VIDEOIMG::UniButton2Click(ui::Component*) {
  // Clears the imgCap picture; a missing part throws.
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_BitmapClear(&part<ui::Image>("imgCap"));
}

void TfrmDEMO_VIDEOIMG::UniButton3Click(ui::Component*) {
  // The modal result code is ignored; showCode decides on varB_Yes alone, and the barcode button
  // below does the same.
  frmQRCODE()->ShowModal([](int) { showCode(); });
}

void TfrmDEMO_VIDEOIMG::UniButton4Click(ui::Component*) {
  frmBARCODE()->ShowModal([](int) { showCode(); });
}

}  // namespace reports
