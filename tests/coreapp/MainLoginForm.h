// A stand-in log-in for the main screen's browser tests: it fills the
// session's user and company fields as a log-in does (the name, company and
// picture typed in, the menu layout chosen) and closes, so that the session
// goes on to the main screen. Shown first when OV_TEST_MAIN names
// TfrmCoreMainLogin.
#pragma once

#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmCoreMainLogin : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void btnEnterClick(ui::Component* sender);
};

}  // namespace coreapp
