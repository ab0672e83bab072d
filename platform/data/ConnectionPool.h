// Physical links to the databases, pooled per database.
//
// A Connection borrows a link when it needs one and gives it back when its
// session reaches an event boundary (see LinkLedger) or when it closes, so
// that idle sessions hold no server connection. A database gets at most
// PoolLimits::size links at once; borrowers that find them all lent wait
// their turn in the order they came (see Wakeup.h for how they wait), each
// up to PoolLimits::wait, and then get a DatabaseError that says so.
//
// Statements prepared on a link live with it: they are made and dropped on
// the link's own driver, whichever connection borrowed it.
//
// An SQLite database in memory exists only in its own link, so each of its
// connections gets a private link that is never shared.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/data/Driver.h"

namespace data {

struct PoolLimits {
  int size = 20;
  std::chrono::milliseconds wait{std::chrono::seconds(10)};
};

// Applies to every pool from the next borrow on.
void SetPoolLimits(PoolLimits limits);
PoolLimits GetPoolLimits();

// What one database's pool holds (tests and benchmarks).
struct PoolFigures {
  int open = 0;  // links made and not yet closed, lent or idle
  int lent = 0;
  int peak = 0;  // most links open at once since the pool was made
  int timeouts = 0;
  int waiting = 0;  // borrowers in the queue now
};
PoolFigures PoolFiguresFor(const ConnectionConfig& config);
// The figures of the pool a connection borrows from.
PoolFigures PoolFiguresOf(const Connection& connection);

// Closes the links nobody has borrowed, in every pool (server stop, tests),
// and forgets the pools left without links, figures and all.
void CloseIdleLinks();

class Pool;

// One physical link and the statements prepared on it.
class Link {
 public:
  explicit Link(std::unique_ptr<Driver> driver);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  Driver& driver() { return *driver_; }
  // Every link ever made has its own number.
  std::uint64_t serial() const { return serial_; }
  // The statement kept for this text, prepared on first use; null where the
  // kind keeps no statements.
  PreparedStatement* statement(const std::string& text, const ParsedSql& parsed);

 private:
  struct Statements;
  std::unique_ptr<Driver> driver_;
  std::unique_ptr<Statements> statements_;  // dropped before the driver
  std::uint64_t serial_;
};

// A borrowed link: given back when the lease ends.
class LinkLease {
 public:
  LinkLease() = default;
  LinkLease(std::shared_ptr<Pool> pool, std::unique_ptr<Link> link);
  ~LinkLease();
  LinkLease(LinkLease&& other) noexcept = default;
  LinkLease& operator=(LinkLease&& other) noexcept;

  explicit operator bool() const { return link_ != nullptr; }
  Link* operator->() const { return link_.get(); }
  Link& operator*() const { return *link_; }
  // Whether other connections may use the link after this one.
  bool shared() const;
  // Gives the link back for others to use.
  void release();
  // The link is broken: closes it instead of giving it back.
  void discard();

 private:
  std::shared_ptr<Pool> pool_;
  std::unique_ptr<Link> link_;
};

// Borrows a link to the configured database: an idle one, or a new one while
// the pool has room, or the first one given back within the wait.
LinkLease BorrowLink(const ConnectionConfig& config);

}  // namespace data
