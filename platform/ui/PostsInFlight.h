// Posts of one page being read or answered. The browser runtime sends one
// event at a time, beside a heartbeat, an upload or the page's close; a page
// with more in flight is refused, so that one page cannot fill the server's
// room for bodies or its session's queue.
//
// A post's hold is a copy of one shared token, so the posts in flight are
// the token's copies: taking and letting go cost a count, not an
// allocation or a look-up, on every post.
#pragma once

#include <memory>
#include <mutex>

namespace ui {

class PostsInFlight {
 public:
  explicit PostsInFlight(int most) : most_(most) {}
  // A hold for one more post, kept until its answer is complete (on any
  // thread); null when the page has its share in flight.
  std::shared_ptr<const void> take() {
    std::lock_guard lock(mutex_);
    if (!token_) token_ = std::make_shared<const char>(0);
    // Ours, and one for each post in flight.
    if (token_.use_count() > most_) return nullptr;
    return token_;
  }

 private:
  const long most_;
  std::mutex mutex_;
  std::shared_ptr<const char> token_;
};

}  // namespace ui
