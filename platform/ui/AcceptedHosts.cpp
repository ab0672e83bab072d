#include "platform/ui/AcceptedHosts.h"

#include <algorithm>

#include "platform/base/Text.h"

namespace ui {

namespace {

// "localhost", "::1" or an IPv4 address 127.x.x.x written as one (a DNS name
// may start with "127." too).
bool isLoopbackName(std::string_view host) {
  if (host == "localhost" || host == "::1") return true;
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.')
      ++dots;
    else if (c < '0' || c > '9')
      return false;
  }
  return dots == 3 && !host.ends_with('.') && host.find("..") == std::string_view::npos;
}

}  // namespace

std::string hostOfHeader(std::string_view value) {
  value = base::trimView(value);
  if (value.starts_with('[')) {
    const size_t close = value.find(']');
    return close == std::string_view::npos ? std::string()
                                           : base::asciiLower(value.substr(1, close - 1));
  }
  std::string host = base::asciiLower(value.substr(0, value.find(':')));
  // A name may end with the root's dot.
  if (host.ends_with('.')) host.pop_back();
  return host;
}

bool hostAccepted(const http::Request& request, const std::vector<std::string>& acceptedHosts) {
  std::string_view named = request.header("Host");
  // A trusted proxy passes the browser's host on in its own header.
  if (!request.forwardedFor.empty() && !request.header("X-Forwarded-Host").empty())
    named = request.header("X-Forwarded-Host");
  named = named.substr(0, named.find(','));
  const std::string host = hostOfHeader(named);
  if (host.empty()) return false;
  if (isLoopbackName(host)) return true;
  return std::any_of(acceptedHosts.begin(), acceptedHosts.end(),
                     [&](const std::string& name) { return hostOfHeader(name) == host; });
}

}  // namespace ui
