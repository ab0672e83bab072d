/*
 * Registers the translation test form's class as the program starts. When the form is made, its
 * components are translated into the session's configured language; without a main module the form
 * stays as defined.
 */
#include "tests/coreapp/TranslateForm.h"

#include "core/MainModule.h"
#include "toolkit/FormTranslation.h"

namespace coreapp {

const ui::ClassInfo& TfrmCoreTranslate::staticClassInfo() {
  using T = TfrmCoreTranslate;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCoreTranslate", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untCoreTranslate.form")
          .handler("FormCreate", &T::FormCreate)
          .build();
  return info;
}

// Registered at static start-up, so that OV_TEST_MAIN can name the class.
[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmCoreTranslate::staticClassInfo()), true);

void TfrmCoreTranslate::FormCreate(ui::Component*) {
  if (core::Tmm* m = core::mm()) toolkit::ov_Translate(this, nullptr, "", m->CONFIG_LANGUAGE);
}

}  // namespace coreapp
