// Values that belong to the handler a thread runs rather than to the thread.
//
// Session handlers run on fibers that may stop on one worker thread (a dialog
// waits for its answer) and go on later on another. What a handler takes to
// be its thread's (the current session, the log origin) is kept in a table
// per thread; the fiber takes the table's values with it when it leaves a
// thread and puts them back on the thread where it goes on.
//
// The table is reached only through HandlerLocal::get and set, which find the
// calling thread's table afresh at every call. Its address is never handed
// out: a compiler may keep a thread-local address in a register across a
// call, and once the fiber has moved, that address is another thread's.
#pragma once

#include <array>
#include <cstddef>

namespace base {

inline constexpr std::size_t kMaxHandlerLocals = 16;
using HandlerLocalValues = std::array<void*, kMaxHandlerLocals>;

// One place in every thread's table, null until set. Keep it in a
// function-local static, so that it is ready whatever the order of static
// initialisation.
class HandlerLocal {
 public:
  // Takes the next free place; more than kMaxHandlerLocals is a programming
  // error, found at start.
  HandlerLocal();
  HandlerLocal(const HandlerLocal&) = delete;
  HandlerLocal& operator=(const HandlerLocal&) = delete;

  // The calling thread's value, read where the caller runs now.
  void* get() const;
  void set(void* value) const;

 private:
  std::size_t index_;
};

// Exchanges the calling thread's values with `values`: a fiber's go in when
// it enters a thread and come out again when it leaves.
void swapHandlerLocals(HandlerLocalValues& values);

}  // namespace base
