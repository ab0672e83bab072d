/*
 * Keeps a mutex-guarded list of UnconfirmedBatches holders, each knowing its own index, and drops
 * their batches when they have been out too long or, largest holder first, while the room is full.
 */
#include "platform/ui/KeptBatchRoom.h"

#include "platform/ui/UnconfirmedBatches.h"

namespace ui {

void KeptBatchRoom::enter(UnconfirmedBatches& holder) {
  std::lock_guard lock(mutex_);
  holder.place_ = holders_.size();
  holders_.push_back(&holder);
}

void KeptBatchRoom::leave(UnconfirmedBatches& holder) {
  std::lock_guard lock(mutex_);
  UnconfirmedBatches* last = holders_.back();
  // Swap with the last entry: leaving A from [A, B, C] gives [C, B] with C's place_ set to 0.
  holders_[holder.place_] = last;
  last->place_ = holder.place_;
  holders_.pop_back();
}

void KeptBatchRoom::letGoOfDelivered(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  for (UnconfirmedBatches* holder : holders_) holder->letGoIfOut(now, kOutFor);
}

void KeptBatchRoom::makeRoom() {
  std::lock_guard lock(mutex_);
  while (full()) {
    UnconfirmedBatches* most = nullptr;
    for (UnconfirmedBatches* holder : holders_)
      if (!most || holder->bytes() > most->bytes()) most = holder;
    // Stop once there is nothing left to drop.
    if (!most || most->bytes() == 0) return;
    most->letGo();
  }
}

}  // namespace ui
