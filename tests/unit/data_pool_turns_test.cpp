// Borrowers of a busy connection pool wait their turn: served in the order
// they came, one waiter for each link given back, never overtaken by a
// borrower who came later, told clearly when their wait ran out; a handler on
// a worker's fiber waits parked, holding no thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/Connection.h"
#include "platform/data/ConnectionPool.h"
#include "platform/data/Wakeup.h"
#include "platform/ui/FiberWakeup.h"
#include "platform/ui/WorkerPool.h"

namespace pool_turns_test {

using namespace std::chrono_literals;

constexpr const char* kBusy1s =
    "All 2 connections to the database are in use and none came free within 1 second. "
    "Please try again in a moment.";

// Polls a condition until it holds or ten seconds pass.
bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The order in which borrowers got their links.
class Served {
 public:
  void add(int who) {
    std::lock_guard lock(mutex_);
    order_.push_back(who);
  }
  std::vector<int> order() const {
    std::lock_guard lock(mutex_);
    return order_;
  }
  std::size_t count() const { return order().size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<int> order_;
};

class PoolTurns : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() /
            ("ov-pool-turns-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(file_);
    data::SetPoolLimits({2, 20s});
    for (data::Connection* c : {&first_, &second_}) {
      configure(*c);
      c->Open();
    }
  }

  void TearDown() override {
    first_.Close();
    second_.Close();
    data::SetPoolLimits({});
    data::CloseIdleLinks();
    std::filesystem::remove(file_);
  }

  void configure(data::Connection& c) const {
    c.SetParams({"DriverID=SQLite", "Database=" + file_.string()});
  }

  data::PoolFigures figures() const { return data::PoolFiguresOf(first_); }

  std::filesystem::path file_;
  // Both links of the pool, lent.
  data::Connection first_, second_;
};

// A borrower on a thread of its own that holds its link until released.
struct Borrower {
  std::binary_semaphore release{0};
  std::string failure;
  std::thread thread;

