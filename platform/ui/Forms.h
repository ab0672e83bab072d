// Forms, frames and data modules.
//
// A form is a page (filling the browser window) or a window, shown modeless
// or modal. ShowModal() without a callback blocks its caller until the form
// closes and returns the modal result; with a callback it returns at once and
// the callback runs when the form closes. A closed form is freed once the
// event that closed it has been handled, unless its close handler keeps it.
#pragma once

#include <chrono>
#include <functional>

#include "platform/ui/Component.h"

namespace ui {

enum ModalResult : int {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
  mrYes = 6, mrNo = 7, mrClose = 8, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14,
};

enum class CloseAction { caNone, caHide, caFree };

// A non-visual container of components, made per session.
class DataModule : public Component {
 public:
  explicit DataModule(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// The session's main module: it gets the session's own hooks.
class MainModule : public DataModule {
 public:
  explicit MainModule(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The session was idle for its time-out. Set extend to keep it (with a new
  // time-out in newTimeout, or the old one when left zero).
  virtual void onSessionTimeout(bool& extend, std::chrono::milliseconds& newTimeout) {}
  // The browser page was closed (the session ends right after).
  virtual void onBrowserClose() {}
  // The session ends; called before its components are freed.
  virtual void onSessionDestroy() {}
  // A browser reported its screen size (at start and after a resize).
  virtual void onScreenResize(int width, int height) {}
  // What the session-end page of this session says when another log-in of
  // its account took its place, in the session's language; "" for the
  // platform's own words.
  virtual std::string anotherLogInText() { return {}; }
};

class Form : public Control {
 public:
  explicit Form(Component* owner);
  ~Form() override;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  bool isForm() const override { return true; }
  std::string_view browserClass() const override { return "Form"; }
  void describe(PropWriter& out) const override;

  std::string Caption;
  bool PageMode = false;            // a page filling the browser window
  std::string BorderStyle = "bsSizeable";
  std::string Position = "poScreenCenter";
  bool KeyPreview = false;
  bool NextOnEnter = false;         // Enter moves to the next input
  bool Closable = true;
  int ModalResult = mrNone;

  void Show();
  // Blocks until the form closes; returns its modal result.
  int ShowModal();
  // Returns at once; callback(result) runs when the form closes.
  void ShowModal(std::function<void(int result)> callback);
  void Close();
  void Hide();
  bool shown() const { return shown_; }
  bool modal() const { return modal_; }

 protected:
  void destroying() override;

 public:

  // Creates a form of class T from its definition, owned by the session.
  template <class T>
  static T* create();

  // Platform hooks around the definition's events.
  void fireCreate();
  void fireReady();
  bool readyPending() const { return readyPending_; }
  bool closing() const { return closing_; }
  void setModalResult(int result);  // set by buttons; closes a modal form

  // The one control of this form that receives "ajax" events while it is
  // hidden (the frame the form's browser scripts post to); every other
  // hidden or disabled control is still refused. Null: none.
  void setEventFrame(Control* frame) { eventFrameId_ = frame ? frame->id() : 0; }
  bool isEventFrame(const Control& control) const {
    return eventFrameId_ != 0 && control.id() == eventFrameId_;
  }

 private:
  bool shown_ = false;
  bool modal_ = false;
  bool blocking_ = false;
  bool readyPending_ = false;
  bool closing_ = false;
  int eventFrameId_ = 0;
  std::function<void(int)> closeCallback_;
  friend class Session;
};

// A log-in form: the first form of a session; the main form follows when it
// closes with mrOk.
class LoginForm : public Form {
 public:
  explicit LoginForm(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
};

class Frame : public Control {
 public:
  explicit Frame(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "Frame"; }

  // Frames live like forms: whoever places one runs its OnCreate, OnReady
  // follows once it has reached the browser, OnDestroy when it is freed.
  void fireCreate();
  void fireReady();
  bool readyPending() const { return readyPending_; }

 protected:
  void destroying() override;

 private:
  bool readyPending_ = false;
};

}  // namespace ui
