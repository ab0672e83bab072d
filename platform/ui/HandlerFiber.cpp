#include "platform/ui/HandlerFiber.h"

#include <cxxabi.h>
#include <sys/mman.h>
#include <unistd.h>

#include <boost/context/fiber.hpp>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/base/HandlerLocals.h"
#include "platform/base/Log.h"

namespace ui {

namespace ctx = boost::context;

namespace {

// libstdc++'s per-thread exception state: the chain of exceptions being
// handled and the count of those in flight. A handler parked inside a catch
// block must find its own chain again, wherever it goes on, and must not
// leave it to the thread's next task.
struct ExceptionState {
  void* caught = nullptr;
  unsigned int uncaught = 0;
};

ExceptionState& threadExceptionState() {
  return *reinterpret_cast<ExceptionState*>(abi::__cxa_get_globals());
}

// Stacks come straight from the kernel with a guard page below them: an
// overflow faults instead of writing over another stack. The address space is
// reserved, not used: only the pages a handler touches take memory.
struct GuardedStack {
  static std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
  }
  ctx::stack_context allocate() {
    std::size_t guard = pageSize();
    std::size_t total = HandlerFiber::kStackBytes + guard;
    void* base = mmap(nullptr, total, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    mprotect(base, guard, PROT_NONE);
    // A huge page would make each parked dialog cost 2 MB.
    madvise(base, total, MADV_NOHUGEPAGE);
    ctx::stack_context stack;
    stack.size = HandlerFiber::kStackBytes;
    stack.sp = static_cast<char*>(base) + total;
    return stack;
  }
  void deallocate(ctx::stack_context& stack) noexcept {
    std::size_t guard = pageSize();
    munmap(static_cast<char*>(stack.sp) - stack.size - guard, stack.size + guard);
  }
};

// Thrown into a parked handler whose fiber is destroyed: its stack unwinds
// and its destructors run. Not a std::exception, so handlers let it pass.
struct FiberUnwind {};

}  // namespace

struct HandlerFiber::Impl {
  ctx::fiber fiber;  // the fiber while it is off a thread
  ctx::fiber back;   // inside the fiber: the thread that entered it
  std::function<void()> task;
  ParkAction parkAction;
  bool parked = false;
  bool stopping = false;
  // The fiber's handler-local values while it is off a thread.
  base::HandlerLocalValues locals{};
  ExceptionState exceptions;
};

namespace {

thread_local HandlerFiber::Impl* tlsFiber = nullptr;

// The fiber running on this thread. Read and written by value through calls
// the optimiser cannot see into (the empty asm), so that code a fiber runs
// never keeps one thread's address across a switch.
[[gnu::noinline]] HandlerFiber::Impl* runningFiber() {
  asm volatile("" ::: "memory");
  return tlsFiber;
}
[[gnu::noinline]] void setRunningFiber(HandlerFiber::Impl* fiber) {
  asm volatile("" ::: "memory");
  tlsFiber = fiber;
}

// On the thread: puts the fiber's handler state in place, runs the fiber until
// it comes back, and takes its state away again.
void switchIn(HandlerFiber::Impl& f) {
  base::swapHandlerLocals(f.locals);
  ExceptionState& exceptions = threadExceptionState();
  ExceptionState threadExceptions = exceptions;
  exceptions = f.exceptions;
  HandlerFiber::Impl* outer = runningFiber();
  setRunningFiber(&f);

  f.fiber = std::move(f.fiber).resume();

  setRunningFiber(outer);
  f.exceptions = exceptions;
  exceptions = threadExceptions;
  base::swapHandlerLocals(f.locals);
}

}  // namespace

HandlerFiber::HandlerFiber() : impl_(std::make_unique<Impl>()) {
  impl_->fiber =
      ctx::fiber(std::allocator_arg, GuardedStack{}, [f = impl_.get()](ctx::fiber&& thread) {
        f->back = std::move(thread);
        while (!f->stopping) {
          if (f->task) {
            try {
              f->task();
            } catch (const FiberUnwind&) {
            } catch (const std::exception& e) {
              base::logLine(std::string(">>> worker task failed: ") + e.what());
            }
            f->task = nullptr;
          }
          if (f->stopping) break;
          f->back = std::move(f->back).resume();
        }
        return std::move(f->back);
      });
}

HandlerFiber::~HandlerFiber() {
  if (!impl_ || !impl_->fiber) return;
  // The fiber's loop ends (a parked handler unwinds first) and its stack goes.
  impl_->stopping = true;
  switchIn(*impl_);
}

void HandlerFiber::assign(std::function<void()> task) {
  impl_->task = std::move(task);
}

std::unique_ptr<HandlerFiber> HandlerFiber::enter(std::unique_ptr<HandlerFiber> fiber) {
  while (fiber) {
    Impl& f = *fiber->impl_;
    switchIn(f);
    if (!f.parked) return fiber;
    f.parked = false;
    ParkAction action = std::move(f.parkAction);
    f.parkAction = nullptr;
    // From here the fiber may go on on another thread at any moment.
    fiber = action(std::move(fiber));
  }
  return nullptr;
}

void HandlerFiber::park(ParkAction action) {
  Impl* f = runningFiber();
  if (!f) throw std::logic_error("only a handler on a fiber can wait");
  if (f->stopping) throw FiberUnwind();
  f->parkAction = std::move(action);
  f->parked = true;
  f->back = std::move(f->back).resume();
  // Going on, perhaps on another thread.
  if (f->stopping) throw FiberUnwind();
}

bool HandlerFiber::onFiber() {
  return runningFiber() != nullptr;
}

}  // namespace ui
