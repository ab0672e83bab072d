// Exceptions the platform knows by kind.
#pragma once

#include <stdexcept>
#include <string>

namespace ui {

// Ends the current event quietly: no message, no report.
class EAbort : public std::runtime_error {
 public:
  EAbort() : std::runtime_error("Operation aborted") {}
};

// The platform's own failures and session failures; the platform reports
// them itself, so the application's exception hook leaves them alone.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SessionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The class name of an exception, as reports show it ("EConvertError",
// "runtime_error"): the dynamic type without namespaces.
std::string exceptionClassName(const std::exception& e);

}  // namespace ui
