// A form of the core test application whose button's handler fails with the
// message typed into its edit, as if after a log-in: the browser test sees
// what the server module's exception hook shows the user.
//
// Shown first when OV_TEST_MAIN names its class, TfrmCoreFault.
#pragma once

#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmCoreFault : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
  void btnFailClick(ui::Component* sender);
};

}  // namespace coreapp
