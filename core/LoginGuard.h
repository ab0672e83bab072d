// Guards the passwords typed into the log-in screen and the superior's
// release box. Failures count per client address and per account (the typed
// e-mail) in one table for the whole server, so new sessions give a guesser
// no fresh tries; past a few failures the address or account must wait.
// A browser that logged in as the account before holds its mark
// (BrowserMarks): its tries at that account count apart, and only its own
// failures make it wait, so that guesses from elsewhere cannot lock the
// rightful user out.
// The administrator password opens nothing while it is still the shipped
// one: everyone who read the README knows it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "core/BrowserMarks.h"
#include "platform/ui/LoginThrottle.h"

namespace core {

// The HttpOnly cookie that holds a browser's mark.
inline constexpr std::string_view kBrowserMarkCookie = "ov_mark";

class LoginGuard {
 public:
  // Five wrong passwords from an address, or ten for an account, then a
  // minute's wait that doubles with each further failure up to 15 minutes.
  static constexpr ui::LoginThrottle::Policy kPerAddress{5, std::chrono::seconds(60),
                                                         std::chrono::minutes(15)};
  static constexpr ui::LoginThrottle::Policy kPerAccount{10, std::chrono::seconds(60),
                                                         std::chrono::minutes(15)};
  // A marked browser's own wrong passwords for its account: as an address's.
  static constexpr ui::LoginThrottle::Policy kPerMarkedBrowser = kPerAddress;

  // Where a password was typed: the client address and the mark the
  // browser sent ("" when none).
  struct From {
    std::string address;
    std::string mark;
  };

  // The server's guard.
  static LoginGuard& shared();

  // One password try. It takes its place in the counts before the password
  // is checked, so that tries sent at once cannot all pass them before the
  // first of them fails. It ends as failed() or succeeded(); one dropped
  // without either (nothing was checked) counts nothing.
  class Try {
   public:
    Try(Try&& other) noexcept;
    Try(const Try&) = delete;
    Try& operator=(const Try&) = delete;
    Try& operator=(Try&&) = delete;
    ~Try();

    // How long it must wait first (zero: the password may be checked).
    std::chrono::seconds wait() const { return wait_; }
    // A wrong password counts against the address and against the account,
    // or, from a browser holding the account's mark, against that browser
    // (and its address); an unknown user (account false) against the
    // address alone.
    void failed(bool account = true);
    // A right password forgets the failures that held this try (the
    // account's, or the marked browser's); the address keeps its own, so
    // one known password does not reset guesses at others.
    void succeeded();

   private:
    friend class LoginGuard;
    Try(LoginGuard& guard, From from, std::string account)
        : guard_(&guard), from_(std::move(from)), account_(std::move(account)) {}
    void end();

    LoginGuard* guard_;
    From from_;
    std::string account_;
    std::string marked_;  // the marked browser's count, or ""
    bool addressBegun_ = false, accountBegun_ = false, markedBegun_ = false;
    std::chrono::seconds wait_{0};
  };

  // A try at the account's password from where it was typed. A browser
  // holding the account's mark waits only for its own failures there.
  Try begin(const From& from, const std::string& account);
  // How long a try would wait now (zero: none).
  std::chrono::seconds waitFor(const From& from, const std::string& account);
  // After a right password at the log-in: the mark the browser keeps for
  // the account from now on.
  std::string markBrowser(const From& from, const std::string& account);

  BrowserMarks& marks() { return marks_; }
  // The per-address counts, which the server's control panel shares.
  ui::LoginThrottle& addressThrottle() { return byAddress_; }

 private:
  // The marked browser's own count for the account, or "" when the browser
  // holds no mark of it.
  std::string markedKey(const From& from, const std::string& account) const;

  BrowserMarks marks_;
  ui::LoginThrottle byAddress_{kPerAddress};
  ui::LoginThrottle byAccount_{kPerAccount};
  ui::LoginThrottle byMarkedBrowser_{kPerMarkedBrowser};
};

// Whether a typed password's digest is the administrator digest in force;
// the shipped digest matches nothing (and the attempt is logged).
bool isAdminPassword(const std::string& typedDigest, const std::string& adminDigest);

// The administrator password typed into a box of a logged-in session (the
// settings box, a master option): it waits, counts and is forgotten as a
// log-in's password does for the session user's account, and each refusal
// is logged (never what was typed). An empty box is no guess.
struct AdminPasswordCheck {
  bool accepted = false;
  long long wait = 0;  // seconds still to wait: nothing was checked
};
AdminPasswordCheck checkAdminPassword(const std::string& typed, const std::string& adminDigest,
                                      std::string_view place);

// The session's client address, as the log-in throttle counts it.
std::string sessionClientAddress();
// The session's client address and the mark its browser sent.
LoginGuard::From sessionOrigin();

// The session text for a refused try, its "%s" filled with the time to
// wait.
std::string waitMessage(const std::string& text, long long wait);

}  // namespace core
