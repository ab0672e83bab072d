// Only in the sanitizer build (ORVENTAPLISTO_SANITIZE): there handler fibers
// run on Boost.Context's ucontext implementation, which tells ASan of each
// switch of stack. Debian's Boost.Context library is built for the default
// implementation and lacks the one function the ucontext one needs: the
// record of the context running on the calling thread. Read through this
// call after every switch, never from a kept address.
#include <boost/context/fiber.hpp>

namespace boost::context::detail {

fiber_activation_record*& fiber_activation_record::current() noexcept {
  // The thread's own context, until a fiber runs on the thread.
  thread_local fiber_activation_record threadContext;
  thread_local fiber_activation_record* running = &threadContext;
  return running;
}

}  // namespace boost::context::detail
