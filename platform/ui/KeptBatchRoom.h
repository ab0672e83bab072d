// The room the pages' kept batches (UnconfirmedBatches) share across the
// server. Kept batches only spare a page that lost an answer its whole tree,
// so they take no more than this room: when it is full, the pages that hold
// most let theirs go first. And a page's batches go once no loss can still
// be reported for them: they have been out (no answer holds them any more)
// for longer than the browser takes to send a failed post again and to ask
// whether posts go through (1, 2 and 4 s, then every 4 s), so a page left
// open and idle holds none.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <vector>

namespace ui {

class UnconfirmedBatches;

class KeptBatchRoom {
 public:
  static constexpr std::size_t kMostBytes = 32 * 1024 * 1024;
  static constexpr std::chrono::seconds kOutFor{15};

  explicit KeptBatchRoom(std::size_t mostBytes = kMostBytes) : mostBytes_(mostBytes) {}
  KeptBatchRoom(const KeptBatchRoom&) = delete;
  KeptBatchRoom& operator=(const KeptBatchRoom&) = delete;

  // What the pages keep, in bytes.
  std::size_t bytes() const { return bytes_.load(std::memory_order_relaxed); }
  // Looks at every page's batches: those found out at a look kOutFor or more
  // before this one go. Called every few seconds.
  void letGoOfDelivered(std::chrono::steady_clock::time_point now);

 private:
  friend class UnconfirmedBatches;
  void enter(UnconfirmedBatches& holder);
  void leave(UnconfirmedBatches& holder);
  // A holder's count moved; called with its lock held, so that its own
  // additions always come before what it takes back.
  void grew(std::size_t n) { bytes_.fetch_add(n, std::memory_order_relaxed); }
  void shrank(std::size_t n) { bytes_.fetch_sub(n, std::memory_order_relaxed); }
  bool full() const { return bytes() > mostBytes_; }
  // The holders of most let go until the room is no longer full. Called
  // with no holder's lock held: the room's lock comes first.
  void makeRoom();

  const std::size_t mostBytes_;
  std::atomic<std::size_t> bytes_{0};
  std::mutex mutex_;
  std::vector<UnconfirmedBatches*> holders_;
};

}  // namespace ui
