#include "core/LoginGuard.h"

#include <algorithm>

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

void LoginGuard::failed(const From& from, const std::string& account) {
  byAddress_.failed(from.address);
  if (account.empty()) return;
  if (const std::string marked = markedKey(from, account); !marked.empty())
    byMarkedBrowser_.failed(marked);
  else
    byAccount_.failed(account);
}

void LoginGuard::succeeded(const From& from, const std::string& account) {
  if (const std::string marked = markedKey(from, account); !marked.empty())
    byMarkedBrowser_.succeeded(marked);
  else
    byAccount_.succeeded(account);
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
  if (const auto wait = guard.waitFor(from, account); wait.count() > 0) {
    base::logLine(">>> administrator password at " + std::string(place) +
                  " refused while it waits " + std::to_string(wait.count()) + " s" + who);
    return {false, wait.count()};
  }
  if (typed.empty()) return {};
  if (isAdminPassword(passwordDigest(typed), adminDigest)) {
    guard.succeeded(from, account);
    return {true, 0};
  }
  guard.failed(from, account);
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
