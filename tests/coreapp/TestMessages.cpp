/*
 * Test form handlers that prepare the session from the form's edits and check box, call one of the
 * service data module's message, question, input box, alert or toast routines, and then write into
 * labResult what the session holds afterwards. FormCreate sets the English session texts once.
 * Each click first runs applySettings, so the session's login flag, restart text and cancel text
 * follow the form at the moment of the click. The class is not registered as the program starts:
 * registerTestMessages has to run before the class can be found by name.
 */
#include "tests/coreapp/TestMessages.h"

#include <stdexcept>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"

namespace coreapp {

// Built on the first call and kept in a function-local static, so every call returns the same
// object; each handler name must match an event name in the form definition.
const ui::ClassInfo& TfrmTestMessages::staticClassInfo() {
  using T = TfrmTestMessages;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmTestMessages", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untTestMessages.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("btnMessageClick", &T::btnMessageClick)
          .handler("btnYesNoClick", &T::btnYesNoClick)
          .handler("btnInputClick", &T::btnInputClick)
          .handler("btnInputOneClick", &T::btnInputOneClick)
          .handler("btnAlertClick", &T::btnAlertClick)
          .handler("btnAlertModuleClick", &T::btnAlertModuleClick)
          .handler("btnAlertNoComponentClick", &T::btnAlertNoComponentClick)
          .handler("btnToastClick", &T::btnToastClick)
          .build();
  return info;
}

void registerTestMessages() {
  ui::RegisterClass(TfrmTestMessages::staticClassInfo());
}

// Throws std::logic_error naming the edit when no component has that name or it is not an edit, so
// a renamed control fails with its name instead of a null access.
std::string TfrmTestMessages::text(const char* edit) {
  auto* found = dynamic_cast<ui::Edit*>(FindComponent(edit));
  if (!found) throw std::logic_error(std::string("no edit ") + edit);
  return found->Text;
}

std::string TfrmTestMessages::messageText() {
  // An edit holds one line: the tests type a line break as the four
  // characters \r\n.
  std::string message = text("edText");
  // Each search resumes at the spot just replaced; the two new characters hold no backslash, so
  // they cannot match again. For example, the typed text a\r\nb (8 characters) becomes a, CR, LF,
  // b (4 characters).
  for (size_t at = message.find("\\r\\n"); at != std::string::npos; at = message.find("\\r\\n", at))
    message.replace(at, 4, "\r\n");
  return message;
}

void TfrmTestMessages::FormCreate(ui::Component*) {
  // The session texts as the session message table fills them in English.
  core::Tmm& m = *core::mm();
  m.MSG_WARNING = "Warning";
  m.MSG_INFO = "Information";
  m.MSG_SUCCESS = "Success";
  m.MSG_ERROR = "Error";
  m.MSG_CONFIRM = "Confirm";
  m.MSG_OK = "OK";
  m.MSG_YES = "Yes";
  m.MSG_NO = "No";
  m.MSG_CANCEL = "Cancel";
  m.MSG_CONTINUE = "Continue";
  m.MSG_OPEN_TICKET = "Ticket";
  // Left empty here; every click sets it again from edRestart.
  m.MSG_RESTART = "";
}

void TfrmTestMessages::applySettings() {
  core::Tmm& m = *core::mm();
  // The login flag follows the cbLogged check box on every click, so one session can run the
  // routines both logged in and not logged in.
  m.varB_LoginProcessed = dynamic_cast<ui::CheckBox*>(FindComponent("cbLogged"))->Checked;
  m.MSG_RESTART = text("edRestart");
  // An empty edCancel keeps the current cancel text: "Cancel" from FormCreate, or the last
  // non-empty value typed.
  if (std::string cancel = text("edCancel"); !cancel.empty()) m.MSG_CANCEL = cancel;
}

void TfrmTestMessages::report(const std::string& what) {
  const core::Tmm& m = *core::mm();
  // The caption reads, for example, "answered yes=1 no=0". The flags are shown whatever the
  // routine was, so they can still hold values left by an earlier call.
  dynamic_cast<ui::Label*>(FindComponent("labResult"))->Caption =
      what + " yes=" + (m.varB_Yes ? "1" : "0") + " no=" + (m.varB_No ? "1" : "0");
}

void TfrmTestMessages::btnMessageClick(ui::Component*) {
  applySettings();
  core::dm_ov()->ov_ShowMessage(messageText(), text("edType"), 360, 360);
  report("message returned");
}

void TfrmTestMessages::btnYesNoClick(ui::Component*) {
  applySettings();
  core::dm_ov()->ov_ShowYesNo(messageText(), 360, 360);
  report("answered");
}

void TfrmTestMessages::btnInputClick(ui::Component*) {
  applySettings();
  core::dm_ov()->ov_ShowInputBox(text("edTitle"), "E-mail", "user@example.com", "Password",
                                 "password", true);
  const core::Tmm& m = *core::mm();
  // The brackets make an empty result visible as "r1=[]".
  report("r1=[" + m.varC_InputBox_Result1 + "] r2=[" + m.varC_InputBox_Result2 + "]");
}

void TfrmTestMessages::btnInputOneClick(ui::Component*) {
  applySettings();
  // One prompt only: the second caption and its value are empty.
  core::dm_ov()->ov_ShowInputBox("Admin Access", "Admin Password", "", "", "", true);
  const core::Tmm& m = *core::mm();
  report("r1=[" + m.varC_InputBox_Result1 + "] r2=[" + m.varC_InputBox_Result2 + "]");
}

void TfrmTestMessages::btnAlertClick(ui::Component*) {
  applySettings();
  // The target is this form, together with the names of two of its edits.
  core::dm_ov()->ov_ShowSweetAlert(text("edTitle"), text("edText"), text("edType"), this,
                                   "edConfirm", "edDismiss");
  report("alert shown");
}

void TfrmTestMessages::btnAlertModuleClick(ui::Component*) {
  applySettings();
  // No component and no names are given.
  core::dm_ov()->ov_ShowSweetAlert(text("edTitle"), text("edText"), text("edType"), nullptr, "",
                                   "");
  report("alert shown");
}

void TfrmTestMessages::btnAlertNoComponentClick(ui::Component*) {
  applySettings();
  // The label is set before the call, so that when the action stops inside the call it reads
  // "before" and not the text of an earlier click.
  report("before");
  core::dm_ov()->ov_ShowSweetAlert(text("edTitle"), text("edText"), text("edType"),
                                   FindComponent("paNoAlert__frame"), "", "");
  report("went on");  // the missing component stops the action before this
}

void TfrmTestMessages::btnToastClick(ui::Component*) {
  applySettings();
  // An empty or non-numeric edDuration gives no value, and the toast then gets 2000.
  auto duration = base::parseInt(text("edDuration"));
  core::dm_ov()->ov_ShowToaster(text("edType"), text("edText"),
                                dynamic_cast<ui::CheckBox*>(FindComponent("cbSound"))->Checked,
                                text("edTransition"),
                                duration ? static_cast<int>(*duration) : 2000);
  report("toast sent");
}

}  // namespace coreapp
