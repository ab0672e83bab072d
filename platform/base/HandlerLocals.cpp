#include "platform/base/HandlerLocals.h"

#include <atomic>
#include <cstdlib>

namespace base {
namespace {
std::atomic<std::size_t> placesTaken{0};

// Constant-initialised: no guard on the way in.
thread_local HandlerLocalValues threadValues{};

// Makes the enclosing function neither const nor pure to the optimiser, so
// that no caller can take one call's result for another's: each call reads
// the thread it runs on.
inline void readsTheThreadAfresh() {
  asm volatile("" ::: "memory");
}
}  // namespace

HandlerLocal::HandlerLocal() : index_(placesTaken.fetch_add(1)) {
  if (index_ >= kMaxHandlerLocals) std::abort();
}

[[gnu::noinline]] void* HandlerLocal::get() const {
  readsTheThreadAfresh();
  return threadValues[index_];
}

[[gnu::noinline]] void HandlerLocal::set(void* value) const {
  readsTheThreadAfresh();
  threadValues[index_] = value;
}

[[gnu::noinline]] void swapHandlerLocals(HandlerLocalValues& values) {
  readsTheThreadAfresh();
  threadValues.swap(values);
}

}  // namespace base
