// The log-in guard's counts beside the browser marks: guesses from anywhere
// else make strangers wait but not the browser that logged in as the user
// before, whose own guesses still count against it; the marks themselves
// are kept as digests in their file and outlive a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/BrowserMarks.h"
#include "core/LoginGuard.h"
#include "platform/base/Digest.h"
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
  EXPECT_TRUE(waits(guard, {address(1), ""}, kBia)) << "its address waits for other accounts";
  const std::string second = guard.markBrowser({address(6), ""}, kAna);
  EXPECT_NE(second, mark);
  EXPECT_FALSE(waits(guard, {address(6), second}, kAna));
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
  for (int i = 0; i < 12; ++i) {
    fromOne.push_back(guard.begin({address(201), ""}, "carla" + std::to_string(i) + "@x"));
    passed += fromOne.back().wait().count() == 0;
  }
  EXPECT_EQ(passed, 5) << "the address's free failures";
  fromOne.clear();  // nothing checked: no failure counts
  EXPECT_FALSE(waits(guard, {address(201), ""}, kBia));
  EXPECT_EQ(guard.begin({address(201), ""}, kBia).wait().count(), 0);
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

}  // namespace
}  // namespace core
