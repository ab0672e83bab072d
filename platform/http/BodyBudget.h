// Bytes of request bodies held in memory, bounded across the server. A body
// takes its room from its head (the declared length, or the route's limit
// when the length is not declared) before any of it is read; a body that
// does not fit is refused unread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace http {

class BodyBudget {
 public:
  explicit BodyBudget(std::uint64_t limit);
  // Room for `bytes`, given back when the last copy of the hold goes (on any
  // thread); null when they do not fit now.
  std::shared_ptr<const void> take(std::uint64_t bytes);
  std::uint64_t limit() const { return room_->limit; }

 private:
  struct Room {
    explicit Room(std::uint64_t bytes) : limit(bytes) {}
    const std::uint64_t limit;
    std::atomic<std::uint64_t> used{0};
  };
  // Shared with the holds, which may outlive the budget.
  std::shared_ptr<Room> room_;
};

}  // namespace http
