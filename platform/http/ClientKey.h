// The key under which the server counts a client: its sessions, its log-in
// and registration tries, its connections. One host may hold a whole IPv6
// /64, so an IPv6 client counts by its /64; an IPv4-mapped IPv6 address is
// the IPv4 client it maps.
#pragma once

#include <string>
#include <string_view>

namespace http {

// "192.0.2.7" for 192.0.2.7 and ::ffff:192.0.2.7, "2001:db8:1:2::/64" for
// any address of that /64, "::1" for IPv6 loopback (one host); text that is
// no address is its own key.
std::string clientKey(std::string_view address);

// Whether an address (or its key) is this machine's own: 127.0.0.0/8, ::1,
// or IPv4-mapped loopback.
bool isLoopback(std::string_view address);

}  // namespace http
