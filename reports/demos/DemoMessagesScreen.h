// TfrmDEMO_MESSAGES: the message forms, alerts, toasts, questions and the
// input box, one button each.
#pragma once

#include <string>

#include "reports/demos/DemoFrame.h"

namespace reports {

class TfrmDEMO_MESSAGES : public TfrmDemoFrame {
 public:
  using TfrmDemoFrame::TfrmDemoFrame;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void btnQuestionClick(ui::Component* sender);
  void btnInputClick(ui::Component* sender);
  void btnToastSuccessClick(ui::Component* sender);
  void btnToastWarningClick(ui::Component* sender);
  void btnToastErrorClick(ui::Component* sender);
  void btnToastInfoClick(ui::Component* sender);
  void btnAlertSuccessClick(ui::Component* sender);
  void btnAlertWarningClick(ui::Component* sender);
  void btnAlertErrorClick(ui::Component* sender);
  void btnAlertInfoClick(ui::Component* sender);
  void btnMessageSuccessClick(ui::Component* sender);
  void btnMessageWarningClick(ui::Component* sender);
  void btnMessageInfoClick(ui::Component* sender);
  void btnMessageErrorClick(ui::Component* sender);

 private:
  // A toast, with its sound when the "Sound" switch is on.
  void toast(const std::string& type, const std::string& text, const std::string& transition);
  bool checked(const char* switchLabel) const;
};

}  // namespace reports
