/*
 * Builds the plain-text mails for registration and password reset, then sends them. codeMail and
 * completionMail each return a subject and a list of body lines. sendRegistrationMail passes those
 * lines, together with the sender account settings held by the main module, to ov_MailSend. TLS
 * and SSL count as on only when their setting is exactly "1".
 */
#include "shell/RegistrationMail.h"

#include "core/Constants.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "toolkit/MailSend.h"

namespace shell {
namespace {

constexpr const char* kPhone = "21900000000";

std::string rule(size_t width) {
  return std::string(width, '-');
}

std::string product() {
  return std::string(core::kProductWord);
}

std::string sender() {
  return std::string(core::kDefaultCompanyName);
}

}  // namespace

MailText codeMail(const std::string& requestType, const std::string& spacedDigits,
                  const std::string& doNotReply) {
  // The code mail's subject puts the request type first, in the form "[type] product". Its body is
  // framed by 26-dash rules.
  return {"[" + requestType + "] " + product(),
          {" ", requestType + ": " + product(), rule(26), "Code: " + spacedDigits, rule(26), " ",
           " ", " ", sender(), " ", kPhone, rule(26), doNotReply, rule(26)}};
}

MailText completionMail(const std::string& requestType,
                        const std::optional<std::string>& provisionalLine,
                        const std::string& doNotReply) {
  // The completion subject is the other way round, "[product] type", and its rules are 45 dashes
  // wide.
  MailText mail{"[" + product() + "] " + requestType, {" ", requestType + " : " + product()}};
  // The framed block with the provisional password is added only when a line is given, which is
  // the reset case.
  if (provisionalLine)
    mail.lines.insert(mail.lines.end(), {rule(45), *provisionalLine, rule(45), " "});
  mail.lines.insert(mail.lines.end(), {" ", sender(), " ", kPhone, rule(45), doNotReply, rule(45)});
  return mail;
}

bool sendRegistrationMail(const core::Tmm& m, const std::string& to, const MailText& mail) {
  return toolkit::ov_MailSend(
      m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_USER, m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_PASS,
      m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_HOST, m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SMTP_PORT,
      sender(), m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER, to, "", mail.subject, mail.lines,
      m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_TLS == "1",
      m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SSL == "1", false, "");
}

}  // namespace shell
