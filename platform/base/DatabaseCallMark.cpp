#include "platform/base/DatabaseCallMark.h"

namespace base {

namespace {
thread_local std::atomic<int>* tlsCalls = nullptr;

// Only the owning thread writes its count: a plain store is enough for the
// watcher that reads it.
void add(std::atomic<int>* calls, int n) noexcept {
  if (calls) calls->store(calls->load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}
}  // namespace

// Out of line: the thread-local is read afresh where the call begins (a
// handler's fiber may have moved since its caller last looked).
DatabaseCallMark::DatabaseCallMark() noexcept : calls_(tlsCalls) {
  add(calls_, 1);
}

DatabaseCallMark::~DatabaseCallMark() {
  add(calls_, -1);
}

void DatabaseCallMark::countOnThisThread(std::atomic<int>* calls) noexcept {
  tlsCalls = calls;
}

}  // namespace base
