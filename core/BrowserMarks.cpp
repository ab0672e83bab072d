/*
 * Keeps, per browser token digest and account, the time of that pair's last log-in, and mirrors
 * every change into an append-only text file. Three containers hold the same pairs and must change
 * together: lastUse_ is the truth, byUse_ orders it by time for expiry and eviction, and
 * byAccount_ lists each account's digests for the per-account cap. All of them change only through
 * use and forget, under mutex_. grant prunes, makes room, records and appends. load rebuilds from
 * the file, and compact rewrites the file from memory when stale lines pile up.
 */
#include "core/BrowserMarks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/base/Digest.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// A token is 32 random bytes, shown as 64 lowercase hex characters.
constexpr size_t kTokenBytes = 32;
// A browser seen again within a day is not written again.
constexpr auto kRewriteAfter = std::chrono::hours(24);
// The file is written afresh once it holds more than twice the kept marks
// and this many lines besides.
constexpr size_t kStaleLinesAllowed = 1000;
// The time of a forgotten mark: older than any mark's lifetime.
constexpr BrowserMarks::Clock::time_point kForgotten{};

// Only lowercase hex counts, so "ABCD" fails. This is the form both the tokens and the SHA-256
// digests in the file take.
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
  // Control characters are refused, tab and newline among them, so an account can never split a
  // line's tab-separated fields or end a line early.
  return !account.empty() && account.size() <= 320 &&
         std::none_of(account.begin(), account.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// One file line: 64-character digest, a tab, whole seconds since the epoch, a tab, the account,
// then a newline. kForgotten writes 0 seconds.
std::string line(const std::string& digest, const std::string& account,
                 BrowserMarks::Clock::time_point at) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch());
  return digest + '\t' + std::to_string(seconds.count()) + '\t' + account + '\n';
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    // An interrupted call is retried, a partial write loops on the rest, and a write of zero bytes
    // counts as failure so the loop cannot spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Opens the file for writing, readable and writable by the server's user only.
