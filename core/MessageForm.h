// TfrmMessage: the message form of ov_ShowMessage. An icon, a title and an
// HTML text with up to three buttons: OK (yes, continue), No (cancel) and a
// ticket button that answers as No. The answer goes to the session's
// varB_Yes and varB_No. A No caption that holds the session's restart word
// ends the session with the form's session-end text.
#pragma once

#include <string>

#include "core/GenericModalForm.h"

namespace ui {
class Button;
class HTMLFrame;
class Image;
class Label;
}  // namespace ui

namespace core {

class TfrmMessage : public TfrmGenericModalForm {
 public:
  using TfrmGenericModalForm::TfrmGenericModalForm;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
  void UniFormShow(ui::Component* sender);
  void btnOkClick(ui::Component* sender);
  void btnNoClick(ui::Component* sender);
  void btnTicketClick(ui::Component* sender);

  ui::Image& imgTipo() const;
  ui::Label& labTitleForm() const;
  ui::HTMLFrame& memoMensagem() const;
  ui::Button& btnTicket() const;
  ui::Button& btnNo() const;
  ui::Button& btnOk() const;

  std::string cMSG_APP_TERMINATED;  // the session-end text, set on creation
};

// The session's message form, made (and its creation run) when the session
// has none open.
TfrmMessage* frmMessage();

}  // namespace core
