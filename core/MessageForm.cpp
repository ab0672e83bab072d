/*
 * Defines the message form's class registration, the lookups of its named parts and its event
 * handlers. Creation takes the session-end text in the session's language, and showing sets the
 * starting focus. Each button writes its answer into the session module's yes/no flags, when a
 * module exists, before setting the modal result. The No path, which the ticket button also takes,
 * can end the whole session once that result is set.
 */
#include "core/MessageForm.h"

#include "core/MainModule.h"
#include "core/Messages.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"

namespace core {

const ui::ClassInfo& TfrmMessage::staticClassInfo() {
  using T = TfrmMessage;
  // Built once. Each handler is registered under its string name, and the class info inherits from
  // the generic modal form's.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmMessage", &TfrmGenericModalForm::staticClassInfo())
          .definition("core/MessageForm.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormShow", &T::UniFormShow)
          .handler("btnOkClick", &T::btnOkClick)
          .handler("btnNoClick", &T::btnNoClick)
          .handler("btnTicketClick", &T::btnTicketClick)
          .build();
  return info;
}

ui::Image& TfrmMessage::imgTipo() const {
  return part<ui::Image>("imgTipo");
}
ui::Label& TfrmMessage::labTitleForm() const {
  return part<ui::Label>("labTitleForm");
}
ui::HTMLFrame& TfrmMessage::memoMensagem() const {
  return part<ui::HTMLFrame>("memoMensagem");
}
ui::Button& TfrmMessage::btnTicket() const {
  return part<ui::Button>("btnTicket");
}
ui::Button& TfrmMessage::btnNo() const {
  return part<ui::Button>("btnNo");
}
ui::Button& TfrmMessage::btnOk() const {
  return part<ui::Button>("btnOk");
}

void TfrmMessage::UniFormCreate(ui::Component*) {
  Tmm* m = sessionModule();
  // With no session module, the text is built for ltUNDEF.
  cMSG_APP_TERMINATED = appTerminatedText(m ? m->varLT_Lang : ltUNDEF);
}

void TfrmMessage::UniFormShow(ui::Component* sender) {
  TfrmGenericModalForm::UniFormShow(sender);
  imgTipo().AddCls("ov-rotator");
  // The keys answer the form from its first moment: Enter presses the
  // focused button, and the focus starts on the answer that changes
  // nothing (No, Cancel), as the alerts' does; a lone OK otherwise.
  ui::Session* s = session() ? session() : ui::Session::current();
  if (s) s->setFocus(btnNo().Visible ? &btnNo() : &btnOk());
}

void TfrmMessage::btnOkClick(ui::Component*) {
  if (Tmm* m = sessionModule()) {
    m->varB_Yes = true;
    m->varB_No = false;
  }
  setModalResult(ui::mrOk);
}

void TfrmMessage::btnNoClick(ui::Component*) {
  Tmm* m = sessionModule();
  if (m) {
    m->varB_Yes = false;
    m->varB_No = true;
  }
  // The caption and the session are read before the result is set. The session is ended only when
  // a module, a session and a caption holding the restart word are all present.
  std::string caption = btnNo().Caption;
  ui::Session* s = session();
  setModalResult(ui::mrCancel);
  if (m && s && noButtonEndsSession(caption, m->MSG_RESTART)) s->terminate(cMSG_APP_TERMINATED);
}

void TfrmMessage::btnTicketClick(ui::Component* sender) {
  // Gives the same answer as No, including the session end when No's caption holds the restart
  // word.
  btnNoClick(sender);
}

TfrmMessage* frmMessage() {
  return sessionDialog<TfrmMessage>();
}

}  // namespace core
