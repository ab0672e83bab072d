/*
 * Holds what the camera modal forms share. Its class registers the before-show, ready, exit and
 * select handlers that subclasses inherit. Its helpers send scripts, toggle buttons, load a page
 * into a frame and reset the answer. The answer lives in the session module's varB_Yes, varB_No
 * and varC_TempFile, not on the form.
 */
#include "reports/camera/CameraFormBase.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "toolkit/LayoutEntry.h"

namespace reports {

const ui::ClassInfo& TfrmCameraFormBase::staticClassInfo() {
  using T = TfrmCameraFormBase;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCameraFormBase", &core::TfrmGenericModalForm::staticClassInfo())
          .definition("reports/camera/CameraFormBase.form")
          .handler("UniFormBeforeShow", &T::UniFormBeforeShow)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("labExitClick", &T::labExitClick)
          .handler("btnSelPhotoClick", &T::btnSelPhotoClick)
          .build();
  return info;
}

void TfrmCameraFormBase::UniFormBeforeShow(ui::Component*) {
  toolkit::ov_RenderLayout(this, true, true, true, true, true);
}

void TfrmCameraFormBase::UniFormReady(ui::Component* sender) {
  core::TfrmGenericModalForm::UniFormReady(sender);
  // Only when the session knows its screen height: with 900 and a form Height of 600, Top becomes
  // 150.
  if (ui::Session* s = session(); s && s->screenHeight() > 0)
    Top = s->screenHeight() / 2 - Height / 2;
}

void TfrmCameraFormBase::labExitClick(ui::Component*) {
  if (core::Tmm* m = sessionModule()) {
    m->varB_Yes = false;
    m->varB_No = true;
  }
  // ModalResult is set to mrNone before Close, so this close carries no OK result, unlike the
  // select button's.
  ModalResult = ui::mrNone;
  Close();
}

void TfrmCameraFormBase::btnSelPhotoClick(ui::Component*) {
  if (core::Tmm* m = sessionModule()) m->varB_Yes = true;
  setModalResult(ui::mrOk);
}

void TfrmCameraFormBase::sendScript(std::string script) const {
  if (ui::Session* s = session()) s->addScript(std::move(script));
}

void TfrmCameraFormBase::switchButton(ui::Button& button, bool on, std::string_view caption,
                                      std::string_view onClass, std::string_view offClass) {
  // The other state's class is removed, and the new one is set only as a "cls:" hint, so the
  // colour changes when renderControls runs.
  button.RemoveCls(on ? offClass : onClass);
  button.Tag = on ? 1 : 0;
  button.Caption = std::string(caption);
  button.Hint = "[[cls:" + std::string(on ? onClass : offClass) + "]]";
}

void TfrmCameraFormBase::showPage(const char* frameName, std::string html) {
  const auto& camera = part<ui::Control>("paCamera");
  auto& photo = part<ui::Control>("paPhoto");
  photo.Width = camera.Width;
  photo.Height = camera.Height;
  part<ui::HTMLFrame>(frameName).HTML = std::move(html);
  // The answer is cleared after the page is set, so a code or confirmation from an earlier show
  // never survives into this one.
  clearAnswer();
}

void TfrmCameraFormBase::clearAnswer() {
  if (core::Tmm* m = sessionModule()) {
    m->varC_TempFile.clear();
    m->varB_Yes = false;
  }
}

void TfrmCameraFormBase::renderControls() {
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_RenderControls(this, nullptr);
}

}  // namespace reports
