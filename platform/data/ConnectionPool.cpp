// The pools of physical links, one per database (see ConnectionPool.h).
#include "platform/data/ConnectionPool.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/Text.h"
#include "platform/data/DeadlineClock.h"
#include "platform/data/Wakeup.h"

namespace data {
namespace {

std::atomic<int> gPoolSize{PoolLimits{}.size};
std::atomic<long long> gPoolWaitMs{PoolLimits{}.wait.count()};
std::atomic<std::uint64_t> gLinkSerial{0};

// Statements a link keeps: enough for a session's screens, bounded so that a
// stream of distinct texts cannot grow a link without end.
constexpr std::size_t kStatementsPerLink = 128;

std::unique_ptr<Driver> MakeDriver(DriverKind kind) {
  switch (kind) {
    case DriverKind::FIREBIRD:
      return MakeFirebirdDriver();
    case DriverKind::PGSQL:
      return MakePostgresDriver();
    case DriverKind::MYSQL:
      return MakeMysqlDriver();
    case DriverKind::SQLITE:
      return MakeSqliteDriver();
  }
  return MakeSqliteDriver();
}

// An SQLite database in memory is a different database in every link.
bool PrivateDatabase(const ConnectionConfig& c) {
  if (c.kind != DriverKind::SQLITE) return false;
  const std::string name = base::asciiLower(c.database);
  return name.empty() || name == ":memory:" || name.rfind("file::memory:", 0) == 0 ||
         name.find("mode=memory") != std::string::npos;
}

std::string PoolKey(const ConnectionConfig& c) {
  std::string key = std::string(DriverKindName(c.kind));
  for (const std::string* part : {&c.server, &c.database, &c.user, &c.password}) {
    key += '\n';
    key += *part;
  }
  key += '\n' + std::to_string(c.port);
  return key;
}

}  // namespace

void SetPoolLimits(PoolLimits limits) {
  gPoolSize = std::max(1, limits.size);
  gPoolWaitMs = std::max<long long>(0, limits.wait.count());
}

PoolLimits GetPoolLimits() {
  return {gPoolSize.load(), std::chrono::milliseconds(gPoolWaitMs.load())};
}

// ---- links ----

struct Link::Statements {
  // Most recently used first.
  std::list<std::pair<std::string, std::unique_ptr<PreparedStatement>>> order;
  std::unordered_map<std::string_view, decltype(order)::iterator> byText;
};

Link::Link(std::unique_ptr<Driver> driver)
    : driver_(std::move(driver)),
      statements_(std::make_unique<Statements>()),
      serial_(++gLinkSerial) {}

Link::~Link() {
  statements_.reset();
  if (driver_) driver_->Close();
}

PreparedStatement* Link::statement(const std::string& text, const ParsedSql& parsed) {
  Statements& s = *statements_;
  if (auto it = s.byText.find(text); it != s.byText.end()) {
    s.order.splice(s.order.begin(), s.order, it->second);
    return it->second->second.get();
  }
  std::unique_ptr<PreparedStatement> made = driver_->Prepare(parsed);
  if (!made) return nullptr;
  if (s.order.size() >= kStatementsPerLink) {
    s.byText.erase(s.order.back().first);
    s.order.pop_back();
  }
  s.order.emplace_front(text, std::move(made));
  s.byText.emplace(s.order.front().first, s.order.begin());
  return s.order.front().second.get();
}

// ---- pools ----

class Pool : public std::enable_shared_from_this<Pool> {
 public:
  Pool(ConnectionConfig config, bool shared) : config_(std::move(config)), shared_(shared) {}

  bool shared() const { return shared_; }

  // A borrower found this pool in the registry: it is not empty until the
  // borrower has taken its place (see forgettable).
  void expectBorrower() {
    std::lock_guard lock(mutex_);
    ++arriving_;
  }

