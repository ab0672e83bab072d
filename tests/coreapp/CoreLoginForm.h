// A log-in screen for the browser test of the log-in: it hands the typed
// e-mail and password to the service data module and shows the companies
// the user may enter, or the reason the log-in failed.
#pragma once

#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmCoreLogin : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void FormCreate(ui::Component* sender);
  void btnLog_InClick(ui::Component* sender);
};

}  // namespace coreapp
