// The forms of the test application: a three-level chain of definitions
// (base, middle, main), a question dialog and a log-in form.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace testapp {

// The root of the definition chain; it is a form with only a definition file.
class TfrmTestBase : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// The middle level, whose info names TfrmTestBase's info as its parent.
class TfrmTestMiddle : public TfrmTestBase {
 public:
  using TfrmTestBase::TfrmTestBase;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// The last level; its handlers are the ones named in its class info.
class TfrmTestMain : public TfrmTestMiddle {
 public:
  using TfrmTestMiddle::TfrmTestMiddle;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
  void FormScreenResize(ui::Component* sender, ui::EventArgs& args);
  void htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args);
  void btnHelloClick(ui::Component* sender);
  void btnAskClick(ui::Component* sender);
  void btnCallbackClick(ui::Component* sender);
  void btnFlushClick(ui::Component* sender);
  void btnCookieClick(ui::Component* sender);
  void btnRtlClick(ui::Component* sender);
  void btnHiddenClick(ui::Component* sender);

 private:
  // Finds a label by name, or null when none matches.
  ui::Label* label(const char* name);
};

// The question dialog; btnNestedClick opens another one on top and stores its answer in Tag.
class TfrmTestQuestion : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void btnNestedClick(ui::Component* sender);
};

class TfrmTestLogin : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Registered as the application's main module class by registerTestClasses.
class TestMainModule : public ui::MainModule {
 public:
  using ui::MainModule::MainModule;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Registers every class declared here and their application roles.
void registerTestClasses();
// Further test forms, one file each (TestControlsMore.cpp, TestServices.cpp,
// TestGrid.cpp).
void registerTestControlsMore();
// Registers the forms defined in TestServices.cpp.
void registerTestServices();
// Registers the grid test form.
void registerTestGrid();

}  // namespace testapp
