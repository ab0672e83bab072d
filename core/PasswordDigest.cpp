/*
 * Digests a password after narrowing each decoded character to one byte, and tells whether
 * trimming would change a password.
 */
#include "core/PasswordDigest.h"

#include "platform/base/Digest.h"
#include "platform/base/Text.h"
#include "platform/base/Utf8.h"

namespace core {

std::string passwordDigest(std::string_view text) {
  std::string bytes;
  // A two-byte UTF-8 letter becomes a single "?".
  for (char32_t ch : base::toU32(text)) bytes.push_back(ch > 127 ? '?' : static_cast<char>(ch));
  return base::md5Hex(bytes, true);
}

bool passwordHasBlankEdges(std::string_view password) {
  return base::trimView(password).size() != password.size();
}

}  // namespace core
