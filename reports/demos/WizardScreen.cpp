/*
 * Drives a four-step wizard: the ready handler hides every step panel and calls btnNextClick once
 * to bring in paWizard1. Next and prior clicks move iWizard by one. The incoming panel is shown
 * and animated to left 3, while the outgoing one slides off to the opposite side. The end panel's
 * visibility follows whether iWizard has reached iWizardCount. A click on the phone label asks the
 * browser to open the label's caption as a tel link.
 */
#include "reports/demos/WizardScreen.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Json.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "toolkit/AnimationScripts.h"

namespace reports {

namespace {

// Animates the panel's left offset to the given pixel value through the client-side animation
// helper, passing "350" as its timing argument.
void slideLeftTo(ui::Control& panel, int left) {
  toolkit::ov_jQueryAnimate(&panel, "left", std::to_string(left), "350", "", "", "", "", "", "");
}

}  // namespace

const ui::ClassInfo& TfrmWIZARD::staticClassInfo() {
  using T = TfrmWIZARD;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmWIZARD", &TfrmDemoFrame::staticClassInfo())
          .definition("reports/demos/WizardScreen.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .handler("btnNextClick", &T::btnNextClick)
          .handler("btnPriorClick", &T::btnPriorClick)
          .handler("labPhoneClick", &T::labPhoneClick)
          .build();
  return info;
}

ui::Control& TfrmWIZARD::stepPanel(int step) const {
  // Step panels are named paWizard1 to paWizard4, matching step numbers 1 to 4.
  return part<ui::Control>(("paWizard" + std::to_string(step)).c_str());
}

void TfrmWIZARD::hideSteps() {
  for (int step = 1; step <= 4; ++step) stepPanel(step).Visible = false;
}

void TfrmWIZARD::updateEnd() {
  // Shown only on the last step: with four steps, iWizard 4 shows it and 1 to 3 hide it.
  part<ui::Control>("paEnd").Visible = iWizard == iWizardCount;
}

void TfrmWIZARD::UniFrameCreate(ui::Component*) {
  if (const core::Tmm* m = core::mm())
    Color = core::ov_HtmlToColor(m->CONFIG_LAYOUT_BG_COLOR, Color);
  iWizardCount = 4;
  iWizard = 0;
  renderDemoLayout(this);
}

void TfrmWIZARD::UniFrameReady(ui::Component* sender) {
  if (core::tdm_ov* dm = core::dm_ov()) {
    dm->ov_ApplyEditMasks(this);
    dm->ov_ResizeBlocks(this, true, true, true);
  }
  hideSteps();
  // iWizard is still 0 here, so this shows step 1 without sliding any current panel away.
  btnNextClick(sender);
}

void TfrmWIZARD::btnNextClick(ui::Component*) {
  // At the last step a click changes nothing but still refreshes the end panel.
  if (iWizard < iWizardCount) {
    hideSteps();
    auto& next = stepPanel(iWizard + 1);
    next.Visible = true;
    if (iWizard > 0) {
      auto& current = stepPanel(iWizard);
      // The outgoing panel slides off to the left, its full width plus 3 pixels.
      slideLeftTo(current, -current.Width - 3);
    }
    ++iWizard;
    slideLeftTo(next, 3);
  }
  updateEnd();
}

void TfrmWIZARD::btnPriorClick(ui::Component*) {
  // Step 1 is the floor: Prior never returns to the empty state 0.
  if (iWizard > 1) {
    hideSteps();
    auto& previous = stepPanel(iWizard - 1);
    previous.Visible = true;
    auto& current = stepPanel(iWizard);
    // The outgoing panel slides off to the right, mirroring the forward move.
    slideLeftTo(current, current.Width + 3);
    --iWizard;
    slideLeftTo(previous, 3);
  }
  updateEnd();
}

void TfrmWIZARD::labPhoneClick(ui::Component*) {
  if (ui::Session* s = session())
    s->addScript("window.location.href=" +
                 base::jsonString("tel://" + std::string(part<ui::Label>("labPhone").Caption)) +
                 ";");
}

}  // namespace reports
