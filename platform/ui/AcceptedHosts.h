// Which host names the server answers to: the loopback names always, and the
// names the configuration lists. A request whose Host (or, from a trusted
// proxy, X-Forwarded-Host) names another host is refused, so that a page of
// another site whose name was pointed at this server (DNS rebinding) gets no
// answer that its scripts could read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/Message.h"

namespace ui {

// The host of a Host header value, without its port or IPv6 brackets, lower
// case.
std::string hostOfHeader(std::string_view value);

// Whether the request names a host the server answers to.
bool hostAccepted(const http::Request& request, const std::vector<std::string>& acceptedHosts);

}  // namespace ui
