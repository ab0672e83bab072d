// A form of the core test application for themes and session texts: it takes
// the session texts of the session language as the log-in screen does, and
// shows them, the session's formats, a date picker made with the session's
// date format and controls the style sheet colours (a record-screen button,
// an edit), so that a browser test can read what each session got.
//
// Shown first instead of the core session form when OV_TEST_MAIN names its
// class, TfrmCoreThemes.
#pragma once

#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmCoreThemes : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
};

}  // namespace coreapp
