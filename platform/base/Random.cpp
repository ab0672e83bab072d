#include "platform/base/Random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace base {

std::string randomBytes(size_t count) {
  std::string out(count, '\0');
  if (count && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("the random generator failed");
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

}  // namespace base
