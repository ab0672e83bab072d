/*
 * Gives MakeWakeup's result: the installed maker's wakeup when a maker is set and returns one,
 * else a wakeup that blocks its thread on a condition variable until wake().
 */
#include "platform/data/Wakeup.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace data {
namespace {

std::atomic<WakeupMaker> gMaker{nullptr};

class BlockingWakeup final : public Wakeup {
 public:
  void sleep() override {
    std::unique_lock lock(mutex_);
    // The predicate makes sleep return at once when wake() came first, and ignores spurious
    // wakeups.
    woken_.wait(lock, [this] { return done_; });
  }
  void wake() override {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    woken_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool done_ = false;
};

}  // namespace

void SetWakeupMaker(WakeupMaker maker) {
  gMaker = maker;
}

std::unique_ptr<Wakeup> MakeWakeup() {
  if (const WakeupMaker maker = gMaker.load())
    if (std::unique_ptr<Wakeup> made = maker()) return made;
  return std::make_unique<BlockingWakeup>();
}

}  // namespace data
