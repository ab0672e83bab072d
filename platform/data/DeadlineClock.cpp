/*
 * Runs callbacks at chosen moments on one process-wide thread. Pending calls sit in a map keyed by
 * ticket (a time point plus a sequence number), so the map's first entry is always the next one
 * due. `at` adds an entry and wakes the thread only when the new entry is the earliest; `cancel`
 * removes one. The thread sleeps until the first due time, takes every call whose moment has
 * passed while holding the mutex, then runs them with the mutex released, logging any exception.
 * The destructor sets the stop flag under the lock, wakes the thread and joins it.
 */
#include "platform/data/DeadlineClock.h"

#include <pthread.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace data {

DeadlineClock& DeadlineClock::instance() {
  static DeadlineClock clock;
  return clock;
}

DeadlineClock::DeadlineClock() : thread_([this] { run(); }) {}

DeadlineClock::~DeadlineClock() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

DeadlineClock::Ticket DeadlineClock::at(Clock::time_point when, std::function<void()> call) {
  std::lock_guard lock(mutex_);
  // The sequence number keeps tickets unique and in arrival order when times are equal: two calls
  // for moment T get (T,1) and (T,2) and run in that order.
  const Ticket ticket{when, ++next_};
  // Tested before the insert, because afterwards the map's first entry would be the new ticket
  // itself. A later entry needs no wake-up: the thread is already waiting for an earlier time.
  const bool earliest = due_.empty() || ticket < due_.begin()->first;
  due_.emplace(ticket, std::move(call));
  if (earliest) changed_.notify_one();
  return ticket;
}

void DeadlineClock::cancel(const Ticket& ticket) {
  std::lock_guard lock(mutex_);
  due_.erase(ticket);
}

void DeadlineClock::run() {
  pthread_setname_np(pthread_self(), "ov-deadlines");
  std::vector<std::function<void()>> calls;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (due_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const auto now = Clock::now();
    // Takes every due entry in ticket order, so calls that fall due together run in the order they
    // were scheduled.
    while (!due_.empty() && due_.begin()->first.first <= now) {
      calls.push_back(std::move(due_.begin()->second));
      due_.erase(due_.begin());
    }
    if (calls.empty()) {
      // A copy: the entry may be cancelled while this waits.
      const Clock::time_point next = due_.begin()->first.first;
      // Wakes either at that moment or when `at` adds an earlier entry. In both cases the loop
      // looks at the map again, which also covers spurious wake-ups.
      changed_.wait_until(lock, next);
      continue;
    }
    // The calls run with the mutex released, so `at` and `cancel` from other threads do not block
    // on a slow call. A cancel made now no longer reaches calls already taken out of the map.
    lock.unlock();
    for (auto& call : calls) {
      try {
        call();
      } catch (const std::exception& e) {
        base::logLine(std::string(">>> a deadline's call failed: ") + e.what());
      }
    }
    calls.clear();
    lock.lock();
  }
}

}  // namespace data
