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

std::chrono::seconds LoginGuard::waitFor(const std::string& address, const std::string& account) {
  return std::max(byAddress_.waitFor(address), byAccount_.waitFor(account));
}

void LoginGuard::failed(const std::string& address, const std::string& account) {
  byAddress_.failed(address);
  if (!account.empty()) byAccount_.failed(account);
}

void LoginGuard::succeeded(const std::string& account) {
  byAccount_.succeeded(account);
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
  const std::string address = sessionClientAddress();
  const std::string account = sessionAccount();
  const std::string who = " (account \"" + account + "\", address " + address + ")";
  if (const auto wait = guard.waitFor(address, account); wait.count() > 0) {
    base::logLine(">>> administrator password at " + std::string(place) +
                  " refused while it waits " + std::to_string(wait.count()) + " s" + who);
    return {false, wait.count()};
  }
  if (typed.empty()) return {};
  if (isAdminPassword(passwordDigest(typed), adminDigest)) {
    guard.succeeded(account);
    return {true, 0};
  }
  guard.failed(address, account);
  base::logLine(">>> administrator password refused at " + std::string(place) + who);
  return {};
}

std::string sessionClientAddress() {
  const ui::Session* s = ui::Session::current();
  if (!s) return {};
  return s->forwardedFor().empty() ? s->remoteHost() : s->forwardedFor();
}

std::string waitMessage(const std::string& text, long long wait) {
  std::string out = text;
  if (size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, std::to_string(wait));
  return out;
}

}  // namespace core