  void start(int who, Served& served, const std::function<void(data::Connection&)>& configure) {
    thread = std::thread([this, who, &served, configure] {
      data::Connection c;
      configure(c);
      try {
        c.Open();
        served.add(who);
        release.acquire();
      } catch (const std::exception& e) {
        failure = e.what();
      }
    });
  }
};

TEST_F(PoolTurns, WaitersAreServedInTheOrderTheyCameOneForEachLinkGivenBack) {
  constexpr int kWaiters = 6;
  Served served;
  std::vector<std::unique_ptr<Borrower>> borrowers;
  const auto configure = [this](data::Connection& c) { this->configure(c); };
  for (int i = 0; i < kWaiters; ++i) {
    borrowers.push_back(std::make_unique<Borrower>());
    borrowers.back()->start(i, served, configure);
    ASSERT_TRUE(eventually([&] { return figures().waiting == i + 1; }));
  }
  EXPECT_EQ(served.count(), 0u);

  // Each link given back wakes exactly the next waiter; the others wait on.
  first_.Close();
  ASSERT_TRUE(eventually([&] { return served.count() == 1; }));
  EXPECT_EQ(figures().waiting, kWaiters - 1);
  second_.Close();
  ASSERT_TRUE(eventually([&] { return served.count() == 2; }));
  EXPECT_EQ(figures().waiting, kWaiters - 2);
  for (int i = 0; i < kWaiters; ++i) {
    borrowers[static_cast<size_t>(i)]->release.release();
    if (i + 2 < kWaiters) {
      ASSERT_TRUE(eventually([&] { return served.count() == static_cast<size_t>(i + 3); }));
      EXPECT_EQ(figures().waiting, kWaiters - i - 3);
    }
  }
  for (auto& b : borrowers) {
    b->thread.join();
    EXPECT_EQ(b->failure, "");
  }
  EXPECT_EQ(served.order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  const data::PoolFigures after = figures();
  EXPECT_EQ(after.peak, 2);
  EXPECT_EQ(after.timeouts, 0);
}

// A busy borrower who gives its link back and at once asks again (the next
// event of a busy session) goes behind those already waiting, round after
// round: nobody waits for ever while others come and go.
TEST_F(PoolTurns, ABorrowerWhoGivesBackAndAsksAgainGoesBehindTheWaiters) {
  second_.Close();
  data::Connection third;
  configure(third);
  third.Open();  // both links lent: first_ and third
  constexpr int kRounds = 20;
  Served served;
  std::atomic<int> round{0};
  std::string failure;
  std::thread waiter([&] {
    data::Connection c;
    configure(c);
    try {
      for (int r = 0; r < kRounds; ++r) {
        while (round.load() != r) std::this_thread::yield();
        c.Open();
        served.add(1);
        c.Close();
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  for (int r = 0; r < kRounds; ++r) {
    round = r;
    ASSERT_TRUE(eventually([&] { return figures().waiting == 1; })) << "round " << r;
    first_.Close();
    first_.Open();
    served.add(0);
  }
  waiter.join();
  EXPECT_EQ(failure, "");
  std::vector<int> expected;
  for (int r = 0; r < kRounds; ++r) expected.insert(expected.end(), {1, 0});
  EXPECT_EQ(served.order(), expected);
  third.Close();
}

TEST_F(PoolTurns, AWaitThatRunsOutSaysSoAndLeavesTheQueue) {
  data::SetPoolLimits({2, 300ms});
  data::Connection late;
  configure(late);
  const auto began = std::chrono::steady_clock::now();
  try {
    late.Open();
    ADD_FAILURE() << "a third link was lent";
  } catch (const data::DatabaseError& e) {
    EXPECT_STREQ(e.what(), kBusy1s);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - began, 300ms);
  EXPECT_FALSE(late.Connected());
  data::PoolFigures now = figures();
  EXPECT_EQ(now.waiting, 0);
  EXPECT_EQ(now.timeouts, 1);

  // The link given back next is not held for the borrower who left.
  first_.Close();
  late.Open();
  now = figures();
  EXPECT_EQ(now.lent, 2);
  EXPECT_EQ(now.open, 2);
}

// On one worker thread that may not grow: handlers waiting for a link park
// their fibers, so the thread runs other work meanwhile, and they go on in
// the order they came; one whose wait runs out is told so.
TEST_F(PoolTurns, HandlersOnFibersWaitParkedAndHoldNoThread) {
  data::SetWakeupMaker(&ui::MakeFiberWakeup);
  struct Restore {
    ~Restore() { data::SetWakeupMaker(nullptr); }
  } restore;
  ui::WorkerPool workers({.runnableThreads = 1, .maxThreads = 1});
  constexpr int kHandlers = 5;
  Served served;
  std::atomic<int> ended{0};
  std::mutex failuresMutex;
  std::vector<std::string> failures;
  for (int i = 0; i < kHandlers; ++i) {
    workers.submit([&, i] {
      data::Connection c;
      configure(c);
      try {
        c.Open();
        served.add(i);
      } catch (const std::exception& e) {
        std::lock_guard lock(failuresMutex);
        failures.push_back(e.what());
      }
      ++ended;
    });
    ASSERT_TRUE(eventually([&] { return figures().waiting == i + 1; }));
  }
  std::atomic<bool> otherWorkRan{false};
  workers.submit([&] { otherWorkRan = true; });
  EXPECT_TRUE(eventually([&] { return otherWorkRan.load(); }));
  EXPECT_EQ(workers.threadCount(), 1);

  first_.Close();
  ASSERT_TRUE(eventually([&] { return ended.load() == kHandlers; }));
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(served.order(), (std::vector<int>{0, 1, 2, 3, 4}));

  // The wait's end wakes a parked handler too.
  data::SetPoolLimits({2, 200ms});
  first_.Open();
  std::string told;
  std::atomic<bool> done{false};
  workers.submit([&] {
    data::Connection c;
    configure(c);
    try {
      c.Open();
    } catch (const data::DatabaseError& e) {
      told = e.what();
    }
    done = true;
  });
  ASSERT_TRUE(eventually([&] { return done.load(); }));
  EXPECT_EQ(told, kBusy1s);
  EXPECT_EQ(figures().waiting, 0);
}

// A handler given its link holds it until it goes on: it goes on before the
// new work that waits for the workers, so the link comes back soon.
TEST_F(PoolTurns, AHandlerGivenItsLinkGoesOnBeforeNewWork) {
  data::SetWakeupMaker(&ui::MakeFiberWakeup);
  struct Restore {
    ~Restore() { data::SetWakeupMaker(nullptr); }
  } restore;
  ui::WorkerPool workers({.runnableThreads = 1, .maxThreads = 1});
  Served served;
  workers.submit([&] {
    data::Connection c;
    configure(c);
    c.Open();
    served.add(0);
  });
  ASSERT_TRUE(eventually([&] { return figures().waiting == 1; }));
  // The only worker is busy while new work and the link given back come.
  std::binary_semaphore busy{0}, free{0};
  workers.submit([&] {
    busy.release();
    free.acquire();
  });
  busy.acquire();
  workers.submit([&] { served.add(1); });
  first_.Close();
  ASSERT_TRUE(eventually([&] { return figures().waiting == 0; }));
  free.release();
  ASSERT_TRUE(eventually([&] { return served.count() == 2; }));
  EXPECT_EQ(served.order(), (std::vector<int>{0, 1}));
}

}  // namespace pool_turns_test
