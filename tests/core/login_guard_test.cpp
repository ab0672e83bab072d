// The log-in guard's counts beside the browser marks: guesses from anywhere
// else make strangers wait but not the browser that logged in as the user
// before, whose own guesses still count against it, right log-ins between
// them or not; the marks themselves are kept as digests in their file, one
// line added per log-in, and outlive a restart.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/BrowserMarks.h"
#include "core/LoginGuard.h"
#include "core/PasswordDigest.h"
#include "platform/base/Digest.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using From = LoginGuard::From;

const std::string kAna = "ana@example.com";
const std::string kBia = "bia@example.com";

std::string address(int i) {
  return "198.51.100." + std::to_string(i);
}

bool waits(LoginGuard& guard, const From& from, const std::string& account) {
  return guard.waitFor(from, account).count() > 0;
}

// A wrong password, unless the try must wait.
void guess(LoginGuard& guard, const From& from, const std::string& account) {
  LoginGuard::Try attempt = guard.begin(from, account);
  if (attempt.wait().count() == 0) attempt.failed();
}

TEST(LoginGuard, GuessesFromElsewhereDoNotHoldTheBrowserThatLoggedInBefore) {
  LoginGuard guard;
  const std::string mark = guard.markBrowser({address(1), ""}, kAna);
  const std::string biasMark = guard.markBrowser({address(2), ""}, kBia);
  ASSERT_EQ(mark.size(), 64u);
  // 320 wrong passwords from 40 addresses: the account and the addresses wait.
  for (int i = 10; i < 50; ++i)
    for (int k = 0; k < 8; ++k) guess(guard, {address(i), ""}, kAna);
  struct Case {
    const char* what;
    From from;
    bool waits;
  };
  const Case cases[] = {
      {"a browser without a mark", {address(3), ""}, true},
      {"a mark the server never gave", {address(3), std::string(64, 'a')}, true},
      {"another account's mark", {address(3), biasMark}, true},
      {"the marked browser", {address(1), mark}, false},
      {"the marked browser at a guessing address", {address(10), mark}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(waits(guard, c.from, kAna), c.waits) << c.what;
  EXPECT_FALSE(waits(guard, {address(4), ""}, kBia)) << "other accounts are not held";

  // The marked browser's own wrong passwords count against it, wherever it
  // is, and against its address; another browser of hers is not held.
  for (int k = 0; k < 5; ++k) {
    EXPECT_FALSE(waits(guard, {address(1), mark}, kAna)) << k;
    guess(guard, {address(1), mark}, kAna);
  }
  EXPECT_TRUE(waits(guard, {address(1), mark}, kAna));
  EXPECT_TRUE(waits(guard, {address(5), mark}, kAna));
  // Its five count at its address for the browsers without a mark.
  int tried = 0;
  for (; !waits(guard, {address(1), ""}, "u" + std::to_string(tried) + "@x"); ++tried)
    guess(guard, {address(1), ""}, "u" + std::to_string(tried) + "@x");
  EXPECT_EQ(tried, LoginGuard::kPerAddress.freeTries - 5);
  const std::string second = guard.markBrowser({address(6), ""}, kAna);
  EXPECT_NE(second, mark);
  EXPECT_FALSE(waits(guard, {address(6), second}, kAna));
}

// A guesser who knows his own password logs in rightly between his wrong
// ones (four wrong, one right, 48 times over): however his browsers and
// addresses come, no more than about ten wrong passwords are checked.
TEST(LoginGuard, RightLogInsBetweenWrongOnesGiveNoMoreGuesses) {
  struct Road {
    const char* what;
    bool keepsMark, newAddressEachTime;
  };
  const Road roads[] = {
      {"one browser that keeps its mark", true, false},
      {"one browser that drops its mark", false, false},
      {"a new marked browser at a new address each time", true, true},
      {"a new browser at a new address each time, none marked", false, true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    LoginGuard guard;
    std::map<int, std::string> marks;  // the mark each browser keeps
    int checked = 0;
    From from;
    const std::string account = kAna;
    for (int cycle = 0; cycle < 48; ++cycle) {
      const int browser = road.newAddressEachTime ? cycle : 0;
      from = {address(road.newAddressEachTime ? 100 + cycle : 1),
              road.keepsMark ? marks[browser] : ""};
      if (LoginGuard::Try right = guard.begin(from, account); right.wait().count() == 0) {
        right.succeeded();
        // He enters his company: the browser is marked.
        marks[browser] = guard.markBrowser(from, account);
        if (road.keepsMark) from.mark = marks[browser];
      }
      for (int k = 0; k < 4; ++k) {
        LoginGuard::Try wrong = guard.begin(from, account);
        if (wrong.wait().count() > 0) continue;
        ++checked;
        wrong.failed();
      }
    }
    EXPECT_LE(checked, 10);
    EXPECT_GE(checked, 5);
    EXPECT_TRUE(waits(guard, from, account));
  }
}

// Tries sent at once take their places before any password is checked:
// no more pass the count than failures are free, at an account as at an
// address, and a try that checked nothing gives its place back.
TEST(LoginGuard, TriesSentAtOncePassTheCountOneByOne) {
  LoginGuard guard;
  std::vector<LoginGuard::Try> tries;
  int passed = 0;
  for (int i = 0; i < 40; ++i) {
    tries.push_back(guard.begin({address(100 + i), ""}, kAna));
    passed += tries.back().wait().count() == 0;
  }
  EXPECT_EQ(passed, 10) << "the account's free failures";
  for (LoginGuard::Try& attempt : tries) attempt.failed();
  EXPECT_TRUE(waits(guard, {address(200), ""}, kAna));

  passed = 0;
  std::vector<LoginGuard::Try> fromOne;
  for (int i = 0; i < 40; ++i) {
    fromOne.push_back(guard.begin({address(201), ""}, "carla" + std::to_string(i) + "@x"));
    passed += fromOne.back().wait().count() == 0;
  }
  EXPECT_EQ(passed, LoginGuard::kPerAddress.freeTries) << "the address's free failures";
  fromOne.clear();  // nothing checked: no failure counts
  EXPECT_FALSE(waits(guard, {address(201), ""}, kBia));
  EXPECT_EQ(guard.begin({address(201), ""}, kBia).wait().count(), 0);
}

const std::string kAdminDigest = passwordDigest("the administrator's");

// One log-in try as the server checks it: the account's own password first
// (the guesser does not know it), then the administrator password while its
// budget lasts. Whether the administrator password was compared.
bool guessAtAdmin(LoginGuard& guard, const From& from, const std::string& account,
                  const std::string& typed) {
  LoginGuard::Try attempt = guard.begin(from, account);
  if (attempt.wait().count() > 0) return false;
  const LoginGuard::AdminMatch admin =
      guard.matchAdminPassword(passwordDigest(typed), kAdminDigest);
  EXPECT_FALSE(admin.matches);
  attempt.failed();
  return admin.wait.count() == 0;
}

// The administrator password logs in as any account, so its guesses are
// counted over the whole server: however many accounts, addresses and
// marked browsers bring them, about ten are compared; then it is compared
// with nothing (the right one neither), while every user's own right
// password still passes.
TEST(LoginGuard, AdministratorPasswordGuessesShareOneBudget) {
  auto user = [](int i) { return "user" + std::to_string(i) + "@example.com"; };
  struct Road {
    const char* what;
    int addresses, accounts, triesEach;
    bool marked;  // each account's guesses from its own marked browser
  };
  const Road roads[] = {
      {"12 accounts from 60 addresses", 60, 12, 1, false},
      {"one account from 400 addresses", 400, 1, 1, false},
      {"marked browsers of 30 accounts at one address", 1, 30, 4, true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    LoginGuard guard;
    std::map<int, std::string> marks;  // each account's browser
    int compared = 0, guess = 0;
    for (int a = 0; a < road.addresses; ++a)
      for (int u = 0; u < road.accounts; ++u) {
        const std::string at = "203.0." + std::to_string(a / 256) + "." + std::to_string(a % 256);
        if (road.marked && marks[u].empty()) marks[u] = guard.markBrowser({at, ""}, user(u));
        for (int k = 0; k < road.triesEach; ++k)
          compared +=
              guessAtAdmin(guard, {at, marks[u]}, user(u), "guess" + std::to_string(++guess));
      }
    EXPECT_LE(compared, 10);
    EXPECT_GE(compared, 5);
    const LoginGuard::AdminMatch right =
        guard.matchAdminPassword(passwordDigest("the administrator's"), kAdminDigest);
    EXPECT_FALSE(right.matches);
    EXPECT_GT(right.wait.count(), 0);
    EXPECT_FALSE(waits(guard, {address(249), ""}, "someone.else@example.com"))
        << "nobody is held out of his own account";
  }

  // Comparisons sent at once take their places first.
  LoginGuard guard;
  std::atomic<int> compared = 0;
  std::vector<std::jthread> senders;
  for (int t = 0; t < 8; ++t)
    senders.emplace_back([&] {
      for (int k = 0; k < 50; ++k)
        compared +=
            guard.matchAdminPassword(passwordDigest("guess"), kAdminDigest).wait.count() == 0;
    });
  senders.clear();
  EXPECT_EQ(compared, LoginGuard::kAdminPassword.most);
}

// The administrator password's budget comes back steadily, whoever spends
// it: an office's typos through a working day never hold the administrator's
// right password, while a guesser sending one a second gets ten an hour
// after his first ten, and an hour's quiet gives back the whole budget.
TEST(LoginGuard, AdministratorPasswordBudgetComesBackSteadily) {
  using namespace std::chrono_literals;
  using Clock = GuessBudget::Clock;
  const std::string right = passwordDigest("the administrator's");
  constexpr auto kRefill = LoginGuard::kAdminPassword.refill;
  struct Road {
    const char* what;
    int burst;                 // wrong passwords at once at the start
    std::chrono::seconds gap;  // then one each gap
    std::chrono::hours lasting;
    int compared;  // how many wrong ones are compared
    bool held;     // whether the right one is ever told to wait meanwhile
  };
  const Road roads[] = {
      {"an office: nine typos at opening, then one every seven minutes for ten hours", 9, 7min, 10h,
       9 + 85, false},
      {"a guesser: one a second for three hours", 1, 1s, 3h, 10 + 3 * 10, true},
  };
  base::setLogToStderr(false);
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    LoginGuard guard;
    const Clock::time_point start = Clock::now();
    int compared = 0, held = 0;
    std::chrono::seconds longestWait{0};
    auto wrong = [&](Clock::time_point at) {
      compared += guard.matchAdminPassword(passwordDigest("typo"), right, at).wait.count() == 0;
    };
    for (int i = 0; i < road.burst; ++i) wrong(start);
    for (auto at = road.gap; at <= road.lasting; at += road.gap) {
      wrong(start + at);
      // The administrator opens his settings now and then.
      if (at % 30min < road.gap) {
        const LoginGuard::AdminMatch admin = guard.matchAdminPassword(right, right, start + at);
        held += !admin.matches;
        EXPECT_EQ(admin.matches, admin.wait.count() == 0);
        longestWait = std::max(longestWait, admin.wait);
      }
    }
    EXPECT_EQ(compared, road.compared);
    EXPECT_EQ(held > 0, road.held) << held << " times held";
    EXPECT_LE(longestWait, kRefill);
    // An hour with no wrong password: the whole budget is back.
    const Clock::time_point later = start + road.lasting + 1h;
    int again = 0;
    for (int i = 0; i < 2 * LoginGuard::kAdminPassword.most; ++i)
      again += guard.matchAdminPassword(passwordDigest("typo"), right, later).wait.count() == 0;
    EXPECT_EQ(again, LoginGuard::kAdminPassword.most);
  }
  base::setLogToStderr(true);
}

// A superior's release typed in a session at work is held by the wrong
// releases its user typed, whichever superior he named, and by those typed
// for that superior from any session; strangers' log-in guesses for the
// superior, or at the session's address, hold it not. Its wrong ones still
// count for log-ins.
TEST(LoginGuard, ReleasesAtWorkAreHeldByWrongReleasesAlone) {
  LoginGuard guard;
  const std::string office = address(11);
  const std::string gil = "gil@example.com", eva = "eva@example.com";
  auto user = [](int i) { return "user" + std::to_string(i) + "@example.com"; };
  for (int i = 0; i < 12; ++i) guess(guard, {address(20 + i), ""}, gil);
  for (int i = 0; i < LoginGuard::kPerAddress.freeTries; ++i) guess(guard, {office, ""}, user(i));
  ASSERT_TRUE(waits(guard, {address(40), ""}, gil));
  ASSERT_TRUE(waits(guard, {office, ""}, kBia));

  auto held = [&](const std::string& by, const std::string& superior) {
    return guard.beginRelease({office, ""}, superior, by).wait().count() > 0;
  };
  // Wrong releases typed by `by` for `superior` ("": an unknown e-mail).
  auto wrongReleases = [&](const std::string& by, const std::string& superior, int n) {
    for (int k = 0; k < n; ++k) {
      LoginGuard::Try attempt =
          guard.beginRelease({office, ""}, superior.empty() ? "x@y" : superior, by);
      ASSERT_EQ(attempt.wait().count(), 0) << by << " " << k;
      attempt.failed(!superior.empty());
    }
  };
  EXPECT_FALSE(held(kAna, gil)) << "strangers' guesses";
  const int own = LoginGuard::kReleasesByUser.freeTries;
  wrongReleases(kAna, gil, own);
  wrongReleases(kBia, gil, own);
  wrongReleases(user(1), "", own);
  struct Case {
    const char* what;
    std::string by, superior;
    bool held;
  };
  const Case cases[] = {
      {"Ana, after her own wrong releases", kAna, gil, true},
      {"Ana, naming another superior", kAna, eva, true},
      {"someone typing unknown e-mails", user(1), eva, true},
      {"a colleague, for the superior with ten wrong releases", user(2), gil, true},
      {"a colleague, for another superior", user(2), eva, false},
  };
  for (const Case& c : cases) EXPECT_EQ(held(c.by, c.superior), c.held) << c.what;

  // Wrong releases count for the superior's log-in from browsers without a mark.
  for (int i = 3; i < 5; ++i) wrongReleases(user(i), eva, own);
  EXPECT_TRUE(waits(guard, {address(41), ""}, eva));
}

// Colleagues behind one router each type wrong passwords for their own
// accounts: nobody else there is held, marked browser or not, and a
// colleague's marked browser is held by its own wrong passwords alone.
TEST(LoginGuard, ColleaguesAtOneAddressHoldNoOneElse) {
  const std::string office = address(7);
  auto colleague = [](int i) { return "colleague" + std::to_string(i) + "@example.com"; };
  struct Road {
    const char* what;
    int colleagues, wrongEach;
    bool marked;
  };
  const Road roads[] = {
      {"two colleagues, five wrong each, no marks", 2, 5, false},
      {"three colleagues, six wrong each, no marks", 3, 6, false},
      {"thirty colleagues' marked browsers, eight wrong each", 30, 8, true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    LoginGuard guard;
    const std::string adminMark = guard.markBrowser({office, ""}, kAna);
    std::vector<std::string> marks;
    for (int i = 0; i < road.colleagues; ++i) {
      marks.push_back(road.marked ? guard.markBrowser({office, ""}, colleague(i)) : "");
      for (int k = 0; k < road.wrongEach; ++k) guess(guard, {office, marks.back()}, colleague(i));
    }
    EXPECT_FALSE(waits(guard, {office, adminMark}, kAna)) << "the administrator's marked browser";
    EXPECT_EQ(waits(guard, {office, ""}, kAna),
              road.colleagues * road.wrongEach >= LoginGuard::kPerAddress.freeTries)
        << "the administrator's new browser";
    EXPECT_EQ(waits(guard, {office, marks[0]}, colleague(0)),
              road.wrongEach >= (road.marked ? LoginGuard::kPerMarkedBrowser.freeTries
                                             : LoginGuard::kPerAccount.freeTries))
        << "a colleague's own browser";
  }
}

TEST(BrowserMarks, KeptAsDigestsInTheirFileAcrossARestart) {
  EXPECT_EQ(BrowserMarks::digestOf("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const fs::path folder = fs::temp_directory_path() / ("ov-marks-" + base::randomHex(6));
  fs::create_directories(folder);
  const fs::path file = folder / "browser_marks";
  const auto now = BrowserMarks::Clock::now();
  std::string token;
  {
    BrowserMarks marks;
    marks.keepIn(file);
    token = marks.grant("", kAna, now);
    // The same browser logging in as another user keeps its mark; a token
    // the server never gave is replaced.
    EXPECT_EQ(marks.grant(token, kBia, now), token);
    const std::string planted(64, 'c');
    EXPECT_NE(marks.grant(planted, kAna, now), planted);
    EXPECT_FALSE(marks.holds(planted, kAna, now));
  }
  std::stringstream stored;
  stored << std::ifstream(file).rdbuf();
  EXPECT_EQ(stored.str().find(token), std::string::npos) << "the mark itself is never kept";
  EXPECT_NE(stored.str().find(base::sha256Hex(token)), std::string::npos);
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);

  BrowserMarks restarted;
  restarted.keepIn(file);
  EXPECT_TRUE(restarted.holds(token, kAna, now));
  EXPECT_TRUE(restarted.holds(token, kBia, now));
  EXPECT_FALSE(restarted.holds(token, "carla@example.com", now));
  EXPECT_FALSE(restarted.holds(token, kAna, now + BrowserMarks::kLifetime));
  // An account keeps its most recent browsers only.
  for (size_t i = 0; i < BrowserMarks::kMostPerAccount; ++i)
    restarted.grant("", kAna, now + std::chrono::minutes(i + 1));
  EXPECT_FALSE(restarted.holds(token, kAna, now));
  EXPECT_TRUE(restarted.holds(token, kBia, now));
  fs::remove_all(folder);
}

std::string fileText(const fs::path& file) {
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

ino_t inodeOf(const fs::path& file) {
  struct stat facts {};
  return ::stat(file.c_str(), &facts) == 0 ? facts.st_ino : 0;
}

class BrowserMarksFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("ov-marks-" + base::randomHex(6));
    fs::create_directories(folder_);
    file_ = folder_ / "browser_marks";
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_, file_;
  const BrowserMarks::Clock::time_point now_ = BrowserMarks::Clock::now();
};

// With every place taken, a newcomer takes only the place of a mark unused
// for a month; marks in use stay and the newcomer goes without. A restart
// reads the same marks.
TEST_F(BrowserMarksFile, AFullTableGivesUpNoMarkInUse) {
  constexpr size_t kPlaces = 4;
  std::vector<std::string> held;
  std::string unused;
  {
    BrowserMarks marks(kPlaces);
    marks.keepIn(file_);
    unused = marks.grant("", "old@example.com", now_ - std::chrono::days(40));
    for (size_t i = 1; i < kPlaces; ++i)
      held.push_back(
          marks.grant("", "u" + std::to_string(i) + "@example.com", now_ - std::chrono::days(29)));
    const std::string newcomer = marks.grant("", "new@example.com", now_);
    ASSERT_EQ(newcomer.size(), 64u) << "the month-old mark gives way";
    EXPECT_FALSE(marks.holds(unused, "old@example.com", now_));
    held.push_back(newcomer);
    EXPECT_EQ(marks.grant("", "later@example.com", now_), "") << "every mark is in use";
    // A browser with a mark gets no second account's mark either, and keeps its own.
    EXPECT_EQ(marks.grant(held[0], "later@example.com", now_), held[0]);
    EXPECT_FALSE(marks.holds(held[0], "later@example.com", now_));
    EXPECT_EQ(marks.size(), kPlaces);
  }
  BrowserMarks restarted(kPlaces);
  restarted.keepIn(file_);
  EXPECT_EQ(restarted.size(), kPlaces);
  for (size_t i = 0; i + 1 < kPlaces; ++i)
    EXPECT_TRUE(restarted.holds(held[i], "u" + std::to_string(i + 1) + "@example.com", now_)) << i;
  EXPECT_TRUE(restarted.holds(held.back(), "new@example.com", now_));
  EXPECT_FALSE(restarted.holds(unused, "old@example.com", now_));
}

// A log-in adds one line to the file and leaves the rest as it was (no
// rewrite, the same file); a line cut short by a crash costs nothing but
// itself; the lines of forgotten marks are dropped once they outnumber the
// kept ones, and the file stays readable by its owner alone throughout.
TEST_F(BrowserMarksFile, ALogInAddsALineAndACrashLosesNoMark) {
  auto account = [](int i) { return "u" + std::to_string(i) + "@example.com"; };
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now_.time_since_epoch()).count();
  std::vector<std::string> tokens;
  {
    BrowserMarks marks;
    marks.keepIn(file_);
    for (int i = 0; i < 50; ++i) tokens.push_back(marks.grant("", account(i), now_));
    const std::string before = fileText(file_);
    const ino_t inode = inodeOf(file_);
    const std::string ana = marks.grant("", kAna, now_);
    const std::string after = fileText(file_);
    EXPECT_EQ(inodeOf(file_), inode) << "the file was not written afresh";
    ASSERT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(before.size()),
              BrowserMarks::digestOf(ana) + "\t" + std::to_string(seconds) + "\t" + kAna + "\n");
    marks.grant(ana, kAna, now_ + std::chrono::hours(1));
    EXPECT_EQ(fileText(file_), after) << "a browser seen again within a day is not written again";
  }
  // The server stopped in the middle of a line.
  std::ofstream(file_, std::ios::app) << BrowserMarks::digestOf("cut").substr(0, 30);
  {
    BrowserMarks restarted;
    restarted.keepIn(file_);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(restarted.holds(tokens[i], account(i), now_)) << i;
    const std::string bia = restarted.grant("", kBia, now_);
    BrowserMarks again;
    again.keepIn(file_);
    EXPECT_TRUE(again.holds(bia, kBia, now_)) << "the mark written after the cut line";
    EXPECT_EQ(again.size(), 52u);
  }
  // One account's browsers come and go, each forgotten one leaving a line.
  std::string last;
  {
    BrowserMarks marks;
    marks.keepIn(file_);
    for (int i = 0; i < 1200; ++i)
      last = marks.grant("", "carla@example.com", now_ + std::chrono::seconds(i));
  }
  const std::string text = fileText(file_);
  const auto lines = std::count(text.begin(), text.end(), '\n');
  EXPECT_LE(lines, 2 * 72 + 1000) << "the forgotten marks' lines were dropped";
  EXPECT_EQ(fs::status(file_).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  BrowserMarks restarted;
  restarted.keepIn(file_);
  EXPECT_EQ(restarted.size(), 52u + BrowserMarks::kMostPerAccount);
  EXPECT_TRUE(restarted.holds(last, "carla@example.com", now_));
}

}  // namespace
}  // namespace core
