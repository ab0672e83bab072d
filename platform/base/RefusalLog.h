// Log lines of refusals an outside client can bring about at will (a post
// numbered out of order, an event for a hidden control, a post from another
// site), so that no client grows the log faster than a slow trickle.
//
// The first refusal of a kind for one client or page is logged whole; the
// same again within the interval is only counted. The count goes out on a
// line of its own when the interval ends (a thread of the log's own waits
// for that moment), or with the first line after the interval when that
// comes sooner; whatever is counted goes out at flush() and when the log
// ends. What is kept is bounded: past it, the refusals of new clients or
// pages are counted together under "others".
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace base {

class RefusalLog {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kInterval{60};
  static constexpr std::size_t kMostKept = 4096;

  explicit RefusalLog(Clock::duration interval = kInterval, std::size_t mostKept = kMostKept);
  // Writes what is still counted.
  ~RefusalLog();
  RefusalLog(const RefusalLog&) = delete;
  RefusalLog& operator=(const RefusalLog&) = delete;

  // A refusal of `kind` for `from` (a client or a page), described by `line`.
  void refused(std::string_view kind, std::string_view from, std::string_view line,
               Clock::time_point now);

  // Writes every count not yet written and starts afresh (the server stops).
  void flush();

  // The server's own.
  static RefusalLog& shared();

 private:
  struct Seen {
    Clock::time_point since;  // the last line logged whole
    long long more = 0;       // counted since then
  };
  // Logs the counts of those whose interval is over and forgets them. With
  // mutex_ held.
  void sweep(Clock::time_point now);
  // Logs the count of `seen`, counted in the `span` after its last line.
  void writeCount(std::string_view key, const Seen& seen, Clock::duration span) const;
  // Writes the counts as their intervals end, until the log ends.
  void writeWhenDue();

  const Clock::duration interval_;
  const std::size_t mostKept_;
  std::mutex mutex_;
  std::map<std::string, Seen, std::less<>> seen_;  // by kind, '\n', from
  Clock::time_point lastSweep_ = Clock::now();
  // When the first interval with a count ends; max() while nothing is counted.
  Clock::time_point nextDue_ = Clock::time_point::max();
  std::condition_variable nextDueChanged_;
  bool ending_ = false;
  std::thread writer_;  // last: it starts once the rest is made
};

// A refusal through the server's RefusalLog, at the present time.
void logRefusal(std::string_view kind, std::string_view from, std::string_view line);

}  // namespace base
