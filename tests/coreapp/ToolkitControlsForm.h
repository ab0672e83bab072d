// A form of the core test application with one control per directive of the
// control pass and the edit pass, and a button that runs the passes again,
// so that a browser test can watch what the passes give and that a second
// run changes nothing. It is the session's main screen ("MainForm"): its
// HTML frame receives the focus and blur events of the edits, as the
// shell's router does, and shows the last one.
//
// Shown first when OV_TEST_MAIN names its class, TfrmToolkitControls.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmToolkitControls : public ui::Form {
 public:
  explicit TfrmToolkitControls(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
  void btnAgainClick(ui::Component* sender);
  void btnEchoClick(ui::Component* sender);
  void btnQrImageClick(ui::Component* sender);
  void btnQrPanelClick(ui::Component* sender);
  void htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args);

 private:
  // The edit pass, the control pass and the edit masks, as a screen's
  // layout runs them.
  void runPasses();
  template <class T>
  T& find(const char* name);
};

}  // namespace coreapp
