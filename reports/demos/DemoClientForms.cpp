/*
 * Runs the three client demo forms, each built from its form definition. Each form renders its
 * block layout. The modal and wizard forms also resize their blocks and clear the session's
 * modal-form reference when they are destroyed. The tab form closes the active main tab, while the
 * other two close themselves.
 */
#include "reports/demos/DemoClientForms.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Session.h"
#include "reports/demos/DemoFrame.h"
#include "toolkit/LayoutEntry.h"

namespace reports {

namespace {

void centreVertically(ui::Form& form) {
  // Skipped when there is no session or its screen height is unknown. A form 500 high on an
  // 800-high screen gets top 400 - 250 = 150.
  if (ui::Session* s = form.session(); s && s->screenHeight() > 0)
    form.Top = s->screenHeight() / 2 - form.Height / 2;
}

// A modal demonstration form that goes is no longer the session's current
// modal form.
void forgetModal() {
  // Cleared on destroy so the main module holds no pointer to a form that no longer exists.
  if (core::Tmm* m = core::mm()) m->varC_Form_Modal = nullptr;
}

}  // namespace

const ui::ClassInfo& TfrmDEMOWithForm::staticClassInfo() {
  using T = TfrmDEMOWithForm;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDEMOWithForm", &ui::Form::staticClassInfo())
          .definition("reports/demos/DemoWithFormScreen.form")
          .handler("UniFormBeforeShow", &T::UniFormBeforeShow)
          .handler("btnCloseFormClick", &T::btnCloseFormClick)
          .build();
  return info;
}

void TfrmDEMOWithForm::UniFormBeforeShow(ui::Component*) {
  toolkit::ov_RenderLayout(this, true, true, true, true, true);
}

void TfrmDEMOWithForm::btnCloseFormClick(ui::Component*) {
  // This form lives in a main tab, so closing it means closing that tab; the modal and wizard
  // forms call Close instead.
  closeActiveMainTab();
}

const ui::ClassInfo& TfrmDEMOWithFormMODAL::staticClassInfo() {
  using T = TfrmDEMOWithFormMODAL;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDEMOWithFormMODAL", &ui::Form::staticClassInfo())
          .definition("reports/demos/DemoWithFormModalScreen.form")
          .handler("UniFormBeforeShow", &T::UniFormBeforeShow)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormDestroy", &T::UniFormDestroy)
          .handler("btnCloseFormClick", &T::btnCloseFormClick)
          .build();
  return info;
}

void TfrmDEMOWithFormMODAL::UniFormBeforeShow(ui::Component*) {
  // The last render flag is false here, unlike in the tab and wizard forms, and the width check
  // below resizes the blocks itself.
  toolkit::ov_RenderLayout(this, true, true, true, true, false);
  // Sizing fits the window to the screen (a phone's width); the scroll box
  // filling it, whose width the blocks take their columns from, follows.
  auto* blocks = dynamic_cast<ui::Control*>(FindComponent("sboxGridBlock"));
  core::tdm_ov* dm = core::dm_ov();
  // When the scroll box already matches the form's width, the blocks' columns are already right
  // and nothing is resized.
  if (!blocks || !dm || blocks->Width == Width) return;
  blocks->Width = Width;
  dm->ov_ResizeBlocks(this, true, true, false);
}

void TfrmDEMOWithFormMODAL::UniFormReady(ui::Component*) {
  centreVertically(*this);
  AddCls("drop_in");
}

void TfrmDEMOWithFormMODAL::UniFormDestroy(ui::Component*) {
  forgetModal();
}

void TfrmDEMOWithFormMODAL::btnCloseFormClick(ui::Component*) {
  Close();
}

const ui::ClassInfo& TfrmWIZARDDEMO::staticClassInfo() {
  using T = TfrmWIZARDDEMO;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmWIZARDDEMO", &ui::Form::staticClassInfo())
          .definition("reports/demos/DemoWizardFormScreen.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormDestroy", &T::UniFormDestroy)
          .handler("btnCloseFormClick", &T::btnCloseFormClick)
          .build();
  return info;
}

void TfrmWIZARDDEMO::UniFormCreate(ui::Component*) {
  // The wizard renders its layout at creation rather than before it is shown, and lays its blocks
  // out once it is ready.
  toolkit::ov_RenderLayout(this, true, true, true, true, true);
}

void TfrmWIZARDDEMO::UniFormReady(ui::Component*) {
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
}

void TfrmWIZARDDEMO::UniFormDestroy(ui::Component*) {
  forgetModal();
}

void TfrmWIZARDDEMO::btnCloseFormClick(ui::Component*) {
  Close();
}

}  // namespace reports
