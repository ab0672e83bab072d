// Guards the passwords typed into the log-in screen and the superior's
// release box. Failures count per client address and per account (the typed
// e-mail) in one table for the whole server, so new sessions give a guesser
// no fresh tries; past a few failures the address or account must wait.
// The administrator password opens nothing while it is still the shipped
// one: everyone who read the README knows it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/ui/LoginThrottle.h"

namespace core {

class LoginGuard {
 public:
  // Five wrong passwords from an address, or ten for an account, then a
  // minute's wait that doubles with each further failure up to 15 minutes.
  static constexpr ui::LoginThrottle::Policy kPerAddress{5, std::chrono::seconds(60),
                                                         std::chrono::minutes(15)};
  static constexpr ui::LoginThrottle::Policy kPerAccount{10, std::chrono::seconds(60),
                                                         std::chrono::minutes(15)};

  // The server's guard.
  static LoginGuard& shared();

  // How long the address or the account must still wait (zero: it may try).
  std::chrono::seconds waitFor(const std::string& address, const std::string& account);
  void failed(const std::string& address, const std::string& account);
  // A right password forgets the account's failures; the address keeps its
  // own, so one known password does not reset guesses at others.
  void succeeded(const std::string& account);
  // The per-address counts, which the server's control panel shares.
  ui::LoginThrottle& addressThrottle() { return byAddress_; }

 private:
  ui::LoginThrottle byAddress_{kPerAddress};
  ui::LoginThrottle byAccount_{kPerAccount};
};

// Whether a typed password's digest is the administrator digest in force;
// the shipped digest matches nothing (and the attempt is logged).
bool isAdminPassword(const std::string& typedDigest, const std::string& adminDigest);

// The administrator password typed into a box of a logged-in session (the
// settings box, a master option, a superior's release): it waits, counts
// and is forgotten as a log-in's password does, per client address and per
// the session user's account, and each refusal is logged (never what was
// typed). An empty box is no guess.
struct AdminPasswordCheck {
  bool accepted = false;
  long long wait = 0;  // seconds still to wait: nothing was checked
};
AdminPasswordCheck checkAdminPassword(const std::string& typed, const std::string& adminDigest,
                                      std::string_view place);

// The session's client address, as the log-in throttle counts it.
std::string sessionClientAddress();

// The session text for a refused try, its "%s" filled with the time to
// wait.
std::string waitMessage(const std::string& text, long long wait);

}  // namespace core
