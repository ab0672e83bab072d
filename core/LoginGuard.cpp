#include "core/LoginGuard.h"

#include <algorithm>
#include <utility>

#include "core/Constants.h"
#include "core/PasswordDigest.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Session.h"

namespace core {

LoginGuard& LoginGuard::shared() {
  static LoginGuard guard;
  return guard;
}

std::string LoginGuard::markedKey(const From& from, const std::string& account) const {
  if (!marks_.holds(from.mark, account)) return {};
  return BrowserMarks::digestOf(from.mark) + " " + account;
}

std::chrono::seconds LoginGuard::waitFor(const From& from, const std::string& account) {
  if (const std::string marked = markedKey(from, account); !marked.empty())
    return byMarkedBrowser_.waitFor(marked);
  auto wait = byAddress_.waitFor(from.address);
  if (!account.empty()) wait = std::max(wait, byAccount_.waitFor(account));
  return wait;
}

LoginGuard::Try LoginGuard::begin(const From& from, const std::string& account) {
  Try attempt(*this, from, account);
  attempt.marked_ = markedKey(from, account);
  if (!attempt.marked_.empty()) {
    attempt.wait_ = byMarkedBrowser_.begin(attempt.marked_);
    attempt.markedBegun_ = attempt.wait_.count() == 0;
    return attempt;
  }
  attempt.wait_ = byAddress_.begin(from.address);
  if (attempt.wait_.count() > 0) return attempt;
  attempt.addressBegun_ = true;
  if (account.empty()) return attempt;
  attempt.wait_ = byAccount_.begin(account);
  if (attempt.wait_.count() > 0) {
    attempt.end();
    return attempt;
  }
  attempt.accountBegun_ = true;
  return attempt;
}

LoginGuard::Try::Try(Try&& other) noexcept
    : guard_(other.guard_),
      from_(std::move(other.from_)),
      account_(std::move(other.account_)),
      marked_(std::move(other.marked_)),
      addressBegun_(std::exchange(other.addressBegun_, false)),
      accountBegun_(std::exchange(other.accountBegun_, false)),
      markedBegun_(std::exchange(other.markedBegun_, false)),
      wait_(other.wait_) {}

LoginGuard::Try::~Try() {
  end();
}

void LoginGuard::Try::end() {
  if (addressBegun_) guard_->byAddress_.end(from_.address, false);
  if (accountBegun_) guard_->byAccount_.end(account_, false);
  if (markedBegun_) guard_->byMarkedBrowser_.end(marked_, false);
  addressBegun_ = accountBegun_ = markedBegun_ = false;
}

void LoginGuard::Try::failed(bool account) {
  if (markedBegun_) {
    guard_->byMarkedBrowser_.end(marked_, account);
    guard_->byAddress_.failed(from_.address);
    markedBegun_ = false;
  }
  if (addressBegun_) guard_->byAddress_.end(from_.address, true);
  if (accountBegun_) guard_->byAccount_.end(account_, account);
  addressBegun_ = accountBegun_ = false;
}

void LoginGuard::Try::succeeded() {
  if (markedBegun_) guard_->byMarkedBrowser_.succeeded(marked_);
  if (accountBegun_) guard_->byAccount_.succeeded(account_);
  markedBegun_ = accountBegun_ = false;
  end();
}

std::string LoginGuard::markBrowser(const From& from, const std::string& account) {
  return marks_.grant(from.mark, account);
}

bool isAdminPassword(const std::string& typedDigest, const std::string& adminDigest) {
  if (typedDigest != adminDigest) return false;
  if (adminDigest != kDefaultAdminDigest) return true;
  base::logLine(
      ">>> the shipped administrator password was typed: it opens nothing until "
      "admin_password_md5 is changed in the configuration file");
  return false;
}

namespace {

// The session user's e-mail, the account key of the log-in.
std::string sessionAccount() {
  tdm_ov* dm = dm_ov();
  if (!dm || !dm->memUsers.Active() || dm->memUsers.IsEmpty()) return {};
  const data::Field* email = dm->memUsers.FindField("email");
  return email ? base::asciiLower(base::trim(email->AsString())) : std::string();
}

}  // namespace

AdminPasswordCheck checkAdminPassword(const std::string& typed, const std::string& adminDigest,
                                      std::string_view place) {
  LoginGuard& guard = LoginGuard::shared();
  const LoginGuard::From from = sessionOrigin();
  const std::string account = sessionAccount();
  const std::string who = " (account \"" + account + "\", address " + from.address + ")";
  LoginGuard::Try attempt = guard.begin(from, account);
  if (const auto wait = attempt.wait(); wait.count() > 0) {
    base::logLine(">>> administrator password at " + std::string(place) +
                  " refused while it waits " + std::to_string(wait.count()) + " s" + who);
    return {false, wait.count()};
  }
  if (typed.empty()) return {};
  if (isAdminPassword(passwordDigest(typed), adminDigest)) {
    attempt.succeeded();
    return {true, 0};
  }
  attempt.failed();
  base::logLine(">>> administrator password refused at " + std::string(place) + who);
  return {};
}

std::string sessionClientAddress() {
  const ui::Session* s = ui::Session::current();
  if (!s) return {};
  return s->forwardedFor().empty() ? s->remoteHost() : s->forwardedFor();
}

LoginGuard::From sessionOrigin() {
  const ui::Session* s = ui::Session::current();
  if (!s) return {};
  return {sessionClientAddress(), s->cookie(kBrowserMarkCookie)};
}

std::string waitMessage(const std::string& text, long long wait) {
  std::string out = text;
  if (size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, std::to_string(wait));
  return out;
}

}  // namespace core
