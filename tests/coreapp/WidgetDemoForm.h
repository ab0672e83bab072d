// The demonstration screen of the widget pass, for the browser tests: a main
// screen ("MainForm") with the HTML frame the widgets post to, labels drawn
// as headings, alerts, tiles, inputs, check boxes, switches and two radio
// groups bound to a memory table with Edit and Post buttons, tab and pill
// bars over a page control of ten sheets, and three chart frames. Shown
// first when OV_TEST_MAIN names TfrmWidgetDemo.
#pragma once

#include "platform/data/MemTable.h"
#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmWidgetDemo : public ui::Form {
 public:
  explicit TfrmWidgetDemo(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args);
  void btnEditClick(ui::Component* sender);
  void btnPostClick(ui::Component* sender);

 private:
  // Shows the record, the data set's state and the page control, for the tests.
  void report();
  void fillCharts();
  data::MemTable people_;
  data::MemTable graph_;
  int reports_ = 0;
};

}  // namespace coreapp
