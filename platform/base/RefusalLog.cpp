#include "platform/base/RefusalLog.h"

#include "platform/base/Log.h"

namespace base {
namespace {

constexpr std::string_view kOthers = "others";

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

void RefusalLog::refused(std::string_view kind, std::string_view from, std::string_view line,
                         Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (now - lastSweep_ >= interval_) sweep(now);
  std::string key = keyOf(kind, from);
  auto it = seen_.find(key);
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
    ++seen.more;
    return;
  }
  if (seen.more == 0) {
    logLine(line);
  } else {
    logLine(std::string(line) + " (and " + std::to_string(seen.more) +
            " more like it in the last " + seconds(now - seen.since) + ")");
  }
  seen = Seen{now};
}

void RefusalLog::sweep(Clock::time_point now) {
  lastSweep_ = now;
  for (auto it = seen_.begin(); it != seen_.end();) {
    const Seen& seen = it->second;
    if (now - seen.since < interval_) {
      ++it;
      continue;
    }
    if (seen.more > 0) {
      const std::string_view key = it->first;
      const size_t split = key.find('\n');
      logLine(">>> " + std::string(key.substr(0, split)) + " for " +
              std::string(key.substr(split + 1)) + ": " + std::to_string(seen.more) +
              " more in the " + seconds(interval_) + " after its last line");
    }
    it = seen_.erase(it);
  }
}

RefusalLog& RefusalLog::shared() {
  static RefusalLog log;
  return log;
}

void logRefusal(std::string_view kind, std::string_view from, std::string_view line) {
  RefusalLog::shared().refused(kind, from, line, RefusalLog::Clock::now());
}

}  // namespace base
