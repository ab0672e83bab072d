/*
 * Returns MD5 or SHA-256 digests as hexadecimal text, computed in one call through OpenSSL's EVP
 * interface. MD5 can be upper or lower case; SHA-256 is always lower case.
 */
#include "platform/base/Digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace base {
namespace {

// Throws std::runtime_error if OpenSSL reports failure. Each digest byte becomes two digits, high
// nibble first (0x3A gives "3a"), so MD5 yields 32 characters and SHA-256 yields 64.
std::string digestHex(std::string_view bytes, const EVP_MD* kind, bool upperCase) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, kind, nullptr) != 1)
    throw std::runtime_error("digest failed");
  const char* hex = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 0x0F]);
  }
  return out;
}

}  // namespace

std::string md5Hex(std::string_view bytes, bool upperCase) {
  return digestHex(bytes, EVP_md5(), upperCase);
}

std::string sha256Hex(std::string_view bytes) {
  return digestHex(bytes, EVP_sha256(), false);
}

}  // namespace base
