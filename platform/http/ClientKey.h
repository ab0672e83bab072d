// The key under which the server counts a client: its sessions, its log-in
// and registration tries, its connections, its bodies in memory. One host
// may hold a whole IPv6 /64, so an IPv6 client counts by its /64; an
// IPv4-mapped IPv6 address is the IPv4 client it maps.
//
// Addresses come from the socket or from a trusted proxy's X-Forwarded-For,
// and proxies write them in more than one form: with a port ("192.0.2.7:443",
// "[2001:db8::1]:443") or in brackets ("[2001:db8::1]"). Those are read as the
// address they carry. Any other text is no address in its usual form (leading
// zeros, a number, a name, garbage): all such texts count under one key, so
// that writing an address oddly never makes a client new.
#pragma once

#include <string>
#include <string_view>

namespace http {

// The key every text that is no address counts under.
inline constexpr std::string_view kUnreadableClient = "unknown";

// The address a text carries, as written without port or brackets
// ("192.0.2.7" for "192.0.2.7:443", "2001:db8::1" for "[2001:db8::1]:80"),
// or "" when the text is no address in its usual form.
std::string plainAddress(std::string_view text);

// "192.0.2.7" for 192.0.2.7, 192.0.2.7:443 and ::ffff:192.0.2.7,
// "2001:db8:1:2::/64" for any address of that /64, "::1" for IPv6 loopback
// (one host); kUnreadableClient for text that is no address.
std::string clientKey(std::string_view address);

// Whether an address (or its key) is this machine's own: 127.0.0.0/8, ::1,
// or IPv4-mapped loopback.
bool isLoopback(std::string_view address);

}  // namespace http
