// The worker threads that run sessions' work.
//
// Every task runs on a handler fiber of the worker that takes it, so a task
// that waits for the user parks and gives its thread back. The pool keeps one
// runnable thread per CPU the process may use: more would only make the
// scheduler slice them (a handler's answer then waits for its turn). A thread
// stuck in the kernel (a sleep, a lock) is not runnable: when the queue has
// not moved for a while, a watcher looks at the busy workers, and one asleep
// on the same task that has hardly run since its last look has another
// thread made in its place, up to a limit. A worker waiting for a CPU is not
// stuck (another thread would only wait too), nor, for a longer while, one
// inside a database client's call (base::DatabaseCallMark): the database's
// links bound those waits, and its work needs the CPU more threads would
// take. While the queue moves the watcher reads nothing; while it finds no
// one stuck it looks less often.
// Threads beyond the runnable count leave after a quiet minute.
//
// Hand-over is direct: an idle worker sleeps on a semaphore of its own and is
// given its task by the submitter, so a submit wakes exactly one thread and
// workers never contend for a shared condition.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace ui {

class HandlerFiber;

class WorkerPool {
 public:
  struct Options {
    int runnableThreads = 0;  // 0: the CPUs this process may run on
    int maxThreads = 256;
    // How long the queue must stand still before the watcher looks (up to
    // eight times that while it finds no one stuck), and a busy worker be
    // asleep to count as stuck.
    std::chrono::milliseconds stuckAfter{20};
    // The same for a worker inside a database client's call.
    std::chrono::milliseconds databaseStuckAfter{1000};
  };
  WorkerPool();
  explicit WorkerPool(Options options);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs the task on a worker's fiber.
  void submit(std::function<void()> task);
  // Goes on with a parked handler on a worker.
  void resume(std::unique_ptr<HandlerFiber> fiber);

  // Hands a parked handler to the workers of a pool from any thread, ahead
  // of the work that waits (it was given what it waited for, a database link,
  // and holds it until it goes on); keeps no pool alive (once the pool is
  // gone the handler unwinds where it is).
  using Resumer = std::function<void(std::unique_ptr<HandlerFiber>)>;
  // The resumer of the pool whose worker runs the caller; empty off a worker.
  static Resumer currentResumer();

  int threadCount() const;
  int runnableThreads() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The CPUs this process may run on (its affinity), at least 1.
int usableCpus();

}  // namespace ui
