/*
 * Runs the edit colour pass, the control pass and the edit masks over the form when it is made and
 * again on demand. It also gives browser tests labels to read: the theme colours, the echoed edit
 * texts with a click counter, a QR code placed in an image or in a panel, and the last event the
 * HTML frame received. Every control lookup goes through find, which fails with the control's
 * name.
 */
#include "tests/coreapp/ToolkitControlsForm.h"

#include <stdexcept>
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/QrImage.h"

namespace coreapp {

TfrmToolkitControls::TfrmToolkitControls(ui::Component* owner) : ui::Form(owner) {}

const ui::ClassInfo& TfrmToolkitControls::staticClassInfo() {
  using T = TfrmToolkitControls;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmToolkitControls", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untToolkitControls.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("btnAgainClick", &T::btnAgainClick)
          .handler("btnEchoClick", &T::btnEchoClick)
          .handler("btnQrImageClick", &T::btnQrImageClick)
          .handler("btnQrPanelClick", &T::btnQrPanelClick)
          .handler("htmlFrameAjaxEvent", &T::htmlFrameAjaxEvent)
          .build();
  return info;
}

[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmToolkitControls::staticClassInfo()), true);

// Throws std::logic_error naming the control when it is absent or not of type T. The caller always
// gets a reference, never null.
template <class T>
T& TfrmToolkitControls::find(const char* name) {
  auto* found = dynamic_cast<T*>(FindComponent(name));
  if (!found) throw std::logic_error(std::string("no control ") + name);
  return *found;
}

void TfrmToolkitControls::runPasses() {
  const core::Tmm* m = core::mm();
  // Without a main module, no pass runs at all.
  if (!m) return;
  // The calls run in the same order on every call, so btnAgain repeats exactly the run made at
  // creation.
  toolkit::ov_AdjustEditColorsExecute(
      this, m->CONFIG_LAYOUT_APP_FONT, m->CONFIG_LAYOUT_EDLKP_COLOR,
      m->CONFIG_LAYOUT_EDLKP_FONT_COLOR, m->CONFIG_LAYOUT_EDIT_COLOR,
      m->CONFIG_LAYOUT_EDIT_FONT_COLOR, m->CONFIG_LAYOUT_EDIT_COLOR_READONLY,
      m->CONFIG_LAYOUT_EDIT_FONT_COLOR_READONLY, m->CONFIG_LAYOUT_EDIT_FOCUS_COLOR);
  toolkit::ov_RenderControlsExecute(this, m->CONFIG_LAYOUT_MENU_COLOR, nullptr);
  core::dm_ov()->ov_ApplyEditMasks(this);
}

void TfrmToolkitControls::FormCreate(ui::Component*) {
  runPasses();
  // The focus colour and then the edit colour, both as web colours, joined by "|".
  if (const core::Tmm* m = core::mm())
    find<ui::Label>("labTheme").Caption = core::GetWebColor(m->CONFIG_LAYOUT_EDIT_FOCUS_COLOR) +
                                          "|" + core::GetWebColor(m->CONFIG_LAYOUT_EDIT_COLOR);
}

void TfrmToolkitControls::btnAgainClick(ui::Component*) {
  runPasses();
}

void TfrmToolkitControls::btnEchoClick(ui::Component*) {
  find<ui::Label>("labEcho").Caption =
      find<ui::Edit>("edCnpj").Text + "|" + find<ui::Edit>("edDate").Text;
  auto& ping = find<ui::Label>("labPing");
  // labPing has to start out holding a number, or std::stoi throws. Each click adds one, for
  // example "0" then "1".
  ping.Caption = std::to_string(std::stoi(ping.Caption) + 1);
}

void TfrmToolkitControls::btnQrImageClick(ui::Component*) {
  toolkit::ov_QRCode(&find<ui::Image>("imgQr"), find<ui::Edit>("edQrText").Text, this);
}

void TfrmToolkitControls::btnQrPanelClick(ui::Component*) {
  // The same text goes to a plain control (the panel) instead of the image.
  toolkit::ov_QRCode(&find<ui::Control>("paQr"), find<ui::Edit>("edQrText").Text, this);
}

void TfrmToolkitControls::htmlFrameAjaxEvent(ui::Component*, ui::EventArgs& args) {
  // The caption is the event name followed by " name=value" for each parameter, for example "x a=1
  // b=2".
  std::string text = args.eventName;
  for (const auto& [name, value] : args.params) text += " " + name + "=" + value;
  find<ui::Label>("labRouter").Caption = text;
}

}  // namespace coreapp
