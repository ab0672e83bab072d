// The mails of registration and password reset: the confirmation code, and
// the completion notice that carries a reset's provisional password. Sent
// through the program's own mail account of the configuration.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace core {
class Tmm;
}

namespace shell {

struct MailText {
  std::string subject;
  std::vector<std::string> lines;
};

// requestType is the session text of the request (a reset or a new
// registration); spacedDigits the code as the person types it.
MailText codeMail(const std::string& requestType, const std::string& spacedDigits,
                  const std::string& doNotReply);
// provisionalLine: the provisional password's line of a reset; none for a
// registration.
MailText completionMail(const std::string& requestType,
                        const std::optional<std::string>& provisionalLine,
                        const std::string& doNotReply);

// Sends a mail to one address; whether it went out (a failure has been shown).
bool sendRegistrationMail(const core::Tmm& m, const std::string& to, const MailText& mail);

}  // namespace shell
