// The form of the core test application: shows what the session main module
// and the service data module set up for the session, chooses a company by
// its registration number, and answers a ping (a session that is still
// alive answers).
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmCoreSession : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
  void btnCompanyClick(ui::Component* sender);
  void btnPingClick(ui::Component* sender);

 private:
  ui::Label& label(const char* name);
};

}  // namespace coreapp
