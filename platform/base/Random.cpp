#include "platform/base/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include <stdexcept>

namespace base {

std::string randomBytes(size_t count) {
  // The kernel's generator: linking OpenSSL's only for this cost every start
  // its twenty thousand relocations.
  std::string out(count, '\0');
  for (size_t filled = 0; filled < count;) {
    const ssize_t got = getrandom(out.data() + filled, count - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("the kernel's random generator failed");
    filled += static_cast<size_t>(got);
  }
  return out;
}

std::string randomHex(size_t count) {
  static const char* hex = "0123456789abcdef";
  std::string bytes = randomBytes(count), out;
  out.reserve(count * 2);
  for (unsigned char b : bytes) {
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

unsigned osRandomBelow(unsigned bound) {
  if (bound == 0) throw std::invalid_argument("osRandomBelow: bound 0");
  // Values at or above the last whole multiple of bound are drawn again, so
  // no remainder is favoured.
  const std::uint32_t limit =
      std::numeric_limits<std::uint32_t>::max() - std::numeric_limits<std::uint32_t>::max() % bound;
  for (;;) {
    std::uint32_t value = 0;
    const ssize_t got = getrandom(&value, sizeof value, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof value))
      throw std::runtime_error("the kernel's random generator failed");
    if (value < limit) return value % bound;
  }
}

}  // namespace base
