// The exception report: what a session's unhandled exception shows the user
// and writes to the log.
#pragma once

#include <exception>
#include <string>

namespace core {

struct ExceptionReportFacts {
  std::string className;
  std::string message;
  std::string sysUser;
  std::string remoteHost;
  std::string componentName;  // the component whose event was running, if any
  std::string componentClass;
  std::string ownerFormName;  // the form that component stands on, if any
};

// The report's HTML text. Every fact is escaped: an exception's message can
// quote what a user typed.
std::string ov_ExceptionReport(const ExceptionReportFacts* error,
                               const ExceptionReportFacts& context);

// Builds the report for an exception of the current session (or none), writes
// it to the log and shows it to the session's user when it can.
void ov_Exception(const std::exception* error);

}  // namespace core
