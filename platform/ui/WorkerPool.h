// The worker threads that run sessions' work.
//
// Every task runs on a handler fiber of the worker that takes it, so a task
// that waits for the user parks and gives its thread back. The pool keeps one
// runnable thread per CPU the process may use: more would only make the
// scheduler slice them (a handler's answer then waits for its turn). A thread
// stuck in the kernel (a slow database, a sleep) is not runnable: when tasks
// wait and the kernel's schedstat shows a busy worker that has neither run
// nor waited to run for a while, another thread is made in its place, up to
// a limit. Threads beyond the runnable count leave after a quiet minute.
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
    // How long a busy worker must be off the CPU and off the run queue to
    // count as stuck.
    std::chrono::milliseconds stuckAfter{20};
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
