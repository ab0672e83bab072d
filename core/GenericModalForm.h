// TfrmGenericModalForm: the base of every modal dialog of the program (the
// message form, the input box, the camera and code reader forms). A white
// 360 by 360 window without border that lays itself out from the hint
// directives of its controls before it shows, sits in the middle of the
// screen, translates itself when ready, answers the Esc key with "No", and
// carries an alert component (ovSweetAlert) so that alerts can be shown on
// any dialog.
//
// The layout entry and the translation belong to the web layout toolkit,
// which is built on core: it hands them in at start (setModalFormServices).
// Without them a dialog places its controls by their own "center:" and
// "align:" directives and keeps its texts as they are.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Session.h"

namespace ui {
class SweetAlert;
}

namespace core {

class Tmm;

class TfrmGenericModalForm : public ui::Form {
 public:
  explicit TfrmGenericModalForm(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormBeforeShow(ui::Component* sender);
  void UniFormShow(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void UniFormKeyDown(ui::Component* sender, ui::EventArgs& args);
  // Escape also closes the top window when the focus is outside its inputs
  // (then no key reaches the form): such a close answers as Esc does.
  void UniFormClose(ui::Component* sender, ui::EventArgs& args);
  void UniFormDestroy(ui::Component* sender);

  ui::SweetAlert* ovSweetAlert() const;

 protected:
  // The session main module of this form's session; null outside a session.
  Tmm* sessionModule() const;
  // The named component of this form, of type T; throws std::logic_error
  // when the definition lacks it.
  template <class T>
  T& part(const char* name) const;
};

// The toolkit's routines a dialog calls while it shows.
struct ModalFormServices {
  // The layout entry, with every flag on.
  std::function<void(ui::Form& form)> renderLayout;
  // Translates the form into a language code.
  std::function<void(ui::Form& form, const std::string& language)> translate;
};
// Installs the routines (once at start; empty ones restore the defaults).
void setModalFormServices(ModalFormServices services);
ModalFormServices modalFormServices();

// What a dialog does without the toolkit's layout: every visible control of
// the form whose hint holds "center:parent" with "x", "y", "xy" or "x:"/"y:"
// offsets is centred in its parent (the offset added to the parent's size
// before halving), and one with "align:" + a control name and "r:", "l:",
// "t:" or "b:" offsets is placed beside that control; controls in the order
// the form owns them.
void placeByHints(ui::Form& form);

// The current session's open form of class T (one not closing), or a new one
// with its creation run; throws std::logic_error outside a session.
template <class T>
T* sessionDialog();

// Registers the dialog form classes and the toast library with the
// platform; once at start, after the platform's classes.
void registerDialogFormClasses();

template <class T>
T& TfrmGenericModalForm::part(const char* name) const {
  T* found = dynamic_cast<T*>(FindComponent(name));
  if (!found) throw std::logic_error(ClassName() + " has no " + name);
  return *found;
}

template <class T>
T* sessionDialog() {
  ui::Session* s = ui::Session::current();
  if (!s) throw std::logic_error(T::staticClassInfo().name + " needs a session");
  for (const auto& root : s->roots())
    if (auto* form = dynamic_cast<T*>(root.get()); form && !form->closing()) return form;
  T* form = ui::create<T>(nullptr);
  form->fireCreate();
  return form;
}

}  // namespace core
