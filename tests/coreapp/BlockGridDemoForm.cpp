/*
 * Registers the block grid demo form by class name with its form definition and four named
 * handlers, so the platform can build it and route its events. Creation stores the session's
 * screen size in the main module and runs the layout pass. The ready event, each browser resize
 * and the button that gives ovBlock4 a new hint all resize the blocks and count the passes in
 * labLayouts, so a test can see how many layouts ran.
 */
#include "tests/coreapp/BlockGridDemoForm.h"

#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "tests/coreapp/FindControl.h"
#include "toolkit/LayoutEntry.h"

namespace coreapp {

TfrmBlockGridDemo::TfrmBlockGridDemo(ui::Component* owner) : ui::Form(owner) {}

const ui::ClassInfo& TfrmBlockGridDemo::staticClassInfo() {
  using T = TfrmBlockGridDemo;
  // Built once, on the first call; both the registration below and classInfo() return this same
  // object.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmBlockGridDemo", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untBlockGridDemo.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormScreenResize", &T::UniFormScreenResize)
          .handler("btnBrokenClick", &T::btnBrokenClick)
          .build();
  return info;
}

// Runs at static initialization; the comma operator discards the call's result and yields true.
[[maybe_unused]] const bool blockGridRegistered =
    (ui::RegisterClass(TfrmBlockGridDemo::staticClassInfo()), true);

void TfrmBlockGridDemo::UniFormCreate(ui::Component*) {
  if (core::Tmm* m = core::mm()) {
    m->varI_ScreenWidth = session()->screenWidth();
    m->varI_ScreenHeight = session()->screenHeight();
  }
  // The control pass sets the collapsing head up.
  toolkit::ov_RenderLayout(this, false, true, false, false, false);
}

void TfrmBlockGridDemo::UniFormReady(ui::Component*) {
  layout();
}

// The browser reports its size: the device flags and the blocks follow it.
void TfrmBlockGridDemo::UniFormScreenResize(ui::Component*, ui::EventArgs& args) {
  core::Tmm* m = core::mm();
  // A missing or non-numeric width or height is stored as 0.
  m->varI_ScreenWidth = static_cast<int>(base::parseInt(args.param("width")).value_or(0));
  m->varI_ScreenHeight = static_cast<int>(base::parseInt(args.param("height")).value_or(0));
  core::dm_ov()->ov_ScreenUpdate(false);
  layout();
}

void TfrmBlockGridDemo::btnBrokenClick(ui::Component*) {
  // The height expression divides by zero; the layout pass that follows is what applies it.
  findControl<ui::Control>(*this, "ovBlock4").Hint =
      "[[cols:4 | hr:xs-(ovBlock1/0) md-(ovBlock1/0)]]";
  layout();
}

void TfrmBlockGridDemo::layout() {
  core::dm_ov()->ov_ResizeBlocks(this, false, false, false);
  // Pre-increment, so the first pass shows "1".
  findControl<ui::Label>(*this, "labLayouts").Caption = std::to_string(++layouts_);
}

}  // namespace coreapp
