/*
 * Keeps members in arrival order in a list of weak pointers, each member holding its own position
 * so that removal takes constant time. at_ is set exactly while a member is listed. shedLongest
 * unlinks the oldest live member under the mutex and calls shed only after releasing it.
 */
#include "platform/http/WaitingConnections.h"

namespace http {

void WaitingConnections::add(const std::shared_ptr<Member>& member) {
  std::lock_guard lock(mutex_);
  if (!member->at_) member->at_ = members_.insert(members_.end(), member);
}

void WaitingConnections::remove(Member& member) {
  std::lock_guard lock(mutex_);
  if (!member.at_) return;
  members_.erase(*member.at_);
  member.at_.reset();
}

bool WaitingConnections::shedLongest() {
  std::shared_ptr<Member> longest;
  {
    std::lock_guard lock(mutex_);
    // A member that cannot be locked is being destroyed: it removes itself.
    for (auto it = members_.begin(); it != members_.end(); ++it) {
      longest = it->lock();
      if (!longest) continue;
      longest->at_.reset();
      members_.erase(it);
      break;
    }
  }
  if (!longest) return false;
  longest->shed();
  return true;
}

}  // namespace http
