#include "platform/ui/WorkerPool.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/DatabaseCallMark.h"
#include "platform/base/Log.h"
#include "platform/ui/HandlerFiber.h"

namespace ui {

int usableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

namespace {

constexpr auto kQuietTime = std::chrono::seconds(60);
// While the watcher finds no one stuck it looks less often, down to once in
// this many of its first intervals, until the queue is empty again: under a
// steady load it costs a few wake-ups a second.
constexpr int kLongestLookFactor = 8;
// How long a worker that just finished a task looks for the next one before
// it sleeps: the next post of a busy session usually comes within it, and a
// sleeping thread takes tens of microseconds to wake on a virtual machine.
// An idle pool spins no more.
constexpr auto kSpinTime = std::chrono::microseconds(100);

struct Task {
  std::function<void()> run;
  std::unique_ptr<HandlerFiber> fiber;
  explicit operator bool() const { return run || fiber; }
};

// The pool whose worker this thread is; empty on other threads.
thread_local std::weak_ptr<WorkerPool::State> tlsPool;

struct Worker {
  std::binary_semaphore wake{0};
  Task handed;  // written by the submitter before it releases `wake`
  std::atomic<pid_t> tid{0};
  std::atomic<bool> busy{false};
  std::atomic<unsigned long long> tasksBegun{0};
  std::atomic<int> databaseCalls{0};  // kept by base::DatabaseCallMark
};

// The start of a small file of the thread's under /proc, null-terminated.
bool readTaskFile(pid_t tid, const char* name, char (&text)[256]) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/%s", static_cast<int>(tid), name);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  return true;
}

// The nanoseconds a thread has run, from the kernel.
bool readRunTime(pid_t tid, unsigned long long& out) {
  char text[256];
  if (!readTaskFile(tid, "schedstat", text)) return false;
  out = std::strtoull(text, nullptr, 10);
  return true;
}

// Whether a thread is asleep in the kernel rather than runnable (on a CPU or
// waiting for one).
bool asleep(pid_t tid) {
  char text[256];
  if (!readTaskFile(tid, "stat", text)) return false;
  // "tid (name) S ...": the state follows the name's last parenthesis.
  const char* close = std::strrchr(text, ')');
  return close && close[1] == ' ' && close[2] != 'R';
}

}  // namespace

struct WorkerPool::State {
  Options options;
  mutable std::mutex mutex;
  std::deque<Task> queue;
  // Handlers given what they waited for (a database link) go on before new
  // work: the first `urgent` tasks of the queue, in the order they came.
  std::size_t urgent = 0;
  unsigned long long queued = 0;  // tasks put in the queue
  unsigned long long taken = 0;   // tasks taken from it: whether it moves
  // The watcher sleeps until work is queued: a submit wakes it only then, not
  // each time the queue fills again under a steady load.
  bool watcherAsleep = false;
  std::vector<Worker*> idle;  // the last to go idle is handed work first
  std::vector<std::shared_ptr<Worker>> workers;
  std::vector<std::unique_ptr<HandlerFiber>> spares;
  int threads = 0;
  bool stopping = false;
  std::condition_variable changed;  // the watcher woken, a thread left, the pool stops
  std::thread watcher;
};

