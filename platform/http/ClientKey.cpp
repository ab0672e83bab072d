#include "platform/http/ClientKey.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace http {

std::string clientKey(std::string_view address) {
  // A scope ("fe80::1%eth0") names the link, not the host.
  const std::string text(address.substr(0, address.find('%')));
  char out[INET6_ADDRSTRLEN] = {};
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
    return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : text;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return std::string(address);
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    std::memcpy(&v4, v6.s6_addr + 12, sizeof v4);
    return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : text;
  }
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return "::1";
  std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
  return inet_ntop(AF_INET6, &v6, out, sizeof out) ? std::string(out) + "/64" : text;
}

bool isLoopback(std::string_view address) {
  const std::string key = clientKey(address);
  if (key == "::1") return true;
  in_addr v4{};
  return inet_pton(AF_INET, key.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace http
