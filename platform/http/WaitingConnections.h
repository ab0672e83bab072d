// Connections waiting for a request's head, the one that has waited longest
// first: an idle kept-alive connection, or one whose head comes slowly. At
// the server's limit of connections they give way to newcomers, so that
// connections that never send a whole request cannot keep others out.
#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <optional>

namespace http {

class WaitingConnections {
 public:
  class Member {
   public:
    virtual ~Member() = default;
    // Closes the connection; called from any thread.
    virtual void shed() = 0;

   private:
    friend class WaitingConnections;
    std::optional<std::list<std::weak_ptr<Member>>::iterator> at_;  // under the list's mutex
  };

  // Starts a member's wait: it goes after every member waiting now. A member
  // waiting already keeps its place.
  void add(const std::shared_ptr<Member>& member);
  void remove(Member& member);
  // Sheds the member that has waited longest; false when none waits.
  bool shedLongest();

 private:
  std::mutex mutex_;
  std::list<std::weak_ptr<Member>> members_;
};

}  // namespace http
