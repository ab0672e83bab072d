/*
 * Lets a data-layer wait park the handler's fiber instead of blocking its worker thread; the wake
 * hands the fiber back to the worker pool. sleep and wake can race, and a mutex-guarded woken flag
 * decides whether the fiber stays parked or goes on at once.
 */
#include "platform/ui/FiberWakeup.h"

#include <mutex>
#include <utility>

#include "platform/ui/HandlerFiber.h"
#include "platform/ui/WorkerPool.h"

namespace ui {
namespace {

class FiberWakeup final : public data::Wakeup {
 public:
  explicit FiberWakeup(WorkerPool::Resumer resume) : resume_(std::move(resume)) {}

  void sleep() override {
    // Returning the fiber lets it continue straight away; returning null leaves it held in parked_
    // until wake.
    HandlerFiber::park(
        [this](std::unique_ptr<HandlerFiber> fiber) -> std::unique_ptr<HandlerFiber> {
          std::lock_guard lock(mutex_);
          if (woken_) return fiber;  // the turn came before the fiber was off its thread
          parked_ = std::move(fiber);
          return nullptr;
        });
  }

  void wake() override {
    std::unique_ptr<HandlerFiber> fiber;
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
      fiber = std::move(parked_);
    }
    // resume_ runs outside the lock. A wake that comes before the fiber has parked only sets
    // woken_.
    if (fiber) resume_(std::move(fiber));
  }

 private:
  const WorkerPool::Resumer resume_;
  std::mutex mutex_;
  bool woken_ = false;
  std::unique_ptr<HandlerFiber> parked_;
};

}  // namespace

std::unique_ptr<data::Wakeup> MakeFiberWakeup() {
  // Off a fiber, or without a resumer, the result is null and the caller's thread blocks instead.
  if (!HandlerFiber::onFiber()) return nullptr;
  WorkerPool::Resumer resume = WorkerPool::currentResumer();
  if (!resume) return nullptr;
  return std::make_unique<FiberWakeup>(std::move(resume));
}

}  // namespace ui
