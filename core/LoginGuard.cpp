#include "core/LoginGuard.h"

#include <algorithm>
#include <utility>

#include "core/Constants.h"
#include "core/PasswordDigest.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/http/ClientKey.h"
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

std::vector<LoginGuard::Try::Place> LoginGuard::placesOf(const From& from,
                                                         const std::string& account) {
  using Place = Try::Place;
  std::vector<Place> places;
  // Whether the count can hold the try, or only counts its failure.
  constexpr bool holds = true, countsOnly = false;
  const std::string marked = markedKey(from, account);
  if (marked.empty()) {
    places.push_back(Place{&byAddress_, from.address, false, holds});
    if (!account.empty()) places.push_back(Place{&byAccount_, account, true, holds});
    return places;
  }
  places.push_back(Place{&byMarkedBrowser_, marked, true, holds});
  places.push_back(Place{&markedByAccount_, account, true, holds});
  // Counted for the browsers without the mark, which it never waits for.
  places.push_back(Place{&byAddress_, from.address, false, countsOnly});
  places.push_back(Place{&byAccount_, account, true, countsOnly});
  return places;
}

std::chrono::seconds LoginGuard::waitFor(const From& from, const std::string& account) {
  std::chrono::seconds wait{0};
  for (const Try::Place& place : placesOf(from, account))
    if (place.checked) wait = std::max(wait, place.throttle->waitFor(place.key));
  return wait;
}

LoginGuard::Try LoginGuard::begin(const From& from, const std::string& account) {
  Try attempt;
  attempt.places_ = placesOf(from, account);
  for (Try::Place& place : attempt.places_) {
    if (!place.checked) continue;
    attempt.wait_ = place.throttle->begin(place.key);
    if (attempt.wait_.count() > 0) {
      attempt.end();
      return attempt;
    }
    place.begun = true;
  }
  return attempt;
}

LoginGuard::Try::~Try() {
  end();
}

void LoginGuard::Try::end() {
  for (Place& place : places_)
    if (std::exchange(place.begun, false)) place.throttle->end(place.key, false);
  places_.clear();
}

void LoginGuard::Try::failed(bool account) {
  for (Place& place : places_) {
    const bool counts = account || !place.ofAccount;
    if (std::exchange(place.begun, false))
      place.throttle->end(place.key, counts);
    else if (!place.checked && counts && wait_.count() == 0)
      place.throttle->failed(place.key);
  }
  places_.clear();
}

void LoginGuard::Try::succeeded() {
  end();
}

std::string LoginGuard::markBrowser(const From& from, const std::string& account) {
  return marks_.grant(from.mark, account);
}

namespace {

// Whether a typed password's digest is the administrator digest in force;
// the shipped digest matches nothing (and the attempt is logged).
bool isAdminPassword(const std::string& typedDigest, const std::string& adminDigest) {
  if (typedDigest != adminDigest) return false;
  if (adminDigest != kDefaultAdminDigest) return true;
  base::logLine(
      ">>> the shipped administrator password was typed: it opens nothing until "
      "admin_password_md5 is changed in the configuration file");
  return false;
}

}  // namespace

LoginGuard::AdminMatch LoginGuard::matchAdminPassword(const std::string& typedDigest,
                                                      const std::string& adminDigest) {
  // The shipped password matches nothing: no guess at it to count.
  if (adminDigest == kDefaultAdminDigest) return {isAdminPassword(typedDigest, adminDigest)};
  const std::string& key = adminDigest;
  if (const auto wait = adminBudget_.begin(key); wait.count() > 0) {
    base::logLine(">>> administrator password not compared: too many wrong ones, it waits " +
                  std::to_string(wait.count()) + " s");
    return {false, wait};
  }
  const bool matches = isAdminPassword(typedDigest, adminDigest);
  adminBudget_.end(key, !matches);
  return {matches};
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
  const LoginGuard::AdminMatch admin = guard.matchAdminPassword(passwordDigest(typed), adminDigest);
  if (admin.wait.count() > 0) return {false, admin.wait.count()};  // nothing was checked
  if (admin.matches) {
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
  return http::clientKey(s->forwardedFor().empty() ? s->remoteHost() : s->forwardedFor());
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
