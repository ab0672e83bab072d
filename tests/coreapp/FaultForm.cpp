#include "tests/coreapp/FaultForm.h"

#include <stdexcept>

#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "platform/ui/Controls.h"

namespace coreapp {

const ui::ClassInfo& TfrmCoreFault::staticClassInfo() {
  using T = TfrmCoreFault;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCoreFault", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untCoreFault.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("btnFailClick", &T::btnFailClick)
          .build();
  return info;
}

[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmCoreFault::staticClassInfo()), true);

void TfrmCoreFault::FormCreate(ui::Component*) {
  // The session's texts, as the log-in screen sets them; errors after a
  // log-in show in the message form, not in an alert.
  core::ov_ConfigTranslateMessages();
  if (core::Tmm* m = core::mm()) m->varB_LoginProcessed = true;
}

void TfrmCoreFault::btnFailClick(ui::Component*) {
  auto* edit = dynamic_cast<ui::Edit*>(FindComponent("edMessage"));
  throw std::runtime_error(edit ? edit->Text : std::string("no edit"));
}

}  // namespace coreapp
