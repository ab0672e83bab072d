// The client form layout as forms: in a tab (TfrmDEMOWithForm), as a modal
// window (TfrmDEMOWithFormMODAL) and as the wizard's registration form
// (TfrmWIZARDDEMO). Unbound edits in blocks; "Close Form" closes them.
#pragma once

#include <stdexcept>

#include "platform/ui/Forms.h"

namespace reports {

class TfrmDEMOWithForm : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void UniFormBeforeShow(ui::Component* sender);
  void btnCloseFormClick(ui::Component* sender);
};

class TfrmDEMOWithFormMODAL : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void UniFormBeforeShow(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void UniFormDestroy(ui::Component* sender);
  void btnCloseFormClick(ui::Component* sender);
};

class TfrmWIZARDDEMO : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void UniFormCreate(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void UniFormDestroy(ui::Component* sender);
  void btnCloseFormClick(ui::Component* sender);
};

}  // namespace reports
