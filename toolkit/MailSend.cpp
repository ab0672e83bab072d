/*
 * Builds one outgoing message from the caller's fields, then runs an SMTP conversation with the
 * given account. It reports success only when both the log-in and the send went through. The port
 * and message checks run before any connection is made, so a bad port or a refused field returns
 * false with at most a log line. Connection and send failures are logged and also shown to the
 * user as an error alert through the service data module, when there is one.
 */
#include "toolkit/MailSend.h"

#include <exception>

#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/mail/SmtpClient.h"

namespace toolkit {

namespace {

void alert(const std::string& text) {
  // With no service data module, the failure is only logged.
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ShowSweetAlert("Email Send", text, "error", nullptr, "", "");
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // CRLF goes between lines only, so a single line gets no trailing break and an empty vector
    // gives an empty body.
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace

bool ov_MailSend(const std::string& Username, const std::string& Password, const std::string& Host,
                 const std::string& Port, const std::string& FromName, const std::string& FromEmail,
                 const std::string& ToEmail, const std::string& BCCEmail,
                 const std::string& Subject, const std::vector<std::string>& MessageBody, bool pTLS,
                 bool pSSL, bool pHtml, const std::string& pAttach) {
  const auto port = base::parseInt(Port);
  // A port text that parses to no number stops here, before any message is built or any connection
  // is opened.
  if (!port) return false;

  mail::OutgoingMail message;
  try {
    mail::requireSingleLine(FromName, "the sender's name");
    mail::requireSingleLine(FromEmail, "the sender's address");
    mail::requireSingleLine(Subject, "the subject");
    message.fromName = FromName;
    message.fromEmail = FromEmail;
    message.to = mail::parseAddressList(ToEmail);
    message.bcc = mail::parseAddressList(BCCEmail);
    message.subject = Subject;
    message.body = joinLines(MessageBody);
    message.html = pHtml;
    message.attachment = pAttach;
  } catch (const std::exception& e) {
    base::logLine(std::string(">>> ov_MailSend: message refused: ") + e.what());
    return false;
  }

  mail::SmtpClient client({.host = Host,
                           .port = static_cast<int>(*port),
                           .username = Username,
                           .password = Password,
                           .startTls = pTLS,
                           .implicitTls = pSSL});
  bool connected = false;
  try {
    client.open();
    client.login();
    connected = true;
  } catch (const std::exception& e) {
    base::logLine(">>> ov_MailSend: " + Host + ":" + Port + ": " + e.what());
    alert("Failed to connect: " + base::htmlEscape(e.what()));
  }

  bool sent = false;
  // A refused log-in may leave the connection open: the send is still tried,
  // and the server's refusal follows the first alert.
  if (client.connected()) {
    try {
      client.send(message);
      sent = true;
    } catch (const std::exception& e) {
      base::logLine(">>> ov_MailSend: " + Host + ":" + Port + ": send failed: " + e.what());
      alert("Failed to send email: " + base::htmlEscape(e.what()));
    }
  }
  // Closed whether or not the open, the log-in or the send succeeded.
  client.close();
  // A send that went through after a refused log-in still returns false.
  return connected && sent;
}

}  // namespace toolkit
