/*
 * Copies the typed name, company, avatar and optional menu type into the main module, marks the
 * log-in as processed for company 1, and closes this form with an OK result.
 */
#include "tests/coreapp/MainLoginForm.h"

#include "core/MainModule.h"
#include "platform/ui/Controls.h"
#include "tests/coreapp/FindControl.h"

namespace coreapp {

const ui::ClassInfo& TfrmCoreMainLogin::staticClassInfo() {
  using T = TfrmCoreMainLogin;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCoreMainLogin", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untCoreMainLogin.form")
          .handler("btnEnterClick", &T::btnEnterClick)
          .build();
  return info;
}

[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmCoreMainLogin::staticClassInfo()), true);

void TfrmCoreMainLogin::btnEnterClick(ui::Component*) {
  // Dereferenced without a check: the main module must exist before Enter is clicked.
  core::Tmm& m = *core::mm();
  m.vUserName = findControl<ui::Edit>(*this, "edName").Text;
  m.varC_CompanyName = findControl<ui::Edit>(*this, "edCompany").Text;
  m.varC_User_Avatar = findControl<ui::Edit>(*this, "edAvatar").Text;
  // An empty menu type keeps the configured layout menu type.
  if (const std::string type = findControl<ui::Edit>(*this, "edMenuType").Text; !type.empty())
    m.CONFIG_LAYOUT_MENU_TYPE = type;
  // Company code 1 and the processed flag are set on every click, whatever was typed.
  m.varI_Code_Company = 1;
  m.varB_LoginProcessed = true;
  // ModalResult is set before Close, so the caller reading the result sees OK.
  ModalResult = ui::mrOk;
  Close();
}

}  // namespace coreapp
