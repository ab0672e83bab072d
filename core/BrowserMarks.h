// The marks of the browsers that logged in. At a log-in that entered a
// company the browser gets a long random token in an HttpOnly cookie; the
// server knows it only by its SHA-256 digest, beside the accounts that
// logged in from that browser. The log-in guard counts a browser that holds
// an account's mark apart from other browsers, so that a stranger's
// guessing cannot lock the rightful user out.
//
// Kept in a file of the server's working folder (owner-only), so that a
// restart forgets no browser; without a file, in memory only. Each change
// is one line appended (digest, last log-in, account; a forgotten mark has
// time 0), the last line of a pair counting: a log-in costs one short
// write however many marks there are. The file is written afresh (to a
// new file, synced, then renamed over it) only when forgotten lines
// outnumber the kept ones. A line cut short by a crash is skipped. Safe
// from any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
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
  // With kMost marks kept, a new browser takes the place of the least
  // recently used mark only when that one was unused this long; else the
  // new browser goes without a mark.
  static constexpr auto kRecentUse = std::chrono::days(30);

  // most: the marks kept in all (fewer only where a test shows the cap).
  explicit BrowserMarks(size_t most = kMost) : most_(most) {}
  BrowserMarks(const BrowserMarks&) = delete;
  BrowserMarks& operator=(const BrowserMarks&) = delete;

  // Reads the marks the file holds and writes each change there from now on.
  void keepIn(std::filesystem::path file);

  // Whether the token is a mark given to a browser at a log-in as the account.
  bool holds(std::string_view token, std::string_view account,
             Clock::time_point now = Clock::now()) const;
  // After a log-in as the account: the token the browser keeps, its own
  // when the server gave it one, else a new one; "" when the browser has
  // none and no place could be made for it.
  std::string grant(std::string_view token, const std::string& account,
                    Clock::time_point now = Clock::now());
  size_t size() const;

  // How a token is named here and in the guard's counts.
  static std::string digestOf(std::string_view token);

 private:
  using Key = std::pair<std::string, std::string>;  // digest, account
  bool knownDigest(const std::string& digest) const;
  void use(const Key& key, Clock::time_point at);
  void forget(const Key& key);
  // Makes room for a new pair of the account; false when none can be made.
  bool makeRoom(const std::string& account, Clock::time_point now);
  void load();
  void append(const Key& key, Clock::time_point at);
  void compact();

  const size_t most_;
  mutable std::mutex mutex_;
  std::filesystem::path file_;
  size_t linesInFile_ = 0;
  std::map<Key, Clock::time_point> lastUse_;
  std::set<std::pair<Clock::time_point, Key>> byUse_;        // least recent first
  std::set<std::pair<std::string, std::string>> byAccount_;  // account, digest
};

}  // namespace core
