// The batches a page was sent and has not confirmed it applied. Each post
// names the last batch its page applied, so an answer lost on the way (the
// server ran the post, the page never read what it changed) is sent again in
// front of the next answer, and the page goes on from where the server is,
// alerts and all, without a gap. Only what follows the page's last confirmed
// batch is kept, and at most a bounded amount of it, in the server's room
// for kept batches (KeptBatchRoom); whatever is not kept, the page finds
// missing and asks for the whole tree instead.
//
// A kept batch is the very text its answer sends: the connection holds it
// while it is being sent, and once no answer does it is out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class KeptBatchRoom;

class UnconfirmedBatches {
 public:
  static constexpr std::size_t kMostBytes = 256 * 1024;
  // How often one batch is sent again: a page that asks for it once more
  // (one that loses answer after answer, or asks again and again for what
  // it has) gets its whole tree instead.
  static constexpr int kMostResends = 2;

  explicit UnconfirmedBatches(KeptBatchRoom& room, std::size_t mostBytes = kMostBytes);
  ~UnconfirmedBatches();
  UnconfirmedBatches(const UnconfirmedBatches&) = delete;
  UnconfirmedBatches& operator=(const UnconfirmedBatches&) = delete;

  // A batch (one line, its newline included) the page is sent.
  void note(long long seq, std::shared_ptr<const std::string> line);
  // The page has applied every batch up to `seq`: those are let go. Gives
  // the lines of the ones after it, in order, when they follow it without a
  // gap and were not sent again too often; otherwise none.
  std::string confirm(long long seq);
  bool empty() const;
  std::size_t bytes() const { return bytes_.load(std::memory_order_relaxed); }

 private:
  friend class KeptBatchRoom;
  struct Batch {
    long long seq;
    std::shared_ptr<const std::string> line;
    int resent = 0;
  };
  // Lets go of every batch and of the list's memory. With mutex_ held.
  void clear();
  // With mutex_ held.
  void count(std::size_t added, std::size_t taken);
  // By the room, with its lock held.
  void letGo();
  void letGoIfOut(std::chrono::steady_clock::time_point now,
                  std::chrono::steady_clock::duration outFor);

  KeptBatchRoom& room_;
  const std::size_t mostBytes_;
  std::size_t place_ = 0;  // in the room's list, under the room's lock
  mutable std::mutex mutex_;
  std::atomic<std::size_t> bytes_{0};  // read by the room without mutex_
  std::vector<Batch> batches_;         // consecutive numbers
  // When a look of the room first found every batch out.
  std::optional<std::chrono::steady_clock::time_point> outSince_;
};

}  // namespace ui
