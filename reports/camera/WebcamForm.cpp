/*
 * Runs a browser camera inside an HTML frame and stores the snapshots it sends back. The show
 * handler sizes the photo panel and loads a page that holds a video element, a hidden canvas and
 * the page script. The button handlers send script calls that switch the camera on or off, change
 * its facing mode or ask for a snapshot. The picture comes back later as a "saveimg" Ajax event.
 * It is checked, written to one file per session in the cache folder, and its path is stored in
 * vFileName, vDestFileName and varC_TempFile before the preview replaces the live frame. The power
 * button's Tag is read as the camera's on/off state, and the switch button's Tag as its facing
 * mode.
 */
#include "reports/camera/WebcamForm.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "reports/camera/SnapshotPicture.h"

namespace reports {

namespace {

// The camera area's size in pixels, 320 by 240. It feeds both the page's CSS and the photo panel,
// so the two always match.
constexpr int kCameraWidth = 320;
constexpr int kCameraHeight = 240;

// Builds the page from the size constants: the command area is 320 px wide and 48 px high, the
// camera area 320 by 240. The page also holds a full-size autoplaying, muted, inline video
// "player", a hidden canvas "snapshot" and the page script.
std::string cameraPage() {
  const std::string width = std::to_string(kCameraWidth);
  const std::string height = std::to_string(kCameraHeight);
  return "<style>.commandArea{width:" + width + "px;height:48px}.camArea{width:" + width +
         "px;height:" + height +
         "px}</style>"
         "<div id=\"viddiv\" style=\"display:block;width:100%;height:100%\">"
         "<video id=\"player\" width=\"100%\" height=\"100%\" autoplay playsinline muted></video>"
         "</div>"
         "<div id=\"picdivcanvas\" style=\"width:100%\"><canvas id=\"snapshot\" "
         "style=\"display:none\"></canvas></div>"
         "<script src=\"files/js/ov_webcam/ov_webcam.js\"></script>";
}

// Writes bytes to path through a file beside it, so that a reader never sees
// half a picture; false when the folder cannot be written.
bool writeWhole(const std::string& path, const std::string& bytes) {
  // The temporary file sits in the same folder as the target, so the rename only moves a directory
  // entry within one filesystem.
  const std::string part = path + ".part";
  {
    // The inner scope closes the stream before the rename. trunc discards any part file left
    // behind by an earlier failed write.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
      return false;
  }
  // The error_code overloads report failure through ec instead of throwing.
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  if (ec) std::filesystem::remove(part, ec);
  return !ec;
}

}  // namespace

// Built once, on the first call, through the function-local static. It names the form definition
// and maps each handler name used by that definition to its member, with the camera base class's
// info as parent.
const ui::ClassInfo& TfrmWEBCAM::staticClassInfo() {
  using T = TfrmWEBCAM;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmWEBCAM", &TfrmCameraFormBase::staticClassInfo())
          .definition("reports/camera/WebcamForm.form")
          .handler("UniFormShow", &T::UniFormShow)
          .handler("btnCamPowerClick", &T::btnCamPowerClick)
          .handler("btnCamShotClick", &T::btnCamShotClick)
          .handler("btnCamSwitchClick", &T::btnCamSwitchClick)
          .handler("htmlWEBCAMAjaxEvent", &T::htmlWEBCAMAjaxEvent)
          .build();
  return info;
}

// Runs the base show first, then pins the photo panel to the top left at camera size, loads the
// camera page and clears any earlier answer.
void TfrmWEBCAM::UniFormShow(ui::Component* sender) {
  core::TfrmGenericModalForm::UniFormShow(sender);
  auto& photo = part<ui::Control>("paPhoto");
  photo.Left = 0;
  photo.Top = 0;
  photo.Width = kCameraWidth;
  photo.Height = kCameraHeight;
  part<ui::HTMLFrame>("htmlWEBCAM").HTML = cameraPage();
  clearAnswer();
}

void TfrmWEBCAM::cameraOn(const char* facingMode) {
  // jsonString turns the facing mode into a quoted JavaScript literal, for example
  // ov_cameraOn("environment");.
  sendScript("ov_cameraOn(" + base::jsonString(facingMode) + ");");
}

// Toggles on the power button's Tag. When it is nonzero, the camera is stopped and the button
// reads "CAM ON". When it is zero, the photo panel is hidden, the button reads "CAM OFF" and the
// rear ("environment") camera starts. Either way the preview image is hidden and the live frame
// shown, then the controls are re-rendered.
void TfrmWEBCAM::btnCamPowerClick(ui::Component*) {
  auto& power = part<ui::Button>("btnCamPower");
  part<ui::Control>("imgCap").Visible = false;
  part<ui::Control>("htmlWEBCAM").Visible = true;
  if (power.Tag != 0) {
    switchButton(power, false, "CAM ON", "ButtonRed", "ButtonGreen");
    sendScript("ov_cameraOff();");
  } else {
    part<ui::Control>("paPhoto").Visible = false;
    switchButton(power, true, "CAM OFF", "ButtonRed", "ButtonGreen");
    cameraOn("environment");
  }
  renderControls();
}

void TfrmWEBCAM::btnCamShotClick(ui::Component*) {
  // The picture does not arrive here: the page answers later through the "saveimg" Ajax event
  // handled below.
  sendScript("ov_cameraSnapshot();");
  auto& photo = part<ui::Control>("paPhoto");
  photo.Align = ui::TAlign::alClient;
  photo.Visible = !photo.Visible;
  // Acts as if the power button were pressed. The call is virtual, so a derived form's override
  // runs instead.
  btnCamPowerClick(&part<ui::Button>("btnCamPower"));
}

void TfrmWEBCAM::btnCamSwitchClick(ui::Component*) {
  auto& camSwitch = part<ui::Button>("btnCamSwitch");
  // A running camera is stopped before it is reopened with the other facing mode.
  if (part<ui::Button>("btnCamPower").Tag == 1) sendScript("ov_cameraOff();");
  // The switch Tag alternates: nonzero becomes 0 and opens the "user" camera; zero becomes 1 and
  // opens the "environment" camera.
  if (camSwitch.Tag != 0) {
    camSwitch.Tag = 0;
    cameraOn("user");
  } else {
    camSwitch.Tag = 1;
    cameraOn("environment");
  }
}

void TfrmWEBCAM::htmlWEBCAMAjaxEvent(ui::Component*, ui::EventArgs& args) {
  // The event name is matched without regard to case; every other Ajax event is ignored.
  if (!base::iequals(args.eventName, "saveimg")) return;
  ui::Session* s = session();
  core::Tmm* m = sessionModule();
  if (!s || !m) return;
  std::string jpeg;
  try {
    // checkedSnapshotJpeg throws SnapshotRefused when it rejects the image. The reason is then
    // logged and shown as an alert, and nothing is stored.
    jpeg = checkedSnapshotJpeg(args.param("img"));
  } catch (const SnapshotRefused& refused) {
    base::logLine(">>> TfrmWEBCAM: snapshot refused: " + std::string(refused.what()));
    if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowSweetAlertError(refused.what());
    return;
  }
  // One file per session, in the session's cache folder: it goes with the
  // session, and the path written is the path handed on.
  vFileName = ui::CacheFolder(*s) + "_" + s->id() + ".jpg";
  // On failure, vFileName already holds the new path, but vDestFileName and varC_TempFile keep
  // their earlier values.
  if (!writeWhole(vFileName, jpeg)) {
    base::logLine(">>> TfrmWEBCAM: cannot write " + vFileName);
    if (core::tdm_ov* dm = core::dm_ov())
      dm->ov_ShowSweetAlertError("The snapshot could not be stored.");
    return;
  }
  vDestFileName = vFileName;
  m->varC_TempFile = vDestFileName;
  auto& preview = part<ui::Image>("imgCap");
  // The bytes are moved into the preview, because jpeg is not used after this line.
  preview.LoadFromBytes(std::move(jpeg), "image/jpeg");
  preview.Visible = true;
  part<ui::Control>("htmlWEBCAM").Visible = false;
}

TfrmWEBCAM* frmWEBCAM() {
  return core::sessionDialog<TfrmWEBCAM>();
}

}  // namespace reports
