// How often registration and password-reset codes may be mailed: each mail
// costs the server's mail account and gives five fresh guesses at a code, so
// requests are limited per mail address (three an hour) and per client
// address (ten an hour); past a limit the requester cools down until the
// oldest request is an hour old. One table for the whole server; a code
// counts from the moment it is about to be mailed, and stops counting if its
// mail did not go out.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace shell {

class CodeRequestLimits {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kPerMailAddress = 3;
  static constexpr int kPerClient = 10;
  static constexpr std::chrono::hours kWindow{1};

  // The server's limits.
  static CodeRequestLimits& shared();

  // How long the mail address and client must still wait before a code may
  // be mailed (zero: now).
  std::chrono::seconds waitFor(const std::string& mailAddress, const std::string& client,
                               Clock::time_point now = Clock::now());
  // Counts a code about to be mailed unless the mail address or the client
  // must still wait; returns that wait (zero: counted). Checked and counted
  // in one step, so requests made at once cannot all pass the check before
  // any of them counts.
  std::chrono::seconds reserve(const std::string& mailAddress, const std::string& client,
                               Clock::time_point now = Clock::now());
  // The code counted at `reservedAt` was not mailed after all.
  void release(const std::string& mailAddress, const std::string& client,
               Clock::time_point reservedAt);

 private:
  using Times = std::deque<Clock::time_point>;
  std::chrono::seconds waitLocked(const std::string& mailAddress, const std::string& client,
                                  Clock::time_point now);
  void forgetOld(Clock::time_point now);

  std::mutex mutex_;
  std::unordered_map<std::string, Times> byMailAddress_, byClient_;
};

}  // namespace shell
