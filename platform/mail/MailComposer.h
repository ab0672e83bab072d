// What one outgoing message holds, and the checks it must pass before any of
// it is written into a header.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// A message the caller cannot send as given (a line break in a header text,
// a recipient list without any address).
class MailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MailAddress {
  std::string name;     // display name, may be empty
  std::string address;  // local@domain
};

struct OutgoingMail {
  std::string fromName;
  std::string fromEmail;
  std::vector<MailAddress> to;
  std::vector<MailAddress> bcc;
  std::string subject;
  std::string body;        // UTF-8
  bool html = false;       // the body is HTML, else plain text
  std::string attachment;  // path of a file to attach, "" for none
};

// Recipients written "a@x.com, Name <b@y.com>": split at commas, blanks
// trimmed, empty pieces skipped. Throws MailError for a piece with a line
// break or without an address.
std::vector<MailAddress> parseAddressList(std::string_view list);

// Throws MailError when text holds a carriage return or a line feed: in a
// header it would start a header of its own.
void requireSingleLine(std::string_view text, std::string_view what);

}  // namespace mail

namespace Poco::Net {
class MailMessage;
}

namespace mail {

// Fills message from mail: sender, recipients (blind copies travel only in
// the envelope), subject, one text part declared utf-8 and, when the file
// exists, the attachment. Header texts are checked first (MailError).
void composeMessage(const OutgoingMail& mail, Poco::Net::MailMessage& message);

}  // namespace mail
