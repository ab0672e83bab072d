#include "platform/base/HandlerLocals.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace base {
namespace {
// Constant-initialised, so registrations from other files' static
// initialisers find them ready whatever the order.
std::mutex registration;
std::array<HandlerLocalSlot, kMaxHandlerLocals> slots{};
std::atomic<std::size_t> slotCount{0};
}  // namespace

void registerHandlerLocal(HandlerLocalSlot slot) {
  std::lock_guard lock(registration);
  std::size_t count = slotCount.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < count; ++i)
    if (slots[i] == slot) return;
  // More slots than the table holds is a programming error found at start.
  if (count >= kMaxHandlerLocals) std::abort();
  slots[count] = slot;
  slotCount.store(count + 1, std::memory_order_release);
}

std::size_t handlerLocalCount() {
  return slotCount.load(std::memory_order_acquire);
}

HandlerLocalSlot handlerLocal(std::size_t index) {
  return slots[index];
}

}  // namespace base
