#include "platform/ui/PageRate.h"

#include <algorithm>

namespace ui {

namespace {
// The key that clients past kMostClients share.
constexpr const char* kCrowdKey = "";

// The time a bucket takes to refill by one page.
PageRate::Clock::duration intervalOf(PageRate::Rate rate) {
  return std::chrono::duration_cast<PageRate::Clock::duration>(std::chrono::minutes(1)) /
         rate.perMinute;
}
}  // namespace

int PageRate::take(const std::string& client, Rate rate, Clock::time_point now) {
  if (rate.perMinute <= 0) return 0;
  const Clock::duration interval = intervalOf(rate);
  // How far ahead of now a client's bucket may be full again and still
  // give a page: the burst less the page being taken.
  const Clock::duration tolerance = interval * (std::max(rate.burst, 1) - 1);
  std::lock_guard lock(mutex_);
  auto it = fullAt_.find(client);
  if (it == fullAt_.end()) {
    sweep(now);
    const std::string& key = fullAt_.size() >= kMostClients ? kCrowdKey : client;
    it = fullAt_.try_emplace(key, now).first;
  }
  const Clock::time_point from = std::max(it->second, now);
  if (from - now > tolerance) {
    const auto wait = from - now - tolerance;
    return static_cast<int>(
        std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(wait).count()));
  }
  it->second = from + interval;
  return 0;
}

int PageRate::pagesLately(const std::string& client, Rate rate, Clock::time_point now) const {
  if (rate.perMinute <= 0) return 0;
  const Clock::duration interval = intervalOf(rate);
  std::lock_guard lock(mutex_);
  auto it = fullAt_.find(client);
  if (it == fullAt_.end() || it->second <= now) return 0;
  return static_cast<int>((it->second - now + interval - Clock::duration(1)) / interval);
}

std::size_t PageRate::clientsRemembered() const {
  std::lock_guard lock(mutex_);
  return fullAt_.size();
}

void PageRate::sweep(Clock::time_point now) {
  if (swept_ != Clock::time_point{} && now - swept_ < std::chrono::seconds(1)) return;
  swept_ = now;
  std::erase_if(fullAt_, [now](const auto& entry) { return entry.second <= now; });
}

}  // namespace ui
