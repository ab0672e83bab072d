// Random bytes from the kernel's generator (getrandom), for session ids,
// tokens and salts.
#pragma once

#include <string>

namespace base {
std::string randomBytes(size_t count);
// count random bytes as 2*count lower-case hexadecimal digits.
std::string randomHex(size_t count);
// A number from 0 to bound - 1, uniform, read from the kernel's generator
// (getrandom) with no generator of our own between.
unsigned osRandomBelow(unsigned bound);
}  // namespace base
