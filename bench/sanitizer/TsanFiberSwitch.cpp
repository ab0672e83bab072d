// Only in the ThreadSanitizer build (ORVENTAPLISTO_TSAN): tells TSan of each
// switch of the handler fibers' stacks. Boost 1.74's fibers have no hook for
// TSan (later ones have BOOST_USE_TSAN); that build runs them on Boost's
// ucontext implementation, and the linker sends its swapcontext calls here
// (-Wl,--wrap=swapcontext). Unannounced, a switch leaves TSan's call stack
// of one fiber on another's, and a fiber that goes on on another thread
// looks like that thread's own code racing with the one before.
//
// Each context's TSan fiber is kept in its ucontext's uc_link: Boost sets
// that field to null before makecontext and no one reads it afterwards
// (makecontext copied it onto the new stack). A null one is a context about
// to run for the first time. A lock-free place on purpose: a shared table
// under a mutex would order every switch after every other, and hide races.
#include <sanitizer/tsan_interface.h>
#include <ucontext.h>

#include <boost/context/fiber.hpp>
#include <cstdlib>

extern "C" int __real_swapcontext(ucontext_t* from, const ucontext_t* to);

extern "C" int __wrap_swapcontext(ucontext_t* from, const ucontext_t* to) {
  using Record = boost::context::detail::fiber_activation_record;
  // Boost's resume has made the target current and noted where it comes from.
  Record* target = Record::current();
  Record* source = target->from;
  if (&target->uctx != to || &source->uctx != from) std::abort();

  void* leaving = __tsan_get_current_fiber();
  from->uc_link = static_cast<ucontext_t*>(leaving);
  auto* entering = const_cast<ucontext_t*>(to);
  if (!entering->uc_link) entering->uc_link = static_cast<ucontext_t*>(__tsan_create_fiber(0));
  // With synchronisation: what the thread did before it entered a fiber
  // happens before the fiber's code, as on one thread.
  __tsan_switch_to_fiber(entering->uc_link, 0);
  // A fiber whose function has ended switches away for the last time; its
  // record and stack go once the other side goes on.
  if (source->terminated && !source->is_main_context()) {
    __tsan_destroy_fiber(leaving);
    from->uc_link = nullptr;
  }
  return __real_swapcontext(from, to);
}
