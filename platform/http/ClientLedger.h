// What the server's edge lets each client hold, and what gives way when the
// server is full.
//
// A client is its counting key (clientKey): the peer's address, or behind a
// trusted proxy the client the proxy names, for each request. For each client
// the ledger counts its open connections, keeps its requests that are not
// whole yet (head or body still coming) in the order of their last byte and
// its answers waiting to be taken in the order of their last byte taken, and
// counts the bytes of its bodies in memory and of its answers not yet taken.
// Across the server it keeps the connections that may give way: closing after
// a refusal, receiving a request, new and not read yet, idle between
// requests, or waiting for their answer to be taken, each line
// longest-waiting first; and the bodies arriving into memory, longest-waiting
// for a byte first.
//
// The rules, all in one place:
//  - a client over its cap of connections is turned away;
//  - at a client's cap of requests not yet whole, its longest-waiting one
//    gives way to the new one, so that one client behind an address cannot
//    keep its neighbours out;
//  - at the server's cap of connections one gives way to the newcomer: a
//    stalled answer first (below), then one closing after a refusal (its
//    answer is out), then the slowest still receiving its request once it
//    has waited receivingSlowAfter for a byte, then one receiving, new and not read
//    yet (a newcomer's request may lie in it) or idle (a person's browser
//    between clicks): of the longest-waiting few of each, the one whose
//    client holds the most connections, so that a flood's connections go
//    before a person's (a trusted proxy's each count as a person's; among
//    equals in that order); one whose answer is being made or taken never
//    does. Those giving way count until they are gone: the newcomer is let
//    in while the others are within the cap, and all of them within the cap
//    and a few more (the descriptors the server keeps for files and
//    database links are never taken); one that stays, being answered by the
//    time it would close, counts as one of the others again, and another
//    gives way instead;
//  - a body's bytes are counted as they arrive (what its text takes), never
//    from what its head declares: a client may hold its share of the room,
//    and large bodies leave a reserve; when the room is full the body still
//    arriving that has waited longest for a byte gives way, so that a
//    person's post is never refused for room that slow bodies hold;
//  - an answer that waits for its client to take it is in the lines too: once
//    its client has taken nothing of it for stalledAfter it is the slowest of
//    all, and gives way first at the server's cap and at its client's cap of
//    requests not yet whole; one being taken at any pace never gives way;
//  - what answers hold on their own until their clients take them (the
//    text an answer alone holds; of a file, or of a text others keep too, the
//    piece the kernel may hold) is counted in a room of its own: a client may
//    hold its share (its only answer fits whatever its size), and when the
//    room is full, answers of other clients give way to a newcomer's, stalled
//    or not (one whose client took some of it within the stall window stays):
//    the one holding most first, its answer untaken longest first. Who gives
//    way goes by the newcomer's client's fair part of the room (the room
//    divided among the clients holding answers, its own with them): while
//    its answer keeps it within that part, and its only answer always does
//    whatever its size, those holding more than their fair part, or more
//    than twice what it holds with the answer, give way; beyond it only
//    those holding more than twice as much (a person's hold little, a
//    flood's much, and one of a flood holding its fair part takes nobody's
//    place). They free what the newcomer adds, and none goes when together
//    they hold less. Answers told to give way count as free from then on,
//    until they are gone or their client is seen taking them again.
//
// Connections and requests are linked into the ledger's lists (no allocation
// per request); one mutex guards the lists and counts, and body and answer
// bytes are atomics, counted without it while they fit.
#pragma once

#include <atomic>
#include <boost/intrusive/list.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace http {

class ClientLedger {
 public:
  struct Limits {
    int connectionsPerClient = 0;  // 0: none
    int incompletePerClient = 0;   // requests not yet whole; 0: none
    // Open connections in all; a sixteenth more while some give way to
    // newcomers.
    int connections = 1000;
    std::uint64_t bodyBytes = 64 * 1024 * 1024;  // of bodies in memory, across the server
    std::uint64_t bodyBytesPerClient = 0;        // 0: a sixteenth of bodyBytes
    // Bodies up to this size may use the last quarter of the room, which
    // larger ones leave.
    std::uint64_t smallBodyBytes = 64 * 1024;
    // Of answers not yet taken by their clients, across the server and by
    // one client (0: a sixteenth of answerBytes).
    std::uint64_t answerBytes = 64 * 1024 * 1024;
    std::uint64_t answerBytesPerClient = 0;
    // An answer whose client took nothing of it for this long is stalled.
    std::chrono::steady_clock::duration stalledAfter = std::chrono::seconds(5);
    // A request still coming whose last byte came this long ago is slow.
    std::chrono::steady_clock::duration receivingSlowAfter = std::chrono::seconds(1);
  };

