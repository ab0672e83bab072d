// Marks a thread while it is inside a database client's call.
//
// A worker thread blocked in such a call waits on the database (a lock, the
// disk, the network), whose links bound how many such waits there are: the
// worker pool gives it time before it counts the worker as stuck and starts
// another thread, which would only crowd the CPU the database work needs.
// Threads whose owner counts nothing (not a worker) pay a null check.
#pragma once

#include <atomic>

namespace base {

class DatabaseCallMark {
 public:
  DatabaseCallMark() noexcept;
  ~DatabaseCallMark();
  DatabaseCallMark(const DatabaseCallMark&) = delete;
  DatabaseCallMark& operator=(const DatabaseCallMark&) = delete;

  // The count this thread's marks keep (its calls under way), or null to
  // keep none; set by the thread itself.
  static void countOnThisThread(std::atomic<int>* calls) noexcept;

 private:
  // The count of the thread the call began on: a client's call never moves
  // to another thread.
  std::atomic<int>* calls_;
};

}  // namespace base
