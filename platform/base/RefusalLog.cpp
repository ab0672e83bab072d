/*
 * Limits how fast refusals of one kind from one client reach the log. refused() logs the first
 * line whole, counts repeats within the interval, and reports the count either with the next whole
 * line after the interval or through sweep(). A writer thread waits on nextDueChanged_ until
 * nextDue_, the earliest end of an interval that holds a count, and then sweeps. refused() moves
 * nextDue_ earlier and wakes the writer when a first repeat needs an earlier deadline. All state,
 * including the calls to logLine, is under mutex_, so a count and the later lines keep their
 * order.
 */
#include "platform/base/RefusalLog.h"

#include <pthread.h>

#include <algorithm>

#include "platform/base/Log.h"

namespace base {
namespace {

constexpr std::string_view kOthers = "others";
constexpr auto kNothingDue = RefusalLog::Clock::time_point::max();

// The '\n' separator lets writeCount split the key again, e.g. kind "post", from "h1" gives
// "post\nh1".
std::string keyOf(std::string_view kind, std::string_view from) {
  std::string key;
  key.reserve(kind.size() + 1 + from.size());
  key.append(kind).append(1, '\n').append(from);
  return key;
}

std::string seconds(RefusalLog::Clock::duration span) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(span).count()) + " s";
}

}  // namespace

RefusalLog::RefusalLog(Clock::duration interval, std::size_t mostKept)
    : interval_(interval), mostKept_(mostKept) {
  // The log's file and origin are made first, so that they outlive this log's
  // last lines when the program exits.
  logFilePath();
  currentLogOrigin();
  writer_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "ov-refusals");
    writeWhenDue();
  });
}

RefusalLog::~RefusalLog() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  nextDueChanged_.notify_all();
  writer_.join();
  flush();
}

void RefusalLog::refused(std::string_view kind, std::string_view from, std::string_view line,
                         Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Sweeping here as well drops expired entries even while the writer sleeps, so the map sheds old
  // clients.
  if (now - lastSweep_ >= interval_) sweep(now);
  std::string key = keyOf(kind, from);
  auto it = seen_.find(key);
  // Once the map is full, a new client goes under "others" for its kind, while clients already
  // kept stay separate. There is one such entry per kind.
  if (it == seen_.end() && seen_.size() >= mostKept_) {
    key = keyOf(kind, kOthers);
    it = seen_.find(key);
  }
  if (it == seen_.end()) {
    seen_.emplace(std::move(key), Seen{now});
    logLine(line);
    return;
  }
  Seen& seen = it->second;
  if (now - seen.since < interval_) {
    // Only the first repeat can set a deadline. With a 60 s interval, a line at t=0 and a repeat
    // at t=10 make the entry due at t=60.
    if (++seen.more == 1 && seen.since + interval_ < nextDue_) {
      nextDue_ = seen.since + interval_;
      nextDueChanged_.notify_one();
    }
    return;
  }
  // The interval is over: the line carries the count gathered and the real span, e.g. 4 more in
  // the last 75 s.
  if (seen.more == 0) {
    logLine(line);
  } else {
    logLine(std::string(line) + " (and " + std::to_string(seen.more) +
            " more like it in the last " + seconds(now - seen.since) + ")");
  }
  seen = Seen{now};
}

void RefusalLog::flush() {
  std::lock_guard lock(mutex_);
  const Clock::time_point now = Clock::now();
  for (const auto& [key, seen] : seen_)
    if (seen.more > 0)
      writeCount(key, seen, std::clamp<Clock::duration>(now - seen.since, {}, interval_));
  seen_.clear();
  lastSweep_ = now;
  nextDue_ = kNothingDue;
}

void RefusalLog::sweep(Clock::time_point now) {
  lastSweep_ = now;
  nextDue_ = kNothingDue;
  for (auto it = seen_.begin(); it != seen_.end();) {
    const Seen& seen = it->second;
    if (now - seen.since < interval_) {
      // nextDue_ is rebuilt from the entries that still hold a count.
      if (seen.more > 0) nextDue_ = std::min(nextDue_, seen.since + interval_);
      ++it;
      continue;
    }
    if (seen.more > 0) writeCount(it->first, seen, interval_);
    it = seen_.erase(it);
  }
}

void RefusalLog::writeCount(std::string_view key, const Seen& seen, Clock::duration span) const {
  const size_t split = key.find('\n');
  logLine(">>> " + std::string(key.substr(0, split)) + " for " +
          std::string(key.substr(split + 1)) + ": " + std::to_string(seen.more) + " more in the " +
          seconds(std::chrono::ceil<std::chrono::seconds>(span)) + " after its last line");
}

void RefusalLog::writeWhenDue() {
  // Counts due close together go out at one wake: a few dozen wakes an
  // interval at most, however many clients are kept.
  const Clock::duration step = interval_ / 60;
  Clock::time_point lastWake = Clock::now();
  std::unique_lock lock(mutex_);
  while (!ending_) {
    const Clock::time_point due = nextDue_;
    const auto changed = [&] { return ending_ || nextDue_ != due; };
    if (due == kNothingDue) {
      nextDueChanged_.wait(lock, changed);
    } else if (!nextDueChanged_.wait_until(lock, std::max(due, lastWake + step), changed)) {
      lastWake = Clock::now();
      sweep(lastWake);
    }
  }
}

RefusalLog& RefusalLog::shared() {
  // A function-local static: its destructor writes the remaining counts when the program exits.
  static RefusalLog log;
  return log;
}

void logRefusal(std::string_view kind, std::string_view from, std::string_view line) {
  RefusalLog::shared().refused(kind, from, line, RefusalLog::Clock::now());
}

}  // namespace base
