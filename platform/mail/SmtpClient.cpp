/*
 * Drives one SMTP conversation over POCO's SMTPClientSession. open() connects to the first of the
 * host's addresses that answers, wraps the socket in TLS from the start when asked, and stores the
 * server's hello answer in capabilities_; with STARTTLS it then upgrades and says hello again.
 * login() and send() require a successful open(), and login() chooses its mechanism from the
 * stored capabilities. The TLS library is set up once per process, while each TLS socket gets a
 * fresh verifying context. POCO exceptions become std::runtime_error with their display text, and
 * a failed open() drops the conversation so that connected() reads false.
 */
#include "platform/mail/SmtpClient.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/DNS.h>
#include <Poco/Net/HostEntry.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/MailMessage.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SMTPClientSession.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/base/Text.h"

namespace mail {

namespace {

// POCO time spans count microseconds, so a 15000 ms connect time-out becomes 15,000,000.
Poco::Timespan span(std::chrono::milliseconds ms) {
  return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(ms.count()) * 1000);
}

Poco::Net::Context::Ptr makeClientContext() {
  // Strict: the chain must reach a trusted authority and the certificate
  // must name the host, loopback included.
  Poco::Net::Context::Ptr context = new Poco::Net::Context(
      Poco::Net::Context::TLS_CLIENT_USE, "", Poco::Net::Context::VERIFY_STRICT, 9, true);
  // Extended verification also checks the certificate's names against the host given when a socket
  // is attached.
  context->enableExtendedCertificateVerification(true);
  // A handshake that would settle on a protocol older than TLS 1.2 fails.
  context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
  return context;
}

// OpenSSL and POCO's SSL manager are set up once and never released: other
// sessions (and the HTTPS server) may be using them at any moment.
Poco::Net::Context::Ptr clientContext() {
  // call_once makes concurrent first callers wait until initialisation has finished, so no session
  // gets a context before the SSL manager is ready; if initialisation throws, the next call tries
  // again.
  static std::once_flag once;
  std::call_once(once, [] {
    Poco::Net::initializeSSL();
    // A certificate that fails verification is refused, never asked about.
    Poco::Net::SSLManager::instance().initializeClient(
        nullptr, new Poco::Net::RejectCertificateHandler(false), makeClientContext());
  });
  // A context per conversation reads the trusted authorities as they are now.
  return makeClientContext();
}

// Tries each address of the host in turn, each within the connect time-out.
Poco::Net::StreamSocket connectTo(const std::string& host, int port,
                                  std::chrono::milliseconds timeout) {
  // A literal address is used as given, with no lookup; a name may resolve to several addresses,
  // tried in the order DNS returns them.
  std::vector<Poco::Net::IPAddress> addresses;
  Poco::Net::IPAddress literal;
  if (Poco::Net::IPAddress::tryParse(host, literal))
    addresses.push_back(literal);
  else
    addresses = Poco::Net::DNS::hostByName(host).addresses();
  if (addresses.empty()) throw std::runtime_error("Host not found: " + host);
  std::string lastError;
  for (const Poco::Net::IPAddress& address : addresses) {
    try {
      Poco::Net::StreamSocket socket;
      socket.connect(Poco::Net::SocketAddress(address, static_cast<Poco::UInt16>(port)),
                     span(timeout));
      return socket;
    } catch (const Poco::Exception& e) {
      // Each failure overwrites the one before, so a host where no address connects reports only
      // its last address's error.
      lastError = e.displayText();
    }
  }
  throw std::runtime_error(lastError);
}

// "250-AUTH PLAIN LOGIN" lines of a hello answer: whether word is offered.
bool offers(const std::string& capabilities, std::string_view line, std::string_view word) {
  // Only the capabilities are upper-cased, so callers must pass line and word in upper case.
  const std::string upper = base::asciiUpper(capabilities);
  size_t at = 0;
  while ((at = upper.find(line, at)) != std::string::npos) {
    const size_t end = upper.find('\n', at);
    // rest runs from after the prefix to the end of that line and keeps a trailing '\r': for
    // "250-AUTH PLAIN LOGIN\r\n" it is " PLAIN LOGIN\r".
    const std::string rest =
        upper.substr(at + line.size(), end == std::string::npos ? end : end - at - line.size());
    // With an empty word, finding the line prefix is enough; this is how STARTTLS is tested.
    if (word.empty()) return true;
    size_t w = 0;
    while ((w = rest.find(word, w)) != std::string::npos) {
      // A match must be a whole word, preceded by the line start, a space or '=' (as in
      // AUTH=LOGIN) and followed by the end, a space or '\r', so "PLAIN" inside "XPLAIN" is not
      // counted.
      const bool startOk = w == 0 || rest[w - 1] == ' ' || rest[w - 1] == '=';
      const size_t after = w + word.size();
      const bool endOk = after >= rest.size() || rest[after] == ' ' || rest[after] == '\r';
      if (startOk && endOk) return true;
      ++w;
    }
    // The search goes on after this occurrence, since AUTH may appear on more than one line.
    at += line.size();
  }
  return false;
}

}  // namespace

// POCO's session with the steps this client takes in its own order.
struct SmtpClient::Conversation : Poco::Net::SMTPClientSession {
  using SMTPClientSession::SMTPClientSession;

