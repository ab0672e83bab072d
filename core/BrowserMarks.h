// The marks of the browsers that logged in. At a log-in with the right
// password the browser gets a long random token in an HttpOnly cookie; the
// server knows it only by its SHA-256 digest, beside the accounts that
// logged in from that browser. The log-in guard lets a browser that holds
// an account's mark past the wait that other browsers' wrong passwords
// caused, so that a stranger's guessing cannot lock the rightful user out.
//
// Kept in a file of the server's working folder (one line per browser and
// account: digest, last log-in, account), so that a restart forgets no
// browser; without a file, in memory only. Safe from any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace core {

class BrowserMarks {
 public:
  using Clock = std::chrono::system_clock;
  // A mark unused this long is forgotten (the cookie lasts as long).
  static constexpr auto kLifetime = std::chrono::days(365);
  static constexpr int kCookieDays = 365;
  // The browsers kept per account (the most recently used), and in all.
  static constexpr size_t kMostPerAccount = 20;
  static constexpr size_t kMost = 100000;

  BrowserMarks() = default;
  BrowserMarks(const BrowserMarks&) = delete;
  BrowserMarks& operator=(const BrowserMarks&) = delete;

  // Reads the marks the file holds and writes each change there from now on.
  void keepIn(std::filesystem::path file);

  // Whether the token is a mark given to a browser at a log-in as the account.
  bool holds(std::string_view token, std::string_view account,
             Clock::time_point now = Clock::now()) const;
  // After a right password for the account: the token the browser keeps,
  // its own when the server gave it one, else a new one.
  std::string grant(std::string_view token, const std::string& account,
                    Clock::time_point now = Clock::now());

  // How a token is named here and in the guard's counts.
  static std::string digestOf(std::string_view token);

 private:
  using Key = std::pair<std::string, std::string>;  // digest, account
  bool knownDigest(const std::string& digest) const;
  void trim(const std::string& account, Clock::time_point now);
  void load();
  void save() const;

  mutable std::mutex mutex_;
  std::filesystem::path file_;
  std::map<Key, Clock::time_point> lastUse_;
};

}  // namespace core
