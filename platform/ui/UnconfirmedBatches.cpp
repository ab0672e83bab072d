#include "platform/ui/UnconfirmedBatches.h"

#include <algorithm>

#include "platform/ui/KeptBatchRoom.h"

namespace ui {

UnconfirmedBatches::UnconfirmedBatches(KeptBatchRoom& room, std::size_t mostBytes)
    : room_(room), mostBytes_(mostBytes) {
  room_.enter(*this);
}

UnconfirmedBatches::~UnconfirmedBatches() {
  room_.leave(*this);
  std::lock_guard lock(mutex_);
  clear();
}

void UnconfirmedBatches::note(long long seq, std::shared_ptr<const std::string> line) {
  {
    std::lock_guard lock(mutex_);
    outSince_.reset();
    // A batch sent outside these answers (a whole tree) breaks the run:
    // what came before it cannot be sent again alone.
    if (!batches_.empty() && batches_.back().seq + 1 != seq) clear();
    const std::size_t size = line->size();
    if (bytes() + size > mostBytes_) {
      clear();
      return;
    }
    batches_.push_back({seq, std::move(line)});
    count(size, 0);
  }
  if (room_.full()) room_.makeRoom();
}

std::string UnconfirmedBatches::confirm(long long seq) {
  std::lock_guard lock(mutex_);
  const auto applied =
      std::find_if(batches_.begin(), batches_.end(), [seq](const Batch& b) { return b.seq > seq; });
  std::size_t taken = 0;
  for (auto it = batches_.begin(); it != applied; ++it) taken += it->line->size();
  // The list keeps its memory: the page's next answer comes soon.
  batches_.erase(batches_.begin(), applied);
  count(0, taken);
  if (batches_.empty()) return {};
  // The page misses more than these, or asked for them too often: it asks
  // for the whole tree. The first batch was sent again at least as often as
  // any after it.
  if (batches_.front().seq != seq + 1 || batches_.front().resent >= kMostResends) {
    clear();
    return {};
  }
  std::string lines;
  lines.reserve(bytes());
  for (Batch& b : batches_) {
    lines += *b.line;
    ++b.resent;
  }
  return lines;
}

bool UnconfirmedBatches::empty() const {
  std::lock_guard lock(mutex_);
  return batches_.empty();
}

void UnconfirmedBatches::clear() {
  count(0, bytes());
  std::vector<Batch>().swap(batches_);
  outSince_.reset();
}

void UnconfirmedBatches::count(std::size_t added, std::size_t taken) {
  bytes_.store(bytes() + added - taken, std::memory_order_relaxed);
  if (added) room_.grew(added);
  if (taken) room_.shrank(taken);
}

void UnconfirmedBatches::letGo() {
  std::lock_guard lock(mutex_);
  clear();
}

void UnconfirmedBatches::letGoIfOut(std::chrono::steady_clock::time_point now,
                                    std::chrono::steady_clock::duration outFor) {
  std::lock_guard lock(mutex_);
  // An idle page keeps no room.
  if (batches_.empty()) {
    clear();
    return;
  }
  // Held by a connection still sending it.
  const bool out = std::all_of(batches_.begin(), batches_.end(),
                               [](const Batch& b) { return b.line.use_count() == 1; });
  if (!out) {
    outSince_.reset();
  } else if (!outSince_) {
    outSince_ = now;
  } else if (now - *outSince_ >= outFor) {
    clear();
  }
}

}  // namespace ui
