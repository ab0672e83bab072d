#include "core/BrowserMarks.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/base/Digest.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"

namespace core {
namespace {

constexpr size_t kTokenBytes = 32;
// A browser seen again within a day is not written again.
constexpr auto kRewriteAfter = std::chrono::hours(24);

bool hexOfLength(std::string_view text, size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Only what the server gave: anything else in the cookie is no mark.
bool wellFormedToken(std::string_view token) {
  return hexOfLength(token, kTokenBytes * 2);
}

// The account as a line of the file holds it.
bool plainAccount(std::string_view account) {
  return !account.empty() && account.size() <= 320 &&
         std::none_of(account.begin(), account.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

std::string BrowserMarks::digestOf(std::string_view token) {
  return base::sha256Hex(token);
}

void BrowserMarks::keepIn(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  load();
}

bool BrowserMarks::holds(std::string_view token, std::string_view account,
                         Clock::time_point now) const {
  if (!wellFormedToken(token) || account.empty()) return false;
  Key key{digestOf(token), std::string(account)};
  std::lock_guard lock(mutex_);
  auto it = lastUse_.find(key);
  return it != lastUse_.end() && now - it->second < kLifetime;
}

std::string BrowserMarks::grant(std::string_view token, const std::string& account,
                                Clock::time_point now) {
  std::string kept(token);
  std::string digest = wellFormedToken(token) ? digestOf(token) : std::string();
  std::lock_guard lock(mutex_);
  if (digest.empty() || !knownDigest(digest)) {
    // Never a token the browser chose: a new one.
    kept = base::randomHex(kTokenBytes);
    digest = digestOf(kept);
  }
  if (!plainAccount(account)) return kept;
  auto& last = lastUse_[{digest, account}];
  const bool rewrite = now - last > kRewriteAfter;
  last = now;
  if (rewrite) {
    trim(account, now);
    save();
  }
  return kept;
}

bool BrowserMarks::knownDigest(const std::string& digest) const {
  auto it = lastUse_.lower_bound({digest, std::string()});
  return it != lastUse_.end() && it->first.first == digest;
}

void BrowserMarks::trim(const std::string& account, Clock::time_point now) {
  std::erase_if(lastUse_, [now](const auto& entry) { return now - entry.second >= kLifetime; });
  auto dropOldest = [this](std::vector<decltype(lastUse_)::iterator>& entries, size_t keep) {
    if (entries.size() <= keep) return;
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a->second > b->second; });
    for (size_t i = keep; i < entries.size(); ++i) lastUse_.erase(entries[i]);
  };
  std::vector<decltype(lastUse_)::iterator> ofAccount, all;
  for (auto it = lastUse_.begin(); it != lastUse_.end(); ++it)
    if (it->first.second == account) ofAccount.push_back(it);
  dropOldest(ofAccount, kMostPerAccount);
  if (lastUse_.size() <= kMost) return;
  for (auto it = lastUse_.begin(); it != lastUse_.end(); ++it) all.push_back(it);
  dropOldest(all, kMost);
}

void BrowserMarks::load() {
  lastUse_.clear();
  if (file_.empty()) return;
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string digest, seconds, account;
    if (!std::getline(fields, digest, '\t') || !std::getline(fields, seconds, '\t') ||
        !std::getline(fields, account))
      continue;
    const auto at = base::parseInt(seconds);
    if (!hexOfLength(digest, 64) || !at || !plainAccount(account)) continue;
    lastUse_[{digest, account}] = Clock::time_point(std::chrono::seconds(*at));
  }
  trim({}, Clock::now());
}

void BrowserMarks::save() const {
  if (file_.empty()) return;
  std::filesystem::path temporary = file_;
  temporary += ".new";
  std::error_code error;
  {
    std::ofstream out(temporary, std::ios::trunc);
    std::filesystem::permissions(
        temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    for (const auto& [key, last] : lastUse_)
      out << key.first << '\t'
          << std::chrono::duration_cast<std::chrono::seconds>(last.time_since_epoch()).count()
          << '\t' << key.second << '\n';
    out.flush();
    if (!out) {
      base::logLine(">>> the browser marks could not be written to " + temporary.string());
      return;
    }
  }
  std::filesystem::rename(temporary, file_, error);
  if (error)
    base::logLine(">>> the browser marks could not be written to " + file_.string() + ": " +
                  error.message());
}

}  // namespace core
