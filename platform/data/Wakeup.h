// How code that must wait for a turn (a link of a busy pool) waits.
//
// By default the calling thread blocks. A platform that runs handlers on
// fibers installs its own maker, whose wakeups park the fiber instead: a
// queue of handlers waiting for a link then holds no thread, and the threads
// go on with the work that will give the links back.
#pragma once

#include <memory>

namespace data {

// One wait for one call of wake().
class Wakeup {
 public:
  virtual ~Wakeup() = default;
  // Returns once wake() was called, at once when it already was.
  virtual void sleep() = 0;
  // From any thread, at most once. The waker must keep the wakeup alive
  // until this returns: the sleeper may go on (and drop it) meanwhile.
  virtual void wake() = 0;
};

// Null when the caller cannot wait its way (it blocks its thread then).
using WakeupMaker = std::unique_ptr<Wakeup> (*)();
// Set once by the platform; null gives the blocking wakeup everywhere.
void SetWakeupMaker(WakeupMaker maker);
// A wakeup for the calling code.
std::unique_ptr<Wakeup> MakeWakeup();

}  // namespace data
