// The batches a page was sent and has not confirmed it applied. Each post
// names the last batch its page applied, so an answer lost on the way (the
// server ran the post, the page never read what it changed) is sent again in
// front of the next answer, and the page goes on from where the server is,
// alerts and all, without a gap. Only what follows the page's last confirmed
// batch is kept, and at most a bounded amount of it: past that, the page
// finds a gap and asks for the whole tree instead.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ui {

class UnconfirmedBatches {
 public:
  static constexpr std::size_t kMostBytes = 256 * 1024;
  explicit UnconfirmedBatches(std::size_t mostBytes = kMostBytes) : mostBytes_(mostBytes) {}

  // A batch (one line, its newline included) the page is sent.
  void note(long long seq, std::string line);
  // The page has applied every batch up to `seq`: those are let go. Gives
  // the lines of the ones after it, in order, when they follow it without a
  // gap; otherwise none.
  std::string confirm(long long seq);
  bool empty() const { return batches_.empty(); }

 private:
  struct Batch {
    long long seq;
    std::string line;
  };
  void clear();
  std::size_t mostBytes_;
  std::size_t bytes_ = 0;
  std::vector<Batch> batches_;  // consecutive numbers
};

}  // namespace ui
