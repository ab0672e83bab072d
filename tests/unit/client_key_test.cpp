// The key a client is counted under.
#include "platform/http/ClientKey.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// A mapped IPv4, including its hex form, becomes plain IPv4. IPv6 is lower-cased and cut to its
// /64, and the zone is dropped. ::1 stays whole. Brackets and a valid port are stripped. Leading
// zeros, integer, hex or octal IPv4, bad ports and host names all fold into "unknown".
// "2001:db8::1:443" has no brackets, so it is read as a bare IPv6 address, not as address:port.
TEST(ClientKey, AnIPv6HostCountsByItsSlash64AMappedOneAsIPv4AndOddFormsAsOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"::FFFF:c000:207", "192.0.2.7"},
      {"127.30.1.2", "127.30.1.2"},
      {"::ffff:127.0.0.1", "127.0.0.1"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:DB8:1:2:0:0:0:9", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"fe80::1%eth0", "fe80::/64"},
      {"::1", "::1"},
      // The forms proxies write: the address they carry.
      {"192.0.2.7:443", "192.0.2.7"},
      {"192.0.2.7:0", "192.0.2.7"},
      {"[2001:db8:1:2::1]", "2001:db8:1:2::/64"},
      {"[2001:db8:1:2::1]:8443", "2001:db8:1:2::/64"},
      {"[::ffff:192.0.2.7]:80", "192.0.2.7"},
      {"[::1]:80", "::1"},
      // Anything else is no address in its usual form: one key for all.
      {"", "unknown"},
      {"unknown", "unknown"},
      {"203.0.113.015", "unknown"},
      {"203.0.113.0015", "unknown"},
      {"3405803793", "unknown"},
      {"0xcb007111", "unknown"},
      {"0313.0.0161.021", "unknown"},
      {"192.0.2.7:", "unknown"},
      {"192.0.2.7:123456", "unknown"},
      {"192.0.2.7:44x", "unknown"},
      {"2001:db8::1:443", "2001:db8::/64"},
      {"[2001:db8::1", "unknown"},
      {"[2001:db8::1]x", "unknown"},
      {"[192.0.2.7]", "unknown"},
      {"host.example:80", "unknown"},
      {"_hidden", "unknown"},
  };
  for (const auto& [address, key] : cases) EXPECT_EQ(http::clientKey(address), key) << address;
}

// Covers all of 127/8, ::1 and mapped loopback. The key form "::/64" is not loopback.
TEST(ClientKey, ThisMachineIsLoopbackOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"127.0.0.1", true}, {"127.30.1.2", true},       {"::1", true},
      {"127.evil", false}, {"128.0.0.1", false},       {"::/64", false},
      {"10.0.0.1", false}, {"::ffff:127.0.0.1", true}, {"::ffff:10.0.0.1", false},
  };
  for (const auto& [address, loopback] : cases)
    EXPECT_EQ(http::isLoopback(address), loopback) << address;
}

}  // namespace
