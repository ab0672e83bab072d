// An SMTP client for one conversation: open (with TLS as the account asks),
// log in, send, close, as separate steps so that the caller can tell a
// failed log-in from a failed send.
//
// Every step is bounded in time (connect and read time-outs): a send blocks
// the session that makes it. TLS peers are verified against the system's
// certificate authorities (OpenSSL's defaults, so SSL_CERT_FILE and
// SSL_CERT_DIR apply) and the host name. The TLS library is initialised once
// for the process and stays loaded.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/mail/MailComposer.h"

namespace mail {

struct SmtpAccount {
  std::string host;
  int port = 587;
  std::string username;  // "" logs in as nobody
  std::string password;
  bool startTls = false;     // upgrade with STARTTLS, refusing to go on without it
  bool implicitTls = false;  // TLS from the first byte (port 465); ignored with startTls
};

struct SmtpTimeouts {
  std::chrono::milliseconds connect{15000};
  std::chrono::milliseconds read{30000};
};

class SmtpClient {
 public:
  explicit SmtpClient(SmtpAccount account, SmtpTimeouts timeouts = {});
  ~SmtpClient();
  SmtpClient(const SmtpClient&) = delete;
  SmtpClient& operator=(const SmtpClient&) = delete;

  // Connects, reads the greeting, says hello and sets up TLS. Throws
  // std::exception with the reason (the server's answer where there is one).
  void open();
  // Authenticates with a mechanism the server offers (CRAM-MD5, PLAIN or
  // LOGIN); nothing without a user name. Throws with the reason.
  void login();
  // Sends one message. Throws MailError for a message that cannot be sent
  // as given, std::exception with the reason for a refusal.
  void send(const OutgoingMail& mail);
  // Says goodbye and closes; never throws.
  void close() noexcept;

  bool connected() const;

 private:
  struct Conversation;
  SmtpAccount account_;
  SmtpTimeouts timeouts_;
  std::unique_ptr<Conversation> conversation_;
  std::string capabilities_;  // the server's answer to the last hello
};

}  // namespace mail
