/*
 * Builds the class info of each test form and of the main module: a function-local static made
 * once that names its definition file, its parent's info and the handlers its events call.
 * TfrmTestMain's handlers use the session's cookies, screen size, right-to-left switch and flush,
 * and open question dialogs both blocking and with a callback. registerTestClasses registers the
 * forms of registerTestAppForms, then these classes, and then names the main module, log-in form
 * and main form. Every handler reports through a label caption.
 */
#include "tests/app/TestForms.h"

#include <thread>

#include "platform/ui/FormLoader.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

// Declared at global scope, outside testapp, so the call in registerTestClasses resolves to the
// global function.
void registerTestAppForms();

namespace testapp {

using ui::ClassBuilder;

const ui::ClassInfo& TfrmTestBase::staticClassInfo() {
  static const ui::ClassInfo info = ClassBuilder<TfrmTestBase>("TfrmTestBase", &ui::Form::staticClassInfo())
                                        .definition("tests/app/untTestBase.form")
                                        .build();
  return info;
}

const ui::ClassInfo& TfrmTestMiddle::staticClassInfo() {
  // The parent is TfrmTestBase's info, and TfrmTestMain's parent is this one, which forms the
  // three-level chain.
  static const ui::ClassInfo info =
      ClassBuilder<TfrmTestMiddle>("TfrmTestMiddle", &TfrmTestBase::staticClassInfo())
          .definition("tests/app/untTestMiddle.form")
          .build();
  return info;
}

const ui::ClassInfo& TfrmTestMain::staticClassInfo() {
  using T = TfrmTestMain;
  static const ui::ClassInfo info = ClassBuilder<T>("TfrmTestMain", &TfrmTestMiddle::staticClassInfo())
                                        .definition("tests/app/untTestMain.form")
                                        .handler("FormCreate", &T::FormCreate)
                                        .handler("FormScreenResize", &T::FormScreenResize)
                                        .handler("htmlFrameAjaxEvent", &T::htmlFrameAjaxEvent)
                                        .handler("btnHelloClick", &T::btnHelloClick)
                                        .handler("btnAskClick", &T::btnAskClick)
                                        .handler("btnCallbackClick", &T::btnCallbackClick)
                                        .handler("btnFlushClick", &T::btnFlushClick)
                                        .handler("btnCookieClick", &T::btnCookieClick)
                                        .handler("btnRtlClick", &T::btnRtlClick)
                                        .handler("btnHiddenClick", &T::btnHiddenClick)
                                        .build();
  return info;
}

// Returns null when the component is missing or is not a label, and callers use the result
// directly.
ui::Label* TfrmTestMain::label(const char* name) { return dynamic_cast<ui::Label*>(FindComponent(name)); }

void TfrmTestMain::FormCreate(ui::Component*) {
  // Reads the cookie under the same name that btnCookieClick sets; an empty value shows "no
  // cookie".
  std::string remembered = session()->cookie("remembered@name.test");
  label("labCookie")->Caption = remembered.empty() ? "no cookie" : "cookie: " + remembered;
}

void TfrmTestMain::FormScreenResize(ui::Component*, ui::EventArgs&) {
  label("labSize")->Caption =
      std::to_string(session()->screenWidth()) + "x" + std::to_string(session()->screenHeight());
}

void TfrmTestMain::htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args) {
  label("labResult")->Caption = "ajax " + args.eventName + " from " + sender->Name + ": a=" +
                                args.param("a") + ", b=" + args.param("b");
}

void TfrmTestMain::btnHelloClick(ui::Component*) {
  auto* ed = dynamic_cast<ui::Edit*>(FindComponent("edName"));
  label("labResult")->Caption = "Hello " + ed->Text;
}

// The caption is written once ShowModal has returned. A nonzero Tag holds a nested dialog's
// answer, and mrYes or mrNo give yes or no, while any other result gives other.
void TfrmTestMain::btnAskClick(ui::Component*) {
  auto* question = ui::create<TfrmTestQuestion>(nullptr);
  question->fireCreate();
  int answer = question->ShowModal();
  label("labResult")->Caption = std::string("answer ") + (answer == ui::mrYes ? "yes" : answer == ui::mrNo ? "no" : "other") +
                                (question->Tag ? " after nested " + std::to_string(question->Tag) : "");
}

