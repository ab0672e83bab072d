// Message digests (OpenSSL): MD5 for password digests and cache validators,
// SHA-256 where a secret must be recognised without being kept.
#pragma once

#include <string>
#include <string_view>

namespace base {

// The digest of the bytes as 32 hexadecimal digits.
std::string md5Hex(std::string_view bytes, bool upperCase);
// The digest of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace base
