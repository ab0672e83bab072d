// Bodies in memory as the edge counts them: a client's share, the room, and
// the reserve that large bodies leave to small ones.
#include "platform/http/ClientLedger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace http {
namespace {

// Bodies are counted whatever the connection does: none is shed here.
struct Connection final : ClientLedger::Member, std::enable_shared_from_this<Connection> {
  void shed() override { ADD_FAILURE() << "shed"; }
  std::shared_ptr<Member> lockSelf() override { return weak_from_this().lock(); }
};

TEST(ClientLedger, BodiesTakeTheirClientsShareAndLargeOnesLeaveAReserve) {
  ClientLedger::Limits limits;
  limits.bodyBytes = 1600;  // large bodies: 1,200 of it
  limits.bodyBytesPerClient = 800;
  limits.smallBodyBytes = 200;
  ClientLedger ledger(limits);
  std::vector<std::shared_ptr<Connection>> connections;
  auto counter = [&](const std::string& key) {
    connections.push_back(std::make_shared<Connection>());
    EXPECT_TRUE(ledger.admit(*connections.back(), key, true));
    return ledger.bodyCount(*connections.back(), {});
  };
  auto a = counter("192.0.2.1");
  auto a2 = counter("192.0.2.1");
  auto b = counter("192.0.2.2");
  auto b2 = counter("192.0.2.2");
  auto c = counter("192.0.2.3");
  auto c2 = counter("192.0.2.3");
  struct Step {
    const char* what;
    ClientLedger::BodyCount& body;
    std::uint64_t bytes;
    bool fits;
  };
  const Step steps[] = {
      {"a large body, in pieces", a, 400, true},
      {"its next piece", a, 300, true},
      {"the same client's second body, over its share", a2, 101, false},
      {"within its share", a2, 100, true},
      {"another client's large body, to the end of the room for large ones", b, 400, true},
      {"a large body beyond it", b2, 201, false},
      {"a small body, in the reserve", b2, 200, true},
      {"a third client's small body, to the end of the room", c, 200, true},
      {"a byte over the room", c2, 1, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.body.take(step.bytes), step.fits);
  }
  EXPECT_EQ(ledger.bodyBytesInMemory(), 1600u);
  a = {};
  EXPECT_EQ(ledger.bodyBytesInMemory(), 900u) << "a body gone gives its bytes back";
  EXPECT_TRUE(c2.take(1));
  for (auto* body : {&a2, &b, &b2, &c, &c2}) *body = {};
  EXPECT_EQ(ledger.bodyBytesInMemory(), 0u);
  for (auto& connection : connections) ledger.release(*connection);
}

}  // namespace
}  // namespace http
