/*
 * Runs the layout demonstration screen and its dialog. The demo registers its HTML frame as the
 * target of browser events, copies the screen size into the main module and renders the layout
 * directives; on ready and on each browser resize it resizes the blocks and calls report.
 * htmlFrameAjaxEvent first offers every posted event to the toolkit's widget router, then handles
 * form closing and the end of the label animation. Opening a dialog first closes the one already
 * open, and report shows the open dialog's hint and counts the layout passes.
 */
#include "tests/coreapp/LayoutDemoForm.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Session.h"
#include "tests/coreapp/FindControl.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/WidgetEvents.h"

namespace coreapp {

namespace {

// A missing or non-numeric parameter reads as 0: width "abc" gives 0, width "1280" gives 1280.
int paramInt(const ui::EventArgs& args, std::string_view name) {
  auto value = base::parseInt(args.param(name));
  return value ? static_cast<int>(*value) : 0;
}

// Returns the first root form of the session that is a layout dialog and not already closing, so a
// dialog whose Close is in progress no longer counts as open; null when none is open.
TfrmLayoutDialog* openDialog() {
  ui::Session* s = ui::Session::current();
  for (const auto& root : s->roots())
    if (auto* form = dynamic_cast<TfrmLayoutDialog*>(root.get()); form && !form->closing())
      return form;
  return nullptr;
}

}  // namespace

TfrmLayoutDemo::TfrmLayoutDemo(ui::Component* owner) : ui::Form(owner) {}

const ui::ClassInfo& TfrmLayoutDemo::staticClassInfo() {
  using T = TfrmLayoutDemo;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmLayoutDemo", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untLayoutDemo.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormScreenResize", &T::UniFormScreenResize)
          .handler("htmlFrameAjaxEvent", &T::htmlFrameAjaxEvent)
          .handler("btnOpenClick", &T::btnOpenClick)
          .handler("btnCalloutClick", &T::btnCalloutClick)
          .handler("btnAnimateClick", &T::btnAnimateClick)
          .handler("btnGsapClick", &T::btnGsapClick)
          .build();
  return info;
}

TfrmLayoutDialog::TfrmLayoutDialog(ui::Component* owner) : ui::Form(owner) {}

const ui::ClassInfo& TfrmLayoutDialog::staticClassInfo() {
  using T = TfrmLayoutDialog;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmLayoutDialog", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untLayoutDialog.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .build();
  return info;
}

// Both classes are registered at load time, so either can be created by its class name.
[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmLayoutDemo::staticClassInfo()),
     ui::RegisterClass(TfrmLayoutDialog::staticClassInfo()), true);

void TfrmLayoutDemo::UniFormCreate(ui::Component*) {
  // Browser scripts that post to MainForm.htmlFrame reach this form's htmlFrameAjaxEvent.
  setEventFrame(&findControl<ui::HTMLFrame>(*this, "htmlFrame"));
  // Without the main module the stored screen size is left unchanged and rendering still runs.
  if (core::Tmm* m = core::mm()) {
    m->varI_ScreenWidth = session()->screenWidth();
    m->varI_ScreenHeight = session()->screenHeight();
  }
  toolkit::ov_RenderLayout(this, true, true, true, true, true);
}

void TfrmLayoutDemo::UniFormReady(ui::Component*) {
  // On ready only this form's blocks are resized; the resize handler passes null to cover every
  // form.
  core::dm_ov()->ov_ResizeBlocks(this, false, true, true);
  report();
}

void TfrmLayoutDemo::UniFormScreenResize(ui::Component*, ui::EventArgs& args) {
  core::Tmm* m = core::mm();
  // Taken from the resize event's width and height parameters; a missing value becomes 0.
  m->varI_ScreenWidth = paramInt(args, "width");
  m->varI_ScreenHeight = paramInt(args, "height");
  core::tdm_ov* dm = core::dm_ov();
  // The control returned by the screen update is the base for the form resizing; then blocks,
  // forms inside containers and finally the report follow, in that order.
  ui::Control* menu = dm->ov_ScreenUpdate(true);
  toolkit::ov_AdjustFormsSize(menu, true);
  dm->ov_ResizeBlocks(nullptr, false, true, true);
  toolkit::ov_UpdateFormsInsideContainers();
  report();
}

