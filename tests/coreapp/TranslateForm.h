// A form of the core test application for form translation: marked and
// unmarked components that translate themselves into the session language
// when the form is made, as every screen does.
//
// Shown first when OV_TEST_MAIN names its class, TfrmCoreTranslate.
#pragma once

#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmCoreTranslate : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
};

}  // namespace coreapp
