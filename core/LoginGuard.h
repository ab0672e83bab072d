// Guards the passwords typed into the log-in screen, the superior's release
// box and the boxes that ask for the administrator password. Failures count
// per client address and per account (the typed e-mail) in one table for
// the whole server, so new sessions give a guesser no fresh tries; past a
// few failures the address or account must wait. A right password forgets
// no failure: a user's own right log-ins buy him no more guesses.
// A browser that logged in as the account before holds its mark
// (BrowserMarks): its tries at that account are held only by counts that
// marked browsers alone fill (its own, and that of all the account's
// marked browsers), so that guesses from elsewhere, or from a colleague at
// the same address, cannot lock the rightful user out; its failures still
// count against its address and account for everyone else. A superior's
// release typed in a session at work is held likewise, by its user's wrong
// releases and the superior's, not by strangers' log-in guesses.
// The administrator password logs in as any account, so it is not guarded
// by the counts of the account typed: every comparison with it, wherever
// typed, takes a guess from one budget for the whole server, which comes
// back steadily. Once that is spent it is compared with nothing until a
// guess is back, which holds nobody out of his own account. The boxes that
// take it alone count their wrong ones against the session's address, never
// its user's account or browser. It opens nothing while it is still the
// shipped one: everyone who read the README knows it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/BrowserMarks.h"
#include "core/GuessBudget.h"
#include "platform/ui/LoginThrottle.h"

namespace core {

// The HttpOnly cookie that holds a browser's mark.
inline constexpr std::string_view kBrowserMarkCookie = "ov_mark";

class LoginGuard {
 public:
  // Ten wrong passwords for an account, then a minute's wait that doubles
  // with each further failure up to 15 minutes. An address gets twenty: it
  // only slows one address walking through many accounts (each account's
  // count guards its password), and an office behind one router shares it.
  static constexpr ui::LoginThrottle::Policy kPerAccount{10, std::chrono::seconds(60),
                                                         std::chrono::minutes(15)};
  static constexpr ui::LoginThrottle::Policy kPerAddress{20, std::chrono::seconds(60),
                                                         std::chrono::minutes(15)};
  // A marked browser's own wrong passwords for its account: five; those of
  // all the account's marked browsers: as an account's.
  static constexpr ui::LoginThrottle::Policy kPerMarkedBrowser{5, std::chrono::seconds(60),
                                                               std::chrono::minutes(15)};
  static constexpr ui::LoginThrottle::Policy kMarkedPerAccount = kPerAccount;
  // A superior's release typed in a session at work: its user's own wrong
  // releases (whichever superior he names), as a marked browser's; those
  // for one superior, from every session, as an account's.
  static constexpr ui::LoginThrottle::Policy kReleasesByUser = kPerMarkedBrowser;
  static constexpr ui::LoginThrottle::Policy kReleasesForSuperior = kPerAccount;
  // Comparisons with the administrator password over the whole server, from
  // every address and box together: ten at most, one back every six
  // minutes. An office typing fewer than ten wrong passwords an hour never
  // spends it; a guesser gets ten an hour.
  static constexpr GuessBudget::Policy kAdminPassword{10, std::chrono::minutes(6)};

  // Where a password was typed: the client address and the mark the
  // browser sent ("" when none).
  struct From {
    std::string address;
    std::string mark;
  };

  // The server's guard.
  static LoginGuard& shared();

  // While one lives, shared() is a guard of its own that has counted
  // nothing: a server made and ended within a process (a test's) starts
  // afresh, as a new process does. Made before the server's sessions and
  // ended after them.
  class Afresh {
   public:
    Afresh();
    ~Afresh();
    Afresh(const Afresh&) = delete;
    Afresh& operator=(const Afresh&) = delete;

   private:
    std::unique_ptr<LoginGuard> guard_;
    LoginGuard* before_;
  };

  // One password try. It takes its place in the counts before the password
  // is checked, so that tries sent at once cannot all pass them before the
  // first of them fails. It ends as failed() or succeeded(); one dropped
  // without either (nothing was checked) counts nothing.
  class Try {
   public:
    Try(Try&& other) noexcept : places_(std::exchange(other.places_, {})), wait_(other.wait_) {}
    Try(const Try&) = delete;
    Try& operator=(const Try&) = delete;
    Try& operator=(Try&&) = delete;
    ~Try();

