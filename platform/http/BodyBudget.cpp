/*
 * Counts bytes taken against a fixed limit: take reserves them with a compare-and-swap loop and
 * returns a hold whose destructor subtracts them again.
 */
#include "platform/http/BodyBudget.h"

#include <utility>

namespace http {

BodyBudget::BodyBudget(std::uint64_t limit) : room_(std::make_shared<Room>(limit)) {}

std::shared_ptr<const void> BodyBudget::take(std::uint64_t bytes) {
  std::uint64_t used = room_->used.load();
  do {
    // Testing bytes against limit first keeps limit - bytes from wrapping; a failed exchange
    // reloads used and the test runs again.
    if (bytes > room_->limit || used > room_->limit - bytes) return nullptr;
  } while (!room_->used.compare_exchange_weak(used, used + bytes));
  class Hold {
   public:
    Hold(std::shared_ptr<Room> room, std::uint64_t bytes) : room_(std::move(room)), bytes_(bytes) {}
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { room_->used -= bytes_; }

   private:
    std::shared_ptr<Room> room_;
    std::uint64_t bytes_;
  };
  return std::make_shared<const Hold>(room_, bytes);
}

}  // namespace http
