// The worker pool's watcher makes another thread in place of a worker that is
// stuck (asleep on a lock, a remote answer), so other work goes on; a worker
// inside a database client's call gets one only after a longer while, none
// while the queue moves, and a worker waiting for a CPU none at all; the
// threads never pass their bound.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/data/Connection.h"
#include "platform/data/ConnectionPool.h"
#include "platform/ui/WorkerPool.h"

namespace worker_pool_watch_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls a condition until it holds or the time is up.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds within = 10s) {
  const auto deadline = Clock::now() + within;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The nanoseconds a thread has run, by the kernel's count.
unsigned long long ranNs(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  unsigned long long ns = 0;
  in >> ns;
  return ns;
}

// Whether a thread has not run at all for a while.
bool stillFor(pid_t tid, std::chrono::milliseconds span) {
  const auto before = ranNs(tid);
  std::this_thread::sleep_for(span);
  return ranNs(tid) == before;
}

// Whether a thread ran at most an eighth of a while: what the watcher
// takes for hardly running. A thread of the lowest class beside others on
// its CPU still gets a slice now and then, the more so when the whole
// process runs at a low priority.
bool hardlyRanFor(pid_t tid, std::chrono::milliseconds span) {
  const auto before = ranNs(tid);
  const auto from = Clock::now();
  std::this_thread::sleep_for(span);
  const auto ran = std::chrono::nanoseconds(ranNs(tid) - before);
  return ran <= (Clock::now() - from) / 8;
}

// A larger count kept as a running maximum.
void keepMax(std::atomic<int>& most, int seen) {
  int was = most.load();
  while (seen > was && !most.compare_exchange_weak(was, seen)) {
  }
}

class WorkerPoolWatch : public ::testing::Test {
 public:
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() /
            ("ov-pool-watch-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(file_);
    configure(holder_);
    holder_.ExecSQL("create table t (n integer)");
  }

  void TearDown() override {
    if (holder_.InTransaction()) holder_.Rollback();
    holder_.Close();
    data::CloseIdleLinks();
    std::filesystem::remove(file_);
  }

  void configure(data::Connection& c) const {
    c.SetParams({"DriverID=SQLite", "Database=" + file_.string()});
  }

  // Holds the database's write lock until `releaseDatabase`: a writer of
  // another link waits inside the client's call meanwhile.
  void holdDatabase() {
    holder_.StartTransaction();
    holder_.ExecSQL("insert into t values (1)");
  }
  void releaseDatabase() { holder_.Commit(); }

  // A write that waits for the holder, however long the machine takes to
  // get there: every test lets the holder go by its end, while the link's
  // own busy time-out (10 s) may run out first beside other work.
  void writeAfterTheHolder() {
    data::Connection c;
    configure(c);
    c.ExecSQL("pragma busy_timeout = 3600000");
    c.ExecSQL("insert into t values (2)");
  }

  std::filesystem::path file_;
  data::Connection holder_;
};

// What keeps a worker busy until the test lets it go.
struct Block {
  const char* name;
  bool database;  // inside a database client's call
  std::function<void(WorkerPoolWatch&)> hold, wait, release;
};

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
};

