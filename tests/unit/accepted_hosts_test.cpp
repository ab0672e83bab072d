// The host names the server answers to: loopback always, the configured
// names besides, and from a trusted proxy the host it passes on.
#include <gtest/gtest.h>

#include "platform/ui/AcceptedHosts.h"

namespace {

// Builds a GET for "/" from a loopback peer. The Host header is left out entirely when `host` is
// empty, which is how the "" case below tests a request with no Host at all. The same holds for
// X-Forwarded-Host.
http::Request naming(std::string host, std::string forwardedHost = "", bool viaProxy = false) {
  http::Request r;
  r.method = "GET";
  r.path = "/";
  r.remoteHost = "127.0.0.1";
  if (!host.empty()) r.headers.emplace_back("Host", std::move(host));
  if (!forwardedHost.empty()) r.headers.emplace_back("X-Forwarded-Host", std::move(forwardedHost));
  // Setting forwardedFor is what marks the request as having come through a trusted proxy, so only
  // then is X-Forwarded-Host consulted.
  if (viaProxy) r.forwardedFor = "203.0.113.9";
  return r;
}

// Matching ignores case, a port and a trailing dot, and accepts any 127.x address and [::1]. A
// known name used as a prefix or suffix of a longer name is refused.
TEST(AcceptedHosts, LoopbackAndTheConfiguredNamesOnly) {
  const std::vector<std::string> configured{"erp.example.com", "192.0.2.10"};
  struct Case {
    const char* host;
    bool accepted;
  } cases[] = {
      {"localhost:8077", true},
      {"LOCALHOST", true},
      {"127.0.0.1:8077", true},
      {"127.1.2.3", true},
      {"[::1]:8077", true},
      {"erp.example.com", true},
      {"ERP.Example.com.:443", true},
      {"192.0.2.10:8077", true},
      {"attacker.example", false},
      {"127.0.0.1.attacker.example", false},
      {"localhost.attacker.example", false},
      {"erp.example.com.attacker.example", false},
      {"[::2]", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::hostAccepted(naming(c.host), configured), c.accepted) << c.host;
  // With nothing configured, only loopback names remain.
  EXPECT_FALSE(ui::hostAccepted(naming("erp.example.com"), {}));
}

TEST(AcceptedHosts, FromATrustedProxyItsForwardedHostCounts) {
  const std::vector<std::string> configured{"erp.example.com"};
  // Via the proxy the forwarded name decides, so the backend's own Host does not matter, and a
  // loopback Host does not rescue a foreign forwarded one.
  EXPECT_TRUE(ui::hostAccepted(naming("backend:8077", "erp.example.com", true), configured));
  EXPECT_FALSE(ui::hostAccepted(naming("localhost", "attacker.example", true), configured));
  // Without a trusted proxy the header is anyone's word.
  EXPECT_TRUE(ui::hostAccepted(naming("localhost", "attacker.example"), configured));
}

}  // namespace
