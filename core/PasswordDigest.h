// The password digest of the users table and of the administrator password:
// MD5 over the text's characters taken as single bytes, every character above
// code 127 replaced by "?" first, written as 32 upper-case hexadecimal digits.
// Stored digests depend on exactly this form.
#pragma once

#include <string>
#include <string_view>

namespace core {
std::string passwordDigest(std::string_view text);

// The log-in trims what is typed, so a password that begins or ends with a
// blank could never be typed back: such a password is refused where one is
// chosen.
bool passwordHasBlankEdges(std::string_view password);
}  // namespace core
