/*
 * Fills a Poco MailMessage from an OutgoingMail and parses comma-separated recipient lists. Every
 * text bound for a header is first checked for CR and LF, so a caller's value cannot start a
 * header line of its own. Display names become quoted strings, or RFC 2047 words when they are not
 * ASCII, and the subject is always encoded. Without an attachment, the body is the message's only
 * quoted-printable part; with one, the body becomes the first part and the file follows as
 * application/octet-stream.
 */
#include "platform/mail/MailComposer.h"

#include <Poco/Net/FilePartSource.h>
#include <Poco/Net/MailMessage.h>
#include <Poco/Net/MailRecipient.h>
#include <Poco/Net/StringPartSource.h>

#include <filesystem>

#include "platform/base/Text.h"

namespace mail {

void requireSingleLine(std::string_view text, std::string_view what) {
  // Either character alone is refused: a bare "\n" throws just as "\r\n" does.
  if (text.find_first_of("\r\n") != std::string_view::npos)
    throw MailError(std::string(what) + " holds a line break");
}

namespace {

// Any byte with the high bit set counts, so any UTF-8 beyond ASCII leads to encoded words.
bool isAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// A display name as a header writes it: RFC 2047 words when it is not
// ASCII, else a quoted string.
std::string displayName(std::string_view name) {
  if (!isAscii(name)) return Poco::Net::MailMessage::encodeWord(std::string(name), "UTF-8");
  std::string quoted = "\"";
  for (char c : name) {
    // Quotes and backslashes are escaped: Ann "A" becomes "Ann \"A\"".
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

MailAddress parseAddress(std::string_view piece) {
  MailAddress result;
  const size_t open = piece.rfind('<');
  if (open != std::string_view::npos && piece.back() == '>') {
    result.address = base::trim(piece.substr(open + 1, piece.size() - open - 2));
    std::string name = base::trim(piece.substr(0, open));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
      name = name.substr(1, name.size() - 2);
    result.name = std::move(name);
  } else {
    result.address = std::string(piece);
  }
  // An address needs an '@' and none of blank, angle bracket, quote, comma or semicolon; the
  // message quotes the whole piece.
  if (result.address.find('@') == std::string::npos ||
      result.address.find_first_of(" <>\",;") != std::string::npos)
    throw MailError("\"" + std::string(piece) + "\" is no e-mail address");
  return result;
}

}  // namespace

std::vector<MailAddress> parseAddressList(std::string_view list) {
  requireSingleLine(list, "a recipient list");
  std::vector<MailAddress> addresses;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    std::string piece = base::trim(list.substr(start, comma - start));
    if (!piece.empty()) addresses.push_back(parseAddress(piece));
    start = comma + 1;
  }
  return addresses;
}

void composeMessage(const OutgoingMail& mail, Poco::Net::MailMessage& message) {
  using Poco::Net::MailMessage;
  using Poco::Net::MailRecipient;
  requireSingleLine(mail.fromName, "the sender's name");
  requireSingleLine(mail.fromEmail, "the sender's address");
  requireSingleLine(mail.subject, "the subject");
  // Refused only when both lists are empty, so a message with blind copies only is allowed.
  if (mail.to.empty() && mail.bcc.empty()) throw MailError("the message has no recipient");

  message.setSender(mail.fromName.empty()
                        ? mail.fromEmail
                        : displayName(mail.fromName) + " <" + mail.fromEmail + ">");
  for (const MailAddress& a : mail.to) {
    // Name and address are checked together, so a break in either one throws.
    requireSingleLine(a.name + a.address, "a recipient");
    message.addRecipient(MailRecipient(MailRecipient::PRIMARY_RECIPIENT, a.address,
                                       a.name.empty() ? std::string() : displayName(a.name)));
  }
  for (const MailAddress& a : mail.bcc) {
    requireSingleLine(a.name + a.address, "a recipient");
    // Blind copies are added without a display name.
    message.addRecipient(MailRecipient(MailRecipient::BCC_RECIPIENT, a.address));
  }
  message.setSubject(MailMessage::encodeWord(mail.subject, "UTF-8"));

  const std::string contentType =
      mail.html ? "text/html; charset=utf-8" : "text/plain; charset=utf-8";
  std::error_code ignored;
  // A missing or non-regular attachment path is dropped without an error, and the message goes out
  // without it.
  const bool attach =
      !mail.attachment.empty() && std::filesystem::is_regular_file(mail.attachment, ignored);
  if (!attach) {
    message.setContentType(contentType);
    message.setContent(mail.body, MailMessage::ENCODING_QUOTED_PRINTABLE);
    return;
  }
  const std::string fileName = std::filesystem::path(mail.attachment).filename().string();
  // The file name goes into the part's headers, so it must hold no line break either.
  requireSingleLine(fileName, "the attachment's name");
  // The body becomes a part of its own ahead of the file, keeping its html or plain-text type.
  message.addContent(new Poco::Net::StringPartSource(mail.body, contentType),
                     MailMessage::ENCODING_QUOTED_PRINTABLE);
  // Header parameters are ASCII: a name that is not gets RFC 2047 words,
  // which mail readers decode in file names too.
  const std::string headerName =
      isAscii(fileName) ? fileName : MailMessage::encodeWord(fileName, "UTF-8");
  message.addAttachment(headerName, new Poco::Net::FilePartSource(mail.attachment, headerName,
                                                                  "application/octet-stream"));
}

}  // namespace mail
