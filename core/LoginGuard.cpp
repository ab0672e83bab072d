#include "core/LoginGuard.h"

#include <algorithm>

#include "core/Constants.h"
#include "platform/base/Log.h"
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