    // How long it must wait first (zero: the password may be checked).
    std::chrono::seconds wait() const { return wait_; }
    // A wrong password counts in every count of the address and of the
    // account; an unknown user (account false) in the address's alone.
    void failed(bool account = true);
    // A right password ends the try and forgets nothing.
    void succeeded();

   private:
    friend class LoginGuard;
    // One count the try is in: checked ones held its place before the
    // password was checked; the others only count its failure.
    struct Place {
      ui::LoginThrottle* throttle;
      std::string key;
      bool ofAccount;
      bool checked;
      bool begun = false;
    };
    Try() = default;
    void end();

    std::vector<Place> places_;
    std::chrono::seconds wait_{0};
  };

  // A try at the account's password from where it was typed. A browser
  // holding the account's mark waits only for marked browsers' failures.
  Try begin(const From& from, const std::string& account);
  // A try at the administrator password alone, in a box of a logged-in
  // session: only the administrator password's budget holds it; a failure
  // counts against the address.
  Try beginAdminBox(const From& from);
  // A superior's password typed by user, at work in a company, to release
  // his refused action: held by user's wrong releases and the superior's,
  // never by others' log-in guesses; a failure counts as a log-in's too.
  Try beginRelease(const From& from, const std::string& superior, const std::string& user);
  // How long a try would wait now (zero: none).
  std::chrono::seconds waitFor(const From& from, const std::string& account);
  // After a log-in that entered a company: the mark the browser keeps for
  // the account from now on ("" when none could be kept).
  std::string markBrowser(const From& from, const std::string& account);

  // The typed password compared with the administrator password, if the
  // budget lets it: the comparison takes its place first, so that tries sent
  // at once get no more of them. wait is nonzero when nothing was compared.
  struct AdminMatch {
    bool matches = false;
    std::chrono::seconds wait{0};
  };
  // The budget is kept per administrator password: a new one in the
  // configuration starts afresh.
  AdminMatch matchAdminPassword(const std::string& typedDigest, const std::string& adminDigest,
                                GuessBudget::Clock::time_point now = GuessBudget::Clock::now());

  BrowserMarks& marks() { return marks_; }
  // The per-address counts, which the server's control panel shares.
  ui::LoginThrottle& addressThrottle() { return byAddress_; }

 private:
  // The marked browser's own count for the account, or "" when the browser
  // holds no mark of it.
  std::string markedKey(const From& from, const std::string& account) const;
  // The counts a try from there at the account is in.
  std::vector<Try::Place> placesOf(const From& from, const std::string& account);
  // A try in those counts, its place taken in each that holds it.
  static Try beginIn(std::vector<Try::Place> places);

  BrowserMarks marks_;
  ui::LoginThrottle byAddress_{kPerAddress};
  ui::LoginThrottle byAccount_{kPerAccount};
  ui::LoginThrottle byMarkedBrowser_{kPerMarkedBrowser};
  ui::LoginThrottle markedByAccount_{kMarkedPerAccount};
  ui::LoginThrottle releasesByUser_{kReleasesByUser};
  ui::LoginThrottle releasesForSuperior_{kReleasesForSuperior};
  GuessBudget adminBudget_{kAdminPassword};
};

// The administrator password typed into a box of a logged-in session (the
// settings box, a master option): it takes its place in the administrator
// password's budget and a wrong one counts against the session's address,
// never against its user's account or browser; each refusal is logged
// (never what was typed). An empty box is no guess.
struct AdminPasswordCheck {
  bool accepted = false;
  long long wait = 0;  // seconds still to wait: nothing was checked
};
AdminPasswordCheck checkAdminPassword(const std::string& typed, const std::string& adminDigest,
                                      std::string_view place);

// A superior's release typed into the session's box: in a session at work,
// as beginRelease gives it; before, as a log-in of the superior's.
LoginGuard::Try beginSessionRelease(const std::string& superior);

// After the session's user has entered a company: his browser keeps a mark
// of him (an HttpOnly cookie) that lets it past others' wrong passwords for
// him. A log-in that enters no company earns none. (Written with the other
// log-in cookies, in Login.cpp.)
void markSessionBrowser();

// The session's client as the log-in and code-request counts count it
// (http::clientKey: an IPv6 client by its /64).
std::string sessionClientAddress();
// That client and the mark its browser sent.
LoginGuard::From sessionOrigin();

// The session text for a refused try, its "%s" filled with the time to
// wait.
std::string waitMessage(const std::string& text, long long wait);

}  // namespace core
