// The pools of physical links, one per database (see ConnectionPool.h).
#include "platform/data/ConnectionPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/Text.h"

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

  LinkLease borrow() {
    const PoolLimits limits = GetPoolLimits();
    const auto deadline = std::chrono::steady_clock::now() + limits.wait;
    std::unique_lock lock(mutex_);
    if (arriving_ > 0) --arriving_;
    for (bool timedOut = false;;) {
      if (!idle_.empty()) {
        std::unique_ptr<Link> link = std::move(idle_.back());
        idle_.pop_back();
        ++lent_;
        return LinkLease(shared_from_this(), std::move(link));
      }
      if (!shared_ || open() < limits.size) break;
      if (timedOut) {
        ++timeouts_;
        const long long seconds = (limits.wait.count() + 999) / 1000;
        throw DatabaseError("All " + std::to_string(limits.size) +
                            " connections to the database are in use and none came free within " +
                            std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") +
                            ". Please try again in a moment.");
      }
      timedOut = ready_.wait_until(lock, deadline) == std::cv_status::timeout;
    }
    ++opening_;
    peak_ = std::max(peak_, open());
    lock.unlock();
    std::unique_ptr<Link> link;
    try {
      auto driver = MakeDriver(config_.kind);
      driver->Open(config_);
      link = std::make_unique<Link>(std::move(driver));
    } catch (...) {
      lock.lock();
      --opening_;
      ready_.notify_one();
      throw;
    }
    lock.lock();
    --opening_;
    ++lent_;
    return LinkLease(shared_from_this(), std::move(link));
  }

  void giveBack(std::unique_ptr<Link> link, bool broken) {
    std::vector<std::unique_ptr<Link>> closing;
    {
      std::lock_guard lock(mutex_);
      --lent_;
      if (broken) {
        // A link lost its server: the idle ones most likely lost it as well.
        closing.swap(idle_);
        closing.push_back(std::move(link));
      } else if (shared_) {
        idle_.push_back(std::move(link));
      } else {
        closing.push_back(std::move(link));
      }
      ready_.notify_one();
    }
    // Closing talks to the server: outside the lock.
  }

  std::vector<std::unique_ptr<Link>> takeIdle() {
    std::lock_guard lock(mutex_);
    std::vector<std::unique_ptr<Link>> out;
    out.swap(idle_);
    ready_.notify_all();
    return out;
  }

  // No link and nobody on the way to one: the registry may drop the pool,
  // and a later borrower starts a new one with fresh figures.
  bool forgettable() const {
    std::lock_guard lock(mutex_);
    return open() == 0 && arriving_ == 0;
  }

  PoolFigures figures() const {
    std::lock_guard lock(mutex_);
    return {open(), lent_, peak_, timeouts_};
  }

 private:
  int open() const { return static_cast<int>(idle_.size()) + lent_ + opening_; }

  const ConnectionConfig config_;
  const bool shared_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::unique_ptr<Link>> idle_;  // the last given back is lent first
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