// The router of the events the toolkit's browser scripts post.
void TfrmLayoutDemo::htmlFrameAjaxEvent(ui::Component*, ui::EventArgs& args) {
  // An event the router handles ends here; only events it declines reach the names below.
  if (toolkit::ov_RouteWidgetEvent(args)) return;  // check boxes, switches, options, tab bars
  if (args.eventName == "_CloseForm") {
    const std::string name = args.param("form");
    // An empty form name closes nothing; a named control closes only if it is a form.
    if (name.empty()) return;
    if (auto* form = dynamic_cast<ui::Form*>(toolkit::ov_FindControl(name))) form->Close();
  } else if (args.eventName == "animDone") {
    // The browser moved the label: the server keeps the new place.
    auto& mover = findControl<ui::Label>(*this, "labMove");
    // Stores the left position the browser reported, so left=600 gives the caption "done 600".
    mover.Left = paramInt(args, "left");
    findControl<ui::Label>(*this, "labAnim").Caption = "done " + std::to_string(mover.Left);
  }
}

void TfrmLayoutDemo::btnOpenClick(ui::Component*) {
  // Closing first keeps at most one dialog open; openDialog then skips the one being closed.
  if (TfrmLayoutDialog* old = openDialog()) old->Close();
  auto* dialog = ui::create<TfrmLayoutDialog>(nullptr);
  // The hint is set before fireCreate runs the dialog's create handler and before Show.
  dialog->Hint = findControl<ui::Edit>(*this, "edHint").Text;
  dialog->fireCreate();
  dialog->Show();
  // Counts this as a layout pass and shows the new dialog's hint.
  report();
}

void TfrmLayoutDemo::btnCalloutClick(ui::Component*) {
  // The text holds double quotes and a bold tag, and the callout points at labTarget.
  toolkit::ov_CallOut("a \"b\" <b>c</b>", &findControl<ui::Label>(*this, "labTarget"),
                      core::TOVCalloutTheme::ctFancyBlue, core::TOVCalloutArrow::carTop, "0,12",
                      core::TOVCalloutRelPos::crpT_B, 100, 100, 800, 220);
}

void TfrmLayoutDemo::btnAnimateClick(ui::Component*) {
  auto& mover = findControl<ui::Label>(*this, "labMove");
  // When the animation to 600px ends, the script posts animDone to MainForm.htmlFrame with the
  // label's left as a whole number of pixels.
  toolkit::ov_jQueryAnimate(&mover, "left", "600px", "300", "", "", "", "", "",
                            "ajaxRequest(MainForm.htmlFrame, 'animDone', ['left=' + "
                            "parseInt(this.style.left, 10)]);");
}

void TfrmLayoutDemo::btnGsapClick(ui::Component*) {
  toolkit::ov_LoadGSAPAnimFunctions(this);
}

void TfrmLayoutDemo::report() {
  // Every call counts: ready, each resize and each dialog opening add one.
  ++layouts_;
  findControl<ui::Label>(*this, "labLayouts").Caption = std::to_string(layouts_);
  TfrmLayoutDialog* dialog = openDialog();
  // The caption is empty when no dialog is open.
  findControl<ui::Label>(*this, "labDialog").Caption = dialog ? dialog->Hint : "";
}

void TfrmLayoutDialog::UniFormCreate(ui::Component*) {
  // The dialog renders its own layout directives with the same flags as the demonstration screen.
  toolkit::ov_RenderLayout(this, true, true, true, true, true);
}

}  // namespace coreapp