  class Client;
  using Hook = boost::intrusive::list_member_hook<>;

  // A connection, as the ledger sees it. Every call about a member is made
  // from its connection's own thread, but shedding comes from any thread.
  class Member {
   public:
    virtual ~Member() = default;
    // Closes the connection unless it is being answered by now (its answer
    // waiting untaken still goes); any thread. One that does not close says
    // so with stays().
    virtual void shed() = 0;
    // Null once the connection is being destroyed.
    virtual std::shared_ptr<Member> lockSelf() = 0;

   private:
    friend class ClientLedger;
    // Its answer's: whose bytes it holds, how many, and when its client last
    // took some while it waited (under the mutex).
    Client* answerFor_ = nullptr;
    std::atomic<std::uint64_t> answerHeld_{0};
    std::chrono::steady_clock::time_point lastTaken_;
    bool answerWaits_ = false;  // in the answers' line and its client's list of them
    // Of its answer, told to give way, what the room counts as free already
    // (under the mutex).
    std::uint64_t answerGivingWay_ = 0;
    Client* givingWayFor_ = nullptr;  // whose count that is
    Hook waiting_;          // in one of the server's lines of connections that may give way
    Hook incomplete_;       // in its client's list of requests not yet whole, or of answers
    Hook arriving_;         // in the server's list of bodies arriving into memory
    int line_ = 0;          // which of those lines
    bool leaving_ = false;  // gives way to a newcomer at the server's cap
    std::chrono::steady_clock::time_point lastByte_;  // while receiving: when a byte last came
    Client* own_ = nullptr;                           // the peer address's
    Client* countedAs_ = nullptr;  // whose request is not yet whole, or whose answer waits
    std::atomic<std::uint64_t> bodyHeld_{0};  // its arriving body's bytes, as counted
    // Under the mutex: its bodies in turn (an answered one's count may go
    // after the next has begun), and the bytes one of them let others take
    // already, when it gave way.
    std::uint64_t arrival_ = 0;
    std::uint64_t givingWay_ = 0;
    std::uint64_t givingWayOf_ = 0;  // which arrival gave way
  };

  // Keeps a client known to the ledger while a request or its body's count
  // refers to it.
  class ClientRef {
   public:
    ClientRef() = default;
    ClientRef(ClientRef&& other) noexcept;
    ClientRef& operator=(ClientRef&& other) noexcept;
    ClientRef(const ClientRef&) = delete;
    ClientRef& operator=(const ClientRef&) = delete;
    ~ClientRef();
    Client* get() const { return client_; }
    explicit operator bool() const { return client_ != nullptr; }

   private:
    friend class ClientLedger;
    ClientRef(ClientLedger* ledger, Client* client) : ledger_(ledger), client_(client) {}
    ClientLedger* ledger_ = nullptr;
    Client* client_ = nullptr;
  };

  // The bytes of one request's body in memory, given back when it goes.
  class BodyCount {
   public:
    BodyCount() = default;
    BodyCount(BodyCount&& other) noexcept;
    BodyCount& operator=(BodyCount&& other) noexcept;
    BodyCount(const BodyCount&) = delete;
    BodyCount& operator=(const BodyCount&) = delete;
    ~BodyCount() { giveBack(); }
    // Counts `bytes` more; false (nothing counted) when they do not fit.
    bool take(std::uint64_t bytes);
    std::uint64_t bytes() const { return bytes_; }
    void giveBack();

   private:
    friend class ClientLedger;
    ClientLedger* ledger_ = nullptr;
    Client* client_ = nullptr;
    Member* member_ = nullptr;   // whose body it is; it outlives the count
    std::uint64_t arrival_ = 0;  // which of the member's bodies
    ClientRef keep_;             // when the client is not the connection's own
    std::uint64_t bytes_ = 0;
  };

