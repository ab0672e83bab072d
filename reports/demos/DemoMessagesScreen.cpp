/*
 * Wires each button of the messages demonstration to one call of the service module. Each call
 * shows a message form, an alert, a toast, a yes/no question or the input box. Two local helpers
 * do nothing when the module is missing. Two switches are read through their Tag: chkSound for
 * toasts and chkPassword for the input box. The question and input handlers read their answers
 * from the main module right after the call returns. They therefore rely on those dialogs having
 * finished by then.
 */
#include "reports/demos/DemoMessagesScreen.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"

namespace reports {

namespace {

void alert(const char* title, const std::string& text, const char* type) {
  // Every alert passes no callback and two empty strings; only title, text and type vary.
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowSweetAlert(title, text, type, nullptr, "", "");
}

void message(const char* text, const char* type) {
  // The same two 360s are passed to every message form on this screen.
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowMessage(text, type, 360, 360);
}

}  // namespace

const ui::ClassInfo& TfrmDEMO_MESSAGES::staticClassInfo() {
  using T = TfrmDEMO_MESSAGES;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDEMO_MESSAGES", &TfrmDemoFrame::staticClassInfo())
          .definition("reports/demos/DemoMessagesScreen.form")
          .handler("btnQuestionClick", &T::btnQuestionClick)
          .handler("btnInputClick", &T::btnInputClick)
          .handler("btnToastSuccessClick", &T::btnToastSuccessClick)
          .handler("btnToastWarningClick", &T::btnToastWarningClick)
          .handler("btnToastErrorClick", &T::btnToastErrorClick)
          .handler("btnToastInfoClick", &T::btnToastInfoClick)
          .handler("btnAlertSuccessClick", &T::btnAlertSuccessClick)
          .handler("btnAlertWarningClick", &T::btnAlertWarningClick)
          .handler("btnAlertErrorClick", &T::btnAlertErrorClick)
          .handler("btnAlertInfoClick", &T::btnAlertInfoClick)
          .handler("btnMessageSuccessClick", &T::btnMessageSuccessClick)
          .handler("btnMessageWarningClick", &T::btnMessageWarningClick)
          .handler("btnMessageInfoClick", &T::btnMessageInfoClick)
          .handler("btnMessageErrorClick", &T::btnMessageErrorClick)
          .build();
  return info;
}

// A switch counts as on only when its Tag is exactly 1; any other value reads as off, and an
// unknown name throws.
bool TfrmDEMO_MESSAGES::checked(const char* switchLabel) const {
  return part<ui::Control>(switchLabel).Tag == 1;
}

void TfrmDEMO_MESSAGES::btnQuestionClick(ui::Component*) {
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  if (!dm || !m) return;
  // The answer is read from varB_Yes once this returns. The follow-up question is shown, but its
  // answer is not read, so the alert follows the first answer alone.
  dm->ov_ShowYesNo("Confirm ?", 360, 360);
  if (m->varB_Yes) {
    dm->ov_ShowYesNo("Really yes ?", 360, 360);
    alert("Sucess!", "Clicked YES", "success");
  } else {
    dm->ov_ShowYesNo("Really No ?", 360, 360);
    alert("Warning!", "Clicked NO", "warning");
  }
}

void TfrmDEMO_MESSAGES::btnInputClick(ui::Component*) {
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  if (!dm || !m) return;
  // The chkPassword switch is passed as the last flag; both fields start empty, and the results
  // are read from the main module afterwards.
  dm->ov_ShowInputBox("Admin required", "Enter info1", "", "Enter info2", "",
                      checked("chkPassword"));
  // The typed texts are shown as text.
  alert("Sucess!",
        "Field 1:" + base::htmlEscape(m->varC_InputBox_Result1) +
            "<br>Field 2:" + base::htmlEscape(m->varC_InputBox_Result2),
        "success");
}

void TfrmDEMO_MESSAGES::toast(const std::string& type, const std::string& text,
                              const std::string& transition) {
  // The sound switch is read on every call, so changing it affects the next toast; 2000 is passed
  // unchanged to every toast.
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ShowToaster(type, text, checked("chkSound"), transition, 2000);
}

void TfrmDEMO_MESSAGES::btnToastSuccessClick(ui::Component*) {
  // The toast buttons differ only in type, text and transition name.
  toast("success", "Orventa helps you !", "pinItUp");
}
void TfrmDEMO_MESSAGES::btnToastWarningClick(ui::Component*) {
  toast("warning", "Do not choose another. Choose Orventa !", "slideLeftRightFade");
}
void TfrmDEMO_MESSAGES::btnToastErrorClick(ui::Component*) {
  toast("error", "Orventa helps you !", "pinItUp");
}
void TfrmDEMO_MESSAGES::btnToastInfoClick(ui::Component*) {
  toast("info", "Orventa it\u00b4s nice !", "pinItUp");
}

// The alert buttons differ only in title, text and type.
void TfrmDEMO_MESSAGES::btnAlertSuccessClick(ui::Component*) {
  alert("Sucess!", "Use Masks.", "success");
}
void TfrmDEMO_MESSAGES::btnAlertWarningClick(ui::Component*) {
  alert("Alert!", "Use Masks.", "warning");
}
void TfrmDEMO_MESSAGES::btnAlertErrorClick(ui::Component*) {
  alert("Error!", "Sorry...", "error");
}
void TfrmDEMO_MESSAGES::btnAlertInfoClick(ui::Component*) {
  alert("Info!", "Use Masks.", "info");
}

// The message buttons differ only in text and type, except error below.
void TfrmDEMO_MESSAGES::btnMessageSuccessClick(ui::Component*) {
  message("Processed!!!", "success");
}
void TfrmDEMO_MESSAGES::btnMessageWarningClick(ui::Component*) {
  message("Invalid Input", "warning");
}
void TfrmDEMO_MESSAGES::btnMessageInfoClick(ui::Component*) {
  message("You Win!!!", "info");
}
void TfrmDEMO_MESSAGES::btnMessageErrorClick(ui::Component*) {
  // The error button calls the separate error form directly rather than going through the message
  // helper.
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowError("Oh no !!!", 360, 360);
}

}  // namespace reports
