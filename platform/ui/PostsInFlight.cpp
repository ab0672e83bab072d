/*
 * Counts each page's posts in flight in a map guarded by one mutex. take() adds one unless the
 * page already has perPage_, and returns a hold that gives the post back when its last copy is
 * destroyed. A page whose count reaches zero leaves the map.
 */
#include "platform/ui/PostsInFlight.h"

#include <utility>

namespace ui {

PostsInFlight::PostsInFlight(int perPage) : perPage_(perPage) {}

std::shared_ptr<const void> PostsInFlight::take(const std::string& page) {
  {
    std::lock_guard lock(counts_->mutex);
    int& n = counts_->perPage[page];
    if (n >= perPage_) return nullptr;
    ++n;
  }
  class Hold {
   public:
    Hold(std::shared_ptr<Counts> counts, std::string page)
        : counts_(std::move(counts)), page_(std::move(page)) {}
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() {
      std::lock_guard lock(counts_->mutex);
      auto it = counts_->perPage.find(page_);
      if (it != counts_->perPage.end() && --it->second <= 0) counts_->perPage.erase(it);
    }

   private:
    // Sharing the counts keeps them alive for any hold that outlives its PostsInFlight.
    std::shared_ptr<Counts> counts_;
    std::string page_;
  };
  return std::make_shared<const Hold>(counts_, page);
}

}  // namespace ui
