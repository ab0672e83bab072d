// Sending the program's e-mail (confirmation codes, provisional passwords,
// registration notices, the settings screen's test message) through the
// SMTP account the caller names.
#pragma once

#include <string>
#include <vector>

namespace toolkit {

// Sends one message: sender FromName <FromEmail>, recipients ToEmail and
// blind copies BCCEmail (addresses separated by commas), Subject, the lines
// of MessageBody as one UTF-8 text part (HTML with pHtml) and the file
// pAttach when it exists. pTLS upgrades the connection with STARTTLS and
// refuses to go on without it; pSSL alone means TLS from the first byte, so
// credentials never travel in clear. Connection and log-in failures show the
// alert "Email Send" with "Failed to connect: " and the reason, a refused
// send "Failed to send email: "; a port that is no number, or a line break in
// a recipient, the subject or the sender, gives false without a message.
// Blocks the calling session for the conversation, within its time-outs.
bool ov_MailSend(const std::string& Username, const std::string& Password, const std::string& Host,
                 const std::string& Port, const std::string& FromName, const std::string& FromEmail,
                 const std::string& ToEmail, const std::string& BCCEmail,
                 const std::string& Subject, const std::vector<std::string>& MessageBody, bool pTLS,
                 bool pSSL, bool pHtml, const std::string& pAttach);

}  // namespace toolkit
