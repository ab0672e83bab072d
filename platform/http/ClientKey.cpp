/*
 * Turns address texts into counting keys: plainAddress strips brackets and port and keeps only
 * what inet_pton parses, clientKey renders it back in canonical form or as its /64, and isLoopback
 * judges that key.
 */
#include "platform/http/ClientKey.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace http {

namespace {

bool isPort(std::string_view text) {
  return !text.empty() && text.size() <= 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIPv4(const std::string& text) {
  in_addr v4{};
  return inet_pton(AF_INET, text.c_str(), &v4) == 1;
}

bool isIPv6(const std::string& text) {
  in6_addr v6{};
  // A scope ("fe80::1%eth0") names the link, not the host.
  return inet_pton(AF_INET6, text.substr(0, text.find('%')).c_str(), &v6) == 1;
}

}  // namespace

std::string plainAddress(std::string_view text) {
  if (text.empty()) return {};
  if (text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return {};
    const std::string_view after = text.substr(close + 1);
    // After the bracket only nothing or a colon with a port may follow, so "[::1]x" gives "".
    if (!after.empty() && !(after.front() == ':' && isPort(after.substr(1)))) return {};
    std::string inside(text.substr(1, close - 1));
    return isIPv6(inside) ? inside : std::string();
  }
  std::string whole(text);
  if (isIPv4(whole) || isIPv6(whole)) return whole;
  // An IPv4 address with a port; an IPv6 one with a port must be bracketed.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || !isPort(text.substr(colon + 1))) return {};
  std::string host(text.substr(0, colon));
  return isIPv4(host) ? host : std::string();
}

std::string clientKey(std::string_view address) {
  const std::string plain = plainAddress(address);
  // The scope is dropped, so fe80::1%eth0 and fe80::1%eth1 share one key.
  const std::string text = plain.substr(0, plain.find('%'));
  char out[INET6_ADDRSTRLEN] = {};
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
    return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : text;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return std::string(kUnreadableClient);
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    std::memcpy(&v4, v6.s6_addr + 12, sizeof v4);
    return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : text;
  }
  // Checked before the /64 cut, which would turn ::1 into "::/64" and merge it with that whole
  // prefix.
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return "::1";
  // Zeroing the low eight bytes turns 2001:db8:1:2:aa::5 into "2001:db8:1:2::" plus "/64".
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