  // POCO's login with a host name reads the greeting first and then sends EHLO; answer receives
  // the server's reply, the capability lines.
  void hello(std::string& answer) { SMTPClientSession::login("localhost", answer); }
  void upgrade(const std::string& host, std::chrono::milliseconds readTimeout) {
    std::string answer;
    // Only a 2xx reply counts as success; any other reply ends open() with the server's answer.
    const int status = sendCommand("STARTTLS", answer);
    if (!isPositiveCompletion(status))
      throw std::runtime_error("The server refused STARTTLS: " + answer);
    // The secure socket is attached over the connection already open and replaces the session's
    // own socket, so every later command goes over TLS; the handshake verifies the certificate
    // against host.
    socket() = Poco::Net::SecureStreamSocket::attach(socket(), host, clientContext());
    // The session's time-out is set again for the socket now in place.
    setTimeout(span(readTimeout));
  }
  // The three log-in methods forward to POCO, so login() chooses the mechanism in one place.
  void authPlain(const std::string& user, const std::string& password) {
    loginUsingPlain(user, password);
  }
  void authLogin(const std::string& user, const std::string& password) {
    loginUsingLogin(user, password);
  }
  void authCramMd5(const std::string& user, const std::string& password) {
    loginUsingCRAMMD5(user, password);
  }
};

SmtpClient::SmtpClient(SmtpAccount account, SmtpTimeouts timeouts)
    : account_(std::move(account)), timeouts_(timeouts) {}

SmtpClient::~SmtpClient() {
  // close() swallows every error, so destroying a client never throws, and an open conversation
  // still gets its goodbye.
  close();
}

bool SmtpClient::connected() const {
  return conversation_ != nullptr;
}

void SmtpClient::open() {
  // Any earlier conversation is ended first, so the same client can reconnect by calling open()
  // again.
  close();
  // Checked before connectTo narrows the port to 16 bits, where 65536 would otherwise become 0.
  if (account_.port <= 0 || account_.port > 65535)
    throw std::runtime_error("Invalid port " + std::to_string(account_.port));
  try {
    Poco::Net::StreamSocket socket = connectTo(account_.host, account_.port, timeouts_.connect);
    // Socket-level limits bound each send and receive, including the greeting read before any TLS
    // upgrade.
    socket.setReceiveTimeout(span(timeouts_.read));
    socket.setSendTimeout(span(timeouts_.read));
    // Implicit TLS wraps the socket before any byte is read, so even the greeting arrives
    // encrypted; startTls takes precedence when both flags are set.
    if (account_.implicitTls && !account_.startTls)
      socket = Poco::Net::SecureStreamSocket::attach(socket, account_.host, clientContext());
    conversation_ = std::make_unique<Conversation>(socket);
    conversation_->setTimeout(span(timeouts_.read));
    conversation_->hello(capabilities_);
    if (account_.startTls) {
      // The offer is looked for both on a continuation line ("250-") and on the last line ("250 ")
      // of the hello answer.
      if (!offers(capabilities_, "250-STARTTLS", "") && !offers(capabilities_, "250 STARTTLS", ""))
        throw std::runtime_error("The server does not offer STARTTLS");
      conversation_->upgrade(account_.host, timeouts_.read);
      // capabilities_ is replaced by the answer given over TLS, and login() reads only that one.
      conversation_->hello(capabilities_);
    }
  } catch (const Poco::Exception& e) {
    // With no conversation left, connected() is false and login() and send() refuse to run.
    conversation_.reset();
    throw std::runtime_error(e.displayText());
  } catch (...) {
    conversation_.reset();
    // Errors that are not POCO's, such as the runtime_errors thrown above, pass on unchanged.
    throw;
  }
}

void SmtpClient::login() {
  if (!conversation_) throw std::runtime_error("Not connected");
  // Without a user name there is nothing to send, and the conversation stays unauthenticated.
  if (account_.username.empty()) return;
  auto offered = [&](std::string_view mechanism) {
    return offers(capabilities_, "250-AUTH", mechanism) ||
           offers(capabilities_, "250 AUTH", mechanism);
  };
  try {
    // The preference order is CRAM-MD5, then PLAIN, then LOGIN: "250-AUTH LOGIN PLAIN" picks
    // PLAIN.
    if (offered("CRAM-MD5"))
      conversation_->authCramMd5(account_.username, account_.password);
    else if (offered("PLAIN"))
      conversation_->authPlain(account_.username, account_.password);
    else if (offered("LOGIN"))
      conversation_->authLogin(account_.username, account_.password);
    else
      throw std::runtime_error("The server offers no log-in this client knows");
  } catch (const Poco::Exception& e) {
    // The runtime_error for an unknown mechanism is not a Poco::Exception, so it bypasses this
    // handler unchanged.
    throw std::runtime_error(e.displayText());
  }
}

void SmtpClient::send(const OutgoingMail& mail) {
  if (!conversation_) throw std::runtime_error("Not connected");
  Poco::Net::MailMessage message;
  // Composing happens outside the try, so its errors, MailError included, reach the caller as
  // thrown; only failures of the send itself are converted.
  composeMessage(mail, message);
  try {
    conversation_->sendMessage(message);
  } catch (const Poco::Exception& e) {
    throw std::runtime_error(e.displayText());
  }
}

void SmtpClient::close() noexcept {
  // Repeated calls do nothing, and the pointer is reset whether or not the goodbye succeeds.
  if (!conversation_) return;
  try {
    conversation_->close();
  } catch (...) {
    // The server may be gone already; the socket closes either way.
  }
  conversation_.reset();
}

}  // namespace mail
