/*
 * Registers the class records of data modules, forms and frames under the names definitions use
 * for them, each chained to its base's record, and runs the form and frame life cycle. Show() runs
 * OnBeforeShow, makes the form visible, runs OnShow, marks it ready-pending and tells the session.
 * Close() asks OnClose for an action, hides the form, tells the session whether to free it, and
 * then runs a non-blocking modal callback. Frames only get OnCreate, OnReady and OnDestroy.
 */
#include "platform/ui/Forms.h"

#include "platform/ui/FormLoader.h"
#include "platform/ui/Session.h"

namespace ui {

DataModule::DataModule(Component* owner) : Component(owner) {}
const ClassInfo& DataModule::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<DataModule>("TDataModule", &Component::staticClassInfo()).build();
  return info;
}

MainModule::MainModule(Component* owner) : DataModule(owner) {}
const ClassInfo& MainModule::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<MainModule>("TUniGUIMainModule", &DataModule::staticClassInfo()).build();
  return info;
}

Frame::Frame(Component* owner) : Control(owner) { Width = 320; Height = 240; }
const ClassInfo& Frame::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Frame>("TUniFrame", &Control::staticClassInfo()).build();
  return info;
}

Form::Form(Component* owner) : Control(owner) {
  Visible = false;
  Width = 640;
  Height = 480;
}

Form::~Form() { freeOwned(); }

const ClassInfo& Form::staticClassInfo() {
  // These are the properties a definition may set on a form; ClientWidth and ClientHeight read and
  // write Width and Height directly.
  static const ClassInfo info = ClassBuilder<Form>("TUniForm", &Control::staticClassInfo())
                                    .prop("Caption", &Form::Caption)
                                    .prop("BorderStyle", &Form::BorderStyle)
                                    .prop("Position", &Form::Position)
                                    .prop("KeyPreview", &Form::KeyPreview)
                                    .prop("NextOnEnter", &Form::NextOnEnter)
                                    .prop("Closable", &Form::Closable)
                                    .prop("PageMode", &Form::PageMode)
                                    .prop(
                                        "ClientWidth",
                                        [](const Form& f) -> PropValue { return static_cast<long long>(f.Width); },
                                        [](Form& f, const PropValue& v) {
                                          long long n;
                                          // The comma expression stores the value and yields true;
                                          // a value propToInt rejects returns false, which
                                          // applyDefinition reports as a bad value.
                                          return propToInt(v, n) && (f.Width = static_cast<int>(n), true);
                                        })
                                    .prop(
                                        "ClientHeight",
                                        [](const Form& f) -> PropValue { return static_cast<long long>(f.Height); },
                                        [](Form& f, const PropValue& v) {
                                          long long n;
                                          return propToInt(v, n) && (f.Height = static_cast<int>(n), true);
                                        })
                                    .build();
  return info;
}

void Form::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("caption", Caption);
  // A form placed in a container is drawn inside it, as a page.
  out.add("windowMode", PageMode || Parent() ? "page" : "window");
  out.add("modal", modal_);
  out.add("borderStyle", BorderStyle);
  out.add("closable", Closable);
  out.add("shown", shown_);
  out.add("position", Position);
  out.add("enterMovesNext", NextOnEnter);
  out.add("keyPreview", KeyPreview);
}

void Form::destroying() {
  EventArgs args;
  if (const EventHandler* h = findEvent("OnDestroy")) {
    // Only std::exception is caught; other thrown types pass out of destroying().
    try {
      (*h)(*this, args);
    } catch (const std::exception&) {
      // A form that fails to clean up is freed all the same.
    }
  }
}

void Frame::fireCreate() {
  EventArgs args;
  if (const EventHandler* h = findEvent("OnCreate")) (*h)(*this, args);
  // This is set only after OnCreate returns, so a throwing OnCreate leaves nothing pending; the
  // structure change lets the session find the frame and run fireReady once it has reached the
  // browser.
  readyPending_ = true;
  if (Session* s = session()) s->noteStructureChange();  // the session looks for it
}

void Frame::fireReady() {
  readyPending_ = false;
  EventArgs args;
  if (const EventHandler* h = findEvent("OnReady")) (*h)(*this, args);
}

void Frame::destroying() {
  EventArgs args;
  if (const EventHandler* h = findEvent("OnDestroy")) {
    try {
      (*h)(*this, args);
    } catch (const std::exception&) {
      // A frame that fails to clean up is freed all the same.
    }
  }
}

LoginForm::LoginForm(Component* owner) : Form(owner) {}
const ClassInfo& LoginForm::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<LoginForm>("TUniLoginForm", &Form::staticClassInfo()).build();
  return info;
}

void Form::fireCreate() {
  EventArgs args;
  if (const EventHandler* h = findEvent("OnCreate")) (*h)(*this, args);
}

void Form::fireReady() {
  readyPending_ = false;
  EventArgs args;
  if (const EventHandler* h = findEvent("OnReady")) (*h)(*this, args);
}

void Form::Show() {
  EventArgs args;
  // OnBeforeShow runs while the form is still hidden; the same args object then goes to OnShow.
  if (const EventHandler* h = findEvent("OnBeforeShow")) (*h)(*this, args);
  Visible = true;
  shown_ = true;
  // Clearing closing_ lets a form that was closed be shown and closed again; resetting ModalResult
  // gives Close() an mrNone to turn into mrCancel.
  closing_ = false;
  ModalResult = mrNone;
  if (const EventHandler* h = findEvent("OnShow")) (*h)(*this, args);
  readyPending_ = true;
  if (Session* s = session()) s->noteStructureChange();  // the session looks for it
}

int Form::ShowModal() {
  Session* s = session();
  // This is checked before any state changes, so a form without a session is left unmodal.
  if (!s) throw std::logic_error("a modal form needs a session");
  modal_ = true;
  blocking_ = true;
  // A callback left from an earlier non-blocking ShowModal must not run when this blocking one
  // closes.
  closeCallback_ = nullptr;
  Show();
  s->runModal(*this);
  // This is the result as it stands when runModal returns: mrCancel when the form closed without
  // one being set.
  return ModalResult;
}

void Form::ShowModal(std::function<void(int)> callback) {
  modal_ = true;
  blocking_ = false;
  closeCallback_ = std::move(callback);
  Show();
}

void Form::setModalResult(int result) {
  ModalResult = result;
  // mrNone is only stored; any other result closes the form, so setModalResult(mrOk) makes a
  // blocking ShowModal return 1.
  if (result != mrNone) Close();
}

void Form::Hide() {
  Visible = false;
  shown_ = false;
}

void Form::Close() {
  // Once a close has gone through, further calls do nothing until Show() clears closing_.
  if (closing_) return;
  EventArgs args;
  // OnClose sees action=caFree and may change it: caNone keeps the form open, any other value
  // closes it, and only caFree asks the session to free it, so caHide hides the form and keeps it.
  args.params.emplace_back("action", "caFree");
  if (const EventHandler* h = findEvent("OnClose")) (*h)(*this, args);
  std::string action = args.param("action");
  if (action == "caNone") return;
  closing_ = true;
  Visible = false;
  shown_ = false;
  if (modal_ && ModalResult == mrNone) ModalResult = mrCancel;
  // The callback is taken out before the session is told and runs last, only for a form that was
  // modal.
  auto callback = std::move(closeCallback_);
  closeCallback_ = nullptr;
  bool wasModal = modal_;
  modal_ = false;
  if (Session* s = session()) s->formClosed(*this, action == "caFree");
  if (wasModal && callback) callback(ModalResult);
}

}  // namespace ui
