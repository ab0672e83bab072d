/*
 * Builds the HTML report of an unhandled exception, logs it and shows it to the session's user.
 * ov_Exception gathers the context (system user, remote host, the session's current component and
 * its form) and the exception's class and message, then logs the report with the raw message. For
 * a database error it rebuilds the report with ov_DatabaseFailure's plain text before showing it.
 * ov_ExceptionReport escapes every field it writes.
 */
#include "core/ExceptionReport.h"

#include <pwd.h>
#include <unistd.h>

#include "core/DatabaseFailure.h"
#include "core/MainModule.h"
#include "core/ServerModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/Value.h"
#include "platform/ui/Component.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/Session.h"

namespace core {
namespace {

std::string systemUser() {
  // The effective user's account name; empty when the lookup finds none.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
  return {};
}

// For a control the form it stands on, for another component the form that
// owns it.
std::string ownerFormName(const ui::Component& component) {
  // A control's parent form is tried first; otherwise the owner chain is walked to the first owner
  // that is a form. Empty when neither finds one.
  if (const auto* control = dynamic_cast<const ui::Control*>(&component))
    if (const ui::Control* form = control->ParentForm()) return form->Name;
  for (const ui::Component* owner = component.Owner(); owner; owner = owner->Owner())
    if (const auto* control = dynamic_cast<const ui::Control*>(owner); control && control->isForm())
      return control->Name;
  return {};
}

}  // namespace

std::string ov_ExceptionReport(const ExceptionReportFacts* error,
                               const ExceptionReportFacts& context) {
  std::string report;
  // Without an error only the component lines are written; the system user and host appear only
  // with an error.
  if (error) {
    report += "<strong>Class:</strong> " + base::htmlEscape(error->className) + "<br>";
    report += "<strong>Msg:</strong> " + base::htmlEscape(error->message) + "<br>";
    report += "<strong>SysUser:</strong> " + base::htmlEscape(context.sysUser) + "<br>";
    report += "<strong>Ip:</strong> " + base::htmlEscape(context.remoteHost) + "<br><br>";
  }
  if (!context.componentName.empty() || !context.componentClass.empty()) {
    report += "<strong>Obj:</strong> " + base::htmlEscape(context.componentName) + " (" +
              base::htmlEscape(context.componentClass) + ")<br>";
    if (!context.ownerFormName.empty())
      report += "<strong>Form:</strong> " + base::htmlEscape(context.ownerFormName) + "<br>";
  }
  return report;
}

void ov_Exception(const std::exception* error) {
  Tsm* server = sm();
  // Nothing is reported while a server module exists but has not started. With no server module
  // the report goes ahead.
  if (server && !server->FUniGUIServerModuleStarted) return;

  ui::Session* session = ui::Session::current();
  ExceptionReportFacts context;
  context.sysUser = systemUser();
  // Without a session the host comes from the log's current origin.
  context.remoteHost = session ? session->remoteHost() : base::currentLogOrigin().remoteHost;
  if (const ui::Component* component = session ? session->currentComponent() : nullptr) {
    context.componentName = component->Name;
    context.componentClass = component->ClassName();
    context.ownerFormName = ownerFormName(*component);
  }
  ExceptionReportFacts facts;
  if (error) {
    facts.className = ui::exceptionClassName(*error);
    facts.message = error->what();
  }
  std::string report = ov_ExceptionReport(error ? &facts : nullptr, context);
  base::logLine(report);
  // A database's words and statements stay in the log: the user reads the
  // plain text and its reference.
  if (error && dynamic_cast<const data::DatabaseError*>(error)) {
    // The log already holds the raw message; the shown report swaps it for the user's text and its
    // reference.
    facts.message = ov_DatabaseFailure(*error, "unhandled " + facts.className).text;
    report = ov_ExceptionReport(&facts, context);
  }

  Tmm* m = mm();
  // Shown only when both modules exist; otherwise the log line is all that remains.
  if (tdm_ov* dm = dm_ov(); dm && m)
    dm->ov_ShowError(report + "<br><hr>" + m->MSG_CONTACT_SUPPORT, 360, 360);
}

}  // namespace core
