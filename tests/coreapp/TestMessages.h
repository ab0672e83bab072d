// The message test form of the core test application (OV_TEST_MAIN=
// TfrmTestMessages): buttons that call the service data module's messages,
// questions, input boxes, alerts and toasts with the type, text and title
// typed into its edits, and a label that shows what the call left in the
// session afterwards.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmTestMessages : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
  void btnMessageClick(ui::Component* sender);
  void btnYesNoClick(ui::Component* sender);
  void btnInputClick(ui::Component* sender);
  void btnInputOneClick(ui::Component* sender);
  void btnAlertClick(ui::Component* sender);
  void btnAlertModuleClick(ui::Component* sender);
  void btnAlertNoComponentClick(ui::Component* sender);
  void btnToastClick(ui::Component* sender);

 private:
  std::string text(const char* edit);
  // edText with each typed \r\n as a carriage return and line feed.
  std::string messageText();
  // The session as the edits and the check box set it up.
  void applySettings();
  void report(const std::string& what);
};

// Registers the form's class; once at start.
void registerTestMessages();

}  // namespace coreapp