  // Borrowers that find every link lent wait in a queue, served in the order
  // they came: a link given back goes straight to the first of them, never to
  // one who came later, so no borrower is overtaken however busy the pool.
  LinkLease borrow() {
    const PoolLimits limits = GetPoolLimits();
    Wakeups woken;  // woken once the lock below is let go
    std::unique_lock lock(mutex_);
    if (arriving_ > 0) --arriving_;
    // A pool grown since the waiters came serves them first.
    admitWaiters(limits.size, woken);
    if (queue_.empty()) {
      if (!idle_.empty()) {
        std::unique_ptr<Link> link = std::move(idle_.back());
        idle_.pop_back();
        ++lent_;
        return LinkLease(shared_from_this(), std::move(link));
      }
      if (!shared_ || open() < limits.size) {
        reserveOpening();
        lock.unlock();
        return openLink();
      }
    }
    if (limits.wait.count() <= 0) {
      ++timeouts_;
      throw busyError(limits);
    }
    auto waiter = std::make_shared<Waiter>();
    waiter->wakeup = MakeWakeup();
    queue_.push_back(waiter);
    lock.unlock();
    woken.wakeNow();

    DeadlineClock& clock = DeadlineClock::instance();
    DeadlineClock::Ticket ticket;
    try {
      ticket = clock.at(DeadlineClock::Clock::now() + limits.wait,
                        [pool = weak_from_this(), weak = std::weak_ptr<Waiter>(waiter)] {
                          auto p = pool.lock();
                          auto w = weak.lock();
                          if (p && w) p->expire(w);
                        });
      waiter->wakeup->sleep();
    } catch (...) {
      // The waiter goes (its fiber unwinds at a stop): what it was given
      // goes on to the next.
      clock.cancel(ticket);
      abandon(waiter);
      throw;
    }
    clock.cancel(ticket);

    lock.lock();
    if (waiter->link) return LinkLease(shared_from_this(), std::move(waiter->link));
    const bool mayOpen = waiter->mayOpen;
    lock.unlock();
    if (mayOpen) return openLink();
    throw busyError(limits);
  }

  void giveBack(std::unique_ptr<Link> link, bool broken) {
    std::vector<std::unique_ptr<Link>> closing;
    Wakeups woken;
    {
      std::lock_guard lock(mutex_);
      --lent_;
      if (broken) {
        // A link lost its server: the idle ones most likely lost it as well.
        closing.swap(idle_);
        closing.push_back(std::move(link));
        admitWaiters(GetPoolLimits().size, woken);
      } else if (!shared_) {
        closing.push_back(std::move(link));
      } else if (!queue_.empty()) {
        std::shared_ptr<Waiter> next = std::move(queue_.front());
        queue_.pop_front();
        next->link = std::move(link);
        ++lent_;
        woken.add(std::move(next));
      } else {
        idle_.push_back(std::move(link));
      }
    }
    // Closing talks to the server: outside the lock (after the wakeups).
  }

  std::vector<std::unique_ptr<Link>> takeIdle() {
    std::lock_guard lock(mutex_);
    std::vector<std::unique_ptr<Link>> out;
    // Links are idle only while nobody waits: closing them frees no turn.
    out.swap(idle_);
    return out;
  }

  // No link and nobody on the way to one: the registry may drop the pool,
  // and a later borrower starts a new one with fresh figures.
  bool forgettable() const {
    std::lock_guard lock(mutex_);
    return open() == 0 && arriving_ == 0 && queue_.empty();
  }

  PoolFigures figures() const {
    std::lock_guard lock(mutex_);
    return {open(), lent_, peak_, timeouts_, static_cast<int>(queue_.size())};
  }

 private:
  // A borrower in the queue: given a link, or room to open one, or neither
  // when its wait ran out.
  struct Waiter {
    std::unique_ptr<Wakeup> wakeup;
    std::unique_ptr<Link> link;
    bool mayOpen = false;
  };

  // Waiters whose turn came, woken together once the pool's lock is let go.
  class Wakeups {
   public:
    Wakeups() = default;
    Wakeups(const Wakeups&) = delete;
    Wakeups& operator=(const Wakeups&) = delete;
    ~Wakeups() { wakeNow(); }
    void add(std::shared_ptr<Waiter> waiter) { list_.push_back(std::move(waiter)); }
    void wakeNow() {
      for (const auto& waiter : list_) waiter->wakeup->wake();
      list_.clear();
    }

   private:
    std::vector<std::shared_ptr<Waiter>> list_;
  };

  int open() const { return static_cast<int>(idle_.size()) + lent_ + opening_; }

  // Called with the mutex held.
  void reserveOpening() {
    ++opening_;
    peak_ = std::max(peak_, open());
  }

  // Room for more links (the pool grew, a link was closed, an opening
  // failed) goes to the first waiters. Called with the mutex held.
  void admitWaiters(int size, Wakeups& woken) {
    while (!queue_.empty() && shared_ && open() < size) {
      std::shared_ptr<Waiter> next = std::move(queue_.front());
      queue_.pop_front();
      next->mayOpen = true;
      reserveOpening();
      woken.add(std::move(next));
    }
  }

