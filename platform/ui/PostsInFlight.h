// Posts of each page being read or answered. The browser runtime sends one
// event at a time, beside a heartbeat, an upload or the page's close; a page
// with more in flight is refused, so that one page cannot fill the server's
// room for bodies or its session's queue.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ui {

class PostsInFlight {
 public:
  explicit PostsInFlight(int perPage);
  // A hold for one more post of `page`, kept until its answer is complete;
  // null when the page has its share in flight.
  std::shared_ptr<const void> take(const std::string& page);

 private:
  struct Counts {
    std::mutex mutex;
    std::unordered_map<std::string, int> perPage;
  };
  int perPage_;
  // Shared with the holds, which may outlive the counts' owner.
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

}  // namespace ui
