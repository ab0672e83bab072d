#include "tests/coreapp/CoreLoginForm.h"

#include <string>

#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Controls.h"

namespace coreapp {

const ui::ClassInfo& TfrmCoreLogin::staticClassInfo() {
  using T = TfrmCoreLogin;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCoreLogin", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untCoreLogin.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("btnLog_InClick", &T::btnLog_InClick)
          .build();
  return info;
}

// Known by name to the application's choice of its first form (OV_TEST_MAIN).
[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmCoreLogin::staticClassInfo()), true);

// As the log-in screen does: the session texts (the yes letter among them)
// are filled before anyone logs in.
void TfrmCoreLogin::FormCreate(ui::Component*) {
  core::ov_ConfigTranslateMessages();
}

void TfrmCoreLogin::btnLog_InClick(ui::Component*) {
  auto* result = dynamic_cast<ui::Label*>(FindComponent("labResult"));
  auto* user = dynamic_cast<ui::Edit*>(FindComponent("edUserName"));
  auto* password = dynamic_cast<ui::Edit*>(FindComponent("edPassword"));
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  dm->ov_ProcessLogin(user->Text, password->Text, false);
  if (!m->varB_LoginProcessed) {
    result->Caption = "failed: " + m->varC_LastErrorMsg;
    return;
  }
  std::string companies;
  for (dm->sqlCompanies.First(); !dm->sqlCompanies.Eof(); dm->sqlCompanies.Next())
    companies +=
        (companies.empty() ? "" : "; ") + dm->sqlCompanies.FieldByName("descricao").AsString();
  result->Caption = "user " + m->vUserName + " companies: " + companies;
}

}  // namespace coreapp
