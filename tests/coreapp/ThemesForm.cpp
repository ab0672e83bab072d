#include "tests/coreapp/ThemesForm.h"

#include <stdexcept>
#include <string>

#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Session.h"
#include "tests/coreapp/FindControl.h"

namespace coreapp {

const ui::ClassInfo& TfrmCoreThemes::staticClassInfo() {
  using T = TfrmCoreThemes;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCoreThemes", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untCoreThemes.form")
          .handler("FormCreate", &T::FormCreate)
          .build();
  return info;
}

// Known by name to the application's choice of its first form (OV_TEST_MAIN).
[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmCoreThemes::staticClassInfo()), true);

void TfrmCoreThemes::FormCreate(ui::Component*) {
  core::Tmm* m = core::mm();
  if (!m) return;
  // As the log-in screen does once it is ready.
  core::ov_ConfigTranslateMessages();

  findControl<ui::Label>(*this, "labLanguage").Caption =
      m->CONFIG_LANGUAGE + "|" + std::to_string(m->varLT_Lang) + "|" + session()->dateFormat + "|" +
      m->FormatSettings.ShortDateFormat + "|" + m->varC_Mask_float + "|" + m->APP_SQL_DATE_FORMAT;
  findControl<ui::Label>(*this, "labTexts").Caption =
      m->VALUE_YES + "|" + m->MSG_YES + "|" + m->MNU_TOOLS_USERS + "|" + m->ARRAY_MONTH_NAMES[2] +
      "|" + m->MSG_WELCOME;
  // The picker took the session's format when the form was made; a fixed
  // day shows the order of its parts.
  findControl<ui::DateTimePicker>(*this, "dtpDate").DateTime =
      ui::encodeDateTime({.year = 2024, .month = 3, .day = 5}).value_or(0);
  findControl<ui::Button>(*this, "btnSave").AddCls("ButtonThemeCrud");
}

}  // namespace coreapp