namespace {

void startThread(const std::shared_ptr<WorkerPool::State>& state);

// A fiber for the next task: the worker's own, a spare, or a new one.
std::unique_ptr<HandlerFiber> takeFiber(WorkerPool::State& state,
                                        std::unique_ptr<HandlerFiber>& own) {
  if (own) return std::move(own);
  {
    std::lock_guard lock(state.mutex);
    if (!state.spares.empty()) {
      auto fiber = std::move(state.spares.back());
      state.spares.pop_back();
      return fiber;
    }
  }
  return std::make_unique<HandlerFiber>();
}

// A fiber whose task ended: the worker keeps one; a few more wait as spares
// for workers whose own fiber parked.
void keepFiber(WorkerPool::State& state, std::unique_ptr<HandlerFiber> fiber,
               std::unique_ptr<HandlerFiber>& own) {
  if (!own) {
    own = std::move(fiber);
    return;
  }
  std::unique_lock lock(state.mutex);
  if (state.spares.size() < static_cast<size_t>(2 * state.options.runnableThreads)) {
    state.spares.push_back(std::move(fiber));
    return;
  }
  lock.unlock();
  fiber.reset();
}

void runTask(WorkerPool::State& state, Task task, std::unique_ptr<HandlerFiber>& own) {
  try {
    std::unique_ptr<HandlerFiber> fiber = std::move(task.fiber);
    if (!fiber) {
      fiber = takeFiber(state, own);
      fiber->assign(std::move(task.run));
    }
    if (auto ended = HandlerFiber::enter(std::move(fiber))) keepFiber(state, std::move(ended), own);
  } catch (const std::exception& e) {
    // No stack for a fiber: the task is lost, and says so.
    base::logLine(std::string(">>> worker task not run: ") + e.what());
  }
}

// Takes the next task, waiting for one; false when the worker is to end.
bool nextTask(const std::shared_ptr<WorkerPool::State>& state, Worker& self, Task& task) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    if (!state->queue.empty()) {
      task = std::move(state->queue.front());
      state->queue.pop_front();
      ++state->taken;
      if (state->urgent > 0) --state->urgent;
      return true;
    }
    if (state->stopping) return false;
    state->idle.push_back(&self);
    lock.unlock();
    bool handed = false;
    const auto spinUntil = std::chrono::steady_clock::now() + kSpinTime;
    do {
      handed = self.wake.try_acquire();
      // Gives the CPU to any thread that wants it (an I/O thread).
      if (!handed) std::this_thread::yield();
    } while (!handed && std::chrono::steady_clock::now() < spinUntil);
    if (!handed) handed = self.wake.try_acquire_for(kQuietTime);
    lock.lock();
    if (!handed) {
      auto it = std::find(state->idle.begin(), state->idle.end(), &self);
      if (it != state->idle.end()) {
        state->idle.erase(it);
        // Threads beyond the runnable count leave after a quiet spell.
        if (state->threads > state->options.runnableThreads) return false;
        continue;
      }
      // A submitter took this worker just now and is about to wake it.
      lock.unlock();
      self.wake.acquire();
      lock.lock();
    }
    task = std::move(self.handed);
    self.handed = {};
    if (task) return true;
    // Woken with nothing: the pool stops (the queue is looked at first).
  }
}

void workerLoop(std::shared_ptr<WorkerPool::State> state, std::shared_ptr<Worker> self) {
  pthread_setname_np(pthread_self(), "ov-worker");
  self->tid.store(gettid());
  tlsPool = state;
  base::DatabaseCallMark::countOnThisThread(&self->databaseCalls);
  std::unique_ptr<HandlerFiber> own;
  Task task;
  while (nextTask(state, *self, task)) {
    self->tasksBegun.fetch_add(1, std::memory_order_relaxed);
    self->busy.store(true, std::memory_order_relaxed);
    runTask(*state, std::move(task), own);
    task = {};
    self->busy.store(false, std::memory_order_relaxed);
  }
  own.reset();
  base::DatabaseCallMark::countOnThisThread(nullptr);
  std::lock_guard lock(state->mutex);
  std::erase(state->workers, self);
  --state->threads;
  state->changed.notify_all();
}

// Called with the mutex held.
void startThread(const std::shared_ptr<WorkerPool::State>& state) {
  auto worker = std::make_shared<Worker>();
  state->workers.push_back(worker);
  ++state->threads;
  try {
    std::thread(workerLoop, state, std::move(worker)).detach();
  } catch (const std::system_error& e) {
    state->workers.pop_back();
    --state->threads;
    base::logLine(std::string(">>> no new worker thread: ") + e.what());
  }
}

