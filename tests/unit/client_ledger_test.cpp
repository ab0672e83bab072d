// What the edge's ledger counts and who gives way: bodies in memory (a
// client's share, the room, the reserve that large bodies leave to small
// ones, the slowest body giving way when the room is full), the connections
// giving way at the server's cap, and answers not yet taken (stalled ones
// giving way first, their own room where the clients holding most give way).
#include "platform/http/ClientLedger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
// refusal first, then of the slowest still receiving its request once its
// bytes stopped a while, then of one being read, one its I/O thread has not
// looked at yet or one idle between requests: the one whose client holds
// the most connections, among equals in that order; one being answered
// never gives way.
TEST(ClientLedger, AtTheServersCapClosingThenReceivingThenIdleGiveWay) {
  struct Case {
    const char* what;
    int idleClientAlsoHolds;  // connections being answered
    std::vector<std::string> order;
    bool idleByProxy = false;     // the idle one's client is a trusted proxy
    bool receivingIsSlow = true;  // at once, not after a second
  };
  const Case cases[] = {
      {"one connection each", 0, {"closing", "slower", "slow", "unread", "idle"}},
      {"the idle one's client holds more", 2, {"closing", "slower", "slow", "idle", "unread"}},
      {"a trusted proxy's hold many people's",
       2,
       {"closing", "slower", "slow", "unread", "idle"},
       true},
      {"those being read not slow yet, the idle one's client holding more",
       2,
       {"closing", "idle", "slower", "slow", "unread"},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClientLedger::Limits limits;
    limits.connections = 6 + c.idleClientAlsoHolds;
    if (c.receivingIsSlow) limits.receivingSlowAfter = {};
    ClientLedger ledger(limits);
    std::vector<std::string> shed;
    std::vector<std::shared_ptr<Named>> all;
    auto admit = [&](const char* name, std::string key = "") {
      all.push_back(std::make_shared<Named>(name, shed));
      const bool proxy = !key.empty() && c.idleByProxy;
      if (key.empty()) key = "192.0.2." + std::to_string(all.size());
      return ledger.admit(*all.back(), key, !proxy) ? all.back() : nullptr;
    };
    for (int i = 0; i < c.idleClientAlsoHolds; ++i) {
      auto answered = admit("answered", "192.0.2.200");
      ledger.started(*answered);
      ledger.requestWhole(*answered);
    }
    auto idle = admit("idle", "192.0.2.200");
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
    EXPECT_EQ(shed, c.order);
    EXPECT_FALSE(admit("n6")) << "all are being answered";
    for (auto& member : all)
      if (std::find(shed.begin(), shed.end(), member->name) == shed.end() && member->name != "n6")
        ledger.release(*member);
  }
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

// An answer waiting for its client is in the lines: once stalled it gives
// way first, at the server's cap and at its client's cap of requests not yet
// whole; one its client is taking never gives way.
TEST(ClientLedger, AStalledAnswerGivesWayFirstAndOneBeingTakenNever) {
  struct Case {
    const char* what;
    std::chrono::steady_clock::duration stalledAfter;
    std::vector<std::string> shed;
  };
  const Case cases[] = {
      {"stalled", std::chrono::steady_clock::duration::zero(), {"answer", "answer2", "closing"}},
      {"being taken", std::chrono::hours(1), {"closing", "own", "receiving"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClientLedger::Limits limits;
    limits.connections = 5;
    limits.incompletePerClient = 2;
    limits.stalledAfter = c.stalledAfter;
    limits.receivingSlowAfter = {};
    ClientLedger ledger(limits);
    std::vector<std::string> shed;
    std::vector<std::shared_ptr<Named>> all;
    auto admit = [&](const char* name, const char* key) {
      all.push_back(std::make_shared<Named>(name, shed));
      const bool admitted = ledger.admit(*all.back(), key, true);
      ledger.started(*all.back());
      return admitted ? all.back() : nullptr;
    };
    auto answered = [&](const char* name, const char* key) {
      auto member = admit(name, key);
      ledger.requestWhole(*member);
      ledger.answerWaits(*member, {});
    };
    answered("answer", "192.0.2.1");
    admit("receiving", "192.0.2.2");
    ledger.closing(*admit("closing", "192.0.2.3"));
    answered("answer2", "192.0.2.4");
    admit("own", "192.0.2.4");
    // At the server's cap, and at its client's cap of requests not yet
    // whole, where its answer waiting counts.
    std::size_t released = 0;
    for (const char* name : {"o1", "n1", "n2"}) {
      ASSERT_TRUE(admit(name, name[0] == 'o' ? "192.0.2.4" : "192.0.2.9")) << name;
      for (; released < shed.size(); ++released)
        for (auto& member : all)
          if (member->name == shed[released]) ledger.release(*member);  // it closed
    }
    EXPECT_EQ(shed, c.shed);
    for (auto& member : all)
      if (std::find(shed.begin(), shed.end(), member->name) == shed.end()) ledger.release(*member);
  }
}

// A new connection whose I/O thread looks at it: it is receiving its request.
std::shared_ptr<Named> admitStarted(ClientLedger& ledger, std::vector<std::shared_ptr<Named>>& all,
                                    std::vector<std::string>& shed, const char* name,
                                    const char* key) {
  all.push_back(std::make_shared<Named>(name, shed));
  EXPECT_TRUE(ledger.admit(*all.back(), key, true));
  ledger.started(*all.back());
  return all.back();
}

// What answers hold until their clients take them: a client's share (its
// only answer fits whatever its size, every other counts against it however
// small) and the room.
TEST(ClientLedger, AnswersNotYetTakenTakeTheirClientsShareOfARoom) {
  ClientLedger::Limits limits;
  limits.answerBytes = 1000;
  limits.answerBytesPerClient = 400;
  ClientLedger ledger(limits);
  std::vector<std::string> shed;
  std::vector<std::shared_ptr<Named>> all;
  auto admit = [&](const char* name, const char* key) {
    auto member = admitStarted(ledger, all, shed, name, key);
    ledger.requestWhole(*member);
    return member;
  };
  auto a = admit("a", "192.0.2.1");
  auto a2 = admit("a2", "192.0.2.1");
  auto b = admit("b", "192.0.2.2");
  auto c = admit("c", "192.0.2.3");
  struct Step {
    const char* what;
    ClientLedger::Member& member;
    std::uint64_t bytes;
    bool fits;
  };
  const Step steps[] = {
      {"a client's only answer, over its share", *a, 600, true},
      {"a small one beside it", *a2, 50, false},
      {"the first taken in part", *a, 300, true},
      {"one beside it, within the share", *a2, 100, true},
      {"a byte more beside it, over the share", *a2, 101, false},
      {"another client's", *b, 350, true},
      {"beyond the room, nothing waiting to give way", *c, 300, false},
      {"to the end of the room", *c, 250, true},
      {"an answer grown a byte over the room", *b, 351, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(ledger.holdAnswer(step.member, {}, step.bytes), step.fits);
  }
  EXPECT_EQ(ledger.answerBytesHeld(), 1000u);
  EXPECT_TRUE(shed.empty());
  EXPECT_TRUE(ledger.holdAnswer(*a, {}, 0));
  EXPECT_EQ(ledger.answerBytesHeld(), 700u) << "what is taken goes back";
  for (auto* member : {&a, &a2, &b, &c}) ledger.release(**member);
  EXPECT_EQ(ledger.answerBytesHeld(), 0u);
}

// When the room for answers is full, answers waiting for their clients give
// way to a newcomer's, stalled or not: those of the client holding most
// first, its answer untaken longest first, and only of clients holding more
// than twice what the newcomer's does with it, so that a person's answer is
// never refused for room a flood's hold, and a flood's never takes another's.
TEST(ClientLedger, WhenTheAnswersRoomIsFullTheClientsHoldingMostGiveWay) {
  ClientLedger::Limits limits;
  limits.answerBytes = 1000;
  limits.answerBytesPerClient = 700;
  limits.stalledAfter = std::chrono::hours(1);  // none stalls here
  ClientLedger ledger(limits);
  std::vector<std::string> shed;
  std::vector<std::shared_ptr<Named>> all;
  std::size_t released = 0;
  auto waiting = [&](const char* name, const char* key, std::uint64_t bytes) {
    auto member = admitStarted(ledger, all, shed, name, key);
    ledger.requestWhole(*member);
    const bool fits = ledger.holdAnswer(*member, {}, bytes);
    if (fits) ledger.answerWaits(*member, {});
    for (; released < shed.size(); ++released)
      for (auto& gone : all)
        if (gone->name == shed[released]) ledger.release(*gone);  // it closed
    return fits;
  };
  EXPECT_TRUE(waiting("flood a1", "192.0.2.1", 400));
  EXPECT_TRUE(waiting("flood a2", "192.0.2.1", 300));
  EXPECT_TRUE(waiting("flood b1", "192.0.2.2", 280));
  ledger.answerWaits(*all[0], {});  // a1's client took some: a2 is untaken longest
  EXPECT_TRUE(waiting("person's click", "192.0.2.3", 60));
  EXPECT_EQ(shed, std::vector<std::string>{"flood a2"}) << "of the client holding most";
  EXPECT_EQ(ledger.answerBytesHeld(), 740u);
  EXPECT_TRUE(waiting("flood a3", "192.0.2.1", 200));
  EXPECT_FALSE(waiting("flood b2", "192.0.2.2", 300)) << "nobody holds twice what b would";
  EXPECT_EQ(shed.size(), 1u);
  EXPECT_EQ(ledger.answerBytesHeld(), 940u);
  for (auto& member : all)
    if (std::find(shed.begin(), shed.end(), member->name) == shed.end()) ledger.release(*member);
  EXPECT_EQ(ledger.answerBytesHeld(), 0u);
}

// A connection of client `key` whose answer of `bytes` waits for its client;
// false when the answer did not fit.
bool answerWaiting(ClientLedger& ledger, std::vector<std::shared_ptr<Named>>& all,
                   std::vector<std::string>& shed, const std::string& name, const std::string& key,
                   std::uint64_t bytes) {
  auto member = admitStarted(ledger, all, shed, name.c_str(), key.c_str());
  ledger.requestWhole(*member);
  const bool fits = ledger.holdAnswer(*member, {}, bytes);
  if (fits) ledger.answerWaits(*member, {});
  return fits;
}

// `clients` clients of a flood, each with `answers` answers of `bytes`
// waiting, named "flood <client>.<answer>"; false when one did not fit.
bool floodWaiting(ClientLedger& ledger, std::vector<std::shared_ptr<Named>>& all,
                  std::vector<std::string>& shed, int clients, int answers, std::uint64_t bytes) {
  bool allFit = true;
  for (int client = 0; client < clients; ++client)
    for (int answer = 0; answer < answers; ++answer)
      allFit &= answerWaiting(ledger, all, shed,
                              "flood " + std::to_string(client) + "." + std::to_string(answer),
                              "198.51.100." + std::to_string(client), bytes);
  return allFit;
}

// A ledger whose answers wait for their clients and never stall, with the
// names of those told to give way.
struct WaitingAnswers {
  explicit WaitingAnswers(ClientLedger::Limits limits)
      : ledger([&] {
          limits.stalledAfter = std::chrono::hours(1);
          return limits;
        }()) {}
  bool waiting(const std::string& name, const std::string& key, std::uint64_t bytes) {
    return answerWaiting(ledger, all, shed, name, key, bytes);
  }
  bool flood(int clients, int answers, std::uint64_t bytes) {
    return floodWaiting(ledger, all, shed, clients, answers, bytes);
  }
  // Those not told to give way close.
  void releaseTheRest() {
    for (auto& member : all)
      if (std::find(shed.begin(), shed.end(), member->name) == shed.end()) ledger.release(*member);
  }
  ClientLedger ledger;
  std::vector<std::string> shed;
  std::vector<std::shared_ptr<Named>> all;
};

// Many clients each holding a little fill the room, as a flood of unread
// answers from hundreds of addresses does: the room divided among them,
// those holding more than their part give way to a person's answer, its
// client's only one whatever its size, while one of the flood asking for
// more than its part, or one that gave way asking again, takes nobody's
// place.
TEST(ClientLedger, ManyClientsEachHoldingALittleNeverKeepAPersonOut) {
  struct Case {
    const char* what;
    int clients;
    int answers;
    std::uint64_t bytes;
    // Each of a client of its own, in turn.
    std::vector<std::pair<std::string, std::uint64_t>> people;
  };
  const Case cases[] = {
      {"forty clients of seven answers", 40, 7, 23, {{"page", 85}}},
      {"four hundred, each holding under twice a large answer", 400, 3, 57, {{"file", 300}}},
      {"a thousand of a few small ones", 1000, 3, 20, {{"log-in", 85}, {"event", 150}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClientLedger::Limits limits;
    limits.connections = 2 * c.clients * c.answers;
    limits.answerBytes = c.clients * c.answers * c.bytes;
    limits.answerBytesPerClient = limits.answerBytes;
    WaitingAnswers room(limits);
    auto& shed = room.shed;
    ASSERT_TRUE(room.flood(c.clients, c.answers, c.bytes));
    ASSERT_EQ(room.ledger.answerBytesHeld(), limits.answerBytes) << "the room is full";
    EXPECT_TRUE(shed.empty()) << "a flood's answers never take each other's places";
    EXPECT_FALSE(room.waiting("flood 0, one more", "198.51.100.0", c.bytes));
    EXPECT_TRUE(shed.empty());
    int person = 0;
    for (const auto& [name, bytes] : c.people)
      EXPECT_TRUE(room.waiting(name, "192.0.2." + std::to_string(++person), bytes)) << name;
    ASSERT_FALSE(shed.empty()) << "those holding more than their part gave way";
    const std::size_t gaveWay = shed.size();
    const std::string& first = shed.front();  // "flood <client>.<answer>"
    const std::string client = first.substr(6, first.find('.') - 6);
    EXPECT_FALSE(room.waiting("again", "198.51.100." + client, c.bytes)) << "one that gave way";
    EXPECT_EQ(shed.size(), gaveWay);
    room.releaseTheRest();
  }
}

// Answers told to give way count as free from then on, while they close: the
// next newcomer takes their room, not the places of others, until one of
// them is seen being taken again.
TEST(ClientLedger, AnswersToldToGiveWayCountAsFreeWhileTheyClose) {
  ClientLedger::Limits limits;
  limits.answerBytes = 10 * 60 + 2 * 2 * 60;  // ten clients of one answer, two of two
  limits.answerBytesPerClient = limits.answerBytes;
  WaitingAnswers room(limits);
  ClientLedger& ledger = room.ledger;
  auto& shed = room.shed;
  auto& all = room.all;
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(room.waiting("one " + std::to_string(i), "198.51.100." + std::to_string(i), 60));
  for (const char* name : {"two 0.0", "two 0.1", "two 1.0", "two 1.1"})
    ASSERT_TRUE(room.waiting(name, std::string("203.0.113.") + name[4], 60));
  ASSERT_EQ(ledger.answerBytesHeld(), limits.answerBytes) << "the room is full";
  EXPECT_TRUE(room.waiting("log-in", "192.0.2.1", 85));
  std::sort(shed.begin(), shed.end());
  EXPECT_EQ(shed, (std::vector<std::string>{"two 0.0", "two 1.0"}));
  EXPECT_TRUE(room.waiting("event", "192.0.2.2", 30));
  EXPECT_EQ(shed.size(), 2u) << "the room of those closing took it";
  auto named = [&](const std::string& name) {
    return *std::find_if(all.begin(), all.end(), [&](auto& m) { return m->name == name; });
  };
  ledger.answerWaits(*named("two 0.0"), {});  // its client took some: it stays
  EXPECT_TRUE(room.waiting("click", "192.0.2.3", 10));
  EXPECT_EQ(shed.size(), 3u) << "one that stays counts again";
  EXPECT_EQ(shed.back(), "two 0.1");
  for (auto& member : all) ledger.release(*member);
  EXPECT_EQ(ledger.answerBytesHeld(), 0u);
}

// A flood of small answers fills the whole room: a person's large answer (an
// event's answer of a screen) takes the place of as much as it adds.
TEST(ClientLedger, APersonsLargeAnswerDisplacesWhatItAddsWhenSmallOnesFillTheRoom) {
  ClientLedger::Limits limits;
  limits.answerBytes = 16 * 40 * 100;  // sixteen clients of forty answers
  limits.answerBytesPerClient = 4000;
  WaitingAnswers room(limits);
  ASSERT_TRUE(room.flood(16, 40, 100));
  ASSERT_EQ(room.ledger.answerBytesHeld(), limits.answerBytes) << "the room is full";
  EXPECT_TRUE(room.waiting("person's screen", "192.0.2.1", 2000));
  EXPECT_EQ(room.shed.size(), 20u) << "as much as the answer adds gave way";
  room.releaseTheRest();
}

// When those who would give way hold too little together, the newcomer's
// answer is refused and none of theirs is cut for nothing.
TEST(ClientLedger, NobodyGivesWayForAnAnswerThatStillWouldNotFit) {
  ClientLedger::Limits limits;
  limits.answerBytes = 1000;
  limits.answerBytesPerClient = 1000;
  limits.stalledAfter = std::chrono::hours(1);
  ClientLedger ledger(limits);
  std::vector<std::string> shed;
  std::vector<std::shared_ptr<Named>> all;
  auto holding = [&](const char* name, const char* key, std::uint64_t bytes, bool waits) {
    auto member = admitStarted(ledger, all, shed, name, key);
    ledger.requestWhole(*member);
    EXPECT_TRUE(ledger.holdAnswer(*member, {}, bytes)) << name;
    if (waits) ledger.answerWaits(*member, {});
  };
  // Of the heaviest client only 100 bytes wait for it, and may give way.
  holding("a, being written", "198.51.100.1", 600, false);
  holding("a, waiting", "198.51.100.1", 100, true);
  for (const char* name : {"b1", "b2", "b3"}) holding(name, "198.51.100.2", 100, true);
  auto person = admitStarted(ledger, all, shed, "person", "192.0.2.1");
  ledger.requestWhole(*person);
  EXPECT_FALSE(ledger.holdAnswer(*person, {}, 300));
  EXPECT_TRUE(shed.empty());
  EXPECT_EQ(ledger.answerBytesHeld(), 1000u);
  for (auto& member : all) ledger.release(*member);
}

// Those giving way at the server's cap hold their descriptors until they
// are gone: newcomers are let in to the cap and a sixteenth beyond it (at
// least one) while they leave, and one that stays, being answered by then,
// counts as any other again: another gives way instead.
TEST(ClientLedger, ThoseGivingWayCountUntilTheyAreGone) {
  ClientLedger::Limits limits;
  limits.connections = 3;
  ClientLedger ledger(limits);
  std::vector<std::string> shed;
  std::vector<std::shared_ptr<Named>> all;
  auto admit = [&](const char* name) {
    all.push_back(std::make_shared<Named>(name, shed));
    const bool admitted = ledger.admit(*all.back(), "192.0.2." + std::to_string(all.size()), true);
    if (admitted) ledger.waitForRequest(*all.back());  // idle: may give way
    return admitted;
  };
  for (const char* name : {"i1", "i2", "i3"}) ASSERT_TRUE(admit(name));
  EXPECT_FALSE(ledger.full());
  EXPECT_TRUE(admit("n1"));
  EXPECT_EQ(shed, std::vector<std::string>{"i1"});
  EXPECT_TRUE(ledger.full()) << "i1 is still open";
  EXPECT_FALSE(admit("n2"));
  ledger.requestWhole(*all[0]);  // i1 is being answered by the time it would close
  ledger.stays(*all[0]);
  EXPECT_EQ(shed, (std::vector<std::string>{"i1", "i2"})) << "i2 gives way instead";
  EXPECT_TRUE(ledger.makeWay()) << "i2 is leaving";
  EXPECT_EQ(shed.size(), 2u) << "one leaving is enough for one newcomer";
  EXPECT_FALSE(admit("n3")) << "i2 is still open";
  ledger.release(*all[1]);  // i2 closed
  EXPECT_FALSE(ledger.full());
  EXPECT_TRUE(admit("n4"));
  EXPECT_EQ(shed, (std::vector<std::string>{"i1", "i2", "i3"}));
  for (auto& member : all)
    if (member->name != "i2" && member->name != "n2" && member->name != "n3")
      ledger.release(*member);
}

// A newcomer's place is taken before its connection is set up and counts
// from then on, once, whether or not a connection takes it yet; a refused
// newcomer leaves nothing counted, and a place left unused is given back.
TEST(ClientLedger, APlaceCountsOnceAndARefusedNewcomerLeavesNoTrace) {
  ClientLedger::Limits limits;
  limits.connectionsPerClient = 2;
  limits.connections = 4;
  ClientLedger ledger(limits);
  const std::string a = "192.0.2.1";
  std::vector<std::shared_ptr<Connection>> all;
  // Being answered: nobody gives way at the server's cap.
  const auto admit = [&](ClientLedger::Place place) {
    auto connection = all.emplace_back(std::make_shared<Connection>());
    ledger.admit(*connection, std::move(place));
    ledger.requestWhole(*connection);
    return connection;
  };
  auto first = ledger.takePlace(a, true);
  auto second = ledger.takePlace(a, true);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(ledger.takePlace(a, true)) << "a place not taken by a connection yet counts";
  EXPECT_TRUE(ledger.takePlace(a, false)) << "a trusted proxy is not capped";
  auto a1 = admit(std::move(first));
  admit(std::move(second));
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(ledger.takePlace(a, true));
  ledger.release(*a1);
  auto again = ledger.takePlace(a, true);
  EXPECT_TRUE(again) << "the refused kept nothing";
  EXPECT_FALSE(ledger.takePlace(a, true)) << "one freed place, one newcomer";
  again = {};
  EXPECT_TRUE(ledger.takePlace(a, true)) << "a place left unused was given back";
  // The server's cap counts each admitted connection once too.
  admit(ledger.takePlace(a, true));
  auto b1 = admit(ledger.takePlace("192.0.2.2", true));
  admit(ledger.takePlace("192.0.2.2", true));
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(ledger.takePlace("192.0.2.3", true)) << "at the cap";
  EXPECT_FALSE(ledger.full());
  ledger.release(*b1);
  EXPECT_TRUE(admit(ledger.takePlace("192.0.2.3", true)));
  EXPECT_FALSE(ledger.takePlace("192.0.2.4", true));
  for (auto& connection : all)
    if (connection != a1 && connection != b1) ledger.release(*connection);
}

// The place beyond the cap is a sixteenth of it, written out for a cap of
// 32: two newcomers are let in while those they displaced are still open,
// the third is not.
TEST(ClientLedger, BeyondACapOf32TwoMoreAreLetInWhileOthersLeave) {
  ClientLedger::Limits limits;
  limits.connections = 32;
  ClientLedger ledger(limits);
  std::vector<std::string> shed;
  std::vector<std::shared_ptr<Named>> all;
  int admitted = 0;
  for (int i = 0; i < 40; ++i) {
    all.push_back(std::make_shared<Named>("c" + std::to_string(i), shed));
    if (!ledger.admit(*all.back(), "192.0.2." + std::to_string(i), true)) continue;
    ++admitted;
    ledger.waitForRequest(*all.back());  // idle: may give way
  }
  EXPECT_EQ(admitted, 34);
  EXPECT_EQ(shed.size(), 2u) << "none of those giving way is gone yet";
  for (int i = 0; i < 34; ++i) ledger.release(*all[i]);
}

// A connection whose body came whole and whose answer now waits holds its
// body's count until its exchange lets it go, but is no body arriving: when
// the room is full an arriving body gives way, never it; at the server's cap
// it gives way first once its answer has stalled.
TEST(ClientLedger, ABodyWholeWhoseAnswerWaitsGivesWayOnlyAsAnAnswer) {
  ClientLedger::Limits limits;
  limits.bodyBytes = 1000;
  limits.bodyBytesPerClient = 600;
  limits.connections = 3;
  limits.stalledAfter = std::chrono::steady_clock::duration::zero();
  ClientLedger ledger(limits);
  std::vector<std::string> shed;
  std::vector<std::shared_ptr<Named>> all;
  const auto admit = [&](const char* name, const char* key) {
    return admitStarted(ledger, all, shed, name, key);
  };
  auto answered = admit("answered", "192.0.2.1");
  auto answeredBody = ledger.bodyCount(*answered, {});
  EXPECT_TRUE(answeredBody.take(500));
  ledger.requestWhole(*answered);
  ledger.answerWaits(*answered, {});
  auto slow = admit("slow", "192.0.2.2");
  auto slowBody = ledger.bodyCount(*slow, {});
  EXPECT_TRUE(slowBody.take(400));
  auto person = admit("person", "192.0.2.3");
  auto personBody = ledger.bodyCount(*person, {});
  EXPECT_TRUE(personBody.take(300));
  EXPECT_EQ(shed, std::vector<std::string>{"slow"}) << "the answered body arrived first";
  slowBody = {};
  ledger.release(*slow);
  answeredBody = {};
  EXPECT_EQ(ledger.bodyBytesInMemory(), 300u);
  admit("idle", "192.0.2.4");
  ledger.waitForRequest(*all.back());
  admit("newcomer", "192.0.2.5");
  EXPECT_EQ(shed, (std::vector<std::string>{"slow", "answered"}))
      << "its stalled answer before an idle connection and a body arriving";
  personBody = {};
  for (auto& member : all)
    if (member != slow) ledger.release(*member);
  EXPECT_EQ(ledger.bodyBytesInMemory(), 0u);
}

}  // namespace
}  // namespace http
