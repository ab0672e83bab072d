/*
 * Wires the interface-helper test form's buttons to helpers of the service data module and the
 * toolkit, each click acting on one control looked up by name at run time. staticClassInfo binds
 * the definition file's event names to the member handlers, and the load-time registration makes
 * the class creatable by name. FormCreate writes the language line and marks btnTarget disabled,
 * and btnEnableClick later calls the enabling helper on that same button. Events the browser posts
 * to the HTML frame land in htmlFrameAjaxEvent, which writes them into labCep.
 */
#include "tests/coreapp/InterfaceHelpersForm.h"

#include <stdexcept>
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"

namespace coreapp {

TfrmInterfaceHelpers::TfrmInterfaceHelpers(ui::Component* owner) : ui::Form(owner) {
  qryAddress.SetName("qryAddress");
}

const ui::ClassInfo& TfrmInterfaceHelpers::staticClassInfo() {
  using T = TfrmInterfaceHelpers;
  // Built once, on the first call, as a function-local static, and shared by every instance; each
  // handler name must match an event name in the definition file.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmInterfaceHelpers", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untInterfaceHelpers.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("btnFocusClick", &T::btnFocusClick)
          .handler("btnAddCssClick", &T::btnAddCssClick)
          .handler("btnRemoveCssClick", &T::btnRemoveCssClick)
          .handler("btnOpenLinkClick", &T::btnOpenLinkClick)
          .handler("btnEnableClick", &T::btnEnableClick)
          .handler("btnCepClick", &T::btnCepClick)
          .handler("btnPingClick", &T::btnPingClick)
          .handler("htmlFrameAjaxEvent", &T::htmlFrameAjaxEvent)
          .build();
  return info;
}

// Known by name to the application's one-line choice of its first form
// (OV_TEST_MAIN).
[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmInterfaceHelpers::staticClassInfo()), true);

template <class T>
T& TfrmInterfaceHelpers::find(const char* name) {
  // dynamic_cast gives null both when no component has that name and when it has another type, so
  // either case throws a logic_error naming the control.
  auto* found = dynamic_cast<T*>(FindComponent(name));
  if (!found) throw std::logic_error(std::string("no control ") + name);
  return *found;
}

void TfrmInterfaceHelpers::FormCreate(ui::Component*) {
  const core::Tmm* m = core::mm();
  // Without the main module the form skips the language line and also leaves btnTarget without the
  // disabled class.
  if (!m) return;
  // The caption is "language|number|direction": a configured language "pt", varLT_Lang 1 and a
  // left-to-right session give "pt|1|ltr".
  find<ui::Label>("labLanguage").Caption = m->CONFIG_LANGUAGE + "|" +
                                           std::to_string(m->varLT_Lang) + "|" +
                                           (session()->rightToLeft() ? "rtl" : "ltr");
  // btnTarget starts with the disabled class, so btnEnableClick has a visible change to make.
  find<ui::Button>("btnTarget").AddCls("disabled");
}

void TfrmInterfaceHelpers::btnFocusClick(ui::Component*) {
  core::dm_ov()->ov_SetFocus(&find<ui::Edit>("edFocus"));
}

void TfrmInterfaceHelpers::btnAddCssClick(ui::Component*) {
  // Two classes go in one space-separated string; btnRemoveCssClick removes only the first, so
  // ov-test-b should remain on the label.
  toolkit::ov_AddCssClass(&find<ui::Label>("labCss"), "ov-test-a ov-test-b");
}

void TfrmInterfaceHelpers::btnRemoveCssClick(ui::Component*) {
  toolkit::ov_RemoveCssClass(&find<ui::Label>("labCss"), "ov-test-a");
}

void TfrmInterfaceHelpers::btnOpenLinkClick(ui::Component*) {
  core::dm_ov()->ov_OpenLink(find<ui::Edit>("edLink").Text, "_blank");
}

void TfrmInterfaceHelpers::btnEnableClick(ui::Component*) {
  core::dm_ov()->ov_ObjectEnabled(this, &find<ui::Button>("btnTarget"), true);
}

void TfrmInterfaceHelpers::btnCepClick(ui::Component*) {
  core::dm_ov()->ov_SearchPostalCodeCEP(find<ui::Edit>("edCep").Text, "_cob", &qryAddress, Name);
}

void TfrmInterfaceHelpers::btnPingClick(ui::Component*) {
  // Tag serves as the click counter; the pre-increment makes the first click show "pong 1".
  find<ui::Label>("labPing").Caption = "pong " + std::to_string(++Tag);
}

void TfrmInterfaceHelpers::htmlFrameAjaxEvent(ui::Component*, ui::EventArgs& args) {
  std::string text = args.eventName;
  // Each parameter appends " name=value" in the order args.params yields them: event "cep" with
  // uf=SP gives "cep uf=SP".
  for (const auto& [name, value] : args.params) text += " " + name + "=" + value;
  find<ui::Label>("labCep").Caption = text;
}

}  // namespace coreapp
