/*
 * Shows a QR-code reader on top of the webcam form. Showing it loads a page into the htmlWEBCAM
 * frame whose script reads codes from the camera. The power button toggles reading through its Tag
 * and the frame's visibility only. A posted code is kept only while bReadOn is true; keeping it
 * clears bReadOn and runs the power handler.
 */
#include "reports/camera/QrCodeForm.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"

namespace reports {

namespace {

// This is the page's starting state: the loading message shows, while the canvas, the output and
// the command area carry hidden.
std::string qrCodePage() {
  return "<style>"
         ".commandArea{width:640px;height:48px}.camArea{width:640px;height:240px}"
         "#loadingMessage{text-align:center;padding:40px;background-color:#eee}"
         "#canvas{width:100%}"
         "#output{margin-top:20px;background:#eee;padding:10px;padding-bottom:0}"
         "#output div{padding-bottom:10px;word-wrap:break-word}"
         "#noQRFound{text-align:center}"
         "#canvas-container{width:100%;text-align:center}"
         "canvas{display:inline}"
         "</style>"
         "<div id=\"loadingMessage\">\U0001F3A5 WebCam Unavailable <br> (see security "
         "authorization)</div>"
         "<div id=\"canvas-container\"><canvas id=\"canvas\" hidden></canvas></div>"
         "<div id=\"output\" hidden>"
         "<div id=\"outputMessage\">QRCode Scanner Enabled<BR>Place QrCode facing WEBCam</div>"
         "<div hidden><b>Code:</b> <span id=\"outputData\"></span></div>"
         "</div>"
         "<div class=\"commandArea\" hidden>"
         "<button id=\"btnOn\" class=\"ov_btn ov_btnGreen\">On</button>"
         "<button id=\"btnOff\" class=\"ov_btn ov_btnRed\">Off</button>"
         "</div>"
         "<script src=\"files/js/ov_webcam/ov_webcam_qrcode.js\"></script>";
}

}  // namespace

const ui::ClassInfo& TfrmQRCODE::staticClassInfo() {
  using T = TfrmQRCODE;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmQRCODE", &TfrmWEBCAM::staticClassInfo())
          .definition("reports/camera/QrCodeForm.form")
          .handler("UniFormShow", &T::UniFormShow)
          .build();
  return info;
}

void TfrmQRCODE::UniFormShow(ui::Component* sender) {
  core::TfrmGenericModalForm::UniFormShow(sender);
  bReadOn = true;
  showPage("htmlWEBCAM", qrCodePage());
}

void TfrmQRCODE::btnCamPowerClick(ui::Component*) {
  auto& reading = part<ui::Button>("btnCamPower");
  part<ui::Control>("imgCap").Visible = false;
  // A non-zero Tag means reading is on. Turning off hides the frame; turning on hides the preview
  // and shows the frame. The caption names the next action.
  if (reading.Tag != 0) {
    switchButton(reading, false, "READ ON", "ButtonRed", "ButtonGreen");
    bReadOn = false;
    part<ui::Control>("htmlWEBCAM").Visible = false;
  } else {
    part<ui::Control>("paPhoto").Visible = false;
    switchButton(reading, true, "READ OFF", "ButtonRed", "ButtonGreen");
    bReadOn = true;
    part<ui::Control>("htmlWEBCAM").Visible = true;
  }
  renderControls();
}

void TfrmQRCODE::htmlWEBCAMAjaxEvent(ui::Component*, ui::EventArgs& args) {
  // The event name is matched ignoring case. A code posted while bReadOn is false is dropped, so
  // only the first code after reading starts is kept.
  if (!base::iequals(args.eventName, "qrcodedata") || !bReadOn) return;
  const std::string code = args.param("CODE");
  if (core::Tmm* m = sessionModule()) m->varC_TempFile = code;
  // The toast shows its message as text.
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ShowToaster("info", "QrCODE Captured:" + code, false, "pinItUp", 2000);
  bReadOn = false;
  // Runs the power handler as if clicked: from on (Tag 1) it switches to READ ON and hides the
  // frame, which ends reading.
  btnCamPowerClick(&part<ui::Button>("btnCamPower"));
}

TfrmQRCODE* frmQRCODE() {
  return core::sessionDialog<TfrmQRCODE>();
}

}  // namespace reports
