// The demonstration screen of the layout toolkit, for the browser tests: a
// main screen ("MainForm") with the hidden HTML frame its browser scripts
// post to and a router for those events, controls carrying alignment
// directives, and buttons that open a dialog with a typed hint, show a
// callout and run animations. Shown first when OV_TEST_MAIN names
// TfrmLayoutDemo.
#pragma once

#include <string>

#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmLayoutDemo : public ui::Form {
 public:
  explicit TfrmLayoutDemo(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void UniFormScreenResize(ui::Component* sender, ui::EventArgs& args);
  void htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args);
  void btnOpenClick(ui::Component* sender);
  void btnCalloutClick(ui::Component* sender);
  void btnAnimateClick(ui::Component* sender);
  void btnGsapClick(ui::Component* sender);

 private:
  // Shows the open dialog's hint and counts the layouts, for the tests.
  void report();
  int layouts_ = 0;
};

// A dialog whose hint the demonstration screen sets before it is created.
class TfrmLayoutDialog : public ui::Form {
 public:
  explicit TfrmLayoutDialog(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
};

}  // namespace coreapp
