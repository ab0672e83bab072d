// The layout entry of every screen and the lookups of the forms the session
// records by pointer.
#include "toolkit/LayoutEntry.h"

#include "platform/base/Text.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/LayoutSession.h"

namespace toolkit {

using layout::contains;

namespace {

// The form a session field names, while the session still holds it; a field
// naming a freed form is cleared, never followed.
ui::Form* liveForm(ui::Session* session, ui::Form*& field) {
  if (!field) return nullptr;
  if (session)
    for (const auto& root : session->roots())
      if (root.get() == field) return field;
  field = nullptr;
  return nullptr;
}

core::Tmm* moduleOf(ui::Session* session) {
  if (!session) return layout::module();
  return dynamic_cast<core::Tmm*>(session->mainModule());
}

}  // namespace

ui::Form* recordedModalForm(ui::Session* session) {
  session = session ? session : ui::Session::current();
  core::Tmm* m = moduleOf(session);
  return m ? liveForm(session, m->varC_Form_Modal) : nullptr;
}

ui::Form* recordedDetailForm(ui::Session* session) {
  session = session ? session : ui::Session::current();
  core::Tmm* m = moduleOf(session);
  return m ? liveForm(session, m->varC_Form_Detail) : nullptr;
}

void ov_RenderLayout(ui::Component* pForm, bool pAdjustFormSize, bool pResizeBlocks,
                     bool pMainMenuExists, bool pUpdateDBGrids, bool pAdjustEdits) {
  core::Tmm* m = layout::module();
  core::tdm_ov* dm = layout::services();
  if (!pForm || !m || !dm) return;
  // The browser gets one batch per event already: suspending its layouts
  // while the passes run would add nothing.
  m->varC_Form_Modal = nullptr;
  auto* form = dynamic_cast<ui::Form*>(pForm);
  if (form) {
    // A form laid out again has its class already: nothing to send.
    const char* border = m->CONFIG_LAYOUT_ROUND_FORM == "ON" ? "form-rounded" : "form-noborder";
    if (!form->HasCls(border)) ov_AddCssClass(form, border);
    if (contains(form->Hint, "modal:")) m->varC_Form_Modal = form;
  }
  const std::string hint = ov_NormalizeHintProperty(pForm->Hint);
  const bool modal = form && contains(hint, "modal:");
  if (layout::isMainScreenName(pForm->Name) || modal) pMainMenuExists = false;

  ui::Control* menuPanel = dm->ov_ScreenUpdate(pMainMenuExists);
  if (modal) menuPanel = nullptr;

  // Before the browser reports its screen there is no size to fill.
  if (auto* control = dynamic_cast<ui::Control*>(pForm); control && !modal) {
    if (contains(hint, "width:max") && m->varI_ScreenWidth > 0)
      control->Width = layout::widthBesideMenu(*m, menuPanel);
    if (contains(hint, "height:max") && m->varI_ScreenHeight > 0)
      control->Height = m->varI_ScreenHeight;
  }

  if (pAdjustFormSize) ov_AdjustFormsSize(menuPanel, pResizeBlocks);
  if (pAdjustEdits) dm->ov_AdjustEditColors(pForm);
  dm->ov_RenderControls(pForm, nullptr);
  if (!pResizeBlocks) dm->ov_BootStrapRender(pForm, false, nullptr);
  if (pUpdateDBGrids) ov_DBGridUpdateAll(pForm, true, true, true);
}

}  // namespace toolkit
