// How many pages each client may open: a burst at once, then a steady rate.
// A page makes a session, the dearest answer the server has, and a person
// opens a few a minute; a client past its rate is told when to come back.
//
// Each client (its counting key, http::clientKey) has one point in time: when
// its bucket would be full again. A client whose bucket is full is forgotten,
// so the table holds only clients that opened pages lately, and never more
// than a bounded number: past that, new clients share one bucket.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ui {

class PageRate {
 public:
  using Clock = std::chrono::steady_clock;
  struct Rate {
    int perMinute = 0;  // 0: no rate
    int burst = 0;      // pages at once; at least one
  };
  // The clients remembered at most.
  static constexpr std::size_t kMostClients = 65536;

  // Counts a page of `client`: 0 when it may have it, else the whole seconds
  // until it may (at least 1).
  int take(const std::string& client, Rate rate, Clock::time_point now = Clock::now());
  // The pages of `client` its bucket still counts: how many it opened lately.
  int pagesLately(const std::string& client, Rate rate, Clock::time_point now = Clock::now()) const;
  std::size_t clientsRemembered() const;

 private:
  // Forgets clients whose bucket is full again, at most once a second, when
  // a new client comes. Called with mutex_ held.
  void sweep(Clock::time_point now);

  mutable std::mutex mutex_;
  // When each client's bucket is full again.
  std::unordered_map<std::string, Clock::time_point> fullAt_;
  Clock::time_point swept_{};
};

}  // namespace ui
