// Bodies in memory as the edge counts them: a client's share, the room, and
// the reserve that large bodies leave to small ones.
#include "platform/http/ClientLedger.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // Counted as if whole already, so that none gives way to another when the
  // room is full (a later test's matter): the rules of share and room alone.
  auto counter = [&](const std::string& key) {
    connections.push_back(std::make_shared<Connection>());
    EXPECT_TRUE(ledger.admit(*connections.back(), key, true));
    auto count = ledger.bodyCount(*connections.back(), {});
    ledger.requestWhole(*connections.back());
    return count;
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

// A connection that notes when it is told to give way.
struct Named final : ClientLedger::Member, std::enable_shared_from_this<Named> {
  Named(std::string name, std::vector<std::string>& shed) : name(std::move(name)), shed_(shed) {}
  void shed() override { shed_.push_back(name); }
  std::shared_ptr<Member> lockSelf() override { return weak_from_this().lock(); }
  std::string name;

 private:
  std::vector<std::string>& shed_;
};

// At the server's cap a newcomer takes the place of one closing after a
// refusal first, then of the slowest still receiving its request, then of
// one its I/O thread has not looked at yet, and only then of one idle
// between requests; one being answered never gives way.
TEST(ClientLedger, AtTheServersCapClosingThenReceivingThenIdleGiveWay) {
  ClientLedger::Limits limits;
  limits.connections = 6;
  ClientLedger ledger(limits);
  std::vector<std::string> shed;
  std::vector<std::shared_ptr<Named>> all;
  auto admit = [&](const char* name) {
    all.push_back(std::make_shared<Named>(name, shed));
    const bool admitted = ledger.admit(*all.back(), "192.0.2." + std::to_string(all.size()), true);
    return admitted ? all.back() : nullptr;
  };
  auto idle = admit("idle");
  ledger.started(*idle);
  ledger.waitForRequest(*idle);
  auto unread = admit("unread");
  auto slow = admit("slow");
  ledger.started(*slow);
  auto answered = admit("answered");
  ledger.started(*answered);
  ledger.requestWhole(*answered);
  auto closing = admit("closing");
  ledger.closing(*closing);
  auto slower = admit("slower");
  ledger.started(*slower);
  ledger.progress(*slow);  // a byte came: slower has waited longer now
  for (const char* name : {"n1", "n2", "n3", "n4", "n5"}) {
    auto newcomer = admit(name);
    ASSERT_TRUE(newcomer) << name;
    ledger.started(*newcomer);
    ledger.requestWhole(*newcomer);  // its head came whole
    ASSERT_FALSE(shed.empty()) << name;
    for (auto& member : all)
      if (member->name == shed.back()) ledger.release(*member);  // it closed
  }
  EXPECT_EQ(shed, (std::vector<std::string>{"closing", "slower", "slow", "unread", "idle"}));
  EXPECT_FALSE(admit("n6")) << "all are being answered";
  for (auto& member : all)
    if (std::find(shed.begin(), shed.end(), member->name) == shed.end() && member->name != "n6")
      ledger.release(*member);
}

// When the room is full a newcomer's body takes the place of the body that
// has waited longest for a byte: its bytes count as given back at once, and
// come back for real when its connection lets its count go. A body over its
// client's share, or with nobody else's to take, is refused as before.
TEST(ClientLedger, WhenTheRoomIsFullTheSlowestBodyGivesWay) {
  ClientLedger::Limits limits;
  limits.bodyBytes = 1000;
  limits.bodyBytesPerClient = 600;
  ClientLedger ledger(limits);
  std::vector<std::string> shed;
  std::vector<std::shared_ptr<Named>> all;
  auto body = [&](const char* name, const char* key) {
    all.push_back(std::make_shared<Named>(name, shed));
    EXPECT_TRUE(ledger.admit(*all.back(), key, true));
    return ledger.bodyCount(*all.back(), {});
  };
  auto slower = body("slower", "192.0.2.1");
  auto slow = body("slow", "192.0.2.2");
  auto person = body("person", "192.0.2.3");
  auto empty = body("empty", "192.0.2.4");  // holds nothing: no use giving way
  EXPECT_TRUE(slower.take(400));
  EXPECT_TRUE(slow.take(500));
  ledger.progress(*all[0]);  // a byte of slower came: slow has waited longer
  EXPECT_FALSE(person.take(601)) << "over its client's share";
  EXPECT_TRUE(shed.empty());
  EXPECT_TRUE(person.take(300));
  EXPECT_EQ(shed, std::vector<std::string>{"slow"});
  EXPECT_EQ(ledger.bodyBytesInMemory(), 1200u) << "until slow's connection lets go";
  slow = {};
  EXPECT_EQ(ledger.bodyBytesInMemory(), 700u);
  EXPECT_TRUE(person.take(300));
  EXPECT_EQ(shed.size(), 1u) << "room enough: nobody gives way";
  EXPECT_FALSE(person.take(1)) << "over its share";
  EXPECT_TRUE(slower.take(101));
  EXPECT_EQ(shed, (std::vector<std::string>{"slow", "person"}));
  // Bodies whole and being answered never give way.
  person = {};
  slower = {};
  auto whole = body("whole", "192.0.2.5");
  EXPECT_TRUE(whole.take(600));
  auto alsoWhole = body("also whole", "192.0.2.6");
  EXPECT_TRUE(alsoWhole.take(400));
  ledger.requestWhole(*all[4]);
  ledger.requestWhole(*all[5]);
  EXPECT_FALSE(empty.take(1)) << "the room is full, and no body arriving holds any of it";
  EXPECT_EQ(shed.size(), 2u);
  whole = {};
  alsoWhole = {};
  EXPECT_EQ(ledger.bodyBytesInMemory(), 0u);
  for (auto& member : all) ledger.release(*member);
}

}  // namespace
}  // namespace http