int openOwnerOnly(const fs::path& file, int flags) {
  const int fd = ::open(file.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  // The mode given to open applies only when the file is created and is reduced by the umask, so
  // an existing or masked file is set to owner-only here as well.
  if (fd >= 0) ::fchmod(fd, S_IRUSR | S_IWUSR);
  return fd;
}

bool syncFolderOf(const fs::path& file) {
  const int fd = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Syncing the folder makes a rename inside it survive a crash.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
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

size_t BrowserMarks::size() const {
  std::lock_guard lock(mutex_);
  return lastUse_.size();
}

bool BrowserMarks::holds(std::string_view token, std::string_view account,
                         Clock::time_point now) const {
  // A malformed token or empty account is refused before hashing and before the lock is taken.
  if (!wellFormedToken(token) || account.empty()) return false;
  Key key{digestOf(token), std::string(account)};
  std::lock_guard lock(mutex_);
  auto it = lastUse_.find(key);
  return it != lastUse_.end() && now - it->second < kLifetime;
}

std::string BrowserMarks::grant(std::string_view token, const std::string& account,
                                Clock::time_point now) {
  std::string kept(token);
  // A cookie value not shaped like a token gets an empty digest and so counts as unknown.
  std::string digest = wellFormedToken(token) ? digestOf(token) : std::string();
  std::lock_guard lock(mutex_);
  // The digest is known if any account holds it, so a browser that logged in as one account keeps
  // its token when it logs in as another.
  const bool known = !digest.empty() && knownDigest(digest);
  if (!known) {
    // Never a token the browser chose: a new one.
    kept = base::randomHex(kTokenBytes);
    digest = digestOf(kept);
  }
  // When the account is refused or no room can be made, a browser the server already marked keeps
  // its token. A newcomer gets "" and its fresh token is dropped.
  const std::string none = known ? kept : std::string();
  if (!plainAccount(account)) return none;
  // Expired marks leave memory only: their lines stay in the file, and load skips them by age.
  while (!byUse_.empty() && now - byUse_.begin()->first >= kLifetime)
    forget(Key(byUse_.begin()->second));

  const Key key{digest, account};
  if (auto it = lastUse_.find(key); it != lastUse_.end()) {
    // Repeat log-ins within kRewriteAfter update memory only. The file then keeps an older time,
    // which is at most a day behind.
    const bool write = now - it->second > kRewriteAfter;
    use(key, now);
    if (write) append(key, now);
  } else {
    if (!makeRoom(account, now)) return none;
    use(key, now);
    append(key, now);
  }
  // With 10 marks kept, the file is rewritten once it holds more than 1020 lines.
  if (linesInFile_ > 2 * lastUse_.size() + kStaleLinesAllowed) compact();
  return kept;
}

bool BrowserMarks::knownDigest(const std::string& digest) const {
  // The empty account sorts before every other, so this finds the first pair with the digest, if
  // there is one.
  auto it = lastUse_.lower_bound({digest, std::string()});
  return it != lastUse_.end() && it->first.first == digest;
}

void BrowserMarks::use(const Key& key, Clock::time_point at) {
  auto [it, added] = lastUse_.try_emplace(key, at);
  // The old byUse_ entry carries the old time and must go before the time changes, or it would
  // stay as a stale entry.
  if (!added) byUse_.erase({it->second, key});
  it->second = at;
  byUse_.insert({at, key});
  // byAccount_ is a set, so inserting an existing pair again does nothing.
  byAccount_.insert({key.second, key.first});
}

void BrowserMarks::forget(const Key& key) {
  auto it = lastUse_.find(key);
  if (it == lastUse_.end()) return;
  // The byUse_ entry is found by the stored time, so it is erased before lastUse_ loses that time.
  byUse_.erase({it->second, key});
  byAccount_.erase({key.second, key.first});
  lastUse_.erase(it);
}

bool BrowserMarks::makeRoom(const std::string& account, Clock::time_point now) {
  // The account's own least recently used browser gives way first.
  std::vector<Key> ofAccount;
  for (auto it = byAccount_.lower_bound({account, std::string()});
       it != byAccount_.end() && it->first == account; ++it)
    ofAccount.emplace_back(it->second, account);
  std::optional<Key> leaving;
  // A full account gives up its own least recently used browser, even a recent one. The total cap
  // is then left unchanged, since one pair leaves and one comes in.
  if (ofAccount.size() >= kMostPerAccount) {
    leaving = *std::min_element(
        ofAccount.begin(), ofAccount.end(),
        [this](const Key& a, const Key& b) { return lastUse_.at(a) < lastUse_.at(b); });
  } else if (lastUse_.size() >= most_) {
    // A mark in use is never given up for a newcomer.
    const auto& [at, oldest] = *byUse_.begin();
    // With kRecentUse at 30 days, an oldest mark last used 10 days ago blocks the newcomer.
    if (now - at < kRecentUse) return false;
    leaving = oldest;
  }
  if (leaving) {
    const Key gone = *leaving;
    forget(gone);
    // Time 0 is older than kLifetime, so the next load drops the pair even if an earlier line for
    // it is still in the file.
    append(gone, kForgotten);
  }
  return true;
}

void BrowserMarks::load() {
  lastUse_.clear();
  byUse_.clear();
  byAccount_.clear();
  linesInFile_ = 0;
  if (file_.empty()) return;
  std::ifstream in(file_);
  if (!in) return;
  std::error_code ignored;
  // Owner-only is restored on a file that already existed.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, ignored);
  // Later lines overwrite earlier ones, so each pair keeps its last line, a forgetting line among
  // them.
  std::map<Key, Clock::time_point> read;  // the last line of each pair
  bool damaged = false;
  std::string text;
  while (std::getline(in, text)) {
    // getline reaches end of file only on a last line without its newline. That line is dropped
    // and reading stops.
    if (in.eof()) {
      // Cut short by a crash: no line ends without its newline.
      damaged = true;
      break;
    }
    ++linesInFile_;
    std::istringstream fields(text);
    std::string digest, seconds, account;
    const bool complete = std::getline(fields, digest, '\t') &&
                          std::getline(fields, seconds, '\t') && std::getline(fields, account);
    // seconds is parsed only when all three fields were found.
    const auto at = complete ? base::parseInt(seconds) : std::nullopt;
    if (!complete || !hexOfLength(digest, 64) || !at || !plainAccount(account)) {
      damaged = true;
      continue;
    }
    read[{digest, account}] = Clock::time_point(std::chrono::seconds(*at));
  }
  // The most recently used first, within the caps.
  std::vector<std::pair<Clock::time_point, Key>> recent;
  const auto now = Clock::now();
  for (const auto& [key, at] : read)
    if (now - at < kLifetime) recent.emplace_back(at, key);
  std::sort(recent.begin(), recent.end(), std::greater<>());
  std::map<std::string, size_t> perAccount;
  for (const auto& [at, key] : recent)
    if (lastUse_.size() < most_ && ++perAccount[key.second] <= kMostPerAccount) use(key, at);
  // A rewrite after damage leaves out the cut and malformed lines, so they are not read again.
  if (damaged || linesInFile_ > 2 * lastUse_.size() + kStaleLinesAllowed) compact();
}

void BrowserMarks::append(const Key& key, Clock::time_point at) {
  if (file_.empty()) return;
  const int fd = openOwnerOnly(file_, O_APPEND);
  const bool written = fd >= 0 && writeAll(fd, line(key.first, key.second, at));
  if (fd >= 0) ::close(fd);
  if (!written) {
    base::logLine(">>> a browser mark could not be written to " + file_.string());
    return;
  }
  // Failed writes are not counted, so linesInFile_ counts only lines that reached the file.
  ++linesInFile_;
}

void BrowserMarks::compact() {
  if (file_.empty()) return;
  fs::path temporary = file_;
  temporary += ".new";
  std::string text;
  // The reserve is only a size guess per line.
  text.reserve(lastUse_.size() * 110);
  for (const auto& [key, at] : lastUse_) text += line(key.first, key.second, at);
  const int fd = openOwnerOnly(temporary, O_TRUNC);
  // The new file must be synced and closed without error before it may replace the old one.
  // Otherwise a crash could leave a short file under the real name.
  bool written = fd >= 0 && writeAll(fd, text) && ::fsync(fd) == 0;
  if (fd >= 0) written = ::close(fd) == 0 && written;
  std::error_code error;
  // The rename replaces the old file in one step: a reader sees either the old file or the new
  // one.
  if (written) fs::rename(temporary, file_, error);
  if (!written || error) {
    base::logLine(">>> the browser marks could not be written to " + file_.string() +
                  (error ? ": " + error.message() : std::string()));
    fs::remove(temporary, error);
    return;
  }
  // A failed folder sync is not reported; the rename has already happened.
  syncFolderOf(file_);
  // The file now holds exactly one line per kept pair.
  linesInFile_ = lastUse_.size();
}

}  // namespace core
