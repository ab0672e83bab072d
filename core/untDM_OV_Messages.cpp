// Messages, alerts and toasts of the service data module.
//
// Until the message forms and the alert and toast scripts are built, every
// routine shows its text in a plain browser alert and logs it, so callers
// already report to the user.
#include "core/untDM_OV.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/ui/Session.h"

namespace core {
namespace {
// Logs the text, then queues a browser alert only when a session is current on this thread, with
// the text passed through base::jsonString as the script's argument. With no session, only the log
// line remains.
void plainAlert(const std::string& text) {
  base::logLine(">>> message: " + text);
  if (ui::Session* s = ui::Session::current())
    s->addScript("alert(" + base::jsonString(text) + ");");
}
}  // namespace

// The type, width and height are ignored, so the five wrappers below differ only in the type they
// pass, and that type changes nothing shown.
void tdm_ov::ov_ShowMessage(const std::string& pMessage, const std::string&, int, int) {
  plainAlert(pMessage);
}
void tdm_ov::ov_ShowYesNo(const std::string& pMessage, int w, int h) {
  ov_ShowMessage(pMessage, "question", w, h);
}
void tdm_ov::ov_ShowSuccess(const std::string& pMessage, int w, int h) {
  ov_ShowMessage(pMessage, "success", w, h);
}
void tdm_ov::ov_ShowInfo(const std::string& pMessage, int w, int h) {
  ov_ShowMessage(pMessage, "info", w, h);
}
void tdm_ov::ov_ShowWarning(const std::string& pMessage, int w, int h) {
  ov_ShowMessage(pMessage, "warning", w, h);
}
void tdm_ov::ov_ShowError(const std::string& pMessage, int w, int h) {
  ov_ShowMessage(pMessage, "error", w, h);
}
// Only the title is shown. The labels, default values and password flag are dropped, so no entered
// values come back.
void tdm_ov::ov_ShowInputBox(const std::string& pTitle, const std::string&, const std::string&,
                             const std::string&, const std::string&, bool) {
  plainAlert(pTitle);
}
// Shows the title and text joined by ": " and returns true at once. The type, sender form and
// focus control names are not used.
bool tdm_ov::ov_ShowSweetAlert(const std::string& pTitle, const std::string& pText,
                               const std::string&, ui::Component*, const std::string&,
                               const std::string&) {
  plainAlert(pTitle + ": " + pText);
  return true;
}
// These five variants all show the bare message, with nothing marking success, warning, error or
// info.
void tdm_ov::ov_ShowSweetAlertSuccess(const std::string& pMessage) {
  plainAlert(pMessage);
}
void tdm_ov::ov_ShowSweetAlertWarning(const std::string& pMessage) {
  plainAlert(pMessage);
}
void tdm_ov::ov_ShowSweetAlertError(const std::string& pMessage) {
  plainAlert(pMessage);
}
void tdm_ov::ov_ShowSweetAlertInfo(const std::string& pMessage) {
  plainAlert(pMessage);
}
void tdm_ov::ov_ShowSweetAlertSimple(const std::string& pMessage) {
  plainAlert(pMessage);
}
// Shows nothing and returns true, so every caller goes on as if the user had confirmed.
bool tdm_ov::ov_ShowSweetAlertQuestion(const std::string&, const std::string&, const std::string&) {
  return true;
}
// Only the message is shown; type, sound, transition and duration are ignored.
void tdm_ov::ov_ShowToaster(const std::string&, const std::string& pMessage, bool,
                            const std::string&, int) {
  plainAlert(pMessage);
}

}  // namespace core
