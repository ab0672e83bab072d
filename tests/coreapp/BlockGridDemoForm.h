// The block grid's demonstration screen, for the browser tests: numbered,
// disabled, fixed-width and nested blocks in a 1215-pixel container, a
// collapsing head, and a button that gives a block a height expression
// dividing by zero. Shown first when OV_TEST_MAIN names TfrmBlockGridDemo.
#pragma once

#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmBlockGridDemo : public ui::Form {
 public:
  explicit TfrmBlockGridDemo(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void UniFormScreenResize(ui::Component* sender, ui::EventArgs& args);
  void btnBrokenClick(ui::Component* sender);

 private:
  void layout();
  int layouts_ = 0;
};

}  // namespace coreapp