  explicit ClientLedger(Limits limits);
  ~ClientLedger();
  ClientLedger(const ClientLedger&) = delete;
  ClientLedger& operator=(const ClientLedger&) = delete;

  // A newcomer's place among the open connections, taken before its
  // connection is set up; given back unless a member takes it.
  class Place {
   public:
    Place() = default;
    Place(Place&& other) noexcept = default;
    Place& operator=(Place&& other) noexcept {
      if (this != &other) {
        Place gone(std::move(*this));
        client_ = std::move(other.client_);
      }
      return *this;
    }
    ~Place();
    explicit operator bool() const { return static_cast<bool>(client_); }

   private:
    friend class ClientLedger;
    explicit Place(ClientRef client) : client_(std::move(client)) {}
    ClientRef client_;  // counted among its client's open connections
  };

  // A place for a new connection from `key`; `capped` is false for a trusted
  // proxy. Empty: turned away (its client holds its cap of connections, or
  // the server is full and nobody can give way, or too many are still giving
  // way), and nothing of it is kept. Another may be shed to make room.
  Place takePlace(const std::string& key, bool capped);
  // The new connection takes its place, set up by now: from here on it may
  // be told to give way. It waits for its first request, which counts as
  // not yet whole.
  void admit(Member& member, Place place);
  // Both at once, for a member with nothing to set up between them; false:
  // turned away.
  bool admit(Member& member, const std::string& key, bool capped);
  // Whether no newcomer can be let in until a connection is gone: those
  // giving way are still open.
  bool full() const;
  // While those open beyond the cap are not all giving way (some stayed),
  // the longest-waiting are told to, so that newcomers' places free; false
  // when none is giving way (all are being answered).
  bool makeWay();
  // A member told to give way is being answered and stays open: another
  // gives way instead while the server is over its cap.
  void stays(Member& member);
  // The connection is gone; called once, for an admitted member only.
  void release(Member& member);

  // A new connection's I/O thread looks at it now: from here on it is
  // receiving its request.
  void started(Member& member);
  // Between requests: the connection may give way, last in line.
  void waitForRequest(Member& member);
  // The first byte of a request came on a kept-alive connection.
  void requestBegun(Member& member);
  // Bytes of an unfinished request came: the member goes to the back of the
  // lines.
  void progress(Member& member);
  // From now on the request counts under `key`, the client a trusted proxy
  // named; returns the hold on that client, which the connection keeps for
  // as long as the request may count under it.
  ClientRef countAs(Member& member, const std::string& key);
  // The request is whole, or refused: it is being answered and gives way to
  // nobody.
  void requestWhole(Member& member);
  // Closing after a refusal: the connection may give way.
  void closing(Member& member);

  // Body bytes of a request of `member`'s connection: its own client's, or
  // those of the client `named` holds.
  BodyCount bodyCount(Member& member, const ClientRef& named);

  // The member's answer waits for its client, which has just taken some of
  // it (or it begins): it is linked, stalled only after stalledAfter more.
  // It counts under the client `named` holds, or its own.
  void answerWaits(Member& member, const ClientRef& named);
  // Its client took all there was: it gives way to nobody again.
  void answerOut(Member& member);
  // What the member's answer holds until its client takes it is now
  // `bytes`, under the client `named` holds or its own; false (nothing more
  // counted) when that does not fit the client's share, or the room once
  // those who would give way to it have (above). The caller keeps `named`
  // until it holds nothing.
  bool holdAnswer(Member& member, const ClientRef& named, std::uint64_t bytes);
  std::uint64_t answerBytesHeld() const { return answerBytes_.load(); }

  // Sheds the connection that has waited longest; false when none may.
  bool shedLongest();
  std::uint64_t bodyBytesInMemory() const { return bodyBytes_.load(); }

 private:
  using WaitingList =
      boost::intrusive::list<Member, boost::intrusive::member_hook<Member, Hook, &Member::waiting_>,
                             boost::intrusive::constant_time_size<true>>;
  using IncompleteList =
      boost::intrusive::list<Member,
                             boost::intrusive::member_hook<Member, Hook, &Member::incomplete_>,
                             boost::intrusive::constant_time_size<true>>;
  using ArrivingList =
      boost::intrusive::list<Member,
                             boost::intrusive::member_hook<Member, Hook, &Member::arriving_>,
                             boost::intrusive::constant_time_size<false>>;

