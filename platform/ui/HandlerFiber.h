// The stacks session handlers run on.
//
// A worker thread runs each task on a fiber (Boost.Context) rather than on its
// own stack. A handler that must wait for the user (a modal dialog) parks its
// fiber: the thread goes back to other sessions' work, and the dialog costs
// its stack, not an operating-system thread. Whoever answers the dialog hands
// the fiber to a worker again, which may be another thread.
//
// What a handler takes to be its thread's (the current session, the log
// origin, every base::HandlerLocal, the exception being handled) travels with
// its fiber.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace ui {

class HandlerFiber {
 public:
  // Runs on the thread once a parking fiber is off it, and receives the
  // fiber; returning it means "go on at once" (the reason to wait is gone).
  using ParkAction = std::function<std::unique_ptr<HandlerFiber>(std::unique_ptr<HandlerFiber>)>;

  HandlerFiber();
  // An idle fiber only: its stack goes. A parked one must be resumed to its
  // end instead, so that the handler's destructors run.
  ~HandlerFiber();
  HandlerFiber(const HandlerFiber&) = delete;
  HandlerFiber& operator=(const HandlerFiber&) = delete;

  // Gives an idle fiber its next task.
  void assign(std::function<void()> task);
  // Runs (or goes on with) the fiber's task on the calling thread until the
  // task ends or parks. Returns the fiber, idle again, when the task ended;
  // null when it parked (the park action took it).
  static std::unique_ptr<HandlerFiber> enter(std::unique_ptr<HandlerFiber> fiber);

  // From inside a task: parks its fiber until someone enters it again.
  // Throws std::logic_error when the caller does not run on a fiber.
  static void park(ParkAction action);
  // Whether the calling code runs on a fiber (and so may park).
  static bool onFiber();

  // Bytes of address space each stack takes (pages are used as touched).
  static constexpr std::size_t kStackBytes = 2 * 1024 * 1024;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
