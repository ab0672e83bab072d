/*
 * Keeps the server's counts of password tries. shared() is one guard per process unless an Afresh
 * has put its own in place. placesOf picks the throttles a try sits in, depending on whether the
 * browser's mark holds for the account. beginIn takes a place in each checked throttle and stops
 * at the first that says wait; the Try it returns later ends those places, counting a failure or
 * not, and records failures alone in its counts-only places. matchAdminPassword takes a guess from
 * one budget before comparing, and the free functions feed all this the current session's client
 * key, mark cookie and user e-mail.
 */
#include "core/LoginGuard.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/Constants.h"
#include "core/PasswordDigest.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/http/ClientKey.h"
#include "platform/ui/Session.h"

namespace core {

namespace {

// The guard an Afresh put in place of the process's own, if any.
std::atomic<LoginGuard*> guardInPlace{nullptr};

}  // namespace

LoginGuard& LoginGuard::shared() {
  // Acquire pairs with the exchange in Afresh, so a guard put in place by another thread is seen
  // fully built.
  if (LoginGuard* own = guardInPlace.load(std::memory_order_acquire)) return *own;
  static LoginGuard guard;
  return guard;
}

LoginGuard::Afresh::Afresh()
    : guard_(std::make_unique<LoginGuard>()),
      before_(guardInPlace.exchange(guard_.get(), std::memory_order_acq_rel)) {}

LoginGuard::Afresh::~Afresh() {
  guardInPlace.store(before_, std::memory_order_release);
}

std::string LoginGuard::markedKey(const From& from, const std::string& account) const {
  // The key is the mark's digest joined to the account, so the mark itself is never stored as a
  // key.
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
  // Without the mark, both the address and the account hold the try; an empty account (nothing
  // typed) leaves only the address.
  if (marked.empty()) {
    places.push_back(Place{&byAddress_, from.address, false, holds});
    if (!account.empty()) places.push_back(Place{&byAccount_, account, true, holds});
    return places;
  }
  // With the mark, only the two counts that marked browsers fill can hold the try; the address and
  // account counts still take its failure.
  places.push_back(Place{&byMarkedBrowser_, marked, true, holds});
  places.push_back(Place{&markedByAccount_, account, true, holds});
  // Counted for the browsers without the mark, which it never waits for.
  places.push_back(Place{&byAddress_, from.address, false, countsOnly});
  places.push_back(Place{&byAccount_, account, true, countsOnly});
  return places;
}

// Checks without taking a place: the longest checked wait wins, e.g. address 0 s and account 60 s
// give 60 s.
std::chrono::seconds LoginGuard::waitFor(const From& from, const std::string& account) {
  std::chrono::seconds wait{0};
  for (const Try::Place& place : placesOf(from, account))
    if (place.checked) wait = std::max(wait, place.throttle->waitFor(place.key));
  return wait;
}

LoginGuard::Try LoginGuard::beginIn(std::vector<Try::Place> places) {
  Try attempt;
  attempt.places_ = std::move(places);
  // Places are taken in vector order. At the first nonzero wait, end() releases the places already
  // begun without counting a failure, e.g. address begun, then account says 120 s: the address
  // place is released and the try carries 120 s.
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

LoginGuard::Try LoginGuard::begin(const From& from, const std::string& account) {
  return beginIn(placesOf(from, account));
}

LoginGuard::Try LoginGuard::beginAdminBox(const From& from) {
  // Only counted: the administrator password's budget alone holds the box.
  return beginIn({Try::Place{&byAddress_, from.address, /*ofAccount=*/false, /*checked=*/false}});
}

LoginGuard::Try LoginGuard::beginRelease(const From& from, const std::string& superior,
                                         const std::string& user) {
  using Place = Try::Place;
  constexpr bool holds = true, countsOnly = false;
  std::vector<Place> places{Place{&releasesByUser_, user, false, holds}};
  if (!superior.empty()) places.push_back(Place{&releasesForSuperior_, superior, true, holds});
  // Counted for log-ins, which it never waits for.
  places.push_back(Place{&byAddress_, from.address, false, countsOnly});
  if (!superior.empty()) places.push_back(Place{&byAccount_, superior, true, countsOnly});
  return beginIn(std::move(places));
}

LoginGuard::Try::~Try() {
  end();
}

void LoginGuard::Try::end() {
  // exchange clears begun, so the destructor after failed() or succeeded() releases nothing a
  // second time.
  for (Place& place : places_)
    if (std::exchange(place.begun, false)) place.throttle->end(place.key, false);
  places_.clear();
}

void LoginGuard::Try::failed(bool account) {
  for (Place& place : places_) {
    // With account false, only the places not of an account count the failure. A counts-only place
    // records it only when the try had no wait, i.e. a password was really checked.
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
  // A typed digest equal to the shipped one is refused, and the refusal is logged.
  if (adminDigest != kDefaultAdminDigest) return true;
  base::logLine(
      ">>> the shipped administrator password was typed: it opens nothing until "
      "admin_password_md5 is changed in the configuration file");
  return false;
}

}  // namespace

LoginGuard::AdminMatch LoginGuard::matchAdminPassword(const std::string& typedDigest,
                                                      const std::string& adminDigest,
                                                      GuessBudget::Clock::time_point now) {
  // The shipped password matches nothing: no guess at it to count.
  if (adminDigest == kDefaultAdminDigest) return {isAdminPassword(typedDigest, adminDigest)};
  const std::string& key = adminDigest;
  // The guess is taken before comparing, so tries sent at once share the same budget. It is given
  // back on a match, so right passwords never spend it; keying by the digest gives a changed
  // password a fresh budget.
  if (const auto wait = adminBudget_.take(key, now); wait.count() > 0) {
    base::logLine(">>> administrator password not compared: too many wrong ones, it waits " +
                  std::to_string(wait.count()) + " s");
    return {false, wait};
  }
  const bool matches = isAdminPassword(typedDigest, adminDigest);
  if (matches) adminBudget_.giveBack(key, now);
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
  // An empty box returns before any try begins, so it counts as nothing.
  if (typed.empty()) return {};
  const std::string who = " (account \"" + sessionAccount() + "\", address " + from.address + ")";
  LoginGuard::Try attempt = guard.beginAdminBox(from);
  const LoginGuard::AdminMatch admin = guard.matchAdminPassword(passwordDigest(typed), adminDigest);
  // On a wait the try is dropped unfinished; its only place is unchecked, never begun, so nothing
  // is counted.
  if (const auto wait = admin.wait; wait.count() > 0) {  // nothing was checked
    base::logLine(">>> administrator password at " + std::string(place) +
                  " refused while it waits " + std::to_string(wait.count()) + " s" + who);
    return {false, wait.count()};
  }
  if (admin.matches) {
    attempt.succeeded();
    return {true, 0};
  }
  attempt.failed();
  base::logLine(">>> administrator password refused at " + std::string(place) + who);
  return {};
}

LoginGuard::Try beginSessionRelease(const std::string& superior) {
  LoginGuard& guard = LoginGuard::shared();
  const ui::Session* s = ui::Session::current();
  // Without an established session and user, the release is held as a log-in with the superior as
  // the account.
  const std::string user = s && s->established() ? sessionAccount() : std::string();
  if (user.empty()) return guard.begin(sessionOrigin(), superior);
  return guard.beginRelease(sessionOrigin(), superior, user);
}

std::string sessionClientAddress() {
  const ui::Session* s = ui::Session::current();
  if (!s) return {};
  // The forwarded address is preferred when present, else the socket's peer.
  return http::clientKey(s->forwardedFor().empty() ? s->remoteHost() : s->forwardedFor());
}

LoginGuard::From sessionOrigin() {
  const ui::Session* s = ui::Session::current();
  if (!s) return {};
  return {sessionClientAddress(), s->cookie(kBrowserMarkCookie)};
}

std::string waitMessage(const std::string& text, long long wait) {
  std::string out = text;
  // Only the first "%s" is filled: "wait %s s" with 60 gives "wait 60 s"; text without one comes
  // back unchanged.
  if (size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, std::to_string(wait));
  return out;
}

}  // namespace core