// A worker stuck elsewhere gets its helper whatever the database's while is
// (here longer than any test); one in the database only after that while.
TEST_F(WorkerPoolWatch, AStuckWorkerGetsAHelperAndOneInTheDatabaseOnlyAfterALongerWhile) {
  constexpr auto kDatabaseStuckAfter = 1000ms;
  constexpr auto kNever = std::chrono::milliseconds(std::chrono::hours(1));
  std::mutex lock;
  Pipe remote;  // a remote answer that has not come
  const Block blocks[] = {
      {"a lock", false, [&](auto&) { lock.lock(); },
       [&](auto&) {
         lock.lock();
         lock.unlock();
       },
       [&](auto&) { lock.unlock(); }},
      {"a remote answer", false, [](auto&) {},
       [&](auto&) {
         pollfd in{remote.fds[0], POLLIN, 0};
         ::poll(&in, 1, 10'000);
       },
       [&](auto&) { EXPECT_EQ(::write(remote.fds[1], "x", 1), 1); }},
      {"the database", true, [](WorkerPoolWatch& t) { t.holdDatabase(); },
       [](WorkerPoolWatch& t) { t.writeAfterTheHolder(); },
       [](WorkerPoolWatch& t) { t.releaseDatabase(); }},
  };
  for (const Block& block : blocks) {
    SCOPED_TRACE(block.name);
    std::atomic<bool> blocked{false}, ended{false}, otherRan{false};
    block.hold(*this);
    // Lets the worker go before the pool ends, whatever failed.
    auto release = [&, released = false]() mutable {
      if (!std::exchange(released, true)) block.release(*this);
    };
    struct Release {
      decltype(release)& go;
      ~Release() { go(); }
    };
    ui::WorkerPool workers({.runnableThreads = 1,
                            .maxThreads = 4,
                            .stuckAfter = 20ms,
                            .databaseStuckAfter = block.database ? kDatabaseStuckAfter : kNever});
    Release atTheEnd{release};
    workers.submit([&] {
      blocked = true;
      block.wait(*this);
      ended = true;
    });
    ASSERT_TRUE(eventually([&] { return blocked.load(); }));
    const auto queued = Clock::now();
    workers.submit([&] { otherRan = true; });
    // The other work goes on while the worker is held.
    ASSERT_TRUE(eventually([&] { return otherRan.load(); }));
    const auto waited = Clock::now() - queued;
    EXPECT_FALSE(ended.load());
    EXPECT_EQ(workers.threadCount(), 2);
    if (block.database) {
      EXPECT_GE(waited, kDatabaseStuckAfter);
    }
    release();
    ASSERT_TRUE(eventually([&] { return ended.load(); }));
  }
}

// Work flows through the other worker: the watcher leaves the one in the
// database alone.
TEST_F(WorkerPoolWatch, AWorkerInTheDatabaseGetsNoHelperWhileTheQueueMoves) {
  std::atomic<bool> blocked{false}, ended{false};
  constexpr int kTasks = 250;
  std::atomic<int> done{0}, mostThreads{0};
  holdDatabase();
  ui::WorkerPool workers({.runnableThreads = 2, .maxThreads = 8, .stuckAfter = 10ms});
  struct Release {
    WorkerPoolWatch& test;
    ~Release() {
      if (test.holder_.InTransaction()) test.releaseDatabase();
    }
  } atTheEnd{*this};
  workers.submit([&] {
    blocked = true;
    writeAfterTheHolder();
    ended = true;
  });
  ASSERT_TRUE(eventually([&] { return blocked.load(); }));
  // Tasks of 2 ms each, queued at once: about half a second of work, which
  // takes far longer when the process gets little of a busy machine (a task
  // that gets a slice now and then ends at its first slice after its 2 ms).
  for (int i = 0; i < kTasks; ++i) {
    workers.submit([&] {
      keepMax(mostThreads, workers.threadCount());
      const auto until = Clock::now() + 2ms;
      while (Clock::now() < until) {
      }
      ++done;
    });
  }
  ASSERT_TRUE(eventually([&] { return done.load() == kTasks; }, 120s));
  EXPECT_FALSE(ended.load());
  EXPECT_EQ(mostThreads.load(), 2);
  releaseDatabase();
  ASSERT_TRUE(eventually([&] { return ended.load(); }));
}

// One worker waits for a CPU other threads hold (it runs only when nothing
// else would, or hardly), the other is stuck on a lock, both (hardly) off the
// CPU since before the work came: only the stuck one gets a helper.
TEST_F(WorkerPoolWatch, AWorkerWaitingForTheCpuIsNotStuck) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &allowed)) ++cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);

  // Several, so that the worker of the lowest class gets hardly any of the
  // CPU even when the whole process runs at the lowest priority.
  constexpr int kHogs = 4;
  std::atomic<bool> stop{false};
  std::atomic<int> hogging{0};
  std::atomic<bool> starvedStarted{false}, starvedEnded{false}, lockedStarted{false};
  std::atomic<int> done{0};
  std::atomic<pid_t> starvedTid{0}, lockedTid{0};
  std::mutex lock;
  std::vector<std::thread> hogs;
  struct JoinHogs {
    std::atomic<bool>& stop;
    std::vector<std::thread>& hogs;
    ~JoinHogs() {
      stop = true;
      for (auto& hog : hogs) hog.join();
    }
  } joinHogs{stop, hogs};
  for (int i = 0; i < kHogs; ++i)
    hogs.emplace_back([&] {
      pthread_setaffinity_np(pthread_self(), sizeof one, &one);
      ++hogging;
      while (!stop.load()) {
      }
    });
  {
    lock.lock();
    ui::WorkerPool workers({.runnableThreads = 2, .maxThreads = 8, .stuckAfter = 10ms});
    struct Release {
      std::atomic<bool>& stop;
      std::mutex& lock;
      ~Release() {
        stop = true;
        lock.unlock();
      }
    } atTheEnd{stop, lock};
    ASSERT_TRUE(eventually([&] { return hogging.load() == kHogs; }));
    workers.submit([&] {
      // This thread ends with the pool: its lower class goes with it.
      pthread_setaffinity_np(pthread_self(), sizeof one, &one);
      sched_param none{};
      EXPECT_EQ(pthread_setschedparam(pthread_self(), SCHED_IDLE, &none), 0);
      starvedTid = gettid();
      starvedStarted = true;
      while (!stop.load()) {
      }
      starvedEnded = true;
    });
    ASSERT_TRUE(eventually([&] { return starvedStarted.load(); }));
    ASSERT_TRUE(eventually([&] { return hardlyRanFor(starvedTid, 50ms); }));
    workers.submit([&] {
      lockedTid = gettid();
      lockedStarted = true;
      std::lock_guard held(lock);
    });
    ASSERT_TRUE(eventually([&] { return lockedStarted.load(); }));
    ASSERT_TRUE(eventually([&] { return stillFor(lockedTid, 50ms); }));
    for (int i = 0; i < 4; ++i) workers.submit([&] { ++done; });
    ASSERT_TRUE(eventually([&] { return done.load() == 4; }));
    EXPECT_EQ(workers.threadCount(), 3);
    EXPECT_FALSE(starvedEnded.load());
  }
}

