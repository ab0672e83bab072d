#include "platform/ui/UnconfirmedBatches.h"

#include <algorithm>
#include <utility>

namespace ui {

void UnconfirmedBatches::note(long long seq, std::string line) {
  // A batch sent outside these answers (a whole tree) breaks the run:
  // what came before it cannot be sent again alone.
  if (!batches_.empty() && batches_.back().seq + 1 != seq) clear();
  if (bytes_ + line.size() > mostBytes_) {
    clear();
    return;
  }
  bytes_ += line.size();
  batches_.push_back({seq, std::move(line)});
}

std::string UnconfirmedBatches::confirm(long long seq) {
  const auto applied =
      std::find_if(batches_.begin(), batches_.end(), [seq](const Batch& b) { return b.seq > seq; });
  for (auto it = batches_.begin(); it != applied; ++it) bytes_ -= it->line.size();
  batches_.erase(batches_.begin(), applied);
  if (batches_.empty()) {
    clear();  // an idle session keeps no room
    return {};
  }
  if (batches_.front().seq != seq + 1) {
    clear();  // the page misses more than these: it asks for the whole tree
    return {};
  }
  std::string lines;
  lines.reserve(bytes_);
  for (const Batch& b : batches_) lines += b.line;
  return lines;
}

void UnconfirmedBatches::clear() {
  std::vector<Batch>().swap(batches_);
  bytes_ = 0;
}

}  // namespace ui