// Looks at the busy workers when the queue has stood still for a while: one
// asleep in the kernel on the same task, having run for at most an eighth of
// the time since the last look (a wait that wakes now and then to look again
// is a wait too), is stuck, and another thread takes its place. While the
// queue moves, or tasks merely wait for a CPU, nothing is read; while no one
// is found stuck, the looks (whether the queue moves, too) come less often.
void watch(std::shared_ptr<WorkerPool::State> state) {
  pthread_setname_np(pthread_self(), "ov-pool-watch");
  using Clock = std::chrono::steady_clock;
  const WorkerPool::Options& options = state->options;
  struct Seen {
    unsigned long long task = 0, run = 0;
    Clock::time_point at;
  };
  struct Busy {
    pid_t tid;
    unsigned long long task;
    bool inDatabase;
  };
  std::unordered_map<pid_t, Seen> seen;
  std::vector<Busy> busy;
  auto interval = options.stuckAfter;
  std::unique_lock lock(state->mutex);
  unsigned long long lastTaken = state->taken, lastQueued = state->queued;
  Clock::time_point stillSince = Clock::now();
  while (!state->stopping) {
    if (state->queue.empty() && state->queued == lastQueued) {
      // Nothing waited since the last look.
      seen.clear();
      interval = options.stuckAfter;
      state->watcherAsleep = true;
      state->changed.wait(lock, [&] { return state->stopping || !state->watcherAsleep; });
      lastQueued = state->queued;
      lastTaken = state->taken;
      stillSince = Clock::now();
      continue;
    }
    lastQueued = state->queued;
    state->changed.wait_for(lock, interval, [&] { return state->stopping; });
    if (state->stopping || state->queue.empty()) continue;
    const auto now = Clock::now();
    const auto longer = std::min(2 * interval, kLongestLookFactor * options.stuckAfter);
    if (state->taken != lastTaken) {
      lastTaken = state->taken;
      stillSince = now;
      seen.clear();
      interval = longer;
      continue;
    }
    const bool databaseWaitsToo = now - stillSince >= options.databaseStuckAfter;
    busy.clear();
    for (const auto& w : state->workers)
      if (w->busy.load(std::memory_order_relaxed) && w->tid.load() != 0)
        busy.push_back({w->tid.load(), w->tasksBegun.load(std::memory_order_relaxed),
                        w->databaseCalls.load(std::memory_order_relaxed) > 0});
    lock.unlock();
    const auto lookedAt = Clock::now();
    int stuck = 0;
    for (const Busy& b : busy) {
      if (b.inDatabase && !databaseWaitsToo) {
        seen.erase(b.tid);
        continue;
      }
      unsigned long long run = 0;
      if (!readRunTime(b.tid, run)) continue;
      auto [it, fresh] = seen.try_emplace(b.tid);
      Seen& s = it->second;
      const auto ranNs = static_cast<long long>(run - s.run);
      const auto sinceNs = std::chrono::nanoseconds(lookedAt - s.at).count();
      if (!fresh && s.task == b.task && ranNs <= sinceNs / 8 && asleep(b.tid)) ++stuck;
      s = {b.task, run, lookedAt};
    }
    lock.lock();
    const int runnable = state->threads - stuck;
    const int wanted =
        std::min<int>(static_cast<int>(state->queue.size()), options.runnableThreads - runnable);
    int started = 0;
    for (; started < wanted && state->threads < options.maxThreads; ++started) startThread(state);
    interval = started > 0 ? options.stuckAfter : longer;
  }
}

}  // namespace

WorkerPool::WorkerPool() : WorkerPool(Options{}) {}

WorkerPool::WorkerPool(Options options) : state_(std::make_shared<State>()) {
  if (options.runnableThreads <= 0) options.runnableThreads = usableCpus();
  options.maxThreads = std::max(options.maxThreads, options.runnableThreads);
  state_->options = options;
  state_->watcher = std::thread(watch, state_);
}

WorkerPool::~WorkerPool() {
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  // Idle workers wake with nothing; busy ones finish the queue first.
  for (Worker* w : state_->idle) w->wake.release();
  state_->idle.clear();
  state_->changed.notify_all();
  // However long the queue is (a stop frees every session's page there), the
  // wait goes on while it moves; it ends after a spell in which nothing was
  // taken from it (a task that never returns).
  for (unsigned long long seen = state_->taken + 1; state_->threads > 0 && state_->taken != seen;) {
    seen = state_->taken;
    state_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state_->threads == 0; });
  }
  lock.unlock();
  if (state_->watcher.joinable()) state_->watcher.join();
}

namespace {
void hand(const std::shared_ptr<WorkerPool::State>& state, Task task, bool urgent = false) {
  std::unique_lock lock(state->mutex);
  if (!state->idle.empty()) {
    Worker* w = state->idle.back();
    state->idle.pop_back();
    w->handed = std::move(task);
    lock.unlock();
    w->wake.release();
    return;
  }
  if (urgent) {
    state->queue.insert(state->queue.begin() + static_cast<std::ptrdiff_t>(state->urgent),
                        std::move(task));
    ++state->urgent;
  } else {
    state->queue.push_back(std::move(task));
  }
  ++state->queued;
  if (state->threads < state->options.runnableThreads && !state->stopping) startThread(state);
  if (std::exchange(state->watcherAsleep, false)) state->changed.notify_all();
}
}  // namespace

void WorkerPool::submit(std::function<void()> task) {
  hand(state_, Task{std::move(task), nullptr});
}

void WorkerPool::resume(std::unique_ptr<HandlerFiber> fiber) {
  hand(state_, Task{nullptr, std::move(fiber)});
}

namespace {
// Read afresh at each call: a fiber may have moved to another thread since
// its caller last looked.
[[gnu::noinline]] std::shared_ptr<WorkerPool::State> poolOfThisThread() {
  asm volatile("" ::: "memory");
  return tlsPool.lock();
}
}  // namespace

WorkerPool::Resumer WorkerPool::currentResumer() {
  std::shared_ptr<State> state = poolOfThisThread();
  if (!state) return {};
  return [weak = std::weak_ptr<State>(state)](std::unique_ptr<HandlerFiber> fiber) {
    if (auto s = weak.lock()) hand(s, Task{nullptr, std::move(fiber)}, true);
  };
}

int WorkerPool::threadCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads;
}

int WorkerPool::runnableThreads() const {
  return state_->options.runnableThreads;
}

}  // namespace ui