TEST_F(WorkerPoolWatch, TheThreadsNeverPassTheirBound) {
  constexpr int kMaxThreads = 3, kTasks = 8;
  std::counting_semaphore<kTasks> gate{0};
  std::atomic<int> started{0}, done{0}, mostThreads{0};
  ui::WorkerPool workers({.runnableThreads = 1, .maxThreads = kMaxThreads, .stuckAfter = 10ms});
  struct Release {
    std::counting_semaphore<kTasks>& gate;
    bool released = false;
    void operator()() {
      if (!std::exchange(released, true)) gate.release(kTasks);
    }
    ~Release() { (*this)(); }
  } release{gate};
  for (int i = 0; i < kTasks; ++i) {
    workers.submit([&] {
      keepMax(mostThreads, workers.threadCount());
      ++started;
      gate.acquire();
      ++done;
    });
  }
  ASSERT_TRUE(eventually([&] { return started.load() == kMaxThreads; }));
  // Half a second of stuck workers and waiting work, fifty of the watcher's
  // first intervals: no task more starts.
  EXPECT_FALSE(eventually([&] { return started.load() > kMaxThreads; }, 500ms));
  EXPECT_EQ(workers.threadCount(), kMaxThreads);
  release();
  ASSERT_TRUE(eventually([&] { return done.load() == kTasks; }));
  EXPECT_LE(mostThreads.load(), kMaxThreads);
}

}  // namespace worker_pool_watch_test
