// MD5 digests (OpenSSL). Used for password digests and cache validators.
#pragma once

#include <string>
#include <string_view>

namespace base {

// The digest of the bytes as 32 hexadecimal digits.
std::string md5Hex(std::string_view bytes, bool upperCase);

}  // namespace base