  // A waiter that will not take its turn: out of the queue, or what it was
  // given passes on.
  void abandon(const std::shared_ptr<Waiter>& waiter) {
    std::unique_ptr<Link> handed;
    {
      Wakeups woken;
      std::lock_guard lock(mutex_);
      if (auto it = std::find(queue_.begin(), queue_.end(), waiter); it != queue_.end()) {
        queue_.erase(it);
        return;
      }
      if (waiter->mayOpen) {
        waiter->mayOpen = false;
        --opening_;
        admitWaiters(GetPoolLimits().size, woken);
      }
      handed = std::move(waiter->link);
    }
    if (handed) giveBack(std::move(handed), false);
  }

  // The wait of a borrower still in the queue ran out.
  void expire(const std::shared_ptr<Waiter>& waiter) {
    {
      std::lock_guard lock(mutex_);
      auto it = std::find(queue_.begin(), queue_.end(), waiter);
      if (it == queue_.end()) return;  // served meanwhile
      queue_.erase(it);
      ++timeouts_;
    }
    waiter->wakeup->wake();
  }

  static DatabaseError busyError(const PoolLimits& limits) {
    const long long seconds = (limits.wait.count() + 999) / 1000;
    return DatabaseError("All " + std::to_string(limits.size) +
                         " connections to the database are in use and none came free within " +
                         std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") +
                         ". Please try again in a moment.");
  }

  // Opens a link in the room reserved for it (opening_ counts it).
  LinkLease openLink() {
    std::unique_ptr<Link> link;
    try {
      auto driver = MakeDriver(config_.kind);
      driver->Open(config_);
      link = std::make_unique<Link>(std::move(driver));
    } catch (...) {
      Wakeups woken;
      std::lock_guard lock(mutex_);
      --opening_;
      admitWaiters(GetPoolLimits().size, woken);
      throw;
    }
    std::lock_guard lock(mutex_);
    --opening_;
    ++lent_;
    return LinkLease(shared_from_this(), std::move(link));
  }

  const ConnectionConfig config_;
  const bool shared_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Link>> idle_;    // the last given back is lent first
  std::deque<std::shared_ptr<Waiter>> queue_;  // in the order they came
  int lent_ = 0;
  int opening_ = 0;
  int peak_ = 0;
  int timeouts_ = 0;
  int arriving_ = 0;
};

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Pool>> pools;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

PoolFigures PoolFiguresFor(const ConnectionConfig& config) {
  std::shared_ptr<Pool> pool;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.pools.find(PoolKey(config));
    if (it == r.pools.end()) return {};
    pool = it->second;
  }
  return pool->figures();
}

void CloseIdleLinks() {
  Registry& r = registry();
  std::vector<std::shared_ptr<Pool>> pools;
  {
    std::lock_guard lock(r.mutex);
    for (auto& [key, pool] : r.pools) pools.push_back(pool);
  }
  for (auto& pool : pools) pool->takeIdle();
  // A pool left without links goes, so that its figures (peak, time-outs)
  // describe only what came after: a test, or a database used again later.
  std::lock_guard lock(r.mutex);
  std::erase_if(r.pools, [](const auto& entry) { return entry.second->forgettable(); });
}

LinkLease BorrowLink(const ConnectionConfig& config) {
  if (PrivateDatabase(config)) return std::make_shared<Pool>(config, false)->borrow();
  std::shared_ptr<Pool> pool;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.pools[PoolKey(config)];
    if (!slot) slot = std::make_shared<Pool>(config, true);
    pool = slot;
    pool->expectBorrower();
  }
  return pool->borrow();
}

// ---- leases ----

LinkLease::LinkLease(std::shared_ptr<Pool> pool, std::unique_ptr<Link> link)
    : pool_(std::move(pool)), link_(std::move(link)) {}

LinkLease::~LinkLease() {
  release();
}

LinkLease& LinkLease::operator=(LinkLease&& other) noexcept {
  if (this != &other) {
    release();
    pool_ = std::move(other.pool_);
    link_ = std::move(other.link_);
  }
  return *this;
}

bool LinkLease::shared() const {
  return pool_ && pool_->shared();
}

void LinkLease::release() {
  if (link_) pool_->giveBack(std::move(link_), false);
  pool_.reset();
}

void LinkLease::discard() {
  if (link_) pool_->giveBack(std::move(link_), true);
  pool_.reset();
}

}  // namespace data