  Client& clientOf(const std::string& key, bool capped);  // under the mutex
  void letGo(Client& client);                             // under the mutex
  // One connection of the client fewer, its place free. Under the mutex.
  void vacate(Client& client);
  void unlink(Member& member);  // under the mutex
  // Links the member's request under `client`; the longest-waiting request of
  // that client when it is at its cap gives way: returned to be shed.
  std::shared_ptr<Member> countIncomplete(Member& member, Client& client);
  // The lines of connections that may give way, in the order they do:
  // closing after a refusal (their answer is out), still receiving their
  // request for receivingSlowAfter since a byte came, then those receiving, new ones
  // their I/O thread has not looked at yet (whose request may lie unread) and
  // idle ones between requests, the first kLookAhead of each weighed by what
  // their clients hold. Each line is kept longest-waiting first.
  // Answers waiting for their clients are a line of their own, taken first
  // and only while stalled.
  enum Line { kClosing, kReceiving, kUnread, kIdle, kAnswers, kLines };
  static constexpr int kLookAhead = 16;
  void linkWaiting(Member& member, Line line);
  void unlinkWaiting(Member& member);
  void unlinkIncomplete(Member& member);  // and counts it under nobody
  // The list of its client's that the member is linked in: its requests not
  // yet whole, or its answers waiting. Under the mutex.
  static IncompleteList& clientListOf(const Member& member);
  // The first to give way at the server's cap, unlinked and counted as
  // leaving; null when none may.
  std::shared_ptr<Member> takeLongestWaiting();
  // The same, unlinked only.
  std::shared_ptr<Member> longestWaiting();
  bool takeBody(Client& client, Member* member, std::uint64_t bytes, std::uint64_t soFar);
  void giveBody(Client& client, Member* member, std::uint64_t arrival, std::uint64_t bytes);
  // The arriving body, other than `newcomer`'s, that has waited longest for
  // a byte, unlinked and its bytes counted as given back; null when none
  // holds any. Under the mutex.
  std::shared_ptr<Member> takeSlowestBody(const Member* newcomer);
  // Whether the waiting answer's client has taken nothing of it for
  // stalledAfter. Under the mutex.
  bool stalled(const Member& member, std::chrono::steady_clock::time_point now) const;
  // Sheds answers of other clients, by the rule above, until they free
  // `bytes`: the newcomer's client holds `heldWith` with its answer (`only`:
  // its only one). False, and none sheds, when those who would give way
  // hold less.
  bool shedHeaviestAnswers(const Client& newcomers, std::uint64_t heldWith, bool only,
                           std::uint64_t bytes);
  // The member's answer, told to give way, counts as held again: it is gone,
  // taken again, or out. Under the mutex.
  void answerBack(Member& member);
  // Connections open beyond the cap while others give way to them.
  int overCap() const;
  // The member gives way at the server's cap: it counts as leaving until it
  // is gone or stays. Under the mutex.
  void markLeaving(Member& member);
  // Those that give way, marked leaving, until the ones not leaving are
  // within the cap (or none can). Under the mutex.
  std::vector<std::shared_ptr<Member>> takeOverCap();
  void unref(Client& client);

  const Limits limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<Client>> clients_;
  WaitingList lines_[kLines];
  ArrivingList arriving_;  // longest-waiting for a byte first
  int open_ = 0;
  int leaving_ = 0;  // of them, told to give way at the cap and not gone yet
  std::atomic<bool> full_{false};
  std::atomic<std::uint64_t> bodyBytes_{0};
  // Bytes of bodies that gave way and are not given back yet: the room
  // counts them as free already. Under the mutex.
  std::uint64_t givingWay_ = 0;
  std::atomic<std::uint64_t> answerBytes_{0};
  // Of them, those of answers told to give way: the room counts them as
  // free already. Written under the mutex.
  std::atomic<std::uint64_t> answersGivingWay_{0};
};

}  // namespace http
