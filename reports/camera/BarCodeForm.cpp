/*
 * Shows a barcode reader form built on the camera form base. Showing it puts a static page with
 * video, Start, Reset and result elements into the htmlBarCode frame and clears the session's
 * answer. The Init button toggles reading by its Tag; switching on sends readerScript, which wires
 * the page's Start and Reset links to a ZXing browser reader. The server's Start and Reset buttons
 * only click those links through a script. When the page posts getResult, the text goes to
 * varC_TempFile and a toast, and bReadOn drops to false.
 */
#include "reports/camera/BarCodeForm.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/ui/Controls.h"

namespace reports {

namespace {

// The reader's page. Its script (ov_webcam_barcode.js) gives the page what
// the reader script calls: getScan() and the sender of the result. No style
// sheet comes from another host.
std::string barCodePage() {
  // Styles are scoped under .ov-barcode so they leave the rest of the form alone. The ids
  // startButton, resetButton, video, sourceSelect, sourceSelectPanel, result and player are the
  // ones readerScript and the Start and Reset handlers look up, so renaming one here means
  // renaming it there too.
  return "<style>"
         ".ov-barcode{padding:2em 1em 0;font-family:Roboto,'Helvetica Neue',Arial,sans-serif}"
         ".ov-barcode h1{font-size:1.6em;font-weight:300}"
         ".ov-barcode .button{display:inline-block;padding:.4em 1.4em;margin-right:.5em;"
         "border:1px solid #9b4dca;border-radius:4px;color:#9b4dca;cursor:pointer;"
         "text-transform:uppercase;font-weight:700}"
         ".ov-barcode video{max-width:100%;border:1px solid gray}"
         ".ov-barcode pre{background:#f4f5f6;padding:.5em;min-height:2em}"
         "</style>"
         "<main class=\"ov-barcode wrapper\" style=\"padding-top:2em\">"
         "<section class=\"container\" id=\"demo-content\">"
         "<h1 class=\"title\">Scan barcode from Video Camera</h1>"
         "<p><a class=\"button-small button-outline\" href=\"../../index.html\" "
         "target=\"_blank\" rel=\"noopener\">HOME</a></p>"
         "<p>This example shows how to scan a barcode with the device's video camera. When "
         "more than one camera is available (the front and the back camera of a phone, "
         "say), a list lets you choose the one to read from.</p>"
         "<div><a class=\"button\" id=\"startButton\">Start</a>"
         "<a class=\"button\" id=\"resetButton\">Reset</a></div>"
         "<div><video id=\"video\" width=\"600\" height=\"400\" muted playsinline></video></div>"
         "<div id=\"sourceSelectPanel\" style=\"display:none\">"
         "<label for=\"sourceSelect\">Change video source:</label>"
         "<select id=\"sourceSelect\" style=\"max-width:400px\"></select></div>"
         "<label>Result:</label><pre><code id=\"result\"></code></pre>"
         "<p>See the <a href=\"https://github.com/zxing-js/library/tree/master/docs/examples/"
         "barcode-camera/\" target=\"_blank\" rel=\"noopener\">source code</a> of this "
         "example.</p>"
         "</section>"
         "<footer class=\"footer\"><section class=\"container\"><p>The barcode library is "
         "licensed under the <a href=\"https://github.com/zxing-js/library#license\" "
         "target=\"_blank\" rel=\"noopener\">Apache License 2.0</a>.</p></section></footer>"
         "</main>"
         "<audio id=\"player\" preload=\"none\"></audio>"
         "<script src=\"files/js/ov_webcam/ov_webcam_barcode.js\"></script>";
}

}  // namespace

const ui::ClassInfo& TfrmBARCODE::staticClassInfo() {
  using T = TfrmBARCODE;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmBARCODE", &TfrmCameraFormBase::staticClassInfo())
          .definition("reports/camera/BarCodeForm.form")
          .handler("UniFormShow", &T::UniFormShow)
          .handler("btnInitClick", &T::btnInitClick)
          .handler("btnStartClick", &T::btnStartClick)
          .handler("btnResetClick", &T::btnResetClick)
          .handler("htmlBarCodeAjaxEvent", &T::htmlBarCodeAjaxEvent)
          .build();
  return info;
}

// The frame is looked up as a global by its browser name, which jsonString turns into a string
// literal; without that frame or the ZXing global the script does nothing. The reader is stored on
// the frame object and the previous one is reset, so repeated Init clicks leave one active reader.
// With one camera the first device is used and the chooser stays hidden. With two or more, the
// list is rebuilt and shown, and choosing from it selects that device.
std::string TfrmBARCODE::readerScript(const std::string& frameName) {
  // Start is a property, not a listener: each Init replaces the last one.
  return "(function(){"
         "var N = window[" +
         base::jsonString(frameName) +
         "];"
         "if (!N || !window.ZXing) return;"
         "N._ael = document.getElementById('player'); N._ael.load(); N.oldResultText = '';"
         "if (N._reader) N._reader.reset();"
         "let selectedDeviceId;"
         "const codeReader = N._reader = new ZXing.BrowserBarcodeReader();"
         "console.log('ZXing code reader initialized');"
         "codeReader.listVideoInputDevices().then((videoInputDevices) => {"
         "  const sourceSelect = document.getElementById('sourceSelect');"
         "  if (videoInputDevices.length) selectedDeviceId = videoInputDevices[0].deviceId;"
         "  if (videoInputDevices.length > 1) {"
         "    sourceSelect.replaceChildren();"
         "    videoInputDevices.forEach((element) => {"
         "      const sourceOption = document.createElement('option');"
         "      sourceOption.text = element.label;"
         "      sourceOption.value = element.deviceId;"
         "      sourceSelect.appendChild(sourceOption);"
         "    });"
         "    sourceSelect.onchange = () => { selectedDeviceId = sourceSelect.value; };"
         "    document.getElementById('sourceSelectPanel').style.display = 'block';"
         "  }"
         "  document.getElementById('startButton').onclick = () => {"
         "    codeReader.decodeOnceFromVideoDevice(selectedDeviceId, 'video').then((result) => {"
         "      console.log(result);"
         "      document.getElementById('result').textContent = result.text;"
         "      ov_barcodeSendResult(N, result.text);"
         "    }).catch((err) => {"
         "      console.log(err);"
         "      document.getElementById('result').textContent = String(err);"
         "    });"
         "    console.log(`Started continous decode from camera with id ${selectedDeviceId}`);"
         "  };"
         "  document.getElementById('resetButton').onclick = () => {"
         "    document.getElementById('result').textContent = '';"
         "    codeReader.reset();"
         "    console.log('Reset.');"
         "  };"
         "}).catch((err) => { console.error(err); });"
         "})();";
}

// The generic modal show handler runs first; then reading is marked on, and the page is loaded,
// which also clears the answer.
void TfrmBARCODE::UniFormShow(ui::Component* sender) {
  core::TfrmGenericModalForm::UniFormShow(sender);
  bReadOn = true;
  showPage("htmlBarCode", barCodePage());
  // The page starts a scan on the Init click, before the server's answer.
  part<ui::Button>("btnInit").ClientEvents["click"] =
      "function(sender, e){ if (window.getScan) getScan(); }";
}

// A non-zero Tag means reading is on: the click turns it off and clears bReadOn. From off, it
// hides the preview, turns the button on, shows the frame and sends a fresh reader script. Either
// way the capture image hides and the control pass applies the new colour class.
void TfrmBARCODE::btnInitClick(ui::Component*) {
  auto& init = part<ui::Button>("btnInit");
  part<ui::Control>("imgCap").Visible = false;
  if (init.Tag != 0) {
    switchButton(init, false, "Init", "ButtonRed", "ButtonGreen");
    bReadOn = false;
  } else {
    part<ui::Control>("paPhoto").Visible = false;
    switchButton(init, true, "Init", "ButtonRed", "ButtonGreen");
    bReadOn = true;
    auto& frame = part<ui::HTMLFrame>("htmlBarCode");
    frame.Visible = true;
    sendScript(readerScript(frame.JSName()));
  }
  renderControls();
}

// Clicks the page's Start link, which decodes one barcode from the selected camera; it has an
// effect only after Init has wired the link's onclick.
void TfrmBARCODE::btnStartClick(ui::Component*) {
  sendScript("document.getElementById('startButton').click();");
}

// Clicks the page's Reset link, which empties the result and resets the reader.
void TfrmBARCODE::btnResetClick(ui::Component*) {
  sendScript("document.getElementById('resetButton').click();");
}

// Only the getResult event is handled; any other name is ignored. The result overwrites
// varC_TempFile when the session module exists, and a pinned info toast shows it.
void TfrmBARCODE::htmlBarCodeAjaxEvent(ui::Component*, ui::EventArgs& args) {
  if (args.eventName != "getResult") return;
  const std::string result = args.param("result");
  if (core::Tmm* m = sessionModule()) m->varC_TempFile = result;
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ShowToaster("info", "BarCode Captured:" + result, false, "pinItUp", 2000);
  bReadOn = false;
}

TfrmBARCODE* frmBARCODE() {
  return core::sessionDialog<TfrmBARCODE>();
}

}  // namespace reports
