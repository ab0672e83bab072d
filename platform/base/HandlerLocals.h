// Thread-local pointers that belong to the handler a thread runs rather than
// to the thread.
//
// Session handlers run on fibers that may stop on one worker thread (a dialog
// waits for its answer) and go on later on another. A module that keeps a
// handler's state in a thread_local pointer (the current session, the log
// origin, the database links an event borrowed) registers the slot once at
// start; the fiber then takes the slot's value with it when it leaves a
// thread and puts it back on the thread where it goes on.
#pragma once

#include <cstddef>

namespace base {

// Returns this thread's slot. The accessor must not be inlined into code that
// can be suspended: compilers may keep a thread's address across a call.
using HandlerLocalSlot = void*& (*)();

// At most kMaxHandlerLocals slots; registration happens during static
// initialisation or before the first handler runs.
inline constexpr std::size_t kMaxHandlerLocals = 16;
void registerHandlerLocal(HandlerLocalSlot slot);

std::size_t handlerLocalCount();
HandlerLocalSlot handlerLocal(std::size_t index);

}  // namespace base
