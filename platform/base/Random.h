// Random bytes from the operating system's generator (OpenSSL), for session
// ids, tokens and salts.
#pragma once

#include <string>

namespace base {
std::string randomBytes(size_t count);
// count random bytes as 2*count lower-case hexadecimal digits.
std::string randomHex(size_t count);
}  // namespace base
