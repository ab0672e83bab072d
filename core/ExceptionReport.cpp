#include "core/ExceptionReport.h"

#include <pwd.h>
#include <unistd.h>

#include "core/ServerModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Exceptions.h"

namespace core {
namespace {

std::string systemUser() {
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
  return {};
}

}  // namespace

std::string ov_ExceptionReport(const ExceptionReportFacts* error,
                               const ExceptionReportFacts& context) {
  std::string report;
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
  if (server && !server->FUniGUIServerModuleStarted) return;

  ExceptionReportFacts context;
  context.sysUser = systemUser();
  context.remoteHost = base::currentLogOrigin().remoteHost;
  ExceptionReportFacts facts;
  if (error) {
    facts.className = ui::exceptionClassName(*error);
    facts.message = error->what();
  }
  std::string report = ov_ExceptionReport(error ? &facts : nullptr, context);
  base::logLine(report);
}

}  // namespace core