void TfrmTestMain::btnCallbackClick(ui::Component*) {
  auto* question = ui::create<TfrmTestQuestion>(nullptr);
  question->fireCreate();
  // The line after this call sets "callback shown", and the callback writes "callback" with the
  // result when it runs.
  question->ShowModal([this](int result) {
    label("labResult")->Caption = "callback " + std::to_string(result);
  });
  label("labResult")->Caption = "callback shown";
}

void TfrmTestMain::btnFlushClick(ui::Component*) {
  label("labResult")->Caption = "step 1";
  // Flushing between the two captions lets step 1 reach the page before the 1500 ms sleep ends and
  // step 2 is set.
  session()->flush();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  label("labResult")->Caption = "step 2";
}

void TfrmTestMain::btnCookieClick(ui::Component*) {
  ui::CookieToSet cookie;
  // Uses the name that FormCreate reads, with edName's text as the value and a fixed expiry.
  cookie.name = "remembered@name.test";
  cookie.value = dynamic_cast<ui::Edit*>(FindComponent("edName"))->Text;
  cookie.expires = "Fri, 31 Dec 2100 23:59:59 GMT";
  session()->setCookie(cookie);
  label("labResult")->Caption = "cookie set";
}

void TfrmTestMain::btnRtlClick(ui::Component*) {
  // Flips the session's direction and reads it back for the caption.
  session()->setRightToLeft(!session()->rightToLeft());
  label("labResult")->Caption = session()->rightToLeft() ? "rtl" : "ltr";
}

void TfrmTestMain::btnHiddenClick(ui::Component* sender) {
  label("labResult")->Caption = "refused control ran: " + sender->Name;
}

const ui::ClassInfo& TfrmTestQuestion::staticClassInfo() {
  static const ui::ClassInfo info =
      ClassBuilder<TfrmTestQuestion>("TfrmTestQuestion", &ui::Form::staticClassInfo())
          .definition("tests/app/untTestQuestion.form")
          .handler("btnNestedClick", &TfrmTestQuestion::btnNestedClick)
          .build();
  return info;
}

void TfrmTestQuestion::btnNestedClick(ui::Component*) {
  // Opens a second question on top of this one and keeps its answer in Tag, which btnAskClick
  // reads after this dialog closes.
  auto* nested = ui::create<TfrmTestQuestion>(nullptr);
  nested->Name = "frmNestedQuestion";
  nested->Caption = "Nested question";
  nested->fireCreate();
  int answer = nested->ShowModal();
  Tag = answer;
  dynamic_cast<ui::Label*>(FindComponent("labQuestion"))->Caption = "nested answered " + std::to_string(answer);
}

const ui::ClassInfo& TfrmTestLogin::staticClassInfo() {
  static const ui::ClassInfo info = ClassBuilder<TfrmTestLogin>("TfrmTestLogin", &ui::Form::staticClassInfo())
                                        .definition("tests/app/untTestLogin.form")
                                        .build();
  return info;
}

const ui::ClassInfo& TestMainModule::staticClassInfo() {
  static const ui::ClassInfo info =
      ClassBuilder<TestMainModule>("TTestMainModule", &ui::MainModule::staticClassInfo()).build();
  return info;
}

void registerTestClasses() {
  // The forms of registerTestAppForms go first, then each class here; the role calls come last and
  // pick the main module, log-in and main form classes.
  registerTestAppForms();
  for (const ui::ClassInfo* info :
       {&TfrmTestBase::staticClassInfo(), &TfrmTestMiddle::staticClassInfo(), &TfrmTestMain::staticClassInfo(),
        &TfrmTestQuestion::staticClassInfo(), &TfrmTestLogin::staticClassInfo(),
        &TestMainModule::staticClassInfo()})
    ui::RegisterClass(*info);
  ui::registerMainModuleClass(TestMainModule::staticClassInfo());
  ui::registerLoginFormClass(TfrmTestLogin::staticClassInfo());
  ui::registerMainFormClass(TfrmTestMain::staticClassInfo());
}

}  // namespace testapp
