// A form of the core test application for the mail routine: the test types
// the arguments of ov_MailSend as JSON into a memo and clicks "Send"; the
// result shows in a label, and "Ping" shows that the session still answers.
//
// Shown first when OV_TEST_MAIN names its class, TfrmCoreMail.
#pragma once

#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmCoreMail : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void btnSendClick(ui::Component* sender);
  void btnPingClick(ui::Component* sender);

 private:
  int sends_ = 0;
  int pings_ = 0;
};

}  // namespace coreapp
