// A main screen of the core test application for the translation editor: it
// is the session's "MainForm" with the HTML frame "htmlFrame" whose router
// closes a form on "_CloseForm", as the application shell's main screen
// does; its buttons open the editor as the settings screen would (with or
// without the settings access) and report whether the editor still exists.
//
// Shown first when OV_TEST_MAIN names its class, TfrmCoreEditorHost.
#pragma once

#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmCoreEditorHost : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void btnOpenClick(ui::Component* sender);
  void btnOpenRefusedClick(ui::Component* sender);
  void btnCheckClick(ui::Component* sender);
  void htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args);

 private:
  int checks_ = 0;
  int closes_ = 0;
};

}  // namespace coreapp
